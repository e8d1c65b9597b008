/*
 * Drives the X11 backend's accessibility service against a real AT-SPI bus and small helper
 * programs whose windows publish Qt's accessible trees. initTestCase opens the bus and starts one
 * shared window of 40 rows; tests that need another shape start a second program and wait until it
 * has registered before looking it up. A typical test goes from a window handle to its element,
 * walks the tree from there, filters by role and compares the answers with known geometry. Qt Test
 * runs the slots in declaration order, and the first one depends on that, because the shared
 * session stays open once a test has asked for it.
 */
#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "platform/os/ActiveBackend.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <unistd.h>

using namespace orvanthelix;
using os::AccessibleElement;
using os::AccessibleRole;

namespace {

// Passed as the time limit of single session calls, not of a whole test. It is also a yardstick: a
// refusal that arrives well below it cannot have been a timeout.
constexpr int kLimitMs = 2000;
// Has to exceed what the thread may use up legitimately: opening, finding the window and reading
// its extents take up to three limits, 3 * 2000 = 6000 ms.
constexpr int kWaitMsForThread = 10000;
constexpr int kRowHeight = 24; // as accessible_window.cpp lays them out
const QRect kClient(100, 80, 400, 300);

// Every element of the tree below root, breadth first, with its role;
// elements whose children cannot be read end their branch.
QList<std::pair<AccessibleElement, AccessibleRole>> walk(os::AccessibilitySession& session,
                                                         const AccessibleElement& root)
{
    // A plain list used as a queue: taking from the front and appending children at the back
    // yields the elements level by level, with siblings in the order the session reports them.
    QList<std::pair<AccessibleElement, AccessibleRole>> elements;
    QList<AccessibleElement> queue{root};
    while (!queue.isEmpty()) {
        const AccessibleElement element = queue.takeFirst();
        // An unreadable role becomes Other instead of dropping the element, so the list's size
        // still counts the elements reached.
        elements.append({element, session.role(element, kLimitMs).value_or(AccessibleRole::Other)});
        // A failed call and an element without children look the same here. Tests that must tell
        // them apart call children() themselves, as tooManyChildrenFailTheCall does.
        queue += session.children(element, kLimitMs).value_or(QList<AccessibleElement>());
    }
    return elements;
}

// Keeps the order of the walk, so rows that share a parent stay in sibling order and can be
// addressed by index.
QList<AccessibleElement> withRole(const QList<std::pair<AccessibleElement, AccessibleRole>>& elements,
                                  AccessibleRole role)
{
    QList<AccessibleElement> found;
    for (const auto& [element, elementRole] : elements) {
        if (elementRole == role)
            found.append(element);
    }
    return found;
}

// Returns exactly one rectangle per element, in the same order. An unreadable one becomes a null
// rectangle, so a failure shows up as a wrong value at its own index instead of shifting the rest.
QList<QRect> extentsOf(os::AccessibilitySession& session, const QList<AccessibleElement>& elements)
{
    QList<QRect> rects;
    for (const AccessibleElement& element : elements)
        rects.append(session.extents(element, kLimitMs).value_or(QRect()));
    return rects;
}

// Connections are counted per process, and this is the key for the test's own ones. The cast turns
// the signed pid_t into the unsigned type used for process ids here.
quint32 ownPid()
{
    return quint32(::getpid());
}

} // namespace

// The bus and the first window serve the whole run, so a test that changes the window has to put
// it back. Members are destroyed in reverse order: the session goes first, then the window's
// program, and the bus they both use last.
class AtspiAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Must stay ahead of the tests that call openSession(): the session kept in m_session holds a
    // connection, and the expected count of 1 would then be wrong.
    void noConnectionBeforeTheFirstSession();
    void sessionsLeaveNoConnection();
    void findsTheWindowElement();
    void windowsThatPublishNothingHaveNoElement();
    void aThreadWithoutEventLoopHasSessionsToo();
    void aScaledProgramsExtentsArePhysicalPixels();
    void theRegistryListsOnlyThisTestsWindow();
    void scrollBarRangesInPixelsAndMovesTheRows();
    void scrollingToAPointFailsOnQtAtOnce();
    void readsATextField();
    void tooManyChildrenFailTheCall();
    void aHangingProgramCostsOnlyTheLimit();
    void withoutASessionBusItIsUnavailableAtOnce();
    void followsTheKeyboardFocus();
    void neverSwitchesTheDesktopsAccessibilityOn();

