/*
 * Finds a window's one scrolling area through its accessibility tree and, for a browser, the host
 * in its address field. probeScrollWindow checks the window, opens the session and hands the
 * partly filled probe to ProbeWalk. The walk queues elements breadth first and notes each vertical
 * scroll bar with the two levels above it; only after a complete walk does it choose the area from
 * these notes. Results go straight into the probe, and an early return leaves the remaining fields
 * at their defaults, so callers have to test the fields they need.
 */
#include "platform/windows/probe/ScrollProbe.h"

#include "capture/identity/WebsiteHost.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/AccessibleControlType.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/probe/ScrollViewport.h"

#include <QCoreApplication>
#include <QSet>

#include <optional>
#include <vector>

namespace orvanthelix::windows {
namespace {

// The walk gives up on trees it cannot finish within these.
constexpr std::size_t kMaxWalkEntries = 512;
constexpr qint64 kWalkBudgetMs = 1500;
constexpr int kMaxWalkDepth = 32;
constexpr int kMinScrollAreaSide = 32; // exclusive

// Firefox's address field outside any tool bar.
constexpr QLatin1String kUrlBarId("urlbar-input");

struct WalkEntry {
    WalkEntry(const os::AccessibleElement& element, bool toolbar, int depth, int parent)
        : element(element)
        , toolbar(toolbar)
        , depth(depth)
        , parent(parent)
    {
    }

    os::AccessibleElement element;
    bool toolbar = false; // inside a tool bar
    int depth = 0;
    // An index, not a pointer, because the vector moves its entries when it grows. Entries are
    // only appended, so indexes stay valid.
    int parent = -1;      // index of the entry it was queued from
    std::vector<int> bars; // vertical scroll bars among its children and grandchildren
    std::optional<QRect> extents; // read once, when it has a bar
    // Kept apart from the extents so that a failed reading is not tried again.
    bool extentsRead = false;
};

// Serves a single run. It keeps references to the probe and its session, so both must outlive it,
// and the session must not be null.
class ProbeWalk {
public:
    // The probe's browser flag is read here, so it must be set before the walk is made.
    ProbeWalk(ScrollProbe& probe, bool wantWebsite)
        : m_probe(probe)
        , m_session(*probe.session)
        , m_clock(os::activeBackend().clock())
        , m_wantWebsite(wantWebsite && probe.browser)
    {
    }

    void run()
    {
        m_start = m_clock.monotonicMs();
        // The root's parent of -1 is what ends the climb in noteScrollBar.
        m_entries.emplace_back(m_probe.window, false, 0, -1);
        std::size_t taken = 0;
        for (; taken < m_entries.size() && taken < kMaxWalkEntries && inTime(); ++taken)
            take(int(taken));
        // take drops children once the queue is full, so 512 entries count as incomplete even if
        // all of them were taken. Choosing from part of a tree could miss a second area.
        const bool complete = m_entries.size() < kMaxWalkEntries && inTime();
        qCDebug(lcScroll) << "probe" << m_probe.handle << "taken" << taken << "queued" << m_entries.size()
                          << "ms" << m_clock.monotonicMs() - m_start << "browser" << m_probe.browser;
        if (!complete)
            return;
        if (m_hosts.size() == 1)
            m_probe.website = *m_hosts.cbegin();
        chooseScrollArea();
    }

private:
    bool inTime() const { return m_clock.monotonicMs() - m_start < kWalkBudgetMs; }

