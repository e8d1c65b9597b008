/*
 * Reads a window's accessibility tree into a flat snapshot, reads it a second time to confirm it,
 * and hands it to buildAccessibleRegions. One queue serves as the work list of the first pass and
 * as the list of elements for the second, so entry k of the queue and element k of the snapshot
 * are the same element. The steps run in a fixed order and the first that fails stops the rest.
 * Session calls of the walk go through ask, which takes a fresh time limit from the context; a
 * spent budget is reported apart from the other failures, which give an empty list.
 */
#include "worker/ElementTreeWalk.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/AccessibleControlType.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/AccessibleRegions.h"
#include "worker/WorkerContext.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace orvanthelix::windows {
namespace {

struct QueueEntry {
    os::AccessibleElement element;
    int parentIndex = -1;
    int depth = 0;
    bool underDocument = false;
};

bool isOnScreen(os::AccessibleStates states)
{
    return states.testFlag(os::AccessibleState::Showing) && states.testFlag(os::AccessibleState::Visible);
}

class ElementTreeWalk {
public:
    // Dereferences the context's session, so the caller must have ruled out null first, as
    // walkElementTree does. The context and the identity are held by reference and must outlive
    // the walk.
    ElementTreeWalk(WorkerContext& context, const WindowIdentity& identity, bool descendants)
        : m_context(context)
        , m_session(*context.session())
        , m_identity(identity)
        , m_descendants(descendants)
    {
    }

    std::optional<QList<AccessibleRegion>> run()
    {
        // Cleared before anything can fail, so a walk that ends early does not leave the flag of
        // an earlier walk behind.
        m_context.pageNotReady = false;
        const bool walked = isSameWindow() && readRoot() && readTree() && rereadTree() && isSameWindow();
        // Tested before walked, because a spent budget also makes a step fail and would otherwise
        // pass for a window without regions.
        if (m_spent)
            return std::nullopt;
        if (!walked)
            return QList<AccessibleRegion>();
        const bool browser = isBrowserProcess(m_identity.pid);
        if (browser && looksLikeLoadingPage())
            m_context.pageNotReady = true;
        return buildAccessibleRegions(m_identity, m_snapshot, m_descendants, browser);
    }

private:
    // One call of the session within the budget's limit for it; an empty
    // answer once the budget is spent, and then the walk ends.
    template <typename Call>
    auto ask(Call call) -> decltype(call(0))
    {
        // Asked anew for each call, since the time left shrinks as the walk goes on. The empty
        // answer makes the calling step fail, and m_spent tells run why.
        const std::optional<int> limit = m_context.checkTimeBudget();
        if (!limit) {
            m_spent = true;
            return {};
        }
        return call(*limit);
    }

    bool isSameWindow() const { return windowIdentity(m_identity.handle) == m_identity; }

    bool readRoot()
    {
        const os::AccessibleElement root =
            ask([&](int limit) { return m_session.windowElement(m_identity.handle, limit); });
        if (root.isNull())
            return false;
        // The element found for the handle must belong to the identified process, or the walk
        // would describe another program's content.
        if (ask([&](int limit) { return m_session.processId(root, limit); }) != m_identity.pid)
            return false;
        m_queue.push_back({root, -1, 0, false});
        return true;
    }

    bool readTree()
    {
        QSet<QString> ids;
        // Goes by index because the loop appends to the queue it reads; taking entries in order of
        // arrival makes the walk breadth first.
        for (std::size_t k = 0; k < m_queue.size(); ++k) {
            // A copy: queuing children may move the entries.
            const QueueEntry entry = m_queue[k];
            const std::optional<os::AccessibleStates> states =
                ask([&](int limit) { return m_session.states(entry.element, limit); });
            if (!states)
                return false;
            const std::optional<os::AccessibleRole> role =
                ask([&](int limit) { return m_session.role(entry.element, limit); });
            if (!role)
                return false;
            const std::optional<QRect> bounds = ask([&](int limit) { return m_session.extents(entry.element, limit); });
            if (!bounds)
                return false;
            const QString id = runtimeIdString(entry.element);
            // A repeated id gives up the whole walk, which also stops a tree that leads back to an
            // element already read.
            if (id.isEmpty() || ids.contains(id))
                return false;
            ids.insert(id);
            const AccessibleControlType type = accessibleControlType(*role, *states);
            const bool onScreen = isOnScreen(*states);
            m_snapshot.append({id, *bounds, type, entry.parentIndex, onScreen});

            // True for the document itself too, so without descendants a document is recorded but
            // its children are not asked for. The flag passes down to everything queued below it.
            const bool underDocument = entry.underDocument || type == AccessibleControlType::Document;
            if (!onScreen || (underDocument && !m_descendants) || entry.depth >= kMaxWalkDepth
                || type == AccessibleControlType::Text)
                continue;
            const std::optional<QList<os::AccessibleElement>> children =
                ask([&](int limit) { return m_session.children(entry.element, limit); });
            if (!children)
                return false;
            for (const os::AccessibleElement& child : *children) {
                // Counts queued elements, the root included: with 512 in the queue, one more child
                // fails the walk instead of cutting the tree short.
                if (m_queue.size() >= std::size_t(kMaxWalkedElements))
                    return false; // a tree too large to read whole
                // k is already in the queue, so a parent's index is smaller than its child's.
                m_queue.push_back({child, int(k), entry.depth + 1, underDocument});
            }
        }
        return true;
    }

