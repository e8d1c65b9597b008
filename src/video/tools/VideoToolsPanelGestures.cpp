// The panel's side of the canvas gestures (background and webcam picture)
// and the geometry and frames the editor hands in after composing.

#include "video/tools/VideoToolsPanel.h"

#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"

namespace orvanthelix {

// m_pages starts out as null, so it is tested before the page index is compared with the section
// value.
bool VideoToolsPanel::isWebcamEditable() const
{
    return m_webcamSourceSize.isValid() && m_pages && m_pages->currentIndex() == Webcam;
}

void VideoToolsPanel::setWebcamCanvasGeometry(QSize canvasSize, const QRectF& webcamRect)
{
    m_canvasSize = canvasSize;
    m_webcamCanvasRect = webcamRect;
}

// A null frame forces the time to -1 whatever frameMs says, so the time cannot point to a picture
// that is not there.
void VideoToolsPanel::setZoomPreviewFrame(const QImage& frame, qint64 frameMs)
{
    m_zoomPreviewFrame = frame;
    m_zoomPreviewFrameMs = frame.isNull() ? -1 : frameMs;
}

// Committing first keeps an earlier edit out of this drag: cancelling resets the whole pending
// presentation and would otherwise discard that edit too.
void VideoToolsPanel::beginBackgroundGesture()
{
    commitPendingPresentation();
    m_backgroundGestureActive = isEnabled() && m_timeline.presentation().background.enabled;
}

void VideoToolsPanel::updateBackgroundGesture(const BackgroundStyle& style, bool finished)
{
    if (!m_backgroundGestureActive || !isEnabled())
        return;
    VideoPresentation presentation = displayedPresentation();
    presentation.background = style;
    // A style that does not validate is dropped before the pending presentation is touched, so the
    // preview keeps the last valid step.
    if (!presentation.validate(m_timeline.editedDurationMs()))
        return;
    m_pendingPresentation = std::move(presentation);
    if (finished) {
        m_backgroundGestureActive = false;
        commitPendingPresentation();
    } else {
        Q_EMIT previewChanged();
    }
}

void VideoToolsPanel::cancelBackgroundGesture()
{
    if (!m_backgroundGestureActive)
        return;
    m_backgroundGestureActive = false;
    m_pendingPresentation.reset();
    Q_EMIT previewChanged();
}

void VideoToolsPanel::beginWebcamGesture()
{
    commitPendingPresentation();
    m_webcamGestureActive = m_webcamSourceSize.isValid() && isEnabled();
}

void VideoToolsPanel::updateWebcamGesture(const QRectF& canvasRect, bool finished)
{
    if (!m_webcamGestureActive || !m_webcamSourceSize.isValid() || !m_canvasSize.isValid())
        return;
    const double width = m_canvasSize.width();
    const double height = m_canvasSize.height();
    // Turns canvas pixels into fractions of the canvas: on 1920 x 1080, a rectangle at 480, 270
    // sized 960 x 540 becomes 0.25, 0.25, 0.5, 0.5.
    const QRectF normalised(
        canvasRect.x() / width, canvasRect.y() / height, canvasRect.width() / width, canvasRect.height() / height);
    // Division can push an edge slightly past 0 or 1. An x of -1e-9 passes the test and is cut
    // back to 0 by the intersection below, while a rectangle clearly outside is ignored.
    constexpr double kSlack = 1e-6;
    if (normalised.isEmpty() || !QRectF(-kSlack, -kSlack, 1 + 2 * kSlack, 1 + 2 * kSlack).contains(normalised))
        return;
    VideoPresentation presentation = displayedPresentation();
    // Set together with the bounds, as the fractions are relative to the canvas.
    presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    presentation.webcam.bounds = normalised.intersected(QRectF(0, 0, 1, 1));
    m_pendingPresentation = std::move(presentation);
    if (finished) {
        m_webcamGestureActive = false;
        commitPendingPresentation();
    } else {
        Q_EMIT previewChanged();
    }
}

// With the pending presentation gone, displayedPresentation returns the timeline's again, and the
// signal makes the preview follow.
void VideoToolsPanel::cancelWebcamGesture()
{
    if (!m_webcamGestureActive)
        return;
    m_webcamGestureActive = false;
    m_pendingPresentation.reset();
    Q_EMIT previewChanged();
}

} // namespace orvanthelix
