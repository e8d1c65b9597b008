#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QScreen;

namespace orvanthelix {

// The screen edge the capture panel docks to; stored as its number.
enum class PanelEdge : int {
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3,
};

// The values a stored or requested docking position may take: an edge of
// 0..3, a finite offset of 0..1 and a screen name (empty for the primary
// screen) of at most 256 UTF-16 units without NUL.
bool isValidPanelEdge(int edge);
bool isValidPanelOffset(double offset);
bool isValidPanelScreenName(const QString& name);

// Where a panel of that size sits on a screen: centred on the point at
// offset (0..1, clamped) along the edge of the full screen, kept inside the
// usable area (the available geometry within the screen) and flush with the
// edge. Every edge value other than Top, Bottom and Left counts as Right. A
// panel larger than the area starts at the area's left or top. Null with an
// empty size or an empty area.
QRect panelGeometry(const QRect& screenGeometry, const QRect& availableGeometry, const QSize& size, PanelEdge edge,
                    double offset);

// panelGeometry on that screen for a panel that fits its usable area; a null
// rectangle without a screen or when the panel does not fit.
QRect expectedGeometry(const QScreen* screen, const QSize& size, PanelEdge edge, double offset);

} // namespace orvanthelix
