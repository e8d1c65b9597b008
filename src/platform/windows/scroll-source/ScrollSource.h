#pragma once

#include <QImage>

namespace orvanthelix::windows {

// Scrollable content that the automatic scroll capture drives: read the
// vertical position, scroll to a position, grab the visible area, measure how
// far the content moved, wait. Held and destroyed through a base pointer; all
// calls come from the one pool thread that runs the capture. Failures are
// silent: false, a null image, 0.
class ScrollSource {
public:
    virtual ~ScrollSource();

    // percent: the vertical position in percent of the scroll range (0 top,
    // 100 bottom); viewSize: the visible share of the content height in
    // percent. False when unreadable.
    virtual bool position(double& percent, double& viewSize) = 0;

    // Moves to the vertical position and waits until it has settled; true
    // when it settled as required.
    virtual bool scrollTo(double percent) = 0;

    // The capture region; null when the content moved or changed since the
    // last scrollTo, or the pixels are not available.
    virtual QImage grab() = 0;

    // Rows the content moved up between the start of the last scrollTo and
    // now, measured without looking at pixels; 0 = not measured.
    virtual int measuredShift() = 0;

    // Sleeps the calling thread for ms milliseconds of the desktop layer's
    // clock. Every source waits the same way; tests may replace the wait.
    virtual void pause(int ms);
};

// The wait every source's pause makes, for the other waits of a walk over
// the accessibility trees (the worker's second looks at a loading page).
void pauseOnDesktopClock(int ms);

} // namespace orvanthelix::windows
