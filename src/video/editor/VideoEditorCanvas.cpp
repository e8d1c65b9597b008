// The canvas hooks: the picture the canvas shows and the geometry between
// source frame and output canvas, the colour-pick source, the background
// and webcam gestures; the full-size composition of the frame on display
// and the frame capture.

#include "video/editor/VideoEditor.h"

#include "document/BackgroundGeometry.h"
#include "video/model/VideoFrameGeometry.h"
#include "video/model/VideoFrameRenderer.h"
#include "video/tools/VideoToolsPanel.h"

#include <algorithm>

namespace orvanthelix {

// Connects the annotation view to the editor through callbacks, so the view asks for the picture
// and its geometry when it needs them. Most methods below start from the displayed timeline time t
// and map it to the source time s, and both go into the geometry and rendering functions. Methods
// that begin an interaction commit pending edits and pause, so that the timeline holds the latest
// values and the time stands still. The webcam hooks read shownPresentation(), the state the tools
// panel displays, while composition and geometry read the timeline's own presentation.
void VideoEditor::installCanvasHooks()
{
    // The video is its own picture: the wheel scrolls it instead of zooming.
    m_annotationView->wheelZoomEnabled = false;
    m_annotationView->setRenderHooks([this](const DocumentState& state) { return renderCanvasImage(state); },
        [this](const QString& id) { return isOverlaySelectable(id); });
    // The lambdas read the members at call time, so later changes to the displayed geometry need
    // no new registration.
    m_annotationView->setDisplayGeometryHooks([this] { return m_displayTransform; },
        [this] { return m_displaySize; }, [this] { return m_displaySourceRect; });
    m_annotationView->setColorPickSource([this] { return colorPickSourceImage(); });
    m_annotationView->setInteractionGeometryProvider([this] { return interactionGeometry(); });
    m_annotationView->setBackgroundHooks(
        [this] {
            // Playback stops before the gesture begins, and the style returned is the timeline's
            // own, from which the view starts.
            pause();
            m_toolsPanel->beginBackgroundGesture();
            return m_timeline.presentation().background;
        },
        [this](const BackgroundStyle& style, bool finished) { m_toolsPanel->updateBackgroundGesture(style, finished); },
        [this] { m_toolsPanel->cancelBackgroundGesture(); });
    m_annotationView->setPresentationElementHooks([this] { return webcamElementRect(); },
        [this] { return isWebcamElementAvailable(); }, true,
        [this](QPointF point, const QRectF& rect) { return hitsWebcamElement(point, rect); });
}

const VideoPresentation& VideoEditor::shownPresentation() const
{
    return m_toolsPanel->displayedPresentation();
}

VideoCursorTrack VideoEditor::cursorTrackFor(qint64 sourceMs) const
{
    // A negative source time belongs to no moment of the recording, so it gets an empty track.
    return sourceMs >= 0 ? m_timeline.cursorTrack() : VideoCursorTrack();
}

QImage VideoEditor::webcamPictureAt(qint64 sourceMs)
{
    // A null image stands for "no webcam picture": either the recording has none or its playback
    // has failed.
    if (!m_mediaInfo.hasWebcam() || m_webcamFailed)
        return QImage();
    return m_webcamFrames.pictureAt(
        sourceMs, {m_mediaInfo.fps, m_playbackInfo.durationMs, m_playbackInfo.webcamDurationMs});
}

bool VideoEditor::isOverlaySelectable(const QString& id) const
{
    const QList<VideoOverlay>& overlays = m_timeline.overlays();
    const auto overlay = std::find_if(overlays.cbegin(), overlays.cend(),
        [&](const VideoOverlay& candidate) { return candidate.annotation.id == id; });
    // An id without an overlay stays selectable, since an annotation just drawn is not an overlay
    // yet. The range is half open: with 1000 to 3000 ms, the overlay can be selected at 1000 but
    // no longer at 3000.
    return overlay == overlays.cend() || (m_playheadMs >= overlay->inMs && m_playheadMs < overlay->outMs);
}

EditorView::InteractionGeometry VideoEditor::interactionGeometry()
{
    // Both calls come before the time is read. The geometry below is built from the timeline's
    // presentation, which must already contain pending values, and t must not move on during the
    // interaction.
    commitPendingEdits();
    pause();
    const qint64 t = displayedTimelineMs();
    const qint64 s = m_timeline.sourceTimeAt(t);
    const VideoPreviewResult geometry =
        previewGeometry(m_mediaInfo.size, m_timeline.presentation(), t, m_timeline.cursorTrack(), s);
    return {geometry.sourceToCanvas, QRectF(QPointF(0, 0), QSizeF(geometry.canvasSize))};
}

QRectF VideoEditor::webcamElementRect() const
{
    // Grabbed only while the Webcam section is open.
    if (!isWebcamElementAvailable())
        return QRectF();
    const VideoPresentation& presentation = shownPresentation();
    const qint64 t = displayedTimelineMs();
    // The rectangle is empty whenever there is no separate webcam picture to grab: the display is
    // no preview, the webcam is not drawn or is hidden at t, or it fills the canvas.
    if (!m_displayIsPreview || !m_displayWebcamShown || !isPlaybackWebcamVisibleAt(t)
        || !presentation.webcam.visible || presentation.webcam.fullscreen)
        return QRectF();
    const qint64 s = m_timeline.sourceTimeAt(t);
    return webcamCanvasRect(m_mediaInfo.size, presentation, t, m_timeline.cursorTrack(), s);
}

bool VideoEditor::isWebcamElementAvailable() const
{
    return m_toolSection == VideoToolsPanel::Webcam && m_toolsPanel->isWebcamEditable();
}

bool VideoEditor::hitsWebcamElement(QPointF point, const QRectF& rect) const
{
    // Other shapes count as hit everywhere; the caller's rectangle is the only limit for them.
    if (shownPresentation().webcam.shape != WebcamCircle)
        return true;
    // An empty rectangle would divide by zero below.
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    // Scales the point so that the rectangle's edges lie at -1 and 1, which also handles an
    // ellipse. In a 200 by 100 rectangle at the origin, (170, 85) gives 0.7 and 0.7, sum of
    // squares 0.98, a hit; (180, 85) gives 0.8 and 0.7, sum 1.13, a miss.
    const double x = (point.x() - rect.center().x()) * 2 / rect.width();
    const double y = (point.y() - rect.center().y()) * 2 / rect.height();
    return x * x + y * y <= 1;
}

QImage VideoEditor::composeCurrentFrame(const DocumentState& state)
{
    if (state.baseImage.isNull())
        return QImage();
    const qint64 t = displayedTimelineMs();
    QImage frame = playbackFrameImage(m_frame, t);
    // Without a playback frame the document's base image stands in; the check above has made sure
    // that it exists.
    if (frame.isNull())
        frame = state.baseImage;
    // Drawn but not yet an overlay: from the playhead to the end, as it will be.
    const QList<VideoOverlay> overlays = overlaysForAnnotations(state.annotations, m_timeline.overlays(),
        m_playheadMs, std::max(m_playheadMs + 1, m_timeline.editedDurationMs()));
    // The range end above is at least one past the playhead, so a new annotation shows even at the
    // very end: at 5000 of 5000 ms it spans 5000 to 5001.
    const qint64 s = m_timeline.sourceTimeAt(t);
    return renderVideoFrame(frame, webcamPictureAt(displayedSourceMs()), isPlaybackWebcamVisibleAt(t), overlays,
        m_timeline.presentation(), t, cursorTrackFor(s), s);
}

QImage VideoEditor::colorPickSourceImage()
{
    // Pending text and values are committed first, so the picked colours come from a picture that
    // contains them.
    commitPendingEdits();
    pause();
    if (!isReady() || !hasCurrentFrame())
        return QImage();
    return composeCurrentFrame(m_overlayDocument.state());
}

void VideoEditor::captureFrame()
{
    // The view's commit can refuse, for instance on unfinished input; then nothing is captured.
    if (!m_annotationView->commitPendingEdits() || !isReady() || !hasCurrentFrame())
        return;
    commitPendingEdits();
    // Composed before pause(), so nothing that pausing does to the display can enter the captured
    // picture.
    const QImage image = composeCurrentFrame(m_overlayDocument.state());
    pause();
    if (!image.isNull())
        Q_EMIT frameCaptured(image);
}

void VideoEditor::selectWebcamElement()
{
    pause();
    // The press that selects the webcam must not also count as a click that toggles playback.
    m_clickToPlayArmed = false;
    setVideoToolSection(VideoToolsPanel::Webcam);
    m_toolsPanel->showWebcamSection();
    m_toolsPanel->beginWebcamGesture();
}

void VideoEditor::centerWebcam(bool horizontal)
{
    m_annotationView->commitPendingEdits();
    m_toolsPanel->commitPendingPresentation();
    pause();
    // The empty id drops the annotation selection before the view is told to centre.
    m_annotationView->selectAnnotation(QString());
    m_toolsPanel->showWebcamSection();
    if (horizontal)
        m_annotationView->centerHorizontally();
    else
        m_annotationView->centerVertically();
}

QRectF VideoEditor::visibleVideoRect() const
{
    if (m_videoPath.isEmpty() || !m_mediaInfo.size.isValid())
        return QRectF();
    const qint64 t = displayedTimelineMs();
    const VideoPreviewResult geometry = previewGeometry(
        m_mediaInfo.size, m_timeline.presentation(), t, m_timeline.cursorTrack(), m_timeline.sourceTimeAt(t));
    bool invertible = false;
    // Maps the output canvas back into source coordinates; a transform that cannot be inverted, or
    // an empty canvas, yields an empty rectangle.
    const QTransform canvasToSource = geometry.sourceToCanvas.inverted(&invertible);
    if (!invertible || geometry.canvasSize.isEmpty())
        return QRectF();
    const QRectF canvas = canvasToSource.mapRect(QRectF(QPointF(0, 0), QSizeF(geometry.canvasSize)));
    const QRectF visible = canvas.intersected(geometry.sourceRect);
    // Normally the part of the source that the canvas shows. If the two do not overlap, the whole
    // canvas area is returned, so the result is not empty merely for that reason.
    return visible.isEmpty() ? canvas : visible;
}

} // namespace orvanthelix
