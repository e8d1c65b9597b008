/*
 * Tests the scripted desktop's accessibility without a window system or a bus, along with the
 * shared rules for choosing a window's element and for limiting answers. Tests fill a FakeDesktop
 * by script or by hand, then read it back through a session of the FakeBackend that shares it, so
 * changes to the desktop show in the next call. Elements are addressed by window handle plus a
 * path of child indexes, which lets tests name them without walking the tree. Call costs pass on
 * the fake's clock, which makes timing checks exact. The last four tests cover a simulated
 * scrolling page, whose picture, scroll bar and row extents must agree.
 */
#include "support/TestMain.h"

#include "platform/os/AccessibleAnswerLimits.h"
#include "platform/os/AccessibleWindowElement.h"
#include "platform/os/fake/FakeBackend.h"

#include <cmath>
#include <limits>

using namespace orvanthelix;
using os::AccessibleElement;
using os::AccessibleRole;
using os::AccessibleState;
using os::FakeAccessibleNode;
using os::FakeCall;
using os::fakeAccessibleElement;

namespace {

constexpr int kLimitMs = 500;
// The same handle that kScript writes as "1a2b": scripts give handles as hexadecimal text.
constexpr quint64 kWindow = 0x1a2b;

// Describes the same tree as scriptedTree(), and aScriptedTreeReadsBack compares the two for
// equality, so a change here needs the same change there.
const char kScript[] = R"({
  "windows": [{
    "handle": "1a2b", "pid": 4242, "frame": [100, 100, 800, 600], "client": [108, 131, 784, 561],
    "accessibility": {
      "role": "frame", "extents": [108, 131, 784, 561],
      "children": [
        {"role": "scroll bar", "states": ["showing", "visible", "vertical"], "extents": [876, 131, 16, 561],
         "value": [12.5, 0, 2400]},
        {"role": "tool bar", "states": [], "extents": null,
         "children": [{"role": "entry", "attributes": {"id": "urlbar-input", "tag": "input"}, "text": "example.org"}]}
      ]
    }
  }]
})";

// Fields that the script leaves out are left untouched here too, so the comparison also covers the
// defaults the loader has to keep.
FakeAccessibleNode scriptedTree()
{
    FakeAccessibleNode bar;
    bar.role = AccessibleRole::ScrollBar;
    bar.states = AccessibleState::Showing | AccessibleState::Visible | AccessibleState::Vertical;
    bar.extents = QRect(876, 131, 16, 561);
    bar.value = os::AccessibleScrollValue{12.5, 0, 2400};
    FakeAccessibleNode entry;
    entry.role = AccessibleRole::Entry;
    entry.attributes = {{QStringLiteral("id"), QStringLiteral("urlbar-input")}, {QStringLiteral("tag"), QStringLiteral("input")}};
    entry.text = QStringLiteral("example.org");
    FakeAccessibleNode toolBar;
    toolBar.role = AccessibleRole::ToolBar;
    // Set explicitly because the script gives an empty list of states, unlike the entry and the
    // root, which give none and keep the node's default. The extents stay unset, matching the
    // script's null.
    toolBar.states = {};
    toolBar.children = {entry};
    FakeAccessibleNode root;
    root.role = AccessibleRole::Frame;
    root.extents = QRect(108, 131, 784, 561);
    root.children = {bar, toolBar};
    return root;
}

// A window whose top-level element has these extents.
os::FakeWindow windowWithTree(quint64 handle, quint32 pid, const QRect& client, const QRect& rootExtents)
{
    os::FakeWindow window;
    window.attributes.handle = handle;
    window.attributes.pid = pid;
    window.attributes.visible = true;
    // Adds a border of 8 pixels and a title bar of 30, so frame and client differ and cannot be
    // mistaken for each other. A client of (100, 100, 400, 400) gets the frame (92, 70, 416, 438).
    window.attributes.frame = client.adjusted(-8, -30, 8, 8);
    window.attributes.client = client;
    FakeAccessibleNode root;
    root.role = AccessibleRole::Frame;
    root.extents = rootExtents;
    window.accessible = root;
    return window;
}

