// The element walk of one window on the scripted desktop: what it reads,
// where it stops, what a change between its two passes does, its time
// limits and its loading-page test.

#include "support/TestMain.h"

#include "RegionText.h"
#include "WorkerFixture.h"

#include "worker/ElementTreeWalk.h"
#include "worker/WorkerContext.h"

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;
using os::FakeCall;
using test::accessibleNode;
using test::kScrollWindow;
using test::scrollWindow;

Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)
Q_DECLARE_METATYPE(orvanthelix::os::FakeCall)

namespace {

const QRect kButton(120, 150, 100, 20);
const QRect kOtherButton(300, 150, 100, 20);

FakeAccessibleNode button(const QRect& extents, std::vector<FakeAccessibleNode> children = {})
{
    return accessibleNode(AccessibleRole::PushButton, extents, std::move(children));
}

// Panels nested that deep below the window's element, each inset in its parent.
QRect panelAt(int level)
{
    // Each level is inset by 4 px on every side. Level 20 is still 240x140, so no panel is lost
    // for its size, by clipping or as a duplicate.
    return QRect(100 + level * 4, 100 + level * 4, 400 - level * 8, 300 - level * 8);
}

FakeAccessibleNode nestedPanels(int levels)
{
    // Built from the innermost panel outwards, because a node receives its children when it is
    // made. Expects at least one level.
    FakeAccessibleNode node = accessibleNode(AccessibleRole::Panel, panelAt(levels));
    for (int level = levels - 1; level >= 1; --level)
        node = accessibleNode(AccessibleRole::Panel, panelAt(level), {node});
    return node;
}

enum class Change { MoveElement, HideElement, MoveWindow };

} // namespace

Q_DECLARE_METATYPE(Change)

class ElementTreeWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void walk_data();
    void walk();
    void aChangeDuringTheWalkEmptiesTheList_data();
    void aChangeDuringTheWalkEmptiesTheList();
    void aSlowCallWaitsAtMost100Ms();
    void aSpentBudgetEndsTheWalk();
    void loadingPages_data();
    void loadingPages();

private:
    std::optional<QList<AccessibleRegion>> walk(const os::FakeWindow& window, bool descendants);

    std::shared_ptr<os::FakeDesktop> m_desktop;
};

void ElementTreeWalkTest::init()
{
    // Qt Test calls this before each data row, so a hook, a call cost or an advanced clock belongs
    // to one row's desktop.
    m_desktop = test::installFakeDesktop();
}

// The result has two kinds of nothing: an empty list is an answer without regions, while no value
// means that the walk did not take place, as once the budget is spent.
std::optional<QList<AccessibleRegion>> ElementTreeWalkTest::walk(const os::FakeWindow& window, bool descendants)
{
    m_desktop->setWindows({window});
    const WindowIdentity identity = windows::windowIdentity(window.attributes.handle);
    // Stops the whole run, since a window without an identity is a mistake in the script and not a
    // result to compare.
    if (!isValidWindowIdentity(identity))
        qFatal("the scripted window has no identity");
    // Reading the identity makes calls too. Resetting after it lets the counts, and the call
    // numbers given to a hook, start with the walk.
    m_desktop->resetCallCounts();
    windows::WorkerContext context;
    return windows::walkElementTree(context, identity, descendants);
}

