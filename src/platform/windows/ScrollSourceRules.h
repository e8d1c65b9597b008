#pragma once

#include "platform/os/Accessibility.h"

#include <QRect>

#include <optional>

namespace orvanthelix::windows {

// Where a scroll source stands: percent of the scroll range (0 top, 100
// bottom) and the visible share of the content height in percent.
struct ScrollReading {
    double percent = 0;
    double viewSize = 0;
    bool operator==(const ScrollReading&) const = default;
};

// A scroll bar's value as a reading, for a viewport of that height: the bars
// of Qt and GTK count pixels, so the range is the hidden part of the
// content. Nothing when the bar has no range or the viewport no height.
std::optional<ScrollReading> scrollReadingOf(const os::AccessibleScrollValue& value, int viewportHeight);

// The bar value that stands for percent of its range.
double scrollValueForPercent(const os::AccessibleScrollValue& value, double percent);

// Tells, poll by poll, when a move to a target has settled: the move is done
// (for a browser: within two pixels of the target, or the page grew or
// shrank; for another program: at the target or away from the start) and
// the reading stayed as it was at the previous poll.
class ScrollSettling {
public:
    ScrollSettling(double target, const ScrollReading& start, bool browser, int viewportHeight);

    // The next poll's reading; true when the move settled at it.
    bool settlesAt(const ScrollReading& now);

private:
    bool isDone(const ScrollReading& now) const;

    double m_target;
    ScrollReading m_start;
    bool m_browser;
    int m_viewportHeight;
    std::optional<ScrollReading> m_previous;
};

// How far the content moved up, told by landmarks (texts, links, images)
// whose extents were recorded before a move: those still whole inside the
// viewport (less 3 pixels at each side), with their size and left edge, that
// moved up by less than the viewport's height less 32. All of them must agree,
// and at least two that lay apart must have moved; otherwise the move is not
// measured (0).
class LandmarkShift {
public:
    explicit LandmarkShift(const QRect& viewport);

    // One landmark where it was and where it is now; false once the result
    // is 0 whatever follows.
    bool add(const QRect& recorded, const QRect& current);
    int result() const;

private:
    QRect m_inside;
    int m_viewportHeight;
    int m_shift = 0;
    int m_count = 0;
    QRect m_reference;
    bool m_disagreed = false;
};

// Whether a landmark of that rectangle can be followed in the viewport: a
// visible text, link or image is wider than 8 and taller than 4 pixels and
// lies inside the viewport less 3 pixels at each side.
bool isLandmarkRect(const QRect& rect, const QRect& viewport);

} // namespace orvanthelix::windows
