#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace orvanthelix::windows {

// The pixels of a scroll capture's region (physical screen pixels) of one
// window: the window's own isolated stream where the system offers one,
// else the screen, refused whenever another window covers the region. A
// callable object; copies share one stream, which ends with the last copy.
// Used by the one thread that captures.
class RasterGrabber {
public:
    // sleep waits between polls of the stream (the scroll source's pause, so
    // that tests run on their own clock).
    RasterGrabber(quint64 window, const QRect& region, std::function<void(int ms)> sleep);

    // The region as Format_RGB32; null when no picture came. The stream is
    // started on the first call only; a call waits at most 5000 ms of the
    // desktop layer's clock for its frame.
    QImage operator()();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The screen's pixels of region when the window shows them itself: found
// among the top-level windows, no shown window above it meets the region, and
// the region's centre (with checkCorners also the points 2 pixels inside its
// corners) shows the window. Null otherwise.
QImage grabUnoccludedRaster(quint64 window, const QRect& region, bool checkCorners);

// grabUnoccludedRaster of the centre alone for a window id (lower-case
// hexadecimal) and a region at least 128 x 128 pixels and within the
// capture pixel limit; null for anything else. The manual scrolling capture
// takes its screen frames from here.
QImage grabWindowRaster(const QString& windowId, const QRect& region);

// One top-level window as the occlusion check sees it.
struct StackedWindow {
    quint64 handle = 0;
    bool shown = false; // visible, not minimised, not cloaked
    QRect frame;        // null when unreadable
};

// What the occlusion check found over the windows from the top of the
// stacking order down to the target (or to the first window that blocks).
struct RasterOcclusion {
    bool found = false;        // the target is among them
    quint64 blocker = 0;       // the shown window above the target that meets the region
    std::optional<QPoint> occludedPoint; // the first sample point that does not show the target
    quint64 windowAtPoint = 0;           // what that point shows; 0: no listed window
    bool isClear() const { return found && blocker == 0 && !occludedPoint; }
};

// Whether a shown window lies over any of the region.
bool blocksRegion(const StackedWindow& window, const QRect& region);

// The points whose window must be the target: the centre, with checkCorners
// first the top corners, then the centre, then the bottom corners, each 2
// pixels inside (QRect's inclusive right and bottom).
QList<QPoint> rasterSamplePoints(const QRect& region, bool checkCorners);

// The topmost shown window of stack (top first) whose frame holds point; 0
// for none.
quint64 windowAtPoint(const QList<StackedWindow>& stack, const QPoint& point);

RasterOcclusion checkRasterOcclusion(const QList<StackedWindow>& stack, quint64 target, const QRect& region,
                                     bool checkCorners);

} // namespace orvanthelix::windows
