#pragma once

#include "video/model/VideoPresentation.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace orvanthelix {

class VideoSettingsPages;
class VideoTimeline;

// The side panel of the video editor with its four settings pages. It writes
// the timeline's presentation itself: a change is one undo step at once, a
// drag a pending presentation that the preview shows until it is committed.
class VideoToolsPanel : public QWidget {
    Q_OBJECT

public:
    // The pages; the value is the page's index in the stack.
    enum Section : int {
        Cursor = 0,
        Background = 1,
        Zoom = 2,
        Webcam = 3,
    };
    Q_ENUM(Section)

    explicit VideoToolsPanel(VideoTimeline& timeline, QWidget* parent = nullptr);

    // Commits a pending live edit as one undo step; when the timeline refuses
    // it, previewChanged lets the preview fall back to the committed state.
    void commitPendingPresentation();
    bool hasPendingPresentation() const { return m_pendingPresentation.has_value(); }
    // The pending presentation while there is one, else the timeline's.
    const VideoPresentation& displayedPresentation() const;

    // Follows the host's busy state; entering it commits what is pending.
    void setBusy(bool busy);

    // Prepares the panel for a newly opened video of that frame size, or for
    // none (an invalid size): no zoom selection, no requested lane, no live
    // edit, no webcam until setWebcamSourceSize names one.
    void resetForVideo(QSize sourceSize);
    QSize sourceSize() const { return m_sourceSize; }
    // The frame size of the recording's camera picture; invalid for none.
    void setWebcamSourceSize(QSize size);
    QSize webcamSourceSize() const { return m_webcamSourceSize; }

    // Shows the page of that section; other values are ignored.
    void setCurrentSection(int section);
    void showWebcamSection();
    bool isZoomSectionShown() const;

    // Chooses the zoom section the Zoom page edits, without seeking; a
    // non-empty id shows the Zoom page.
    void selectZoom(const QString& zoomId);
    const QString& selectedZoomId() const { return m_selectedZoomId; }
    // The zoom lane the next added zoom section goes into; -1 for any.
    int requestedZoomLane() const { return m_requestedZoomLane; }
    void setRequestedZoomLane(int lane) { m_requestedZoomLane = lane; }

    // The webcam picture can be placed on the canvas: the recording has a
    // webcam stream and the Webcam page is shown.
    bool isWebcamEditable() const;
    // The output canvas and the webcam's place on it as the editor last
    // composed them (canvas pixels); no signal.
    void setWebcamCanvasGeometry(QSize canvasSize, const QRectF& webcamRect);
    QSize canvasSize() const { return m_canvasSize; }
    QRectF webcamCanvasRect() const { return m_webcamCanvasRect; }
    // The small frame of the zoom page and its timeline time (-1 for none).
    void setZoomPreviewFrame(const QImage& frame, qint64 frameMs);
    const QImage& zoomPreviewFrame() const { return m_zoomPreviewFrame; }
    qint64 zoomPreviewFrameMs() const { return m_zoomPreviewFrameMs; }

    // Drags on the canvas: of the background while it is shown, and of the
    // webcam picture (canvas pixels). Each step is a pending presentation; the
    // finished one is committed, a cancelled one dropped.
    void beginBackgroundGesture();
    void updateBackgroundGesture(const BackgroundStyle& style, bool finished);
    void cancelBackgroundGesture();
    void beginWebcamGesture();
    void updateWebcamGesture(const QRectF& canvasRect, bool finished);
    void cancelWebcamGesture();

    // The editor's playhead in timeline time.
    void setPlayhead(qint64 timelineMs) { m_playheadMs = timelineMs; }
    qint64 playheadMs() const { return m_playheadMs; }

Q_SIGNALS:
    void previewChanged();
    void seekRequested(qlonglong milliseconds);
    void zoomSelectionChanged(QString id);
    void webcamSelectionChanged();
    void webcamCenterRequested(bool horizontal);
    void zoomPreviewRequested();
    void sectionChanged(orvanthelix::VideoToolsPanel::Section section);

private:
    void addPage(const char* objectName);
    void switchedPage(int index);
    // Tells the zoom lane when the chosen zoom section changed.
    void announceZoomSelection();

    VideoTimeline& m_timeline;
    VideoSettingsPages* m_pages = nullptr;
    std::optional<VideoPresentation> m_pendingPresentation;
    bool m_busy = false;
    QSize m_sourceSize;
    QSize m_webcamSourceSize;
    QString m_selectedZoomId;
    QString m_announcedZoomId;
    int m_requestedZoomLane = -1;
    qint64 m_playheadMs = 0;
    QSize m_canvasSize;
    QRectF m_webcamCanvasRect;
    QImage m_zoomPreviewFrame;
    qint64 m_zoomPreviewFrameMs = -1;
    bool m_backgroundGestureActive = false;
    bool m_webcamGestureActive = false;
};

} // namespace orvanthelix
