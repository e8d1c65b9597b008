#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace orvanthelix {

// Where the windows of a manual scrolling capture go beside its region. All
// rectangles are global logical coordinates.

// One screen as the placement sees it.
struct ScreenArea {
    QRect geometry;
    QRect availableGeometry;
};

struct PanelPlacement {
    int screenIndex = -1; // into the screens given; -1: no room anywhere
    QRect geometry;
};

// The control window of size beside region, 8 pixels clear of it and 8
// pixels inside a screen's usable area: below, above, left or right of the
// region, else in a corner of the area, on the screens that show most of
// the region first. With allowOverlap (the frames do not see the window) a
// screen without room outside the region takes it in its top-right corner.
PanelPlacement placeControlPanel(const QRectF& region, const QSize& size, const QList<ScreenArea>& screens,
                                 bool allowOverlap);

// The preview window beside region on a screen's usable area, bottom-aligned
// with the region, clear of region and of the control window at
// panelGeometry: left of the region, right of it, or at the area's left
// edge. A null rectangle when there is no room.
QRect placeScrollPreview(const QRectF& region, const QRect& availableGeometry, const QRect& panelGeometry);

} // namespace orvanthelix
