/*
 * Answers accessibility queries from node trees scripted in a FakeDesktop's state.
 * fakeAccessibleElement writes a window handle and child indexes into a service and a path string,
 * and a session decodes both again for each query, so an element names a position in a tree and
 * holds nothing of the tree itself. Queries on an element go through answer(), which makes the
 * desktop call, walks to the node and runs the query's lambda inside the desktop's update().
 * windowElement works on the window list instead and records a scale that extents() of the same
 * session applies later. Sessions and focus watches refer to the desktop, which has to outlive
 * them.
 */
#include "platform/os/fake/FakeAccessibility.h"

#include "platform/os/AccessibleAnswerLimits.h"
#include "platform/os/AccessibleWindowElement.h"
#include "platform/os/fake/FakeDesktop.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <functional>

namespace orvanthelix::os {
namespace {

// Literals, not QString objects: tests name elements before main().
constexpr QLatin1String kServicePrefix(":fake.w");
constexpr QLatin1String kRootPath("/org/a11y/atspi/fake/root");

// A node found from its element, with what it needs of its window.
struct Found {
    // window and node point into the state that update() hands out, and path to a local of
    // answer(), so a Found holds only while the read lambda runs and must not be kept.
    FakeWindow& window;
    const QList<int>& path; // child indexes from the top-level element
    FakeAccessibleNode& node;
    // The page's own node when this node is it or lies inside it (its
    // extents are then page coordinates); null otherwise.
    const FakeAccessibleNode* content = nullptr;

