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

// The element that stands for a window, since accessibility trees know no
// window handles: the one candidate whose extents equal the window's client
// rectangle (toolkits report the area they draw), else the one that equals
// its frame; a null element when neither rule finds exactly one.
AccessibleElement chooseWindowElement(const QList<AccessibleWindowCandidate>& candidates,
                                      const std::optional<QRect>& client, const std::optional<QRect>& frame);

} // namespace orvanthelix::os