constexpr int kRowHeight = 24;
const QRect kViewport(110, 140, 100, 200);

// A page whose rows of kRowHeight pixels each have a colour of their own.
QImage pageImage(int height)
{
    QImage image(kViewport.width(), height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = y / kRowHeight;
        // Red advances by 5 per row modulo 256, which repeats only after 256 rows, so no two rows
        // of the 1000 pixel page look alike. The first two lines of a row have no blue, which
        // marks the row's edge and makes an offset wrong by one pixel visible.
        const QRgb color = qRgb(row * 5 % 256, 60 + row % 7 * 25, y % kRowHeight < 2 ? 0 : 200);
        // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be filled as an array
        // of width() values.
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), color);
    }
    return image;
}

// A window showing a page in kViewport: its tree holds the page's scroll
// bar (child 0) and the page (child 1) with one element per row.
os::FakeWindow windowWithPage(int pageHeight)
{
    // The client area is larger than kViewport on all sides, which leaves a margin in the window's
    // own colour around the page.
    os::FakeWindow window = windowWithTree(kWindow, 4242, QRect(100, 100, 400, 400), QRect(100, 100, 400, 400));
    window.color = Qt::gray;
    os::FakeScrollPage page;
    page.image = pageImage(pageHeight);
    page.viewport = kViewport;
    window.scrollPage = page;
    FakeAccessibleNode bar;
    bar.role = AccessibleRole::ScrollBar;
    bar.scroll = os::FakeScrollBinding::ScrollBar;
    // QRect::right() is the last column inside, 110 + 100 - 1 = 209, so the bar starts at 210,
    // directly beside the viewport. No value is set: the binding to the page supplies it.
    bar.extents = QRect(kViewport.right() + 1, kViewport.top(), 14, kViewport.height());
    FakeAccessibleNode content;
    content.role = AccessibleRole::Filler;
    // Has no extents of its own; as the page's content it reports the page's size, moved by the
    // scroll offset.
    content.scroll = os::FakeScrollBinding::Content;
    // Rounds up: a page of 1000 pixels gets 42 rows, 0 to 41, and the last one starts at 984 and
    // reaches past the page's end.
    for (int row = 0; row * kRowHeight < pageHeight; ++row) {
        FakeAccessibleNode label;
        label.role = AccessibleRole::Label;
        label.extents = QRect(0, row * kRowHeight, kViewport.width(), kRowHeight); // page coordinates
        content.children.push_back(label);
    }
    // The order is fixed by kBar, kContent and row(), which address these two as children 0 and 1.
    window.accessible->children = {bar, content};
    return window;
}

// The page's scroll bar and the page itself in windowWithPage's tree.
const AccessibleElement kBar = fakeAccessibleElement(kWindow, {0});
const AccessibleElement kContent = fakeAccessibleElement(kWindow, {1});

// Builds the path only, without checking that the row exists; a session call on a missing one
// simply gets no answer.
AccessibleElement row(int index)
{
    return fakeAccessibleElement(kWindow, {1, index});
}

} // namespace

// Every test gets a fresh desktop and backend from init(), so scripts, costs, hooks and call
// counts do not carry over.
class FakeAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void choosesTheWindowElement_data();
    void choosesTheWindowElement();
    void twoTopLevelsOnTheClientGiveNone();
    void aScriptedTreeReadsBack();
    void refusesBrokenTrees_data();
    void refusesBrokenTrees();
    void callsAreCountedAndCostTheirTime();
    void answersWithinTheLimits_data();
    void answersWithinTheLimits();
    void theFakeKeepsTheAnswerLimits();

    void thePageShowsItsRowsAtTheOffset();
    void aNewOffsetShowsAfterItsReads();
    void scrollingToAPointMovesThePage();
    void aGrowingPageRaisesItsMaximumAtTheBottom();

