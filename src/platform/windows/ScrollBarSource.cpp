/*
 * Scrolls a window's area through its accessible scroll bar and takes pictures of it at settled
 * positions. The expected order is scrollTo(), then grab() and measuredShift(). scrollTo() records
 * the landmarks and the starting position, moves the bar, polls until the position settles and
 * stores that position. grab() compares the live position with the stored one, and measuredShift()
 * compares the landmarks' present extents with the recorded ones. Calls to the accessibility
 * session carry a time limit, and a reading that fails makes position(), scrollTo() and grab()
 * give up.
 */
#include "platform/windows/ScrollBarSource.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/ScrollSourceRules.h"
#include "platform/windows/probe/AccessibleControlType.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/ScrollViewport.h"

#include <cmath>

namespace orvanthelix::windows {
namespace {

constexpr std::size_t kMaxLandmarkWalk = 256;
constexpr qint64 kLandmarkWalkMs = 500;
constexpr int kSettlePolls = 20;
constexpr int kSettlePollMs = 100;
constexpr double kSame = 0.001; // percent

bool isLandmarkType(AccessibleControlType type)
{
    return type == AccessibleControlType::Text || type == AccessibleControlType::Hyperlink
        || type == AccessibleControlType::Image;
}

} // namespace

std::vector<TrackedElement> snapshotTrackedElements(ScrollProbe& probe)
{
    std::vector<TrackedElement> tracked;
    if (!probe.session || probe.scrollElement.isNull())
        return tracked;
    os::AccessibilitySession& session = *probe.session;
    os::Clock& clock = os::activeBackend().clock();
    const qint64 start = clock.monotonicMs();
    // Checked between calls, not during them, so the walk can overrun by the calls already under
    // way.
    const auto inTime = [&] { return clock.monotonicMs() - start < kLandmarkWalkMs; };

    std::vector<os::AccessibleElement> queue{probe.scrollElement};
    // Walks by index because push_back below can reallocate the queue, which would invalidate
    // iterators and references; the element is copied out for the same reason.
    for (std::size_t next = 0; next < queue.size() && next < kMaxLandmarkWalk && inTime(); ++next) {
        const os::AccessibleElement element = queue[next];
        if (const std::optional<os::AccessibleRole> role = session.role(element, kScrollCallLimitMs)) {
            // Only text needs its states: a field is no landmark.
            os::AccessibleStates states;
            if (*role == os::AccessibleRole::Text)
                states = session.states(element, kScrollCallLimitMs).value_or(os::AccessibleStates());
            if (isLandmarkType(accessibleControlType(*role, states))) {
                const std::optional<QRect> rect = session.extents(element, kScrollCallLimitMs);
                if (rect && isLandmarkRect(*rect, probe.viewport))
                    tracked.push_back({element, *rect});
            }
        }
        const std::optional<QList<os::AccessibleElement>> children = session.children(element, kScrollCallLimitMs);
        // Unreadable children end this branch alone; elements already queued are still visited.
        if (!children)
            continue;
        for (const os::AccessibleElement& child : *children) {
            // Caps what is queued as well as what is visited, so one element with thousands of
            // children cannot fill the queue.
            if (queue.size() >= kMaxLandmarkWalk || !inTime())
                break;
            queue.push_back(child);
        }
    }
    return tracked;
}

struct Source::Reading {
    ScrollReading position;
    os::AccessibleScrollValue value;
};

Source::Source(ScrollProbe& probe, const QRect& region)
    : m_probe(&probe)
    , m_grabber(probe.handle, region, [this](int ms) { pause(ms); })
{
}

Source::~Source() = default;

std::optional<Source::Reading> Source::read()
{
    if (!m_probe->session || m_probe->scrollBar.isNull())
        return std::nullopt;
    const std::optional<os::AccessibleScrollValue> value =
        m_probe->session->scrollValue(m_probe->scrollBar, kScrollCallLimitMs);
    if (!value)
        return std::nullopt;
    // The viewport height is the one stored in the probe, not a fresh one; grab() checks
    // separately that it still holds.
    const std::optional<ScrollReading> position = scrollReadingOf(*value, m_probe->viewport.height());
    if (!position)
        return std::nullopt;
    return Reading{*position, *value};
}

bool Source::position(double& percent, double& viewSize)
{
    const std::optional<Reading> now = read();
    if (!now)
        return false;
    percent = now->position.percent;
    viewSize = now->position.viewSize;
    return true;
}

bool Source::scrollTo(double percent)
{
    // Before the move, so that measuredShift measures this one.
    m_tracked = snapshotTrackedElements(*m_probe);
    // Read before the bar is set: the reading supplies the range that turns percent into a bar
    // value, and the start that ScrollSettling compares with.
    const std::optional<Reading> start = read();
    if (!start)
        return false;
    if (!m_probe->session->setScrollValue(m_probe->scrollBar, scrollValueForPercent(start->value, percent),
                                          kScrollCallLimitMs))
        return false;

    ScrollSettling settling(percent, start->position, m_probe->browser, m_probe->viewport.height());
    // Settling needs two matching readings in a row, so success comes at the second poll, after
    // 200 ms of pauses, at the earliest. After 20 polls, 2 seconds of pauses, the move counts as
    // failed.
    for (int poll = 0; poll < kSettlePolls; ++poll) {
        pause(kSettlePollMs);
        const std::optional<Reading> now = read();
        if (!now)
            return false;
        qCDebug(lcScroll) << "position" << percent << now->position.percent << now->position.viewSize;
        if (settling.settlesAt(now->position)) {
            // Stores where the bar came to rest rather than the percent asked for, as the two can
            // differ and grab() compares with these values. A failed scrollTo() leaves the earlier
            // ones in place.
            m_lastPercent = now->position.percent;
            m_lastViewSize = now->position.viewSize;
            return true;
        }
    }
    return false;
}

QImage Source::grab()
{
    if (!m_probe->session)
        return {};
    // Asked again from the session, because the window may have moved or been resized since the
    // probe; the region of the grabber is fixed and would then show something else.
    const QRect viewport = scrollViewportRect(*m_probe->session, m_probe->handle, m_probe->scrollElement,
                                              m_probe->scrollBar, kScrollCallLimitMs);
    if (viewport != m_probe->viewport) {
        qCDebug(lcScroll) << "capture changed" << viewport << m_probe->viewport;
        return {};
    }
    // A real view size is above 0, so the initial -1 cannot match and grab() returns a null image
    // until a scrollTo() has settled.
    const auto unchanged = [this](const std::optional<Reading>& now) {
        return now && std::abs(now->position.percent - m_lastPercent) <= kSame
            && std::abs(now->position.viewSize - m_lastViewSize) <= kSame;
    };
    std::optional<Reading> now = read();
    if (!unchanged(now)) {
        qCDebug(lcScroll) << "capture changed" << (now ? now->position.percent : -1) << m_lastPercent
                          << (now ? now->position.viewSize : -1) << m_lastViewSize;
        return {};
    }
    QImage image = m_grabber();
    // Reads again because taking the picture can last seconds while frames are awaited, and a
    // picture taken during a scroll would not belong to the stored position.
    now = read();
    if (!unchanged(now)) {
        qCDebug(lcScroll) << "capture changed after raster" << (now ? now->position.percent : -1) << m_lastPercent
                          << (now ? now->position.viewSize : -1) << m_lastViewSize;
        return {};
    }
    return image;
}

int Source::measuredShift()
{
    if (!m_probe->session)
        return 0;
    LandmarkShift shift(m_probe->viewport);
    for (const TrackedElement& landmark : m_tracked) {
        // A landmark whose extents can't be read is skipped without counting against the others.
        // The first disagreement ends the loop, as the result is then fixed at 0 and further calls
        // would be wasted.
        const std::optional<QRect> current = m_probe->session->extents(landmark.element, kScrollCallLimitMs);
        if (current && !shift.add(landmark.rect, *current))
            break;
    }
    return shift.result();
}

} // namespace orvanthelix::windows
