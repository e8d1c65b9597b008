#pragma once

#include <QtGlobal>

namespace orvanthelix::os {

// What the system does for the windows the program lays over the desktop
// (overlays, panels, recording marks). Windows are named by their native
// handle (QWidget::winId()) and must exist; shown ones answer best.
class Surfaces {
public:
    virtual ~Surfaces() = default;

    // Keeps the window above every other window of the desktop, not only
    // above the program's own ones; false when the system refused.
    virtual bool keepAbove(quint64 window) = 0;
    // Makes the window the foreground window with the keyboard focus; false
    // when the system refused.
    virtual bool bringToForeground(quint64 window) = 0;
    // Asks the system to keep the window's content out of screen captures;
    // false when it cannot.
    virtual bool excludeFromCapture(quint64 window) = 0;
    // Whether the system keeps the window's content out of screen captures.
    virtual bool isExcludedFromCapture(quint64 window) const = 0;
    // Lets every mouse event pass through the window to what lies beneath it
    // and keeps the window from ever taking the focus; true only when both
    // read back so afterwards.
    virtual bool makeClickThrough(quint64 window) = 0;
    // Asks the window manager to draw the window's frame in its dark or its
    // light variant; false when the system refused.
    virtual bool setDarkDecoration(quint64 window, bool dark) = 0;
    // Whether a compositing manager composes the desktop, so that the
    // translucent parts of a window show what lies beneath (without one they
    // show black). Asked anew at every call.
    virtual bool compositingManagerRuns() const = 0;
};

} // namespace orvanthelix::os