private:
    os::AccessibilitySession& openSession();

    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    std::unique_ptr<os::AccessibilitySession> m_session;
};

// The bus has to be open before the program starts, because the program registers there. A failure
// in this slot makes Qt Test skip the remaining tests, so they need not check the fixture again.
void AtspiAccessibilityTest::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(os::activeBackend().isAvailable());
    QVERIFY(m_bus.open());
    QVERIFY(m_window.start(kClient, 40));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
}

// Opens the shared session on first use and hands out the same one afterwards. It ends the program
// with qFatal on failure because QVERIFY returns without a value and so cannot be used in a
// function that returns a reference.
os::AccessibilitySession& AtspiAccessibilityTest::openSession()
{
    if (!m_session) {
        os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
        if (!opening.session)
            qFatal("no accessibility session: %s", qPrintable(opening.failure));
        m_session = std::move(opening.session);
    }
    return *m_session;
}

// Runs first: the backend exists (initTestCase chose it) and nothing has
// asked for a session yet.
void AtspiAccessibilityTest::noConnectionBeforeTheFirstSession()
{
    // Fetching the service must not connect by itself; only openSession() may raise the count.
    os::Accessibility& accessibility = os::activeBackend().accessibility();
    // The fixture's own connection is the only one of this process.
    QCOMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), 1);

    os::AccessibilitySessionOpening opening = accessibility.openSession(kLimitMs);
    QVERIFY2(opening.session, qPrintable(opening.failure));
    QVERIFY(opening.failure.isEmpty());
    QCOMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), 2);
    // Destroying the session is what closes its connection. The count is polled, since the bus may
    // notice the disconnect slightly later.
    opening.session.reset();
    QTRY_COMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), 1);
}

// Compares with counts taken at the start instead of fixed numbers, so connections that already
// exist on either bus do not matter.
void AtspiAccessibilityTest::sessionsLeaveNoConnection()
{
    const int onSessionBus = test::AccessibilityBus::connectionsOf(m_bus.session(), ownPid());
    const int onAccessibilityBus = test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid());
    // Each opening is destroyed at the end of its round, and its session with it. A single
    // connection left behind per round would add up to 100 by the end.
    for (int i = 0; i < 100; ++i) {
        os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
        QVERIFY2(opening.session, qPrintable(opening.failure));
    }
    QTRY_COMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), onAccessibilityBus);
    QTRY_COMPARE(test::AccessibilityBus::connectionsOf(m_bus.session(), ownPid()), onSessionBus);
}

// Checks the lookup from a window handle to its element. The window system's own attributes are
// verified first, so that a later mismatch points to the accessibility side.
void AtspiAccessibilityTest::findsTheWindowElement()
{
    os::AccessibilitySession& session = openSession();
    const std::optional<os::WindowAttributes> attributes = os::activeBackend().windows().windowAttributes(m_window.handle());
    QVERIFY(attributes && attributes->client && attributes->frame);
    QCOMPARE(*attributes->client, kClient);
    // Under a window manager the frame holds the decorations as well.
    if (qEnvironmentVariable("ORVANTHELIX_XVFB_WM") != QLatin1String("none"))
        QVERIFY(attributes->frame->height() > kClient.height());

    const AccessibleElement element = session.windowElement(m_window.handle(), kLimitMs);
    QVERIFY(!element.isNull());
    // The element has to cover the client area, not the frame, which can be larger by the
    // decorations. Window and element are tied together by this rectangle and by the process id.
    QCOMPARE(session.extents(element, kLimitMs), std::optional<QRect>(kClient));
    QCOMPARE(session.processId(element, kLimitMs), std::optional<quint32>(m_window.pid()));
    const std::optional<os::AccessibleStates> states = session.states(element, kLimitMs);
    QVERIFY(states && states->testFlag(os::AccessibleState::Showing) && states->testFlag(os::AccessibleState::Visible));
    // Component is the AT-SPI interface that extents belong to, so an element that answered above
    // has to announce it.
    const std::optional<os::AccessibleInterfaces> interfaces = session.interfaces(element, kLimitMs);
    QVERIFY(interfaces && interfaces->testFlag(os::AccessibleInterface::Component));
}

