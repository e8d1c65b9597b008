/*
 * Works out how far a Firefox page has scrolled from the screen rectangles of two elements, the
 * page document and its much taller child. The constructor's walk finds both and stores their
 * extents. From then on position, scrollTo, grab and measuredShift all go through readGeometry,
 * which reads the extents afresh and refuses them when they no longer fit the stored ones.
 * scrollTo also records the offset it started from, and measuredShift counts from there, so it is
 * meant to be asked after a scroll.
 */
#include "platform/windows/probe/GeckoScrollSource.h"

#include "capture/identity/WebsiteHost.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/AccessibleControlType.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/ScrollViewport.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace orvanthelix::windows {
namespace {

// The walk gives up on trees it cannot finish within these.
constexpr std::size_t kMaxWalkEntries = 512;
constexpr qint64 kWalkBudgetMs = 2000;
constexpr int kMaxWalkDepth = 32;

// A container must be more than this much taller than the document, and at
// least half as wide: a child of about the document's own size is part of
// the page, not what scrolls.
constexpr int kMinOverhang = 16;

// Firefox may stop a scroll a little short of or past the point asked for,
// and overscrolls the top by as much.
constexpr int kLandingTolerance = 2;
constexpr int kSettlePolls = 20;
constexpr int kSettlePollMs = 100;
constexpr int kNoOffset = -1000000; // no reading gives it

struct WalkEntry {
    os::AccessibleElement element;
    bool toolbar = false; // inside a tool bar
    int depth = 0;
};

// Whether the element can be asked to scroll to a point.
bool offersScrolling(os::AccessibilitySession& session, const os::AccessibleElement& element)
{
    const std::optional<os::AccessibleInterfaces> interfaces = session.interfaces(element, kScrollCallLimitMs);
    return interfaces && interfaces->testFlag(os::AccessibleInterface::Component);
}

} // namespace

GeckoScrollSource::GeckoScrollSource(quint64 window, bool wantWebsite, os::AccessibilitySession& session)
    : m_session(session)
{
    walk(window, wantWebsite);
}

GeckoScrollSource::~GeckoScrollSource() = default;

void GeckoScrollSource::walk(quint64 window, bool wantWebsite)
{
    // Without a root element the members keep their defaults, which already mean an unusable
    // source.
    const os::AccessibleElement root = m_session.windowElement(window, kScrollCallLimitMs);
    if (root.isNull())
        return;
    os::Clock& clock = os::activeBackend().clock();
    const qint64 start = clock.monotonicMs();
    const auto inTime = [&] { return clock.monotonicMs() - start < kWalkBudgetMs; };

    std::vector<WalkEntry> queue{{root, false, 0}};
    QSet<QString> hosts;
    int candidates = 0;
    std::size_t next = 0;
    // The loop stops as soon as the queue reaches its limit, even with entries still waiting,
    // because such a walk is discarded anyway. The time is checked between elements, not during
    // their calls.
    for (; next < queue.size() && queue.size() < kMaxWalkEntries && inTime(); ++next) {
        // A copy: queuing children may move the entries.
        const WalkEntry entry = queue[next];
        const std::optional<os::AccessibleStates> states = m_session.states(entry.element, kScrollCallLimitMs);
        if (!states || !states->testFlag(os::AccessibleState::Showing)
            || !states->testFlag(os::AccessibleState::Visible))
            continue; // hidden (a background tab), with everything below it
        // An element whose role cannot be read is still walked as Other, so its children are not
        // lost.
        const os::AccessibleRole role =
            m_session.role(entry.element, kScrollCallLimitMs).value_or(os::AccessibleRole::Other);
        const AccessibleControlType type = accessibleControlType(role, *states);
        // The flag is handed down to the children, so a field nested several levels inside a tool
        // bar is still recognised.
        const bool toolbar = entry.toolbar || type == AccessibleControlType::ToolBar;

        if (wantWebsite && toolbar
            && (type == AccessibleControlType::Edit || type == AccessibleControlType::ComboBox)) {
            const QString host = urlBarHost(m_session.text(entry.element, kScrollCallLimitMs).value_or(QString()));
            if (!host.isEmpty())
                hosts.insert(host);
        }

        // Documents are exempt from the depth limit because their children are only measured,
        // never queued. Another element at depth 32 is examined but not opened.
        const bool document = type == AccessibleControlType::Document;
        if (!document && entry.depth >= kMaxWalkDepth)
            continue;
        const QList<os::AccessibleElement> children =
            m_session.children(entry.element, kScrollCallLimitMs).value_or(QList<os::AccessibleElement>());
        if (document) {
            // The count runs over all documents: two documents with one scrolling child each give
            // 2, which leaves the source unusable.
            candidates += noteDocument(entry.element, children);
            continue; // the page's own elements are the page's
        }
        for (const os::AccessibleElement& child : children)
            queue.push_back({child, toolbar, entry.depth + 1});
    }

    // The loop also ends when every entry was taken, so both limits are tested again. A tree of
    // 511 entries read in time is complete, one of 512 is not.
    const bool complete = queue.size() < kMaxWalkEntries && inTime();
    qCDebug(lcScroll) << "gecko walk" << window << "taken" << next << "queued" << queue.size() << "ms"
                      << clock.monotonicMs() - start << "candidates" << candidates;
    // The set holds equal hosts once, so two fields showing the same host still agree, while two
    // different hosts leave the website empty. The website does not depend on a scrolling child
    // being found.
    if (complete && hosts.size() == 1)
        m_website = *hosts.cbegin();
    // noteDocument has already stored its finds by now, so they must be withdrawn here. Clearing
    // m_canScroll is enough for the stored elements, since readGeometry tests it first.
    if (!complete || candidates != 1) {
        m_viewport = QRect();
        m_canScroll = false;
    }
}

