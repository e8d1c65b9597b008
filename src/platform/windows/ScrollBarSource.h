#pragma once

#include "platform/os/Accessibility.h"
#include "platform/windows/ScrollRaster.h"
#include "platform/windows/scroll-source/ScrollSource.h"

#include <QRect>

#include <vector>

namespace orvanthelix::windows {

struct ScrollProbe;

// A landmark of the scrolling area (a text, link or image) and where it lay
// when recorded.
struct TrackedElement {
    os::AccessibleElement element;
    QRect rect;
};

// The landmarks of the probe's scrolling area that lie whole inside its
// viewport: a breadth-first walk of at most 256 elements and less than
// 500 ms of the desktop layer's clock. Empty without a scrolling area.
std::vector<TrackedElement> snapshotTrackedElements(ScrollProbe& probe);

// The scroll source over the one scrolling area a probe found: it drives the
// area's vertical scroll bar, measures moves by the area's landmarks and
// takes its pictures of region through a RasterGrabber whose waits are the
// source's pause. The probe outlives the source and stays where it is (the
// source keeps its address); both stay on the thread that made them.
class Source : public ScrollSource {
public:
    Source(ScrollProbe& probe, const QRect& region);
    ~Source() override;

    bool position(double& percent, double& viewSize) override;
    // Sets the bar and polls every 100 ms, at most 20 times, until the
    // position settled (see ScrollSettling).
    bool scrollTo(double percent) override;
    // Null unless the viewport and the position are still those the last
    // scrollTo settled at, before and after the picture.
    QImage grab() override;
    // The landmarks' move since the last scrollTo started (LandmarkShift).
    int measuredShift() override;

private:
    struct Reading;
    std::optional<Reading> read();

    ScrollProbe* m_probe;
    RasterGrabber m_grabber; // pictures of the region
    std::vector<TrackedElement> m_tracked;
    double m_lastPercent = -1;
    double m_lastViewSize = -1;
};

} // namespace orvanthelix::windows
