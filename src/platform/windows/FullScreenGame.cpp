/*
 * Tests whether a window covers a whole monitor exactly and describes such a window as a game. An
 * id becomes an identity, the identity is compared with the monitors of the layout, and the match
 * supplies the geometry. No result is kept between calls, so each one asks the desktop backend for
 * the window's attributes again.
 */
#include "platform/windows/FullScreenGame.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QCoreApplication>

namespace orvanthelix::windows {

std::optional<MonitorGeometry> fullScreenMonitor(const WindowIdentity& identity, const QList<MonitorGeometry>& layout,
                                                 bool excludeOwnProcess)
{
    if (identity.handle == 0)
        return std::nullopt;
    if (excludeOwnProcess && identity.pid == quint32(QCoreApplication::applicationPid()))
        return std::nullopt;
    // Every window the system lists is a top-level window of its own, so only
    // the desktop and tool windows remain to be refused.
    const std::optional<os::WindowAttributes> window =
        os::activeBackend().windows().windowAttributes(identity.handle);
    if (!window || window->shellWindow || window->toolWindow)
        return std::nullopt;
    for (const MonitorGeometry& monitor : layout) {
        // Both rectangles must match: on a 1920 x 1080 monitor a window whose frame fits but whose
        // title bar leaves a 1920 x 1050 client area is refused.
        if (monitor.physical == identity.frame && monitor.physical == identity.client)
            return monitor;
    }
    return std::nullopt;
}

GamingWindow gamingWindowOn(const WindowIdentity& identity, const MonitorGeometry& monitor)
{
    GamingWindow game;
    game.id = windowIdText(identity.handle);
    game.geometry = QRectF(monitor.logical);
    game.pixelSize = monitor.physical.size();
    return game;
}

GamingWindow confirmedGameWindow(const QString& windowId, const QList<MonitorGeometry>& layout,
                                 bool excludeOwnProcess)
{
    const WindowIdentity identity = windowIdentity(windowId);
    const std::optional<MonitorGeometry> monitor = fullScreenMonitor(identity, layout, excludeOwnProcess);
    // A default GamingWindow is the "no" answer, so callers need no separate flag.
    return monitor ? gamingWindowOn(identity, *monitor) : GamingWindow();
}

} // namespace orvanthelix::windows