private:
    os::AccessibilitySession& session();

    // Shared with the backend: tests change the scripted desktop through this pointer while the
    // backend reads from it.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<os::FakeBackend> m_backend;
    std::unique_ptr<os::AccessibilitySession> m_session;
};

void FakeAccessibilityTest::init()
{
    // The old session goes first, before the backend it came from is replaced. Qt Test calls
    // init() before each test function and each data row.
    m_session.reset();
    m_desktop = std::make_shared<os::FakeDesktop>();
    m_backend = std::make_unique<os::FakeBackend>(m_desktop);
}

os::AccessibilitySession& FakeAccessibilityTest::session()
{
    // Opened on first use, so a test can prepare its desktop beforehand and the opening counts as
    // one call however often session() is used.
    if (!m_session)
        m_session = m_backend->accessibility().openSession(kLimitMs).session;
    return *m_session;
}

void FakeAccessibilityTest::choosesTheWindowElement_data()
{
    const QRect client(108, 131, 784, 561);
    const QRect frame(100, 100, 800, 600);
    const QRect other(0, 0, 784, 561);
    // Each value is divided by 1.5 and rounded: 108 gives 72, 131 gives 87 (87.33), 784 gives 523
    // (522.67) and 561 gives 374. The match therefore has to tolerate rounding.
    const QRect scaledClient(72, 87, 523, 374); // the client at 1.5, as a scaled program reports it
    QTest::addColumn<QList<QRect>>("extents"); // a null rectangle: the candidate did not answer
    QTest::addColumn<bool>("hasClient");
    QTest::addColumn<int>("chosen");           // -1: none
    QTest::addColumn<double>("scale");

    // The other rectangle has the client's size at a different place, so size alone must not be
    // enough.
    QTest::newRow("one on the client") << QList<QRect>{other, client} << true << 1 << 1.0;
    QTest::newRow("the client before the frame") << QList<QRect>{frame, client} << true << 1 << 1.0;
    QTest::newRow("one on the frame") << QList<QRect>{other, frame} << true << 1 << 1.0;
    QTest::newRow("two on the client") << QList<QRect>{client, client} << true << -1 << 1.0;
    // Ambiguity on the client is final: the single match on the frame must not be used as a way
    // out.
    QTest::newRow("two on the client, one on the frame") << QList<QRect>{client, frame, client} << true << -1 << 1.0;
    QTest::newRow("two on the frame") << QList<QRect>{frame, frame} << true << -1 << 1.0;
    QTest::newRow("none matches") << QList<QRect>{other, other.translated(1, 0)} << true << -1 << 1.0;
    QTest::newRow("no answer") << QList<QRect>{QRect()} << true << -1 << 1.0;
    QTest::newRow("no candidates") << QList<QRect>{} << true << -1 << 1.0;
    QTest::newRow("scaled by 1.5") << QList<QRect>{other, scaledClient} << true << 1 << 1.5;
    // A scaled match counts only if no candidate fits exactly, even when the scaled one comes
    // first in the list.
    QTest::newRow("the exact one before the scaled one") << QList<QRect>{scaledClient, client} << true << 1 << 1.0;
    QTest::newRow("two scaled") << QList<QRect>{scaledClient, scaledClient} << true << -1 << 1.0;
    // The width suggests 784 / 523 = 1.5 but the height 561 / 300 = 1.87. A scale has to fit both
    // directions.
    QTest::newRow("scaled unevenly") << QList<QRect>{QRect(72, 87, 523, 300)} << true << -1 << 1.0;
    // Without a client rectangle only the frame can be compared, so the candidate that would
    // otherwise have won is passed over.
    QTest::newRow("client unreadable") << QList<QRect>{client, frame} << false << 1 << 1.0;
}