void AtspiAccessibilityTest::windowsThatPublishNothingHaveNoElement()
{
    QWidget own; // this process publishes no tree
    own.setGeometry(600, 80, 200, 200);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    os::AccessibilitySession& session = openSession();
    // A window without a tree and a handle this test got from no window both end in a null
    // element, not in an error or in another program's element.
    QVERIFY(session.windowElement(own.winId(), kLimitMs).isNull());
    QVERIFY(session.windowElement(0x7fffffff, kLimitMs).isNull());
}

// As the scroll capture's pool thread uses it: opened, used and ended on a
// thread that runs no event loop.
void AtspiAccessibilityTest::aThreadWithoutEventLoopHasSessionsToo()
{
    // Written by the thread and read only after wait() has returned true, so no lock is needed. It
    // stays empty if the session could not be opened, and the comparison then fails.
    std::optional<QRect> extents;
    // The session is a local of the lambda, so it is also destroyed on this thread. Calls that
    // relied on a running event loop to receive their replies would get no answer here.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
        if (opening.session)
            extents = opening.session->extents(opening.session->windowElement(m_window.handle(), kLimitMs), kLimitMs);
    }));
    thread->start();
    QVERIFY(thread->wait(kWaitMsForThread));
    QCOMPARE(extents, std::optional<QRect>(kClient));
}

// Qt (like other toolkits) reports its own scaled coordinates; the session
// learns the scale from the window and answers in physical pixels.
void AtspiAccessibilityTest::aScaledProgramsExtentsArePhysicalPixels()
{
    test::AccessibleWindowProcess window;
    window.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    QVERIFY(window.start(QRect(400, 60, 200, 160), 20)); // in the program's scaled coordinates
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    const std::optional<os::WindowAttributes> attributes = os::activeBackend().windows().windowAttributes(window.handle());
    QVERIFY(attributes && attributes->client);
    // Position and size both scale by 1.5: (400, 60) becomes (600, 90) and 200 x 160 becomes 300 x
    // 240.
    QCOMPARE(*attributes->client, QRect(600, 90, 300, 240));

    os::AccessibilitySession& session = openSession();
    const AccessibleElement element = session.windowElement(window.handle(), kLimitMs);
    QVERIFY(!element.isNull());
    QCOMPARE(session.extents(element, kLimitMs), attributes->client);
    const auto elements = walk(session, element);
    // The elements below the window have to be converted as well. One row is 24 * 1.5 = 36
    // physical pixels high, so the second row starts 36 below the client's top.
    const QList<QRect> rows = extentsOf(session, withRole(elements, AccessibleRole::Label));
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.at(1).top(), attributes->client->top() + 36);
    QCOMPARE(rows.at(1).height(), 36);
    const QList<QRect> bars = extentsOf(session, withRole(elements, AccessibleRole::ScrollBar));
    QCOMPARE(bars.size(), 1);
    // QRect::right() is the last column inside the rectangle, x + width - 1, on both sides of the
    // comparison: the bar must end on the client's last column, 600 + 300 - 1 = 899.
    QCOMPARE(bars.first().right(), attributes->client->right());
    QCOMPARE(bars.first().height(), attributes->client->height());
}

