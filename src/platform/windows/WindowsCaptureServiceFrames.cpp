// Capture service: isolated window frames. A game capture's frozen image is
// the game's own frame; a window-or-region capture grabs the foreground
// window before the overlay opens and the hovered window while the pointer
// rests on it. Each wait polls the one capture session and ends after
// 2500 ms on the desktop clock.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/FullScreenGame.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "scroll/WindowCornerAlpha.h"

#include <QTimer>

#include <cmath>

namespace orvanthelix::windows {
namespace {

// The game still gives up once exactly 2500 ms have passed, while the pre-grab and the live
// preview still wait at 2500 and end at 2501.
constexpr qint64 kFrameWaitMs = 2500;

// Frame statuses of grabWindowFrame.
constexpr int kNoFrameYet = 1;
// A status other than these two ends the wait without a picture.
constexpr int kFrame = 2;

} // namespace

// The timer and the start mark serve all three kinds of wait, so starting one restarts the time
// limit for whichever wait is current.
void WindowsCaptureService::startPolling()
{
    m_pollStartMs = os::activeBackend().clock().monotonicMs();
    m_pollTimer->start();
}

// The session is reset along with the timer, so the pollers take the grabbed frame into a local
// before they call this.
void WindowsCaptureService::stopPolling()
{
    m_pollTimer->stop();
    resetWindowCaptureSession(m_captureSession);
}

qint64 WindowsCaptureService::pollElapsedMs() const
{
    return os::activeBackend().clock().monotonicMs() - m_pollStartMs;
}

// True means the request has been taken over, not that a frame is coming: a capture that could not
// start has already ended in fail(), so the caller must not carry on with another kind of capture.
bool WindowsCaptureService::startGameStill(const DesktopSnapshot& listing, const QString& foregroundId)
{
    const GamingWindow game = confirmedGameWindow(foregroundId, listing.monitors, true);
    if (game.id.isEmpty())
        return false;
    // The listing is narrowed to the game, with its bounds and a single window, while the monitors
    // and identities stay complete for the coordinate conversions and lookups that follow.
    m_snapshot = listing; // the frame becomes its image
    m_snapshot.logicalBounds = game.geometry.toRect();
    m_snapshot.windows = {{foregroundId, game.geometry}};
    m_gameWindowId = foregroundId;
    // Only an exact match of the logical rectangles names the display; without one, the id keeps
    // its previous value.
    for (const MonitorGeometry& monitor : std::as_const(m_snapshot.monitors)) {
        if (monitor.logical == m_snapshot.logicalBounds)
            m_gameDisplayId = displayDeviceId(monitor.deviceName);
    }
    m_captureTime = QDateTime::currentDateTimeUtc();

    const WindowIdentity identity = m_snapshot.identities.value(foregroundId);
    // The sizes are compared before the capture starts: a window frame of 1920x1080 against a game
    // of 2560x1440 pixels is refused here without starting a capture.
    if (identity.handle != 0 && identity.frame.size() == game.pixelSize
        && startWindowFrameCapture(m_captureSession, identity) == 1) {
        startPolling();
        return true;
    }
    resetWindowCaptureSession(m_captureSession);
    fail(OutcomeReason::Failed, gameStillText());
    return true;
}

void WindowsCaptureService::placeCursorOnGame()
{
    const QRect& bounds = m_snapshot.logicalBounds;
    os::MouseCursor& cursor = os::activeBackend().cursor();
    if (const std::optional<QPoint> physical = cursor.cursorPosition()) {
        const QPointF logical = physicalToLogicalRect(QRect(*physical, QSize(1, 1)), m_snapshot.monitors).topLeft();
        // Rounding down matters left of or above the origin: -0.5 becomes -1 and stays outside a
        // monitor that starts at 0, where plain truncation would give 0 and count it as inside.
        if (bounds.contains(QPoint(int(std::floor(logical.x())), int(std::floor(logical.y()))))) {
            m_snapshot.cursor = logical;
            return;
        }
    }
    for (const MonitorGeometry& monitor : std::as_const(m_snapshot.monitors)) {
        if (monitor.logical == bounds)
            cursor.moveCursor(monitor.physical.center());
    }
    // This is noted even when no monitor matched and the pointer was not moved. For bounds of
    // 1920x1080 at the origin it gives (960, 540).
    m_snapshot.cursor = QRectF(bounds).center();
}

// The two window ids select the wait, the game first. Both must be empty for a tick to reach the
// live preview.
void WindowsCaptureService::pollIsolatedFrame()
{
    if (!m_gameWindowId.isEmpty())
        pollGameStill();
    else if (!m_pregrabWindowId.isEmpty())
        pollPregrab();
    else
        pollLivePreview();
}

void WindowsCaptureService::pollGameStill()
{
    const WindowFrameResult frame = grabWindowFrame(m_captureSession);
    // Checked after the grab, so a frame is used only if the game was still in front and unchanged
    // once it had been taken.
    if (foregroundWindowId() != m_gameWindowId || !windowUnchanged(m_gameWindowId)) {
        fail(OutcomeReason::Invalidated, windowUnavailableText());
        return;
    }
    if (frame.status == kNoFrameYet && pollElapsedMs() < kFrameWaitMs)
        return;
    stopPolling();
    // The frame replaces the whole desktop image, so its size must equal that of the game's window
    // in the snapshot.
    if (frame.status == kFrame && m_snapshot.identities.value(m_gameWindowId).frame.size() == frame.image.size()) {
        m_snapshot.image = frame.image;
        showOverlay(m_activeRequest.id);
        return;
    }
    fail(OutcomeReason::Failed, gameStillText());
}

void WindowsCaptureService::pollPregrab()
{
    const WindowFrameResult frame = grabWindowFrame(m_captureSession);
    const QString windowId = m_pregrabWindowId;
    // A window that changes ends the wait early, but the request goes on: the overlay opens either
    // way.
    if (frame.status == kNoFrameYet && windowUnchanged(windowId) && pollElapsedMs() <= kFrameWaitMs)
        return;
    stopPolling();
    // Cleared before the overlay opens, because later ticks would otherwise come back here instead
    // of going to the live preview.
    m_pregrabWindowId.clear();
    // A delivered frame skips the window check in the condition above, so the window is checked
    // here before its picture is kept.
    if (frame.status == kFrame && windowUnchanged(windowId)) {
        const QImage composed = composeWindowWithCornerAlpha(snapshotWindowImage(m_snapshot, windowId), frame.image,
                                                             m_snapshot.identities.value(windowId));
        if (!composed.isNull())
            m_isolatedImages.insert(windowId, composed);
    }
    // A failed pre-grab only leaves the window its still.
    showOverlay(m_activeRequest.id);
}

void WindowsCaptureService::pollLivePreview()
{
    const QString windowId = m_hoveredWindowId;
    // Permission is tested again on every tick, so a drag or a selection that begins during the
    // wait stops the preview at the next one.
    if (!previewAllowed(windowId) || pollElapsedMs() > kFrameWaitMs) {
        stopWindowPreview();
        return;
    }
    const WindowFrameResult frame = grabWindowFrame(m_captureSession);
    if (frame.status == kNoFrameYet)
        return;
    stopPolling();
    // The loading mark goes whether or not the frame is usable.
    m_overlay.setWindowPreviewLoading(windowId, false);
    if (frame.status != kFrame)
        return; // the still stays
    m_liveFrame = frame.image;
    const WindowIdentity identity = m_snapshot.identities.value(windowId);
    const QImage composed =
        composeWindowWithCornerAlpha(m_overlay.windowPreviewImage(windowId), m_liveFrame, identity);
    if (!composed.isNull()) {
        m_isolatedPreviewShown = true;
        m_overlay.setLiveWindowImage(windowId, composed, physicalToLogicalRect(identity.frame, m_snapshot.monitors),
                                     QRectF());
    }
    // Runs after m_liveFrame is set, since the element check compares against it, and also when no
    // composed picture came out.
    publishVisibleRegions(windowId);
}

void WindowsCaptureService::windowHovered(const QString& windowId)
{
    // A game capture offers the game alone, as its still.
    if (!m_gameWindowId.isEmpty()) {
        if (windowId == m_gameWindowId)
            m_overlay.setWindowPreview(windowId, m_snapshot.image, QRectF(m_snapshot.logicalBounds));
        return;
    }
    if (m_activeRequest.id.isEmpty() || !m_overlay.isActive() || m_overlay.isSelectionPending() || m_videoFlowActive
        || scrollFlowActive())
        return;
    // Must come before m_hoveredWindowId changes, because it clears the loading mark of the window
    // being left.
    stopWindowPreview();
    m_hoveredWindowId = windowId;
    // The old frame shows another window and must not confirm elements of this one.
    m_liveFrame = QImage();
    m_isolatedPreviewShown = false;
    if (windowId.isEmpty())
        return;

    QImage still;
    QRectF rect;
    if (windowUnchanged(windowId)) {
        still = snapshotWindowImage(m_snapshot, windowId);
        rect = physicalToLogicalRect(m_snapshot.identities.value(windowId).frame, m_snapshot.monitors);
    }
    // A window that changed or has no still gets none, so the overlay tells
    // the user to choose another one instead of waiting for it.
    if (still.isNull() || rect.isEmpty()) {
        m_overlay.setWindowPreview(windowId, QImage(), QRectF());
        return;
    }
    m_overlay.setWindowPreview(windowId, still, rect);
    const QImage pregrabbed = m_isolatedImages.value(windowId);
    if (!pregrabbed.isNull()) {
        m_isolatedPreviewShown = true;
        m_overlay.setLiveWindowImage(windowId, pregrabbed, rect, QRectF());
    }
    if (modeIs(CaptureMode::WindowOrRegion)) {
        publishVisibleRegions(windowId);
        startWindowPreview(windowId);
    }
    // A window already answered for is not asked again. A new answer drops the live frame and, in
    // the window-or-region mode, starts the preview afresh.
    resolveWindow(windowId);
}

bool WindowsCaptureService::previewAllowed(const QString& windowId) const
{
    // A drag in progress has stopped the preview; an answer arriving then
    // does not start it again.
    return !m_activeRequest.id.isEmpty() && !m_videoFlowActive && !scrollFlowActive() && m_overlay.isActive()
        && !m_overlay.isSelectionPending()
        && !m_overlay.state().regionDragging && windowUnchanged(windowId);
}

void WindowsCaptureService::startWindowPreview(const QString& windowId)
{
    // Even a start that is refused below ends the wait that was running.
    stopWindowPreview();
    if (windowId != m_hoveredWindowId || !previewAllowed(windowId))
        return;
    if (startWindowFrameCapture(m_captureSession, m_snapshot.identities.value(windowId)) != 1) {
        resetWindowCaptureSession(m_captureSession);
        return;
    }
    // The overlay marks that a picture is on its way, unless one is shown.
    if (!m_isolatedPreviewShown)
        m_overlay.setWindowPreviewLoading(windowId, true);
    startPolling();
}

void WindowsCaptureService::stopWindowPreview()
{
    stopPolling();
    if (!m_hoveredWindowId.isEmpty())
        m_overlay.setWindowPreviewLoading(m_hoveredWindowId, false);
}

} // namespace orvanthelix::windows