void FakeAccessibilityTest::choosesTheWindowElement()
{
    QFETCH(QList<QRect>, extents);
    QFETCH(bool, hasClient);
    QFETCH(int, chosen);
    QFETCH(double, scale);
    QList<os::AccessibleWindowCandidate> candidates;
    for (int i = 0; i < extents.size(); ++i) {
        // Turns the table's null rectangle into a missing answer, which is how a candidate that
        // did not reply is represented.
        const std::optional<QRect> reported = extents.at(i).isNull() ? std::nullopt : std::optional(extents.at(i));
        // Handles count from 1, so index i belongs to handle i + 1. The expected element below
        // uses the same offset, and no match is a null element with scale 1.
        candidates.append({fakeAccessibleElement(i + 1), reported});
    }
    const os::AccessibleWindowMatch expected{chosen < 0 ? AccessibleElement() : fakeAccessibleElement(chosen + 1), scale};
    QCOMPARE(os::chooseWindowElement(candidates,
                                     hasClient ? std::optional(QRect(108, 131, 784, 561)) : std::nullopt,
                                     QRect(100, 100, 800, 600)),
             expected);
}

// Each window with a tree is an application of its process: two windows
// of one process whose top-level elements both cover the client area leave
// the window unknown.
void FakeAccessibilityTest::twoTopLevelsOnTheClientGiveNone()
{
    const QRect client(108, 131, 784, 561);
    // The first two windows share process 7 and both have a top-level element on the first one's
    // client area. The third has the same extents but belongs to process 8, so it is no candidate
    // for them.
    m_desktop->setWindows({windowWithTree(0xa, 7, client, client), windowWithTree(0xb, 7, QRect(0, 0, 50, 50), client),
                           windowWithTree(0xc, 8, client, client)});
    QVERIFY(session().windowElement(0xa, kLimitMs).isNull());
    // Moving the second window's element to its own client area removes the ambiguity, and both
    // windows are found through the session that is already open.
    m_desktop->updateWindow(0xb, [](os::FakeWindow& window) { window.accessible->extents = QRect(0, 0, 50, 50); });
    QCOMPARE(session().windowElement(0xa, kLimitMs), fakeAccessibleElement(0xa));
    QCOMPARE(session().windowElement(0xb, kLimitMs), fakeAccessibleElement(0xb));
    QVERIFY(session().windowElement(0xd, kLimitMs).isNull());
    // Four lookups were made, and the two that found nothing count as well.
    QCOMPARE(m_desktop->callCount(FakeCall::FindAccessibleWindow), 4);
}

