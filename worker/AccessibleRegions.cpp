/*
 * Turns the walked elements of a window, a flat list with parents before their children, into
 * regions with ids. One pass gives each element the state its children start from: the visible
 * part left to them, their depth, the tool bar around them and whether a document encloses them.
 * The same pass collects element regions, outermost documents and what the tool bars hold. For a
 * browser, these decide whether regions for the page and for the page with its address bar are
 * added. A list that breaks a rule gives no regions at all.
 */
#include "worker/AccessibleRegions.h"

#include "capture/identity/AccessibleRegionKind.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace orvanthelix::windows {
namespace {

// What an element passes on to its children.
struct RegionClipState {
    QRect clip; // the element's visible part; empty when none
    int depth = 0;
    int toolbarIndex = -1; // the nearest enclosing tool bar that counts
    bool underDocument = false;
};

struct ToolbarInfo {
    bool hasAddressField = false;
    bool hasTabs = false;
};

bool isAddressField(AccessibleControlType type)
{
    return type == AccessibleControlType::Edit || type == AccessibleControlType::ComboBox;
}

bool isTabStrip(AccessibleControlType type)
{
    return type == AccessibleControlType::Tab || type == AccessibleControlType::TabItem;
}

bool isRegionSized(const QRect& rect)
{
    return rect.width() >= kMinRegionSide && rect.height() >= kMinRegionSide;
}

// Made for one list: readElements() has to succeed before addBrowserRegions(), which uses the
// states, documents and tool bars it filled. Identity and snapshot are held by reference and must
// outlive the builder.
class RegionBuilder {
public:
    RegionBuilder(const WindowIdentity& identity, const QList<WalkedElement>& snapshot, bool descendants)
        : m_identity(identity)
        , m_snapshot(snapshot)
        , m_descendants(descendants)
        , m_prefix(regionIdPrefix(identity))
    {
    }

    // False when the snapshot breaks its rules.
    bool readElements()
    {
        QSet<QString> ids;
        for (int i = 0; i < m_snapshot.size(); ++i) {
            const WalkedElement& element = m_snapshot[i];
            if (element.runtimeId.isEmpty() || element.runtimeId.size() > kMaxRuntimeIdLength
                || ids.contains(element.runtimeId))
                return false;
            ids.insert(element.runtimeId);
            const int parent = element.parentIndex;
            // Element 0 is the root with parent -1; the others need an earlier parent, so for i =
            // 3 that is 0 to 2. This keeps m_states[parent] below within the states already
            // stored.
            if (parent < -1 || parent >= i || (parent == -1) != (i == 0))
                return false;
            RegionClipState state = i == 0 ? RegionClipState{m_identity.frame, 0, -1, false} : m_states[parent];
            if (i > 0)
                ++state.depth;
            if (state.depth > kMaxWalkDepth)
                return false;
            readElement(i, state);
            // Appended for hidden elements too, or the indexes of states and snapshot would drift
            // apart.
            m_states.append(state);
        }
        return true;
    }

    void addBrowserRegions()
    {
        if (m_documents.size() != 1)
            return;
        const int document = m_documents.front();
        const QRect page = m_states[document].clip;
        if (!isRegionSized(page))
            return;
        m_regions.removeIf([&](const AccessibleRegion& region) { return region.bounds == page; });
        m_regions.append({m_prefix + QStringLiteral("web:") + m_snapshot[document].runtimeId, page,
                          int(AccessibleRegionKind::WebPage)});

        // The address tool bar spans the client area above the page, which
        // reaches the client area's bottom.
        const QRect& client = m_identity.client;
        int addressBar = -1;
        int candidates = 0;
        for (const auto& [index, toolbar] : m_toolbars) {
            const QRect bar = m_states[index].clip;
            if (toolbar.hasAddressField && !toolbar.hasTabs && bar.left() == client.left()
                && bar.right() == client.right() && bar.top() < page.top() && bar.bottom() < page.top()
                && page.bottom() == client.bottom() && client.contains(page)) {
                addressBar = index;
                ++candidates;
            }
        }
        if (candidates != 1)
            return;
        const int top = m_states[addressBar].clip.top();
        // QRect's bottom() is the last row inside, hence the + 1. With a client area of (100, 100,
        // 600, 400), tabs in rows 100 to 129, the address bar in rows 130 to 169 and the page in
        // rows 170 to 499, the content is (100, 130, 600, 370) and leaves the tabs out.
        const QRect content(client.left(), top, client.width(), client.bottom() - top + 1);
        if (!m_identity.frame.contains(content) || content == m_identity.frame)
            return;
        m_regions.removeIf([&](const AccessibleRegion& region) {
            return region.kind == int(AccessibleRegionKind::Element) && region.bounds == content;
        });
        m_regions.append({m_prefix + QStringLiteral("browser:") + m_snapshot[addressBar].runtimeId
                              + QLatin1Char(':') + m_snapshot[document].runtimeId,
                          content, int(AccessibleRegionKind::BrowserContent)});
    }

