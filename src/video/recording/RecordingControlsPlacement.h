#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvanthelix {

// Where the control window of a recording goes: geometry (global logical)
// on the screen with the index screen in the list it was given; an empty
// geometry and -1 when no screen has room beside the region.
struct ControlWindowPlace {
    QRect geometry;
    int screen = -1;
};

// Tries each screen's available geometry in order: above, below, left of,
// right of the region (kept 8 px clear of it and of the screen's edges),
// then the screen's top-left and bottom-left corners.
ControlWindowPlace controlWindowPlacement(const QSize& windowSize, const QRect& region,
                                          const QList<QRect>& availableGeometries);

// The options box is 590 px wide, 20 px narrower than a screen that leaves
// less room.
int optionsBoxWidth(int screenWidth);

// The top-left of the options box relative to the screen's top-left: centred
// below the region, above it where there is no room below, and kept 10 px
// inside the screen.
QPoint optionsBoxPosition(const QRect& screenGeometry, const QRect& region, const QSize& boxSize);

} // namespace orvanthelix