void FakeAccessibilityTest::aScriptedTreeReadsBack()
{
    QString error;
    QVERIFY2(m_desktop->loadScript(kScript, &error), qPrintable(error));
    // Compares the loaded tree as a whole, before any session call, so a loader error is not
    // mistaken for a session error.
    QCOMPARE(m_desktop->window(kWindow)->accessible, std::optional(scriptedTree()));

    os::AccessibilitySession& s = session();
    const AccessibleElement root = s.windowElement(kWindow, kLimitMs);
    QCOMPARE(root, fakeAccessibleElement(kWindow));
    QCOMPARE(s.processId(root, kLimitMs), std::optional<quint32>(4242));
    QCOMPARE(s.role(root, kLimitMs), std::optional(AccessibleRole::Frame));
    QCOMPARE(s.children(root, kLimitMs),
             std::optional(QList<AccessibleElement>{fakeAccessibleElement(kWindow, {0}), fakeAccessibleElement(kWindow, {1})}));
    const AccessibleElement bar = fakeAccessibleElement(kWindow, {0});
    QCOMPARE(s.states(bar, kLimitMs),
             std::optional(os::AccessibleStates(AccessibleState::Showing | AccessibleState::Visible | AccessibleState::Vertical)));
    QCOMPARE(s.extents(bar, kLimitMs), std::optional(QRect(876, 131, 16, 561)));
    QCOMPARE(s.scrollValue(bar, kLimitMs), std::optional(os::AccessibleScrollValue{12.5, 0, 2400}));
    // The interfaces follow from what the node holds: extents give Component and a value gives
    // Value.
    QCOMPARE(s.interfaces(bar, kLimitMs),
             std::optional(os::AccessibleInterfaces(os::AccessibleInterface::Component | os::AccessibleInterface::Value)));
    // A value beyond the range is accepted and clamped to the maximum, so 5000 reads back as 2400.
    QVERIFY(s.setScrollValue(bar, 5000, kLimitMs));
    QCOMPARE(s.scrollValue(bar, kLimitMs), std::optional(os::AccessibleScrollValue{2400, 0, 2400}));

    const AccessibleElement toolBar = fakeAccessibleElement(kWindow, {1});
    // Without extents the read fails, yet interfaces() succeeds with an empty set: the element
    // exists and just offers nothing.
    QVERIFY(!s.extents(toolBar, kLimitMs));
    QCOMPARE(s.interfaces(toolBar, kLimitMs), std::optional(os::AccessibleInterfaces()));
    const AccessibleElement entry = fakeAccessibleElement(kWindow, {1, 0});
    QCOMPARE(s.attribute(entry, QStringLiteral("id"), kLimitMs), std::optional(QStringLiteral("urlbar-input")));
    QVERIFY(!s.attribute(entry, QStringLiteral("class"), kLimitMs));
    QCOMPARE(s.text(entry, kLimitMs), std::optional(QStringLiteral("example.org")));
    QVERIFY(!s.text(bar, kLimitMs));
    // The scripted window has no scroll page, so there is nothing this call could move.
    QVERIFY(!s.scrollToPoint(entry, QPoint(0, 0), kLimitMs));
    // A path to a child that does not exist and a handle without a window both fail the call.
    QVERIFY(!s.role(fakeAccessibleElement(kWindow, {1, 1}), kLimitMs));
    QVERIFY(!s.role(fakeAccessibleElement(0x99), kLimitMs));
}

// Each row breaks one rule and expects the exact message, including the path to the faulty value.
// List positions in the path count from 0, so the second child's second state is
// children[1].states[1].
void FakeAccessibilityTest::refusesBrokenTrees_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QString>("error");

    const auto row = [](const char* name, const QByteArray& tree, const QString& error) {
        QTest::newRow(name) << tree << error;
    };
    row("unknown key", R"({"role": "frame", "colour": "#fff"})",
        QStringLiteral("windows[0].accessibility: unbekannter Schlüssel „colour“"));
    row("role as a number", R"({"role": 23})", QStringLiteral("windows[0].accessibility.role: Text erwartet"));
    row("unknown role", R"({"role": "knob"})",
        QStringLiteral("windows[0].accessibility.role: unbekannte Rolle „knob“"));
    row("unknown state in a child", R"({"children": [{}, {"states": ["visible", "shown"]}]})",
        QStringLiteral("windows[0].accessibility.children[1].states[1]: unbekannter Zustand „shown“"));
    row("value of two", R"({"value": [1, 2]})",
        QStringLiteral("windows[0].accessibility.value: [Wert, Minimum, Maximum] erwartet"));
    row("attribute as a number", R"({"attributes": {"id": 5}})",
        QStringLiteral("windows[0].accessibility.attributes.id: Text erwartet"));
    row("extents of three", R"({"extents": [1, 2, 3]})",
        QStringLiteral("windows[0].accessibility.extents: [x, y, Breite, Höhe] erwartet"));
    row("children as an object", R"({"children": {}})",
        QStringLiteral("windows[0].accessibility.children: Liste mit höchstens 4096 Einträgen erwartet"));

    // Starts with one level and wraps it 64 times, which gives 65, one more than allowed. The path
    // grows along with it, because the error has to name the innermost node, the one that is too
    // deep.
    QByteArray deep = "{}";
    QString place = QStringLiteral("windows[0].accessibility");
    for (int level = 1; level < 65; ++level) {
        deep = R"({"children": [)" + deep + "]}";
        place += QStringLiteral(".children[0]");
    }
    row("65 levels", deep, place + QStringLiteral(": höchstens 64 Ebenen tief erwartet"));
}