// Each test's window is the only program on its bus, however many tests run
// at once.
void AtspiAccessibilityTest::theRegistryListsOnlyThisTestsWindow()
{
    // Windows of earlier tests leave the registry as their programs end.
    QTRY_COMPARE(m_bus.registeredProcesses(), QSet<quint32>{m_window.pid()});
}

// Scroll values are expected in pixels, from 0 to content height minus viewport height: 40 * 24 -
// 300 = 660. The second half sets a value and checks that the rows really move by that distance.
void AtspiAccessibilityTest::scrollBarRangesInPixelsAndMovesTheRows()
{
    os::AccessibilitySession& session = openSession();
    const auto elements = walk(session, session.windowElement(m_window.handle(), kLimitMs));
    const QList<AccessibleElement> bars = withRole(elements, AccessibleRole::ScrollBar);
    QCOMPARE(bars.size(), 1);
    const AccessibleElement bar = bars.first();
    const std::optional<QRect> barExtents = session.extents(bar, kLimitMs);
    // Taller than wide means a vertical bar, which is what the row arithmetic below assumes.
    QVERIFY(barExtents && barExtents->height() > barExtents->width());
    QVERIFY(session.interfaces(bar, kLimitMs).value_or(os::AccessibleInterfaces()).testFlag(os::AccessibleInterface::Value));
    // 40 rows in a viewport as high as the window.
    QCOMPARE(session.scrollValue(bar, kLimitMs),
             std::optional(os::AccessibleScrollValue{0, 0, double(40 * kRowHeight - kClient.height())}));

    const QList<AccessibleElement> rows = withRole(elements, AccessibleRole::Label);
    QCOMPARE(rows.size(), 40);
    // Taken before scrolling as the baseline. The rows fill the width from the client's left edge
    // up to the bar, which is why the expected width comes from the bar's left edge.
    const QList<QRect> before = extentsOf(session, rows);
    QCOMPARE(before.first(), QRect(kClient.topLeft(), QSize(barExtents->left() - kClient.left(), kRowHeight)));

    // A successful call need not mean that the program has already applied the value, so the new
    // one is polled before the extents are compared.
    QVERIFY(session.setScrollValue(bar, 100, kLimitMs));
    QTRY_COMPARE(session.scrollValue(bar, kLimitMs).value_or(os::AccessibleScrollValue()).current, 100.0);
    // Rows outside the viewport report their moved position too, with no clipping: the first row
    // goes from top 80 to top -20.
    QList<QRect> expected;
    for (const QRect& rect : before)
        expected.append(rect.translated(0, -100));
    QCOMPARE(extentsOf(session, rows), expected);
    // The window is shared with later tests, which expect it unscrolled.
    QVERIFY(m_window.command(QStringLiteral("scroll 0")));
}

// Qt's elements refuse this call, and the refusal has to come back as an answer. Needing less than
// half the limit, 1000 ms, shows that the session did not simply wait until its time was up.
void AtspiAccessibilityTest::scrollingToAPointFailsOnQtAtOnce()
{
    os::AccessibilitySession& session = openSession();
    const QList<AccessibleElement> rows =
        withRole(walk(session, session.windowElement(m_window.handle(), kLimitMs)), AccessibleRole::Label);
    QVERIFY(!rows.isEmpty());
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!session.scrollToPoint(rows.last(), kClient.topLeft(), kLimitMs));
    QVERIFY2(elapsed.elapsed() < kLimitMs / 2, qPrintable(QString::number(elapsed.elapsed())));
}

// Reads an editable field through the whole chain. The umlauts make sure the text survives the
// transport as Unicode, not just as ASCII.
void AtspiAccessibilityTest::readsATextField()
{
    test::AccessibleWindowProcess window;
    QVERIFY(window.start(QRect(520, 80, 300, 200), 3, 1, QStringLiteral("example.org/Pfad äöü")));
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    os::AccessibilitySession& session = openSession();
    const QList<AccessibleElement> fields =
        withRole(walk(session, session.windowElement(window.handle(), kLimitMs)), AccessibleRole::Text);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(session.text(fields.first(), kLimitMs), std::optional<QString>(QStringLiteral("example.org/Pfad äöü")));
    const std::optional<os::AccessibleStates> states = session.states(fields.first(), kLimitMs);
    QVERIFY(states && states->testFlag(os::AccessibleState::Editable));
    // An attribute the element does not have gives an empty optional, not an empty string.
    QVERIFY(!session.attribute(fields.first(), QStringLiteral("id"), kLimitMs));
}

