#pragma once

#include "capture/CaptureRecords.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>

namespace orvanthelix::windows {

// One automatic scrolling capture of a window (lower-case hexadecimal id
// without prefix): the window's one scrolling area is driven through its
// scroll bar; a Firefox window without one through its page document
// (GeckoScrollSource). physicalRect is the region to capture in physical
// screen pixels inside the area's viewport; empty: the whole viewport. The
// anchored scroll loop then stitches the frames and puts the content back
// where the user had it. Any other window, and a region the source cannot
// capture, gives Failed with reason Unsupported.
//
// Runs entirely on the calling thread (a pool thread, never the GUI thread),
// which it blocks; the accessibility session is opened and ended on it.
// cancel is read, never written; preview and status (both optional) are
// called on this thread and must forward to the GUI thread themselves.
CaptureOutcome scrollWindow(const QString& windowId, const QRect& physicalRect, std::atomic<bool>& cancel,
                            const std::function<void(const QImage&, int)>& preview,
                            const std::function<void(const QString&)>& status);

} // namespace orvanthelix::windows