void FakeAccessibilityTest::refusesBrokenTrees()
{
    QFETCH(QByteArray, tree);
    QFETCH(QString, error);
    QString message;
    // The tree is spliced into an otherwise valid window, which is why the expected paths start
    // with windows[0].accessibility.
    QVERIFY(!m_desktop->loadScript(R"({"windows": [{"handle": "1a", "accessibility": )" + tree + "}]}", &message));
    QCOMPARE(message, error);
}

void FakeAccessibilityTest::callsAreCountedAndCostTheirTime()
{
    QVERIFY(m_desktop->loadScript(kScript));
    os::AccessibilitySession& s = session();
    QCOMPARE(m_desktop->callCount(FakeCall::OpenAccessibilitySession), 1);
    const AccessibleElement bar = fakeAccessibleElement(kWindow, {0});

    // From here on a role read takes 200 ms of the fake's clock. No real time has to pass, so the
    // sums can be compared exactly: three reads make 600.
    m_desktop->setCallCost(FakeCall::ReadAccessibleRole, 200);
    const qint64 start = m_backend->clock().monotonicMs();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(s.role(bar, kLimitMs), std::optional(AccessibleRole::ScrollBar));
    QCOMPARE(m_backend->clock().monotonicMs() - start, 600);
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleRole), 3);
    // A call that would outlast its limit fails at the limit.
    QVERIFY(!s.role(bar, 150));
    // The failed read cost its limit of 150, not the full 200: 600 + 150 = 750.
    QCOMPARE(m_backend->clock().monotonicMs() - start, 750);
    // Counts are kept per kind of call, so the role reads must not show up under extents.
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleExtents), 0);

    m_desktop->setFailing(FakeCall::ReadAccessibleExtents, true);
    QVERIFY(!s.extents(bar, kLimitMs));
    // The hook runs before the answer is formed: the value it writes is what the very same read
    // returns. Tests can use this to change the desktop in the middle of a sequence.
    m_desktop->setCallHook(FakeCall::ReadScrollValue, [&](int) {
        m_desktop->updateWindow(kWindow, [](os::FakeWindow& window) { window.accessible->children[0].value->current = 99; });
    });
    QCOMPARE(s.scrollValue(bar, kLimitMs).value_or(os::AccessibleScrollValue()).current, 99.0);

    // Refuses new openings only; the failure has to come with a text, as it does from the real
    // backend.
    m_desktop->setFailing(FakeCall::OpenAccessibilitySession, true);
    const os::AccessibilitySessionOpening refused = m_backend->accessibility().openSession(kLimitMs);
    QVERIFY(!refused.session);
    QVERIFY(!refused.failure.isEmpty());
}

void FakeAccessibilityTest::answersWithinTheLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("extents");
    QTest::addColumn<bool>("accepted");

    const QRect fine(0, 0, 10, 10);
    // One character outside the Basic Multilingual Plane takes two QChars. 32768 of them are 65536
    // QChars and still accepted, so the limit counts code points, not size().
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("32768 characters") << QString(32768, QLatin1Char('a')) << fine << true;
    QTest::newRow("32769 characters") << QString(32769, QLatin1Char('a')) << fine << false;
    QTest::newRow("32768 characters beyond the BMP") << emoji.repeated(32768) << fine << true;
    QTest::newRow("32769 characters beyond the BMP") << emoji.repeated(32769) << fine << false;
    // The limit applies to the rectangle's edges, and reaching it is allowed: 999990 + 10 is
    // exactly 1000000. One more pixel of width in the next row exceeds it.
    QTest::newRow("edge at 1000000") << QString() << QRect(999990, -1000000, 10, 10) << true;
    QTest::newRow("edge past 1000000") << QString() << QRect(999990, 0, 11, 10) << false;
    QTest::newRow("far to the left") << QString() << QRect(-1000001, 0, 10, 10) << false;
}