    void take(int index)
    {
        // A copy: queuing children may move the entries.
        const os::AccessibleElement element = m_entries[std::size_t(index)].element;
        const std::optional<os::AccessibleStates> states = m_session.states(element, kScrollCallLimitMs);
        if (!states || !states->testFlag(os::AccessibleState::Showing)
            || !states->testFlag(os::AccessibleState::Visible))
            return; // off screen, with everything below it
        const os::AccessibleRole role = m_session.role(element, kScrollCallLimitMs).value_or(os::AccessibleRole::Other);
        const AccessibleControlType type = accessibleControlType(role, *states);
        // Handed on to the children, so a field deep inside a tool bar still counts as lying in
        // one.
        const bool toolbar = m_entries[std::size_t(index)].toolbar || type == AccessibleControlType::ToolBar;

        if (m_wantWebsite && type == AccessibleControlType::Edit)
            noteAddressField(element, toolbar);
        // The role is tested directly because accessibleControlType has no kind for scroll bars.
        if (role == os::AccessibleRole::ScrollBar)
            noteScrollBar(index);

        // In a window that is not a browser's, a document is walked like any other element, so a
        // scrolling area inside it can be found.
        const int depth = m_entries[std::size_t(index)].depth;
        // A browser's page is the website's, not the window's.
        if (depth >= kMaxWalkDepth || (m_probe.browser && type == AccessibleControlType::Document))
            return;
        const std::optional<QList<os::AccessibleElement>> children = m_session.children(element, kScrollCallLimitMs);
        if (!children)
            return;
        for (const os::AccessibleElement& child : *children) {
            // Stopping here loses children unnoticed, but the same two limits then make run treat
            // the walk as incomplete.
            if (m_entries.size() >= kMaxWalkEntries || !inTime())
                break;
            m_entries.emplace_back(child, toolbar, depth + 1, index);
        }
    }

    void noteAddressField(const os::AccessibleElement& element, bool toolbar)
    {
        // Inside a tool bar the field is accepted without asking for its id, which saves a call.
        if (!toolbar && m_session.attribute(element, QStringLiteral("id"), kScrollCallLimitMs) != QString(kUrlBarId))
            return;
        const QString host = urlBarHost(m_session.text(element, kScrollCallLimitMs).value_or(QString()));
        if (!host.isEmpty())
            m_hosts.insert(host);
    }

    // Toolkits put a bar beside the area's content, or into a narrow
    // container of its own (Qt): it counts for its parent and grandparent.
    void noteScrollBar(int index)
    {
        // The reference stays valid because nothing is queued in this method.
        const os::AccessibleElement& bar = m_entries[std::size_t(index)].element;
        const std::optional<QRect> extents = m_session.extents(bar, kScrollCallLimitMs);
        if (!extents)
            return;
        const std::optional<os::AccessibleScrollValue> value = m_session.scrollValue(bar, kScrollCallLimitMs);
        // A bar without a range is not noted, so an area with nothing to scroll does not become a
        // candidate through it.
        if (!value || !isVerticalScrollBar(*extents, *value))
            return;
        // For a bar in a container inside an area, level 0 notes it for the container and level 1
        // for the area.
        for (int ancestor = m_entries[std::size_t(index)].parent, level = 0; ancestor >= 0 && level < 2;
             ancestor = m_entries[std::size_t(ancestor)].parent, ++level)
            m_entries[std::size_t(ancestor)].bars.push_back(index);
    }

    // An element with two bars nearby, such as the parent of two scrolling panes, is no candidate,
    // since it is not clear which bar would be its own.
    bool isCandidate(int index)
    {
        WalkEntry& entry = m_entries[std::size_t(index)];
        if (entry.bars.size() != 1)
            return false;
        // chooseScrollArea can ask about the same entry twice, once for itself and once as a bar's
        // parent, so the extents are kept.
        if (!entry.extentsRead) {
            entry.extentsRead = true;
            entry.extents = m_session.extents(entry.element, kScrollCallLimitMs);
        }
        return entry.extents && isScrollAreaSized(*entry.extents);
    }