    // The second reading must find every element where and as visible as
    // the first did.
    bool rereadTree()
    {
        // Relies on readTree having succeeded, as only then does the snapshot have an element for
        // each queue entry. Roles and child lists are not read again.
        for (std::size_t k = 0; k < m_queue.size(); ++k) {
            const os::AccessibleElement& element = m_queue[k].element;
            const WalkedElement& walked = m_snapshot[qsizetype(k)];
            // An empty answer, from a failed call or a spent budget, differs from any rectangle
            // and so ends the pass as a moved element does.
            if (ask([&](int limit) { return m_session.extents(element, limit); }) != walked.bounds)
                return false;
            const std::optional<os::AccessibleStates> states =
                ask([&](int limit) { return m_session.states(element, limit); });
            if (!states || isOnScreen(*states) != walked.onScreen)
                return false;
        }
        return true;
    }

    // No document on screen yet, but an address field in a tool bar.
    bool looksLikeLoadingPage() const
    {
        const auto anyOnScreen = [&](AccessibleControlType type) {
            return std::any_of(m_snapshot.cbegin(), m_snapshot.cend(), [&](const WalkedElement& element) {
                return element.onScreen && element.controlType == type;
            });
        };
        if (anyOnScreen(AccessibleControlType::Document))
            return false;
        for (const WalkedElement& element : m_snapshot) {
            if (!element.onScreen
                || (element.controlType != AccessibleControlType::Edit
                    && element.controlType != AccessibleControlType::ComboBox))
                continue;
            // Climbs by parent index, which falls at each step until the root's -1 ends the loop.
            // The tool bar's visibility needs no test, because children are read only below
            // elements on screen.
            for (int ancestor = element.parentIndex; ancestor >= 0; ancestor = m_snapshot[ancestor].parentIndex) {
                if (m_snapshot[ancestor].controlType == AccessibleControlType::ToolBar)
                    return true;
            }
        }
        return false;
    }

    WorkerContext& m_context;
    os::AccessibilitySession& m_session;
    const WindowIdentity& m_identity;
    const bool m_descendants;
    std::vector<QueueEntry> m_queue;  // index-aligned with the snapshot
    QList<WalkedElement> m_snapshot;
    bool m_spent = false; // the budget ran out
};

// 32-bit FNV-1a.
quint32 fnv1a(const QByteArray& bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would flip the upper 24 bits of the hash. The multiplication is meant to wrap at 32
        // bits.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::optional<QList<AccessibleRegion>> walkElementTree(WorkerContext& context, const WindowIdentity& identity,
                                                       bool descendants)
{
    if (!context.session())
        return std::nullopt; // nothing can be read in this run
    return ElementTreeWalk(context, identity, descendants).run();
}

QString runtimeIdString(const os::AccessibleElement& element)
{
    if (element.path.isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1, so the part starts at 0 and is the whole path.
    const QStringView last = QStringView(element.path).mid(element.path.lastIndexOf(QLatin1Char('/')) + 1);
    // Ten digits are enough for 4294967295, the largest 32-bit number, and cannot overflow the
    // 64-bit parse.
    const bool decimal = !last.isEmpty() && last.size() <= 10
                         && std::all_of(last.begin(), last.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool parsed = false;
    const quint64 number = decimal ? last.toULongLong(&parsed) : 0;
    // A path ending in /4294967295 fits and becomes "-1" as a signed number; one ending in
    // /4294967296 also has ten digits but is too large, so its path is hashed.
    const quint32 id = parsed && number <= 0xffffffffu ? quint32(number) : fnv1a(element.path.toUtf8());
    return QString::number(qint32(id));
}

bool isBrowserProcess(quint32 pid)
{
    return browserKindOf(os::activeBackend().windows().executableBaseName(pid)).browser;
}

} // namespace orvanthelix::windows