    QList<AccessibleRegion> regions() const { return m_regions; }

private:
    void readElement(int i, RegionClipState& state)
    {
        const WalkedElement& element = m_snapshot[i];
        // Hiding is inherited: an empty clip stays empty for the whole subtree, even where a child
        // is marked as on screen. An element without bounds passes its parent's clip on unchanged,
        // so its children can still get regions.
        if (!element.onScreen || state.clip.isEmpty())
            state.clip = QRect();
        else if (!element.bounds.isEmpty())
            state.clip = state.clip.intersected(element.bounds);
        if (state.clip.isEmpty())
            return;

        const AccessibleControlType type = element.controlType;
        if (type == AccessibleControlType::Document) {
            // Only the outermost document counts; a page's own frames are the page's.
            if (!state.underDocument && !element.bounds.isEmpty())
                m_documents.append(i);
            // Set for a document without bounds as well, so a document inside it is not taken for
            // the outermost.
            state.underDocument = true;
        } else if (!state.underDocument) {
            if (type == AccessibleControlType::ToolBar && !element.bounds.isEmpty()) {
                // A nested tool bar takes over from here down, and its fields and tabs do not
                // count for the outer one.
                state.toolbarIndex = i;
                m_toolbars[i] = {};
            }
            if (state.toolbarIndex >= 0) {
                ToolbarInfo& toolbar = m_toolbars[state.toolbarIndex];
                toolbar.hasAddressField = toolbar.hasAddressField || isAddressField(type);
                toolbar.hasTabs = toolbar.hasTabs || isTabStrip(type);
            }
        }

        // Parents are read first, so where parent and child clip to the same rectangle the parent
        // gets the region. Elements past the limit are dropped, while the browser regions are
        // added regardless of it.
        if (m_descendants && i > 0 && !element.bounds.isEmpty() && type != AccessibleControlType::Text
            && state.clip != m_identity.frame && isRegionSized(state.clip) && m_regions.size() < kMaxElementRegions
            && !hasRegionAt(state.clip))
            m_regions.append({m_prefix + element.runtimeId, state.clip, int(AccessibleRegionKind::Element)});
    }

    bool hasRegionAt(const QRect& rect) const
    {
        return std::any_of(m_regions.cbegin(), m_regions.cend(),
                           [&](const AccessibleRegion& region) { return region.bounds == rect; });
    }

    const WindowIdentity& m_identity;
    const QList<WalkedElement>& m_snapshot;
    const bool m_descendants;
    const QString m_prefix;
    QList<RegionClipState> m_states; // index-aligned with the snapshot
    QList<int> m_documents;          // outermost documents with bounds
    std::map<int, ToolbarInfo> m_toolbars; // by index, ascending
    QList<AccessibleRegion> m_regions;
};

} // namespace

QList<AccessibleRegion> buildAccessibleRegions(const WindowIdentity& identity, const QList<WalkedElement>& snapshot,
                                               bool descendants, bool browser)
{
    if (!isValidWindowIdentity(identity) || snapshot.isEmpty() || snapshot.size() > kMaxWalkedElements)
        return {};
    RegionBuilder builder(identity, snapshot, descendants);
    if (!builder.readElements())
        return {};
    if (browser)
        builder.addBrowserRegions();
    return builder.regions();
}

// Handle 0x5c01, pid 4242, tid 7 and 96 dpi give "5c01:4242:7:96:". Frame and client are left out,
// so moving the window does not change the prefix.
QString regionIdPrefix(const WindowIdentity& identity)
{
    return QString::number(identity.handle, 16) + QLatin1Char(':') + QString::number(identity.pid)
           + QLatin1Char(':') + QString::number(identity.tid) + QLatin1Char(':')
           + QString::number(quint32(identity.dpi)) + QLatin1Char(':');
}

} // namespace orvanthelix::windows