    // Null also for a node inside the content when its window has no scroll page. Callers then
    // fall back to the scripted values or refuse.
    FakeScrollPage* page() const { return content && window.scrollPage ? &*window.scrollPage : nullptr; }
};

// The handle is read as hexadecimal: ":fake.w1f" gives 31. Another prefix, or a prefix with no
// digits after it, gives nullopt and not handle 0.
std::optional<quint64> windowOfService(const QString& service)
{
    if (!service.startsWith(kServicePrefix))
        return std::nullopt;
    bool ok = false;
    const quint64 handle = service.mid(kServicePrefix.size()).toULongLong(&ok, 16);
    return ok ? std::optional<quint64>(handle) : std::nullopt;
}

// The bare root path gives an empty list, which means the top-level element. That differs from
// nullopt, which means the path is not one of the fake's.
std::optional<QList<int>> childIndexesOfPath(const QString& path)
{
    if (!path.startsWith(kRootPath))
        return std::nullopt;
    const QString rest = path.mid(kRootPath.size());
    QList<int> indexes;
    if (rest.isEmpty())
        return indexes;
    // The next step drops one character unseen. Without this check a path ending in "root50" would
    // lose its 5 and read as child 0.
    if (!rest.startsWith(QLatin1Char('_')))
        return std::nullopt;
    for (const QString& part : rest.mid(1).split(QLatin1Char('_'))) {
        bool ok = false;
        const int index = part.toInt(&ok);
        // An empty part, as in "root_" or "root__1", fails the number conversion. Negative indexes
        // are refused here because answer() casts them to an unsigned size.
        if (!ok || index < 0)
            return std::nullopt;
        indexes.append(index);
    }
    return indexes;
}

class FakeAccessibilitySession final : public AccessibilitySession {
public:
    explicit FakeAccessibilitySession(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    // The asked window's element is not returned directly. Every accessible window of the same
    // process becomes a candidate, and chooseWindowElement picks among them by the asked window's
    // client and frame rectangles.
    AccessibleElement windowElement(quint64 window, int timeoutMs) override
    {
        if (!m_desktop.beginTimedCall(FakeCall::FindAccessibleWindow, timeoutMs))
            return {};
        const FakeDesktopState state = m_desktop.state();
        const auto target = std::find_if(state.windows.cbegin(), state.windows.cend(),
                                         [&](const FakeWindow& listed) { return listed.attributes.handle == window; });
        // Without the pid check, all windows scripted with pid 0 would count as one process and
        // become candidates for each other.
        if (target == state.windows.cend() || target->attributes.pid == 0)
            return {};
        QList<AccessibleWindowCandidate> candidates;
        for (const FakeWindow& listed : state.windows) {
            if (listed.attributes.pid != target->attributes.pid || !listed.accessible)
                continue;
            std::optional<QRect> extents = listed.accessible->extents;
            // Extents outside the limits are dropped, but the window stays in the list as a
            // candidate without extents.
            if (extents && !isAcceptableExtents(*extents))
                extents.reset();
            candidates.append({fakeAccessibleElement(listed.attributes.handle), extents});
        }
        const AccessibleWindowMatch match =
            chooseWindowElement(candidates, target->attributes.client, target->attributes.frame);
        // The key is the chosen element's service, so the scale holds for every element of that
        // window, at any depth. A later match for the same window replaces it.
        if (!match.element.isNull())
            m_scales.insert(match.element.service, match.scale);
        return match.element;
    }

    std::optional<quint32> processId(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<quint32>(FakeCall::ReadAccessibleProcessId, element, timeoutMs,
                               [](const Found& found) { return found.window.attributes.pid; });
    }

    std::optional<AccessibleRole> role(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<AccessibleRole>(FakeCall::ReadAccessibleRole, element, timeoutMs,
                                      [](const Found& found) { return found.node.role; });
    }

    std::optional<AccessibleStates> states(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<AccessibleStates>(FakeCall::ReadAccessibleStates, element, timeoutMs,
                                        [](const Found& found) { return found.node.states; });
    }

    std::optional<AccessibleInterfaces> interfaces(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<AccessibleInterfaces>(FakeCall::ReadAccessibleInterfaces, element, timeoutMs,
                                            [](const Found& found) {
            AccessibleInterfaces offered;
            const FakeAccessibleNode& node = found.node;
            // A content node takes its extents from the page and a scroll bar takes its value from
            // the page's offset, so these interfaces are offered even when the node scripts no
            // extents or value.
            if (node.extents || node.scroll == FakeScrollBinding::Content)
                offered |= AccessibleInterface::Component;
            if (node.text)
                offered |= AccessibleInterface::Text;
            if (node.value || node.scroll == FakeScrollBinding::ScrollBar)
                offered |= AccessibleInterface::Value;
            return offered;
        });
    }

    std::optional<QRect> extents(const AccessibleElement& element, int timeoutMs) override
    {
        // Elements whose window was not matched by windowElement in this session get scale 1.0, so
        // their scripted extents count as physical pixels already.
        const double scale = m_scales.value(element.service, 1.0);
        return answer<QRect>(FakeCall::ReadAccessibleExtents, element, timeoutMs,
                             [scale](const Found& found) -> std::optional<QRect> {
            // Scripted extents are the application's own coordinates; the
            // page lies in physical pixels.
            std::optional<QRect> extents = found.node.extents;
            // This result stands only for nodes outside a page; the branch below replaces it with
            // page coordinates, which are not scaled.
            if (extents)
                extents = physicalExtents(*extents, scale);
            if (FakeScrollPage* page = found.page()) {
                // Screen position of the page's row 0. With the viewport at (100, 200) and offset
                // 50 the origin is (100, 150), so an element at (10, 80) in the page lies at (110,
                // 230) on the screen.
                const QPoint pageOrigin = page->viewport.topLeft() - QPoint(0, page->read());
                // The content node spans the whole page, not just the visible part, so its
                // rectangle can reach above and below the viewport.
                if (&found.node == found.content)
                    extents = QRect(pageOrigin, QSize(page->viewport.width(), page->height()));
                else if (found.node.extents)
                    extents = found.node.extents->translated(pageOrigin);
            }
            // The limit is checked last, on the scaled or moved rectangle, because that is what
            // the caller would get.
            if (!extents || !isAcceptableExtents(*extents))
                return std::nullopt;
            return extents;
        });
    }

    std::optional<QList<AccessibleElement>> children(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<QList<AccessibleElement>>(FakeCall::ReadAccessibleChildren, element, timeoutMs,
                                                [](const Found& found) -> std::optional<QList<AccessibleElement>> {
            // A list that is too long is refused as a whole and not cut, so a caller never takes
            // part of the children for all of them.
            if (found.node.children.size() > std::size_t(kMaxAccessibleListEntries))
                return std::nullopt;
            QList<AccessibleElement> children;
            // A child is named by its parent's path plus its index: child 2 under path {0} is {0,
            // 2}. When the script inserts or removes siblings, an element already handed out
            // answers for the node now at that place.
            for (int i = 0; i < int(found.node.children.size()); ++i)
                children.append(fakeAccessibleElement(found.window.attributes.handle, found.path + QList<int>{i}));
            return children;
        });
    }

    std::optional<QString> attribute(const AccessibleElement& element, const QString& name, int timeoutMs) override
    {
        return answer<QString>(FakeCall::ReadAccessibleAttribute, element, timeoutMs,
                               [&](const Found& found) -> std::optional<QString> {
            const QMap<QString, QString>& attributes = found.node.attributes;
            const auto value = attributes.constFind(name);
            // A node with too many attributes answers for none of them, not even for one that is
            // present and short.
            if (attributes.size() > kMaxAccessibleListEntries || value == attributes.constEnd()
                || !isAcceptableText(*value))
                return std::nullopt;
            return *value;
        });
    }

    std::optional<QString> text(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<QString>(FakeCall::ReadAccessibleText, element, timeoutMs,
                               [](const Found& found) -> std::optional<QString> {
            if (!found.node.text || !isAcceptableText(*found.node.text))
                return std::nullopt;
            return found.node.text;
        });
    }

    std::optional<AccessibleScrollValue> scrollValue(const AccessibleElement& element, int timeoutMs) override
    {
        return answer<AccessibleScrollValue>(FakeCall::ReadScrollValue, element, timeoutMs,
                                             [](const Found& found) -> std::optional<AccessibleScrollValue> {
            std::optional<AccessibleScrollValue> value = found.node.value;
            // For a scroll bar bound to a page, the page's offset takes the place of any scripted
            // value, with a range from 0 to the page's maximum. read() is called once, since
            // reading may move the page.
            if (found.node.scroll == FakeScrollBinding::ScrollBar && found.window.scrollPage) {
                FakeScrollPage& page = *found.window.scrollPage;
                const int offset = page.read();
                value = AccessibleScrollValue{double(offset), 0.0, double(page.maximum())};
            }
            if (!value || !isAcceptableScrollValue(*value))
                return std::nullopt;
            return value;
        });
    }

    // False covers a refused call, an element that is not found and a node without a value alike;
    // value_or folds the empty answer into it.
    bool setScrollValue(const AccessibleElement& element, double value, int timeoutMs) override
    {
        return answer<bool>(FakeCall::SetScrollValue, element, timeoutMs, [&](const Found& found) {
            // Must come before the clamps: std::clamp passes NaN through, and std::lround has no
            // defined result for it.
            if (!std::isfinite(value))
                return false;
            if (found.node.scroll == FakeScrollBinding::ScrollBar && found.window.scrollPage) {
                // Limiting to 1e9 either way before rounding keeps the number within int. A value
                // of 120.6 scrolls to row 121.
                found.window.scrollPage->scrollTo(int(std::lround(std::clamp(value, -1e9, 1e9))));
                return true;
            }
            if (!found.node.value)
                return false;
            AccessibleScrollValue& current = *found.node.value;
            // std::clamp requires its lower bound not to exceed the upper one. With minimum 10 and
            // maximum 5 in the script, both bounds become 5 and so does the value.
            current.current = std::clamp(value, std::min(current.minimum, current.maximum), current.maximum);
            return true;
        }).value_or(false);
    }

    // Works only for nodes in a page. The point's x plays no part, as a page moves only vertically
    // here.
    bool scrollToPoint(const AccessibleElement& element, const QPoint& screen, int timeoutMs) override
    {
        return answer<bool>(FakeCall::ScrollToPoint, element, timeoutMs, [&](const Found& found) {
            FakeScrollPage* page = found.page();
            if (!page)
                return false;
            // Brings the element's top (in page rows) to the point's row.
            const int top = &found.node == found.content ? 0 : found.node.extents.value_or(QRect()).y();
            // For an element at page row 500, a viewport top of 200 and a point at y 260, the page
            // scrolls to 440. Row 500 then shows 60 rows below the viewport's top, at 260.
            page->scrollTo(top - (screen.y() - page->viewport.y()));
            return true;
        }).value_or(false);
    }

private:
    // Counts the call and, when it answers, runs read on the element's node
    // under the desktop's lock (reads may move a page).
    template <typename T, typename Read>
    std::optional<T> answer(FakeCall call, const AccessibleElement& element, int timeoutMs, Read read)
    {
        // Comes before the element is decoded, so a malformed or unknown element costs a call like
        // any other.
        if (!m_desktop.beginTimedCall(call, timeoutMs))
            return std::nullopt;
        const std::optional<quint64> handle = windowOfService(element.service);
        const std::optional<QList<int>> path = childIndexesOfPath(element.path);
        if (!handle || !path)
            return std::nullopt;
        std::optional<T> result;
        m_desktop.update([&](FakeDesktopState& state) {
            const auto window = std::find_if(state.windows.begin(), state.windows.end(),
                                             [&](const FakeWindow& listed) { return listed.attributes.handle == *handle; });
            if (window == state.windows.end() || !window->accessible)
                return;
            FakeAccessibleNode* node = &*window->accessible;
            // The outermost content node on the way down wins, and the top-level element itself
            // may be it. Nodes further in keep it, since their extents are relative to that one
            // page.
            const FakeAccessibleNode* content = node->scroll == FakeScrollBinding::Content ? node : nullptr;
            for (const int index : *path) {
                // Returning here leaves result empty, so a node that is gone looks to the caller
                // like a call that failed.
                if (std::size_t(index) >= node->children.size())
                    return;
                node = &node->children[std::size_t(index)];
                if (!content && node->scroll == FakeScrollBinding::Content)
                    content = node;
            }
            // The explicit optional accepts both kinds of read lambda: those that return a plain T
            // and those that return an optional of it.
            result = std::optional<T>(read(Found{*window, *path, *node, content}));
        });
        return result;
    }

    FakeDesktop& m_desktop;
    QHash<QString, double> m_scales; // as the real session learns them
};

// Looked up at each call, so the text follows the translators installed at that moment. Without a
// matching translation the German source text is returned.
QString noBus()
{
    return QCoreApplication::translate("orvanthelix::os::Accessibility",
                                       "Der Barrierefreiheitsbus (AT-SPI) ist nicht erreichbar.");
}

// Nothing is recorded between calls: focus() reports what the desktop holds at that moment, so a
// focus change that was undone in between goes unseen.
class FakeFocusWatch final : public AccessibleFocusWatch {
public:
    explicit FakeFocusWatch(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<AccessibleFocus> focus() override
    {
        if (!m_desktop.beginCall(FakeCall::ReadAccessibleFocus))
            return std::nullopt;
        return m_desktop.state().accessibleFocus;
    }

private:
    FakeDesktop& m_desktop;
};

} // namespace

FakeAccessibility::FakeAccessibility(FakeDesktop& desktop)
    : m_desktop(desktop)
{
}

// Either a session with an empty text or no session with the reason. A new session knows no scales
// yet, even if an earlier one had learned them.
AccessibilitySessionOpening FakeAccessibility::openSession(int timeoutMs)
{
    if (!m_desktop.beginTimedCall(FakeCall::OpenAccessibilitySession, timeoutMs))
        return {nullptr, noBus()};
    return {std::make_unique<FakeAccessibilitySession>(m_desktop), QString()};
}

AccessibleFocusWatchOpening FakeAccessibility::watchFocus(int timeoutMs)
{
    if (!m_desktop.beginTimedCall(FakeCall::WatchAccessibleFocus, timeoutMs))
        return {nullptr, noBus()};
    return {std::make_unique<FakeFocusWatch>(m_desktop), QString()};
}

// Window 31 with indexes {0, 2} becomes service ":fake.w1f" and a path ending in "root_0_2".
// windowOfService and childIndexesOfPath parse exactly this form, so a change to it has to be made
// in all three.
AccessibleElement fakeAccessibleElement(quint64 window, const QList<int>& childIndexes)
{
    QString path(kRootPath);
    for (const int index : childIndexes)
        path += QLatin1Char('_') + QString::number(index);
    return {QString(kServicePrefix) + QString::number(window, 16), path};
}

} // namespace orvanthelix::os
