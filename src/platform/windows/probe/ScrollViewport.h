#pragma once

#include "platform/os/Accessibility.h"

#include <QRect>
#include <QtGlobal>

namespace orvanthelix::windows {

// What the visible area of a scrolling element is made from (physical
// screen pixels).
struct ScrollViewportParts {
    QRect element;        // the element's extents
    QRect client;         // its window's client area: no element has a window of its own
    QRect bar;            // its vertical scroll bar; null: none
    bool document = false;
    QRect onlyGroupChild; // a document's one child when that is a group; null: none
};

// The element clipped to the client area, less the bar's strip where the
// bar lies at the element's left or right edge, so that no thumb is ever
// photographed. A document whose single group child ends a little short of
// its right edge (a scroll bar's gap, see hasRightEdgeSlack) ends there too,
// and every document loses one row at its top and at its bottom (its
// focus outline). Null when the element or the client area is empty or they
// do not meet.
QRect scrollViewportFromParts(const ScrollViewportParts& parts);

// Whether inner starts at outer's left edge and outer's right edge lies 1 to
// outer.width() / 40 (integer division) pixels further right than inner's:
// a gap that belongs to the outer element's frame, not to the content.
bool hasRightEdgeSlack(const QRect& outer, const QRect& inner);

// The visible area of element in window, read through session: its extents,
// the window's client area, bar's extents (bar may be null) and, for a
// document, its children. Null when the element or the window cannot be read.
// Every call waits at most timeoutMs.
QRect scrollViewportRect(os::AccessibilitySession& session, quint64 window, const os::AccessibleElement& element,
                         const os::AccessibleElement& bar, int timeoutMs);

} // namespace orvanthelix::windows