    // Runs only after the whole tree was walked, because a bar found late can still turn a
    // candidate into an element with two bars.
    void chooseScrollArea()
    {
        int chosen = -1;
        int count = 0;
        for (int index = 0; index < int(m_entries.size()); ++index) {
            if (!isCandidate(index))
                continue;
            // A bar lying directly in a scrolling area also counts for the
            // area's parent: the area itself is the one that scrolls.
            const int bar = m_entries[std::size_t(index)].bars.front();
            const int barParent = m_entries[std::size_t(bar)].parent;
            // With a bar directly in an area, the area and its parent both qualify and the parent
            // is skipped here. With a bar in a container 15 pixels wide, the container fails the
            // size test, so the element above it is kept.
            if (barParent != index && isCandidate(barParent))
                continue;
            chosen = index;
            ++count;
        }
        qCDebug(lcScroll) << "scroll candidates" << count;
        // With two areas neither is preferred, and the probe reports none.
        if (count != 1)
            return;
        const os::AccessibleElement element = m_entries[std::size_t(chosen)].element;
        const os::AccessibleElement bar = m_entries[std::size_t(m_entries[std::size_t(chosen)].bars.front())].element;
        const QRect viewport = scrollViewportRect(m_session, m_probe.handle, element, bar, kScrollCallLimitMs);
        // Returning before the assignments keeps element, bar and viewport together: either all
        // three are set or none is.
        if (viewport.isEmpty())
            return;
        m_probe.scrollElement = element;
        m_probe.scrollBar = bar;
        m_probe.viewport = viewport;
    }

    ScrollProbe& m_probe;
    os::AccessibilitySession& m_session;
    os::Clock& m_clock;
    bool m_wantWebsite;
    qint64 m_start = 0;
    std::vector<WalkEntry> m_entries;
    QSet<QString> m_hosts;
};

} // namespace

BrowserKind browserKindOf(const QString& executableBaseName)
{
    // The whole name must match, whatever its case: "Firefox" sets both flags, "MSEdge" only the
    // first, and "firefox-esr" neither.
    const QString name = executableBaseName.toLower();
    static const QStringList kBrowsers{QStringLiteral("chrome"),  QStringLiteral("chromium"),
                                       QStringLiteral("msedge"),  QStringLiteral("firefox"),
                                       QStringLiteral("brave"),   QStringLiteral("vivaldi"),
                                       QStringLiteral("opera")};
    return {kBrowsers.contains(name), name == QLatin1String("firefox")};
}

bool isVerticalScrollBar(const QRect& extents, const os::AccessibleScrollValue& value)
{
    // A square bar does not count as vertical, and neither does one whose maximum equals its
    // minimum.
    return extents.height() > extents.width() && value.maximum > value.minimum;
}

bool isScrollAreaSized(const QRect& extents)
{
    // Both sides must exceed the limit: 33 by 33 pixels passes, 32 by 500 does not.
    return extents.width() > kMinScrollAreaSide && extents.height() > kMinScrollAreaSide;
}

ScrollProbe probeScrollWindow(const QString& windowId, bool wantWebsite)
{
    ScrollProbe probe;
    bool parsed = false;
    // The id is read in base 16, so "1a2b" becomes 6699.
    probe.handle = windowId.toULongLong(&parsed, 16);
    if (!parsed || probe.handle == 0) {
        probe.handle = 0;
        return probe;
    }
    os::Backend& backend = os::activeBackend();
    const std::optional<os::WindowAttributes> attributes = backend.windows().windowAttributes(probe.handle);
    // These refusals come before a session is opened, so the probe keeps its handle but has no
    // session.
    if (!attributes || !attributes->visible || attributes->pid == 0
        || attributes->pid == quint32(QCoreApplication::applicationPid()))
        return probe;

    os::AccessibilitySessionOpening opening = backend.accessibility().openSession(kScrollCallLimitMs);
    if (!opening.session) {
        qCDebug(lcScroll) << "no accessibility session" << opening.failure;
        return probe;
    }
    // The probe owns the session from here on, even if the window's element is not found. A
    // session alone therefore does not mean that the window was reached.
    probe.session = std::move(opening.session);
    probe.window = probe.session->windowElement(probe.handle, kScrollCallLimitMs);
    if (probe.window.isNull())
        return probe;
    const BrowserKind kind = browserKindOf(backend.windows().executableBaseName(attributes->pid));
    // Both flags are set before the walk, which uses the first to decide about the website and
    // about entering documents. They stay set even if the walk gives up.
    probe.browser = kind.browser;
    probe.firefox = kind.firefox;
    ProbeWalk(probe, wantWebsite).run();
    return probe;
}

} // namespace orvanthelix::windows
