#pragma once

#include "document/Annotation.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QTransform>

// The composed picture the video editor's canvas shows: the current frame
// with cursor, webcam, overlays, zoom and background, rendered off the GUI
// thread at reduced size, and the geometry that ties overlay coordinates
// (source pixels) to it. Everything here is pure: the editor hands in deep
// copies and decides on the GUI thread what to show.

namespace orvanthelix {

// The largest composed preview, the archive thumbnail and the zoom page's frame.
inline constexpr QSize kPreviewMaxSize{1200, 800};
inline constexpr QSize kPreviewThumbnailMaxSize{960, 640};
inline constexpr QSize kZoomPreviewMaxSize{320, 210};

// One composed picture and its geometry. The geometry alone
// (previewGeometry) leaves the three pictures null.
struct VideoPreviewResult {
    QImage image;
    QImage thumbnail; // for the archive card; may be null
    QImage zoomFrame; // for the zoom page; may be null
    QSize canvasSize;
    QTransform sourceToCanvas; // source pixels onto canvas pixels
    QRectF sourceRect;         // the part of the source shown, after zoom
};

// Where the source frame lands on the output canvas at that moment: the
// zoomed part of the frame fills the picture's place on the background.
VideoPreviewResult previewGeometry(QSize sourceSize, const VideoPresentation& presentation, qint64 timelineMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceMs);

// The presentation the zoom page previews with: default background, no zoom
// sections, and no webcam placed on the canvas.
VideoPresentation zoomPreviewPresentation(VideoPresentation presentation);

// Whether two annotation lists draw alike: every field that changes the
// picture, pictures by cache key. The dimension fields and the typed input
// are left out.
bool annotationsEqual(const QList<Annotation>& first, const QList<Annotation>& second);

// The overlays to draw for the canvas document's annotations: an annotation
// that names a timeline overlay takes its times and fades (and a redaction
// the stored opacity and fill alpha, which the canvas shows forced opaque);
// any other, not yet written to the timeline, is shown from newInMs to
// newOutMs without fades.
QList<VideoOverlay> overlaysForAnnotations(const QList<Annotation>& annotations,
    const QList<VideoOverlay>& timelineOverlays, qint64 newInMs, qint64 newOutMs);

// Everything one preview needs, copied on the GUI thread.
struct PresentationPreviewInputs {
    QImage frame;
    QImage webcam;
    bool webcamActive = false;
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    VideoCursorTrack cursorTrack;
    qint64 timeMs = 0;
    qint64 sourceMs = 0;
    bool wantThumbnail = false;
    bool wantZoomFrame = false;
    VideoPresentation zoomPresentation;
    // A zoom frame of the same inputs made earlier; used instead of rendering one.
    QImage reusableZoomFrame;
};

// The task body: safe on a pool thread, touches nothing but its inputs. A
// failed composition gives a null image.
VideoPreviewResult renderPresentationPreview(const PresentationPreviewInputs& inputs);

} // namespace orvanthelix