void FakeAccessibilityTest::answersWithinTheLimits()
{
    QFETCH(QString, text);
    QFETCH(QRect, extents);
    QFETCH(bool, accepted);
    // Each row strains only one of the two checks and passes the other a harmless value, so the
    // combined result shows the one under test.
    QCOMPARE(os::isAcceptableText(text) && os::isAcceptableExtents(extents), accepted);
}

// The fake must refuse what the limits forbid, or code tested against it would meet answers that a
// limited session does not give.
void FakeAccessibilityTest::theFakeKeepsTheAnswerLimits()
{
    os::FakeWindow window = windowWithTree(kWindow, 1, QRect(0, 0, 100, 100), QRect(0, 0, 100, 100));
    // Exactly the permitted number of children, which must still be answered in full.
    window.accessible->children.resize(os::kMaxAccessibleListEntries);
    // One child breaks three limits at once: a value that is not a number, a text one character
    // too long and extents beyond the coordinate limit. Each read has to fail on its own.
    FakeAccessibleNode odd;
    odd.value = os::AccessibleScrollValue{std::numeric_limits<double>::quiet_NaN(), 0, 1};
    odd.text = QString(os::kMaxAccessibleTextCharacters + 1, QLatin1Char('x'));
    odd.extents = QRect(2000000, 0, 1, 1);
    window.accessible->children[0] = odd;
    m_desktop->setWindows({window});

    const AccessibleElement root = fakeAccessibleElement(kWindow);
    QCOMPARE(session().children(root, kLimitMs).value_or(QList<AccessibleElement>()).size(), 512);
    const AccessibleElement child = fakeAccessibleElement(kWindow, {0});
    QVERIFY(!session().scrollValue(child, kLimitMs));
    QVERIFY(!session().text(child, kLimitMs));
    QVERIFY(!session().extents(child, kLimitMs));

    // One child more makes 513, and the whole call fails instead of returning the first 512.
    m_desktop->updateWindow(kWindow, [](os::FakeWindow& changed) { changed.accessible->children.emplace_back(); });
    QVERIFY(!session().children(root, kLimitMs));
}

void FakeAccessibilityTest::thePageShowsItsRowsAtTheOffset()
{
    // This test grabs pixels as well, so it sets up a monitor that covers the whole window.
    os::FakeMonitor monitor;
    monitor.monitor = {1, QStringLiteral("M"), QRect(0, 0, 800, 600), QStringLiteral("M")};
    m_desktop->setMonitors({monitor});
    m_desktop->setWindows({windowWithPage(1000)});
    const QImage page = pageImage(1000);
    os::AccessibilitySession& s = session();
    // The maximum is the page's height minus the viewport's, 1000 - 200 = 800.
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{0, 0, 800}));
    QCOMPARE(m_backend->pixels().grabPhysicalRect(kViewport), page.copy(0, 0, 100, 200));

    QVERIFY(s.setScrollValue(kBar, 300, kLimitMs));
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{300, 0, 800}));
    QCOMPARE(m_backend->pixels().grabPhysicalRect(kViewport), page.copy(0, 300, 100, 200));
    // Around the viewport the window shows its own colour.
    QCOMPARE(m_backend->pixels().grabPhysicalRect(kViewport.adjusted(0, -1, 0, 0)).pixel(0, 0), QColor(Qt::gray).rgb());
    QCOMPARE(s.extents(kContent, kLimitMs), std::optional(QRect(110, 140 - 300, 100, 1000)));
    // Page coordinates become screen coordinates by adding the viewport's top and subtracting the
    // offset: 140 + 480 - 300 = 320.
    QCOMPARE(s.extents(row(20), kLimitMs), std::optional(QRect(110, 140 + 20 * kRowHeight - 300, 100, kRowHeight)));
    QCOMPARE(s.interfaces(kContent, kLimitMs), std::optional(os::AccessibleInterfaces(os::AccessibleInterface::Component)));
}

