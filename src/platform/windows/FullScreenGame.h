#pragma once

#include "capture/identity/WindowIdentity.h"
#include "gaming/GamingWindow.h"
#include "platform/windows/MonitorLayout.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanthelix::windows {

// The monitor a window fills as a full-screen game: the first of layout
// whose physical rectangle equals both the window's frame and its client
// area exactly, provided the window exists (a non-zero handle), is a
// top-level window that is neither the desktop nor a tool window, and, with
// excludeOwnProcess, belongs to another process. Nothing otherwise. GUI
// thread only.
std::optional<MonitorGeometry> fullScreenMonitor(const WindowIdentity& identity, const QList<MonitorGeometry>& layout,
                                                 bool excludeOwnProcess);

// A game window as it fills monitor: its id, the monitor's logical rectangle
// and physical size. The title stays empty: the desktop layer reports no
// window texts.
GamingWindow gamingWindowOn(const WindowIdentity& identity, const MonitorGeometry& monitor);

// The window as a confirmed full-screen game on its monitor of layout (see
// gamingWindowOn); an empty GamingWindow when it is none. GUI thread only.
GamingWindow confirmedGameWindow(const QString& windowId, const QList<MonitorGeometry>& layout,
                                 bool excludeOwnProcess);

} // namespace orvanthelix::windows
