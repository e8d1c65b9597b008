/*
 * Takes pictures of a window's region by one of two routes. RasterGrabber polls a capture stream
 * of the window where that is supported, and otherwise falls back to grabUnoccludedRaster(), which
 * copies the screen. As a screen copy shows whatever lies on top, that route first lists the
 * top-level windows from the top down and has checkRasterOcclusion() confirm that the target is
 * what the region shows. grabWindowRaster() enters the screen route directly, for a window id
 * given as text.
 */
#include "platform/windows/ScrollRaster.h"

#include "capture/identity/CaptureLimits.h"
#include "capture/identity/WindowIdentity.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/ScreenGrab.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QThread>

namespace orvanthelix::windows {
namespace {

constexpr qint64 kFrameWaitMs = 5000;
constexpr int kFramePollMs = 10;
constexpr int kMinWindowRasterSide = 128;
constexpr int kSampleInset = 2;

} // namespace

struct RasterGrabber::State {
    quint64 window = 0;
    QRect region;
    std::function<void(int)> sleep;
    WindowCaptureSession* session = nullptr;
    bool started = false;

    // Copies of the grabber share this state, so the session is reset once, when the last copy
    // goes.
    ~State() { resetWindowCaptureSession(session); }
};

RasterGrabber::RasterGrabber(quint64 window, const QRect& region, std::function<void(int ms)> sleep)
    : m_state(std::make_shared<State>())
{
    m_state->window = window;
    m_state->region = region;
    m_state->sleep = std::move(sleep);
}

QImage RasterGrabber::operator()()
{
    State& state = *m_state;
    if (!windowCaptureSupported())
        return grabUnoccludedRaster(state.window, state.region, true);

    if (!state.started) {
        // Set before the attempt, so a start that fails is not tried again by later calls.
        state.started = true;
        const WindowIdentity identity = windowIdentity(windowIdText(state.window));
        const int started = startWindowCapture(state.session, identity, state.region, false);
        if (started != 1) {
            qCDebug(lcScroll) << "window stream" << state.window << "not started" << started;
            return {};
        }
    }
    os::Clock& clock = os::activeBackend().clock();
    const qint64 begin = clock.monotonicMs();
    for (;;) {
        // Status 2 brings a picture and status 1 means polling again; other values end the call.
        // The time is checked after the grab, so even a slow first call asks for a frame at least
        // once.
        const WindowFrameResult frame = grabWindowFrame(state.session);
        if (frame.status == 2)
            return frame.image.convertToFormat(QImage::Format_RGB32);
        if (frame.status != 1 || clock.monotonicMs() - begin >= kFrameWaitMs) {
            qCDebug(lcScroll) << "window stream" << state.window << "status" << frame.status << frame.error;
            return {};
        }
        if (state.sleep)
            state.sleep(kFramePollMs);
        else
            QThread::msleep(kFramePollMs);
    }
}

bool blocksRegion(const StackedWindow& window, const QRect& region)
{
    // A null frame intersects nothing, so a window whose frame is unreadable does not block.
    return window.shown && window.frame.intersects(region);
}

QList<QPoint> rasterSamplePoints(const QRect& region, bool checkCorners)
{
    if (!checkCorners)
        return {region.center()};
    // QRect's right() is left + width - 1. A 200 x 100 region at the origin gives (2, 2), (197,
    // 2), the centre (99, 49), (2, 97) and (197, 97).
    const int left = region.left() + kSampleInset;
    const int right = region.right() - kSampleInset;
    const int top = region.top() + kSampleInset;
    const int bottom = region.bottom() - kSampleInset;
    return {QPoint(left, top), QPoint(right, top), region.center(), QPoint(left, bottom), QPoint(right, bottom)};
}

quint64 windowAtPoint(const QList<StackedWindow>& stack, const QPoint& point)
{
    for (const StackedWindow& window : stack) {
        if (window.shown && window.frame.contains(point))
            return window.handle;
    }
    return 0;
}

RasterOcclusion checkRasterOcclusion(const QList<StackedWindow>& stack, quint64 target, const QRect& region,
                                     bool checkCorners)
{
    RasterOcclusion occlusion;
    qsizetype end = 0;
    for (; end < stack.size(); ++end) {
        const StackedWindow& window = stack.at(end);
        // Tested before the blocking check, because the target itself covers the region and would
        // otherwise count as its own blocker.
        if (window.handle == target) {
            occlusion.found = true;
            break;
        }
        if (blocksRegion(window, region)) {
            occlusion.blocker = window.handle;
            return occlusion;
        }
    }
    if (!occlusion.found)
        return occlusion;
    // The list is cut after the target, so windows below it are not considered. No shown window
    // above meets the region by now, so a sample inside the region fails when the target is not
    // shown or its frame does not reach that point.
    const QList<StackedWindow> down = stack.first(end + 1);
    for (const QPoint& point : rasterSamplePoints(region, checkCorners)) {
        const quint64 shown = windowAtPoint(down, point);
        if (shown != target) {
            occlusion.occludedPoint = point;
            occlusion.windowAtPoint = shown;
            return occlusion;
        }
    }
    return occlusion;
}

QImage grabUnoccludedRaster(quint64 window, const QRect& region, bool checkCorners)
{
    // The stack down to the target or to the first window that covers the
    // region, whichever comes first.
    const os::TopLevelWindows& windows = os::activeBackend().windows();
    QList<StackedWindow> stack;
    for (const quint64 handle : windows.topLevelWindows()) {
        const std::optional<os::WindowAttributes> attributes = windows.windowAttributes(handle);
        // Starts as not shown with a null frame. A window without readable attributes therefore
        // blocks nothing, and if it is the target itself, the sample points reject it.
        StackedWindow listed{handle, false, QRect()};
        if (attributes) {
            listed.shown = attributes->visible && !attributes->minimised && !attributes->cloaked;
            listed.frame = attributes->frame.value_or(QRect());
        }
        stack.append(listed);
        // Stopping here spares querying the attributes of windows further down, which cannot
        // change the outcome. It also makes a blocker the last entry, which the log line below
        // relies on.
        if (handle == window || blocksRegion(listed, region))
            break;
    }
    const RasterOcclusion occlusion = checkRasterOcclusion(stack, window, region, checkCorners);
    if (occlusion.blocker != 0)
        qCDebug(lcScroll) << "blocker" << occlusion.blocker << stack.last().frame << "capture" << region;
    // With a blocker the walk stopped early, so found is false as well; neither case reaches the
    // sample points.
    if (!occlusion.found || occlusion.blocker != 0) {
        qCDebug(lcScroll) << "occluded" << occlusion.found << (occlusion.blocker != 0);
        return {};
    }
    if (occlusion.occludedPoint) {
        qCDebug(lcScroll) << "point occluded" << *occlusion.occludedPoint << occlusion.windowAtPoint;
        return {};
    }
    QImage image = grabScreenRect(region);
    if (image.isNull())
        qCDebug(lcScroll) << "empty raster" << region;
    return image;
}

QImage grabWindowRaster(const QString& windowId, const QRect& region)
{
    bool parsed = false;
    const quint64 handle = windowId.toULongLong(&parsed, 16);
    // The size is checked here, before windows are listed, and the product is taken in 64 bits so
    // that it cannot overflow.
    if (!parsed || handle == 0 || region.width() < kMinWindowRasterSide || region.height() < kMinWindowRasterSide
        || qint64(region.width()) * region.height() > kMaxCapturePixels)
        return {};
    return grabUnoccludedRaster(handle, region, false);
}

} // namespace orvanthelix::windows