void FakeAccessibilityTest::aNewOffsetShowsAfterItsReads()
{
    os::FakeWindow window = windowWithPage(1000);
    // Imitates a program that moves late: after a change, two reads of the position still see the
    // old offset and the third sees the new one.
    window.scrollPage->settleReads = 2;
    m_desktop->setWindows({window});
    os::AccessibilitySession& s = session();
    QVERIFY(s.setScrollValue(kBar, 300, kLimitMs));
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 0.0);
    QCOMPARE(s.extents(kContent, kLimitMs)->top(), kViewport.top()); // a read of the position too
    // The third read. Extents counted as the second, so mixing both kinds of read does not
    // lengthen the wait.
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 300.0);
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 300.0);
}

void FakeAccessibilityTest::scrollingToAPointMovesThePage()
{
    m_desktop->setWindows({windowWithPage(1000)});
    os::AccessibilitySession& s = session();
    // The page's top to 150 pixels above the viewport.
    QVERIFY(s.scrollToPoint(kContent, kViewport.topLeft() - QPoint(0, 150), kLimitMs));
    // The page's top was asked to go to 140 - 150 = -10, and an offset of 150 puts it there.
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 150.0);
    // Row 20 to the viewport's top.
    QVERIFY(s.scrollToPoint(row(20), kViewport.topLeft(), kLimitMs));
    QCOMPARE(s.extents(row(20), kLimitMs)->topLeft(), kViewport.topLeft());
    // Row 20 starts at 20 * 24 = 480 on the page, so that is the offset that brings it to the
    // viewport's top, whatever the offset was before.
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 20.0 * kRowHeight);
    // No further than the end.
    QVERIFY(s.scrollToPoint(row(41), kViewport.topLeft(), kLimitMs));
    // Row 41 would need an offset of 984, but the page ends at 800. The call still succeeds, so
    // success alone does not mean that the point was reached.
    QCOMPARE(s.scrollValue(kBar, kLimitMs)->current, 800.0);
    // The bar is not part of the page and cannot be scrolled to; the refused call is counted like
    // the other three.
    QVERIFY(!s.scrollToPoint(kBar, kViewport.topLeft(), kLimitMs));
    QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 4);
}

void FakeAccessibilityTest::aGrowingPageRaisesItsMaximumAtTheBottom()
{
    os::FakeWindow window = windowWithPage(1000);
    // Only 600 of the 1000 pixels are there at first, so the maximum is 600 - 200 = 400. Reaching
    // it adds up to 300 more.
    window.scrollPage->loadedHeight = 600;
    window.scrollPage->growBy = 300;
    m_desktop->setWindows({window});
    os::AccessibilitySession& s = session();
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{0, 0, 400}));
    // Stopping short of the end loads nothing, and the maximum stays at 400.
    QVERIFY(s.setScrollValue(kBar, 200, kLimitMs));
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{200, 0, 400}));
    // The bottom loads the next rows.
    QVERIFY(s.setScrollValue(kBar, 400, kLimitMs));
    // The offset stays where it was set while the page grows to 900 pixels and the maximum to 700.
    // A caller that took the first maximum as the end would stop too early.
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{400, 0, 700}));
    QCOMPARE(s.extents(kContent, kLimitMs)->height(), 900);
    // Another 300 would make 1200, but the image ends at 1000, so the maximum rises only to 800.
    QVERIFY(s.setScrollValue(kBar, 700, kLimitMs));
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{700, 0, 800}));
    // At the real end nothing is left to load: offset and maximum stay equal, which is how the end
    // can be recognised.
    QVERIFY(s.setScrollValue(kBar, 800, kLimitMs));
    QCOMPARE(s.scrollValue(kBar, kLimitMs), std::optional(os::AccessibleScrollValue{800, 0, 800}));
}

ORVANTHELIX_TEST_MAIN(FakeAccessibilityTest)
#include "tst_fake_accessibility.moc"