// An element with too many children must fail the children() call as a whole instead of returning
// a shortened list. walk() would hide that by treating the failure as an empty list, so the loop
// is written out here.
void AtspiAccessibilityTest::tooManyChildrenFailTheCall()
{
    test::AccessibleWindowProcess window;
    QVERIFY(window.start(QRect(520, 80, 300, 200), 600));
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    os::AccessibilitySession& session = openSession();
    // The rows' parent is the content, as tall as the rows.
    QList<AccessibleElement> queue{session.windowElement(window.handle(), kLimitMs)};
    int refused = 0;
    while (!queue.isEmpty()) {
        const AccessibleElement element = queue.takeFirst();
        const std::optional<QList<AccessibleElement>> children = session.children(element, kLimitMs);
        if (children) {
            queue += *children;
            continue;
        }
        ++refused;
        // Identifies the refusing element by its height of 600 * 24 = 14400 pixels, which the 200
        // pixel high window itself cannot have.
        QCOMPARE(session.extents(element, kLimitMs).value_or(QRect()).height(), 600 * kRowHeight);
    }
    // Exactly one refusal: the other elements that were reached still answer, so the limit applies
    // to a single call and does not break the session.
    QCOMPARE(refused, 1);
}

// A program that stops answering may cost the caller no more than the limit it passed. The element
// is looked up and read once beforehand, so the later failure can only come from the hang.
void AtspiAccessibilityTest::aHangingProgramCostsOnlyTheLimit()
{
    test::AccessibleWindowProcess window;
    QVERIFY(window.start(QRect(520, 80, 300, 200), 3));
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    os::AccessibilitySession& session = openSession();
    const AccessibleElement element = session.windowElement(window.handle(), kLimitMs);
    QVERIFY(session.extents(element, kLimitMs));

    // Waiting for the program's own line ensures that it already hangs when the clock starts;
    // otherwise the extents call could still be answered.
    window.send(QStringLiteral("hang 3000"));
    QVERIFY(!window.waitForLine(QStringLiteral("hanging")).isEmpty());
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit is 100 ms and the bound 300 ms, which leaves room for a slow machine but not for a
    // fixed longer timeout inside the session.
    QVERIFY(!session.extents(element, 100));
    QVERIFY2(elapsed.elapsed() < 300, qPrintable(QString::number(elapsed.elapsed())));
    // A limit below zero is spent, not endless.
    elapsed.restart();
    QVERIFY(!session.scrollValue(element, -1));
    QVERIFY(!session.text(element, -1));
    QVERIFY(!session.children(element, -1));
    QVERIFY2(elapsed.elapsed() < 100, qPrintable(QString::number(elapsed.elapsed())));
    // The program may still be hanging here, so it is ended by force instead of being asked to
    // quit.
    window.kill();
}

void AtspiAccessibilityTest::withoutASessionBusItIsUnavailableAtOnce()
{
    // The directory exists but holds no socket named "bus", so connecting to that address fails
    // immediately instead of waiting for a peer.
    QTemporaryDir nowhere;
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(nowhere.filePath(QStringLiteral("bus"))));
    QElapsedTimer elapsed;
    elapsed.start();
    const os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
    const qint64 took = elapsed.elapsed();
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // later tests would then run without a session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    QVERIFY(!opening.session);
    QVERIFY(!opening.failure.isEmpty());
    QVERIFY2(took < 100, qPrintable(QString::number(took)));
}

