#pragma once

#include "platform/os/Accessibility.h"

#include <QList>
#include <QRect>

#include <optional>

namespace orvanthelix::os {

// A top-level element of one of the window's applications, with the
// extents it reported (nothing when it did not answer).
struct AccessibleWindowCandidate {
    AccessibleElement element;
    std::optional<QRect> extents;
};

// The element found for a window, with the factor that turns its
// application's coordinates into physical pixels: 1 for a program that
// reports physical pixels, its own scale (1.5 for a Qt program run with
// QT_SCALE_FACTOR=1.5) for one that reports its scaled coordinates.
struct AccessibleWindowMatch {
    AccessibleElement element; // null: none
    double scale = 1;
    bool operator==(const AccessibleWindowMatch&) const = default;
};

// The element that stands for a window, since accessibility trees know no
// window handles: the one candidate whose extents equal the window's client
// rectangle (toolkits report the area they draw), else the one that equals
// its frame; else, for a program that scales itself, the one whose extents
// are the client rectangle (else the frame) scaled by one factor, each edge
// within a pixel. A step that finds several ends the search with none.
AccessibleWindowMatch chooseWindowElement(const QList<AccessibleWindowCandidate>& candidates,
                                          const std::optional<QRect>& client, const std::optional<QRect>& frame);

// Extents an application reported, in physical pixels at its scale.
QRect physicalExtents(const QRect& reported, double scale);

} // namespace orvanthelix::os
