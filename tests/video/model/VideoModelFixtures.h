#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoTimeline.h"

#include <QJsonObject>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Values of the video model for its tests and benchmarks.

namespace orvanthelix::test {

// A zoom section over [inMs, outMs); every other field at its default.
VideoZoom zoomSection(const QString& id, qint64 inMs, qint64 outMs);

// A clip at startMs showing [inMs, outMs) of the file at path (empty: the
// recording), stream 0, gain 1, no display name.
MediaClip mediaClip(const QString& id, qint64 startMs, qint64 inMs, qint64 outMs, const QString& path = QString());

// An enabled track named "Video" or "Audio" after its kind.
MediaTrack mediaTrack(const QString& id, int kind, QList<MediaClip> clips, bool enabled = true);

// The annotation shown over [inMs, outMs) with the default fades.
VideoOverlay videoOverlay(const Annotation& annotation, qint64 inMs, qint64 outMs);

// A rectangle with a red fill and no outline over bounds.
Annotation filledRectangle(const QString& id, QRectF bounds, QColor fill = Qt::red);

// Everything one call of the frame renderer takes.
struct VideoFrameScene {
    QImage source;
    QImage webcam;
    bool webcamActive = false;
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    qint64 outputTimeMs = 0;
    VideoCursorTrack cursorTrack;
    qint64 sourceTimeMs = 0;
};

// A frame of a window-like recording with much to draw: a zoom ramp towards
// scale 2, the drawn cursor, a ring click, a shortcut label, five overlays
// (arrow, text, blur, picture, spotlight) and a gradient background with
// padding 64 and a shadow. With canvasExtras, a canvas webcam and two of the
// overlays on the canvas.
VideoFrameScene busyFrameScene(QSize sourceSize = QSize(1920, 1080), bool canvasExtras = false);

// A timeline whose commit functions the tests call directly, as the edits
// built on them do.
class EditableTimeline : public VideoTimeline {
public:
    using VideoTimeline::VideoTimeline;
    using VideoTimeline::commitEdit;
    using VideoTimeline::commitState;
    using VideoTimeline::commitTracks;
};

// A timeline with that recording loaded; null when the recording is refused.
std::unique_ptr<EditableTimeline> loadedTimeline(QList<MediaTrack> tracks = {}, qint64 durationMs = 12000,
    double fps = 30);

// A timeline of a 12-second recording at 30 fps in track mode with these
// tracks over durationMs (at least as long as they are), its undo history
// empty; null when the tracks are refused.
std::unique_ptr<EditableTimeline> trackModeTimeline(QList<MediaTrack> tracks, qint64 durationMs = 12000);

// Why the edit was not a clean refusal: empty when it returned false, pushed
// no undo step, emitted no change and left the edit state as it was.
QString refusalTrace(VideoTimeline& timeline, const std::function<bool()>& edit);

// The length of the object as compact JSON.
qint64 compactSize(const QJsonObject& object);

// Text overlays whose edit state in that timeline is exactly `bytes` long as
// compact JSON; empty when that cannot be reached.
QList<VideoOverlay> overlaysOfStateSize(EditableTimeline& timeline, qint64 bytes);

// The clips of a track without their ids, for comparing layouts: one
// "startMs:inMs-outMs" per clip, separated by spaces, an inserted clip with
// its file name and a stream other than 0 appended ("1000:0-500 a.mp4#2").
QString clipLayout(const MediaTrack& track);
QStringList clipLayouts(const QList<MediaTrack>& tracks);

} // namespace orvanthelix::test