void ElementTreeWalkTest::walk_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("descendants");
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<int>("elementsRead"); // -1: not counted

    const QStringList browserRegions{"web 100,132 600x368", "browser 100,100 600x400"};
    // The five are the window, tool bar, field, button and document. The link inside the document
    // would be the sixth, as in the next row.
    QTest::newRow("browser without descendants: its document is not entered")
        << test::browserWindow() << false << browserRegions << 5;
    QTest::newRow("browser with descendants")
        << test::browserWindow() << true
        << QStringList{"element 100,100 600x32", "element 110,104 300x24", "element 660,104 24x24",
                       "element 120,150 100x20"} + browserRegions
        << 6;

    os::FakeWindow full = scrollWindow({button(kButton)});
    // The total includes the window's own element, and the padding adds no regions. 512 is also
    // the most that buildAccessibleRegions accepts.
    test::padTree(full, 512);
    QTest::newRow("512 elements") << full << true << QStringList{"element 120,150 100x20"} << 512;
    os::FakeWindow tooLarge = full;
    test::padTree(tooLarge, 513, {0});
    // One element too many empties the list instead of cutting it short. How much was read by then
    // is left open.
    QTest::newRow("513 elements") << tooLarge << true << QStringList() << -1;

    FakeAccessibleNode hidden =
        accessibleNode(AccessibleRole::Panel, QRect(100, 300, 300, 100), {button(QRect(120, 320, 50, 20))});
    // No states at all means not showing. The three read are the window, this panel and the button
    // beside it.
    hidden.states = {};
    QTest::newRow("an off-screen element's children are not read")
        << scrollWindow({hidden, button(kButton)}) << true << QStringList{"element 120,150 100x20"} << 3;
    QTest::newRow("a text's children are not read")
        << scrollWindow({accessibleNode(AccessibleRole::Label, kButton, {button(kOtherButton)})}) << true
        << QStringList() << 2;

    QStringList nested;
    for (int level = 1; level <= 18; ++level)
        nested.append(test::regionText(int(AccessibleRegionKind::Element), panelAt(level)));
    // The window and 18 panels make 19. Stopping there keeps the snapshot within the depth
    // buildAccessibleRegions accepts, so the regions found are not lost to the two deeper panels.
    QTest::newRow("elements 18 levels down are read, not their children")
        << scrollWindow({nestedPanels(20)}) << true << nested << 19;
}

void ElementTreeWalkTest::walk()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, descendants);
    QFETCH(QStringList, regions);
    QFETCH(int, elementsRead);

    const std::optional<QList<AccessibleRegion>> walked = this->walk(window, descendants);
    QVERIFY(walked);
    QCOMPARE(test::regionTexts(*walked), regions);
    // Each element's states are read once per pass.
    if (elementsRead >= 0)
        QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleStates), 2 * elementsRead);
}

void ElementTreeWalkTest::aChangeDuringTheWalkEmptiesTheList_data()
{
    QTest::addColumn<FakeCall>("call");
    QTest::addColumn<int>("number"); // the call before whose answer the desktop changes
    QTest::addColumn<Change>("change");

    // Three elements: the first pass reads their extents in calls 1 to 3,
    // the second in 4 to 6.
    QTest::newRow("a rectangle moved") << FakeCall::ReadAccessibleExtents << 5 << Change::MoveElement;
    // The second pass reads the window in call 4 and the first button in call 5, so the button is
    // hidden just before it is read again.
    QTest::newRow("an element hidden") << FakeCall::ReadAccessibleStates << 5 << Change::HideElement;
    // The second read of the attributes within the walk sees the frame moved by one pixel.
    QTest::newRow("the window moved") << FakeCall::WindowAttributes << 2 << Change::MoveWindow;
}

void ElementTreeWalkTest::aChangeDuringTheWalkEmptiesTheList()
{
    QFETCH(FakeCall, call);
    QFETCH(int, number);
    QFETCH(Change, change);

    const os::FakeWindow window = scrollWindow({button(kButton), button(kOtherButton)});
    // Shows that the undisturbed window gives two regions, so the empty list further down comes
    // from the change.
    QCOMPARE(walk(window, true)->size(), 2);

    // The hook holds the locals by reference, so no walk may run on this desktop after the
    // function has returned.
    m_desktop->setCallHook(call, [&](int n) {
        if (n != number)
            return;
        m_desktop->updateWindow(kScrollWindow, [&](os::FakeWindow& changed) {
            switch (change) {
            case Change::MoveElement:
                changed.accessible->children[0].extents = kButton.translated(0, 1);
                break;
            case Change::HideElement:
                changed.accessible->children[0].states = {};
                break;
            case Change::MoveWindow:
                changed.attributes.frame = changed.attributes.frame->translated(1, 0);
                break;
            }
        });
    });
    const std::optional<QList<AccessibleRegion>> walked = walk(window, true);
    // The window still counts as answered; a change costs the regions, not the reply.
    QVERIFY(walked);
    QCOMPARE(test::regionTexts(*walked), QStringList());
}

