#pragma once

#include "capture/identity/WindowIdentity.h"

#include <QString>

namespace orvanthelix::windows {

// The identity of a live, capturable window: visible, not minimised, with a
// process and thread, not cloaked, not kept out of captures, with a readable
// frame and client area. Anything else gives the all-zero identity. Tool
// windows, zero-size windows and the program's own windows are not refused
// here. Any thread.
WindowIdentity windowIdentity(const QString& windowId);
// The same for the window's handle, as the accessibility worker holds it.
WindowIdentity windowIdentity(quint64 handle);

// The id text of the foreground window; "0" when there is none.
QString foregroundWindowId();

} // namespace orvanthelix::windows