// Returns how many children qualify. Each one overwrites the one before, so the stored pair means
// something only if the total over the whole walk is one, which walk checks.
int GeckoScrollSource::noteDocument(const os::AccessibleElement& document,
                                    const QList<os::AccessibleElement>& children)
{
    // A failed reading becomes a null rectangle, which intersects nothing, so no child can
    // qualify.
    const QRect documentRect = m_session.extents(document, kScrollCallLimitMs).value_or(QRect());
    int found = 0;
    for (const os::AccessibleElement& child : children) {
        const QRect rect = m_session.extents(child, kScrollCallLimitMs).value_or(QRect());
        // With a document of 1200 by 800 pixels a child must be at least 600 wide and 817 high.
        // The interface is asked for last because that costs another call to the session.
        if (rect.width() < documentRect.width() / 2 || rect.height() <= documentRect.height() + kMinOverhang
            || !rect.intersects(documentRect) || !offersScrolling(m_session, child))
            continue;
        m_document = document;
        m_container = child;
        m_canScroll = true;
        m_documentRect = documentRect;
        m_containerRect = rect;
        // A gap at the document's right edge is its scroll bar's.
        m_viewport = documentRect;
        // Only the viewport is narrowed. m_documentRect keeps the full width, because readGeometry
        // compares it with fresh extents.
        if (hasRightEdgeSlack(documentRect, rect))
            m_viewport.setRight(rect.right());
        ++found;
    }
    return found;
}

bool GeckoScrollSource::readGeometry(int& offset, int& range)
{
    if (!m_canScroll)
        return false;
    const std::optional<QRect> document = m_session.extents(m_document, kScrollCallLimitMs);
    const std::optional<QRect> container = m_session.extents(m_container, kScrollCallLimitMs);
    // The container's height and vertical position may differ from the stored ones: the position
    // changes with scrolling, and the page may grow or shrink.
    if (!document || !container || *document != m_documentRect || container->x() != m_containerRect.x()
        || container->width() != m_containerRect.width() || container->height() < document->height())
        return false;
    // A document at y 100 with height 800 and a container at y -300 with height 3000 give range
    // 2200 and offset 400.
    const int nowRange = container->height() - document->height();
    const int nowOffset = document->y() - container->y();
    // Refusing a range of zero also protects position, which divides by it.
    if (nowRange <= 0 || nowOffset < -kLandingTolerance || nowOffset > nowRange + kLandingTolerance)
        return false;
    offset = nowOffset;
    range = nowRange;
    return true;
}

bool GeckoScrollSource::position(double& percent, double& viewSize)
{
    int offset = 0;
    int range = 0;
    if (!readGeometry(offset, range))
        return false;
    // The offset may lie up to 2 pixels outside the range, hence the clamp. Offset 400 of range
    // 2200 gives about 18.2 percent.
    percent = std::clamp(offset * 100.0 / range, 0.0, 100.0);
    // Document height plus range is the container's height: 800 of 3000 pixels gives about 26.7
    // percent.
    viewSize = m_documentRect.height() * 100.0 / (m_documentRect.height() + range);
    return true;
}

bool GeckoScrollSource::scrollTo(double percent)
{
    int offset = 0;
    int range = 0;
    if (!readGeometry(offset, range))
        return false;
    // Recorded before the request, so measuredShift also covers a scroll that then fails or never
    // settles.
    m_lastOffset = offset;
    // std::lround rounds halves away from zero.
    const int target = int(std::lround(range * percent / 100));
    // The point is where the container's top has to land. For 50 percent of range 2200 the target
    // is 1100, and with the document at y 100 the point's y is -1000, which readGeometry then
    // reads as offset 1100.
    if (!m_session.scrollToPoint(m_container, QPoint(m_containerRect.x(), m_documentRect.y() - target),
                                 kScrollCallLimitMs))
        return false;
    // Accepted offsets are never below -2, so the first poll cannot match this value and success
    // takes at least two polls.
    int previous = kNoOffset;
    for (int poll = 0; poll < kSettlePolls; ++poll) {
        pause(kSettlePollMs);
        if (!readGeometry(offset, range))
            return false;
        qCDebug(lcScroll) << "position" << percent << offset << target << range;
        // Both conditions are needed: equal readings alone could be a pause on the way, and a
        // reading near the target alone could be a page still moving.
        if (offset == previous && std::abs(offset - target) <= kLandingTolerance)
            return true;
        previous = offset;
    }
    return false;
}

QImage GeckoScrollSource::grab()
{
    // Calling an empty std::function would throw.
    if (!m_grabFunction)
        return {};
    int offset = 0;
    int range = 0;
    if (!readGeometry(offset, range))
        return {};
    QImage image = m_grabFunction();
    int offsetAfter = 0;
    int rangeAfter = 0;
    // A changed range discards the picture even at the same offset, since the page's height
    // changed while it was taken.
    if (!readGeometry(offsetAfter, rangeAfter) || offsetAfter != offset || rangeAfter != range) {
        qCDebug(lcScroll) << "capture changed after raster" << offset << offsetAfter << range << rangeAfter;
        return {};
    }
    return image;
}

int GeckoScrollSource::measuredShift()
{
    int offset = 0;
    int range = 0;
    // Positive when the page moved down: from offset 400 to 1100 gives 700. A failed reading gives
    // 0 as well, so 0 does not prove that the page stood still.
    return readGeometry(offset, range) ? offset - m_lastOffset : 0;
}

} // namespace orvanthelix::windows