void ElementTreeWalkTest::aSlowCallWaitsAtMost100Ms()
{
    m_desktop->setCallCost(FakeCall::ReadAccessibleRole, 5000);
    const std::optional<QList<AccessibleRegion>> walked = walk(scrollWindow({button(kButton)}), true);
    QVERIFY(walked);
    QVERIFY(walked->isEmpty()); // the window is answered, without regions
    // The call would cost 5000 ms but is cut off at 100, and the clock shows that no second slow
    // call followed.
    QCOMPARE(m_desktop->monotonicNs(), 100 * 1'000'000);
}

// Does without the walk() helper, which makes a fresh context and with it a fresh budget. Here one
// context has to see the clock move between two walks.
void ElementTreeWalkTest::aSpentBudgetEndsTheWalk()
{
    const os::FakeWindow window = scrollWindow({button(kButton)});
    m_desktop->setWindows({window});
    const WindowIdentity identity = windows::windowIdentity(kScrollWindow);
    windows::WorkerContext context;
    // The budget counts from the making of the context, so the clock is advanced after it.
    m_desktop->advanceClock(windows::WorkerContext::kBudgetMs - 1);
    // The last millisecond is enough for calls that cost nothing.
    QVERIFY(windows::walkElementTree(context, identity, true));
    m_desktop->advanceClock(1);
    m_desktop->resetCallCounts();
    // No value, in contrast to the empty list after a single slow call.
    QVERIFY(!windows::walkElementTree(context, identity, true));
    // The budget is checked before the window is even looked up.
    QCOMPARE(m_desktop->callCount(FakeCall::FindAccessibleWindow), 0);
}

void ElementTreeWalkTest::loadingPages_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("pageNotReady");

    QTest::newRow("browser showing only its address bar") << test::browserWindow(QStringLiteral("example.org"), true) << true;
    QTest::newRow("browser showing its page") << test::browserWindow() << false;
    os::FakeWindow hiddenPage = test::browserWindow();
    // Child 0 is the tool bar and child 1 the document. Without states the page is there but not
    // showing, which counts as not ready.
    hiddenPage.accessible->children[1].states = {};
    QTest::newRow("browser whose page is hidden") << hiddenPage << true;
    os::FakeWindow editor = test::browserWindow(QStringLiteral("example.org"), true);
    // The same tree as in the first row; the executable alone decides that it is no browser.
    editor.executable = QStringLiteral("/usr/bin/editor");
    QTest::newRow("another program with a field in a tool bar") << editor << false;
    // No page is showing here either, but a field counts as an address bar just inside a tool bar.
    QTest::newRow("browser with a field outside tool bars")
        << scrollWindow({test::addressField(QStringLiteral("example.org"))}, test::kChromium) << false;
}

void ElementTreeWalkTest::loadingPages()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, pageNotReady);

    m_desktop->setWindows({window});
    windows::WorkerContext context;
    context.pageNotReady = !pageNotReady; // every walk sets it afresh
    // Descendants are not asked for, so the flag has to be set on that shorter walk too.
    QVERIFY(windows::walkElementTree(context, windows::windowIdentity(kScrollWindow), false));
    QCOMPARE(context.pageNotReady, pageNotReady);
}

ORVANTHELIX_TEST_MAIN(ElementTreeWalkTest)
#include "tst_element_tree_walk.moc"