// Follows a focus watch through its life: no focus before an event, then the button, then the text
// field, and nothing from a program that has ended. The watch has a connection of its own, which
// must be gone at the end.
void AtspiAccessibilityTest::followsTheKeyboardFocus()
{
    const QRect client(550, 80, 300, 200);
    test::AccessibleWindowProcess window;
    QVERIFY(window.start(client, 3));
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    QVERIFY(window.command(QStringLiteral("controls")));
    // Baseline for the watch's connection; the shared session may or may not hold one by now.
    const int connections = test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid());

    os::AccessibleFocusWatchOpening opening = os::activeBackend().accessibility().watchFocus(kLimitMs);
    QVERIFY2(opening.watch, qPrintable(opening.failure));
    QCOMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), connections + 1);
    os::AccessibleFocusWatch& watch = *opening.watch;
    QVERIFY(!watch.focus()); // no event yet

    // The window needs the X input focus first, since its controls take the keyboard focus only
    // while the window has it. --sync makes xdotool wait until the change has happened.
    QVERIFY(test::runWithEvents(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                           QString::number(window.handle())}));
    // The program hears only after a while that someone listens: the focus
    // goes back and forth until its event shows.
    const auto focused = [&](bool button) {
        return test::waitUntil(
            [&] {
                // Read once into a local, so that the test for presence and the role come from the
                // same answer.
                const std::optional<os::AccessibleFocus> focus = watch.focus();
                return focus && (focus->role == AccessibleRole::PushButton) == button;
            },
            500);
    };
    bool reported = false;
    // Each attempt waits up to 500 ms for the event, so giving up takes about five seconds.
    for (int attempt = 0; attempt < 10 && !reported; ++attempt) {
        // Moving to the field first makes focusing the button a real change in every round; a
        // control that already has the focus sends no new event.
        window.command(QStringLiteral("focus field"));
        window.command(QStringLiteral("focus button"));
        reported = focused(true);
    }
    QVERIFY(reported);
    // Copied, because the watch's answer changes as soon as the focus moves on, and the button is
    // still needed for comparison with the field.
    const os::AccessibleFocus button = *watch.focus();
    QCOMPARE(button.pid, window.pid());
    QCOMPARE(button.element.service.isEmpty(), false);
    QVERIFY(button.states.testFlag(os::AccessibleState::Focused));
    QVERIFY(!button.states.testFlag(os::AccessibleState::Editable));
    // Extents have to be in screen coordinates to lie inside the client rectangle, and an empty
    // rectangle must not pass as being contained.
    QVERIFY2(client.contains(button.extents) && !button.extents.isEmpty(), qPrintable(QDebug::toString(button.extents)));

    QVERIFY(window.command(QStringLiteral("focus field")));
    QVERIFY(focused(false));
    const os::AccessibleFocus field = *watch.focus();
    QVERIFY(field.element != button.element);
    QVERIFY(field.states.testFlag(os::AccessibleState::Editable));

    // The focus gone with its program is no focus any more (a window manager
    // may give it to the other test window).
    const quint32 gone = window.pid();
    window.kill();
    QTRY_VERIFY(!watch.focus() || watch.focus()->pid != gone);
    opening.watch.reset();
    QTRY_COMPARE(test::AccessibilityBus::connectionsOf(m_bus.bus(), ownPid()), connections);
}

// Reading trees must work while the desktop's accessibility switch is off, and must leave it off.
// The switch is checked before a session is opened and after it has ended.
void AtspiAccessibilityTest::neverSwitchesTheDesktopsAccessibilityOn()
{
    QCOMPARE(m_bus.isEnabled(), std::optional<bool>(false));
    os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
    QVERIFY(opening.session);
    // The 40 rows plus the window element itself already make more than 40, so this shows that the
    // whole tree was readable without the switch.
    QVERIFY(walk(*opening.session, opening.session->windowElement(m_window.handle(), kLimitMs)).size() > 40);
    opening.session.reset();
    QCOMPARE(m_bus.isEnabled(), std::optional<bool>(false));
}

ORVANTHELIX_TEST_MAIN(AtspiAccessibilityTest)
#include "tst_atspi_accessibility.moc"
