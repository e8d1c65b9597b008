/*
 * Holds the arithmetic of scrolling by a bar, free of calls to the desktop. Bar values become
 * percent readings and back, ScrollSettling judges successive readings after a move, and
 * LandmarkShift turns landmark rectangles from before and after it into a distance in pixels. Both
 * classes carry state from call to call, so one object serves one move.
 */
#include "platform/windows/ScrollSourceRules.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

constexpr double kSame = 0.001; // percent

// The viewport less this at each side: landmarks touching its edges may be
// clipped by it.
constexpr int kLandmarkInset = 3;

QRect insideOf(const QRect& viewport)
{
    return viewport.adjusted(kLandmarkInset, kLandmarkInset, -kLandmarkInset, -kLandmarkInset);
}

} // namespace

std::optional<ScrollReading> scrollReadingOf(const os::AccessibleScrollValue& value, int viewportHeight)
{
    const double range = value.maximum - value.minimum;
    // Written as a negation so that a NaN range is refused too.
    if (!(range > 0) || viewportHeight <= 0)
        return std::nullopt;
    // With a bar from 0 to 3000 at 750 and a viewport 1000 high, percent is 25 and the view size
    // is 100000 / 4000 = 25.
    return ScrollReading{(value.current - value.minimum) * 100 / range, viewportHeight * 100.0 / (viewportHeight + range)};
}

double scrollValueForPercent(const os::AccessibleScrollValue& value, double percent)
{
    return value.minimum + percent * (value.maximum - value.minimum) / 100;
}

ScrollSettling::ScrollSettling(double target, const ScrollReading& start, bool browser, int viewportHeight)
    : m_target(target)
    , m_start(start)
    , m_browser(browser)
    , m_viewportHeight(viewportHeight)
{
}

bool ScrollSettling::isDone(const ScrollReading& now) const
{
    if (m_browser) {
        // Two pixels of the scroll range, in percent: pages land on whole
        // pixels of their own, scaled, coordinates.
        double tolerance = kSame;
        // This is the hidden height in pixels times viewSize, which the division below cancels. At
        // view size 25 and height 1000 it is 75000, so the tolerance is 5000 / 75000 = 0.067
        // percent, or 2 of 3000 hidden pixels.
        const double hidden = (100 - now.viewSize) * m_viewportHeight;
        if (hidden > 0)
            tolerance = std::max(kSame, now.viewSize * 200 / hidden);
        return std::abs(now.percent - m_target) <= tolerance || std::abs(now.viewSize - m_start.viewSize) > kSame;
    }
    return std::abs(now.percent - m_start.percent) > kSame || std::abs(now.percent - m_target) < kSame;
}

bool ScrollSettling::settlesAt(const ScrollReading& now)
{
    const bool settled = m_previous && m_previous->percent >= 0 && isDone(now)
        && std::abs(now.percent - m_previous->percent) < kSame && std::abs(now.viewSize - m_previous->viewSize) < kSame;
    // Stored even when not settled, since the next poll is compared with this one and not with the
    // start.
    m_previous = now;
    return settled;
}

bool isLandmarkRect(const QRect& rect, const QRect& viewport)
{
    return rect.width() > 8 && rect.height() > 4 && insideOf(viewport).contains(rect);
}

LandmarkShift::LandmarkShift(const QRect& viewport)
    : m_inside(insideOf(viewport))
    , m_viewportHeight(viewport.height())
{
}

bool LandmarkShift::add(const QRect& recorded, const QRect& current)
{
    if (m_disagreed)
        return false;
    // A landmark that was clipped, resized or moved sideways says nothing about the scroll, so it
    // is passed over without counting as a disagreement.
    if (!m_inside.contains(current) || current.size() != recorded.size() || current.left() != recorded.left())
        return true;
    // Positive when the content moved up. In a viewport 600 high, shifts from 1 to 567 count.
    const int dy = recorded.top() - current.top();
    if (dy <= 0 || dy >= m_viewportHeight - 32)
        return true;
    if (m_count == 0) {
        m_shift = dy;
        m_count = 1;
        m_reference = recorded;
        return true;
    }
    if (dy != m_shift) {
        m_disagreed = true;
        return false;
    }
    // Overlapping landmarks, such as a link and the text inside it, are one piece of evidence, so
    // one that meets the first landmark must agree but adds nothing to the count.
    if (!recorded.intersects(m_reference))
        ++m_count;
    return true;
}

int LandmarkShift::result() const
{
    return !m_disagreed && m_count >= 2 ? m_shift : 0;
}

} // namespace orvanthelix::windows
