/*
 * Checks how a window is searched for its one scrolling pane and, for browsers, for the website in
 * its address field. Each table row builds a fake window with an accessibility tree; the probe
 * first judges the window by its id and attributes, then opens a session and walks the elements. A
 * refused window gives no session at all, while a window without a clear result keeps its session
 * and leaves the viewport or website empty. Two further tables cover how the executable marks a
 * browser and how a document's child narrows the viewport.
 */
#include "support/TestMain.h"

#include "ScrollWindowFixture.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/ScrollViewport.h"

#include <QCoreApplication>

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;
using os::FakeCall;
using test::accessibleNode;
using test::addressField;
using test::kScrollClient;
using test::kScrollWindow;
using test::qtPane;
using test::scrollWindow;
using test::toolBarWith;

// Lets whole fake windows be cells of the probe table.
Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

const QString kChromium = QStringLiteral("/usr/lib/chromium/chromium");
const QRect kPane(100, 140, 600, 360);
// The bar takes the 16 rightmost columns: 600 - 16 = 584.
const QRect kPaneViewport(100, 140, 584, 360); // without the bar

// Builds a browser with nothing but a tool bar. It has no pane, so a probe of it can find a
// website but no viewport.
os::FakeWindow browserWithFields(std::vector<FakeAccessibleNode> fields)
{
    return scrollWindow({toolBarWith(std::move(fields))}, kChromium);
}

os::FakeWindow browserShowingAddress(const QString& text)
{
    return browserWithFields({addressField(text)});
}

// A browser with an address bar and one pane, padded to elements in all.
os::FakeWindow largeBrowser(int elements)
{
    os::FakeWindow window = scrollWindow({toolBarWith({addressField(QStringLiteral("example.org"))}), qtPane(kPane)},
                                         kChromium);
    test::padTree(window, elements);
    return window;
}

} // namespace

class ScrollProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void probe_data();
    void probe();
    void addressFieldsAreReadOnlyWhenAsked();
    void browserKinds_data();
    void browserKinds();
    void documentViewportReadsTheOneGroupChild_data();
    void documentViewportReadsTheOneGroupChild();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

// Runs before every row, so the call counts checked in probe() belong to that row alone.
void ScrollProbeTest::init()
{
    m_desktop = test::installFakeDesktop();
}

void ScrollProbeTest::probe_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<QString>("windowId"); // empty: the window's own
    QTest::addColumn<bool>("wantWebsite");
    // Fake milliseconds charged for each read of an element's states; the last rows use it to
    // reach the time limit.
    QTest::addColumn<int>("statesCostMs");
    // Whether the window is accepted: a session is expected even where no pane is found.
    QTest::addColumn<bool>("session");
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<QString>("website");

    // The base for many rows below: each copies it and changes one property, so that property
    // alone explains the different result.
    const os::FakeWindow onePane = scrollWindow({qtPane(kPane)});
    QTest::newRow("one pane") << onePane << QString() << false << 0 << true << kPaneViewport << QString();

    os::FakeWindow own = onePane;
    // The test process's own id makes this a window of the running program, which is refused.
    own.attributes.pid = quint32(QCoreApplication::applicationPid());
    QTest::newRow("own window") << own << QString() << false << 0 << false << QRect() << QString();
    os::FakeWindow invisible = onePane;
    invisible.attributes.visible = false;
    QTest::newRow("invisible window") << invisible << QString() << false << 0 << false << QRect() << QString();
    // The text literal becomes a QString in the table; Qt Test has an overload of the operator for
    // that.
    QTest::newRow("id not hexadecimal") << onePane << "5c0x1" << false << 0 << false << QRect() << QString();
    QTest::newRow("id 0") << onePane << "0" << false << 0 << false << QRect() << QString();
    // A lambda called on the spot alters a copy of the window within the row.
    QTest::newRow("window of no process") << [&] {
        os::FakeWindow window = onePane;
        window.attributes.pid = 0;
        return window;
    }() << QString() << false << 0 << false << QRect() << QString();

    // Panes side by side, each with its bar at its right edge.
    QTest::newRow("two panes") << scrollWindow({qtPane(QRect(100, 140, 300, 360)), qtPane(QRect(400, 140, 300, 360))})
                               << QString() << false << 0 << true << QRect() << QString();
    // A pane 32 px wide does not count as a second candidate, so the other one still wins: 568 -
    // 16 = 552 columns.
    QTest::newRow("one pane beside one 32 px wide")
        << scrollWindow({qtPane(QRect(100, 140, 568, 360)), qtPane(QRect(668, 140, 32, 360))}) << QString() << false
        << 0 << true << QRect(100, 140, 552, 360) << QString();
    // The same limit for the height: the lower pane starts at 140 + 328 = 468 and is 32 rows high.
    QTest::newRow("one pane beside one 32 px high")
        << scrollWindow({qtPane(QRect(100, 140, 600, 328)), qtPane(QRect(100, 468, 600, 32))}) << QString() << false
        << 0 << true << QRect(100, 140, 584, 328) << QString();
    QTest::newRow("bar beside the content, in a panel")
        << scrollWindow({accessibleNode(AccessibleRole::Panel, kPane, {test::gtkPane(kPane)})}) << QString() << false
        << 0 << true << kPaneViewport << QString();
    // The pane would end at row 640, but the viewport is cut to the 360 rows that lie inside the
    // client area.
    QTest::newRow("pane reaching out of the client area")
        << scrollWindow({qtPane(QRect(100, 140, 600, 500))}) << QString() << false << 0 << true
        << QRect(100, 140, 584, 360) << QString();
    // Without its states the pane does not pass as visible, though its bar and rectangle are
    // unchanged.
    QTest::newRow("hidden pane") << [&] {
        os::FakeWindow window = onePane;
        window.accessible->children[0].states = {};
        return window;
    }() << QString() << false << 0 << true << QRect() << QString();
    // Minimum and maximum are both 0: there is nothing to scroll, so the pane is no candidate.
    QTest::newRow("bar without range") << [&] {
        os::FakeWindow window = onePane;
        window.accessible->children[0].children[1].children[0].value = os::AccessibleScrollValue{0, 0, 0};
        return window;
    }() << QString() << false << 0 << true << QRect() << QString();
    QTest::newRow("horizontal bar only") << [&] {
        os::FakeWindow window = onePane;
        // The path leads through the pane and the bar's container to the bar. Its new rectangle is
        // 584 wide and 16 high, and that alone rules the pane out.
        window.accessible->children[0].children[1].children[0].extents = QRect(100, 484, 584, 16);
        return window;
    }() << QString() << false << 0 << true << QRect() << QString();

    // Address fields of a browser.
    const auto website = [](const char* name, const os::FakeWindow& window, const char* host) {
        // These windows have no pane, hence the empty viewport in every row; what varies is the
        // host.
        QTest::newRow(name) << window << QString() << true << 0 << true << QRect() << QString::fromUtf8(host);
    };
    // The host is expected in lower case and without its path.
    website("host and path without scheme", browserShowingAddress(QStringLiteral("Example.org/Pfad")), "example.org");
    // A single word without a dot is taken for a search rather than a host; localhost, below, is
    // the exception.
    website("bare word", browserShowingAddress(QStringLiteral("Suchbegriff")), "");
    website("words", browserShowingAddress(QStringLiteral("a b")), "");
    website("at sign", browserShowingAddress(QStringLiteral("ich@host")), "");
    // The port is dropped, as the path is above.
    website("localhost with port", browserShowingAddress(QStringLiteral("localhost:8080")), "localhost");
    // Two fields naming different hosts leave it open which one is shown, so neither is reported.
    website("two hosts", browserWithFields({addressField(QStringLiteral("example.org")),
                                            addressField(QStringLiteral("example.net"))}), "");
    // Scheme and path are removed before the comparison, so both fields name the same host and do
    // not conflict.
    website("one host twice", browserWithFields({addressField(QStringLiteral("https://example.org/a")),
                                                 addressField(QStringLiteral("example.org/b"))}), "example.org");
    // The same field counts inside a tool bar; without one it could be any input of the page.
    website("field outside a tool bar", scrollWindow({addressField(QStringLiteral("example.org"))}, kChromium), "");
    // The field's identifier is enough here. The executable is Chromium's, so the exception does
    // not depend on which browser runs.
    website("Firefox's address field outside a tool bar",
            scrollWindow({addressField(QStringLiteral("example.org"), QStringLiteral("urlbar-input"))}, kChromium),
            "example.org");
    // A text element counts as an address field if it is editable; the next row drops that state
    // and gets no website.
    website("editable text in a tool bar", [] {
        FakeAccessibleNode field = addressField(QStringLiteral("example.org"));
        field.role = AccessibleRole::Text;
        field.states |= os::AccessibleState::Editable;
        return browserWithFields({field});
    }(), "example.org");
    website("read-only text in a tool bar", [] {
        FakeAccessibleNode field = addressField(QStringLiteral("example.org"));
        field.role = AccessibleRole::Text;
        return browserWithFields({field});
    }(), "");
    // Only the tool bar loses its states. The field keeps its own, so a hidden parent must be
    // enough to leave it out.
    website("field in a hidden tool bar", [] {
        os::FakeWindow window = browserShowingAddress(QStringLiteral("example.org"));
        window.accessible->children[0].states = {};
        return window;
    }(), "");
    // The field is a valid one; the window merely lacks a browser's executable.
    website("not a browser", scrollWindow({toolBarWith({addressField(QStringLiteral("example.org"))})}), "");

    // The walk's limits: 512 elements, 1500 ms.
    QTest::newRow("511 elements") << largeBrowser(511) << QString() << true << 0 << true << kPaneViewport
                                  << "example.org";
    // Reaching the limit discards pane and website together, even if both were met on the way: the
    // rest of the tree could hold a second pane or another host.
    QTest::newRow("512 elements") << largeBrowser(512) << QString() << true << 0 << true << QRect() << QString();
    // Six elements: the window, the tool bar, its field, the pane, the bar's container and the bar.
    const os::FakeWindow small = scrollWindow(
        {toolBarWith({addressField(QStringLiteral("example.org"))}),
         accessibleNode(AccessibleRole::ScrollPane, kPane,
                        {accessibleNode(AccessibleRole::Filler, test::barRectOf(kPane),
                                        {test::scrollBarNode(test::barRectOf(kPane))})})},
        kChromium);
    // Six state reads at 249 ms make 1494 ms, just inside the limit.
    QTest::newRow("walk done at 1494 ms") << small << QString() << true << 249 << true << kPaneViewport
                                          << "example.org";
    // Six at 250 ms make exactly 1500 ms, which already counts as too long, so the walk reports
    // nothing.
    QTest::newRow("walk done at 1500 ms") << small << QString() << true << 250 << true << QRect() << QString();
}

void ScrollProbeTest::probe()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(QString, windowId);
    QFETCH(bool, wantWebsite);
    QFETCH(int, statesCostMs);
    QFETCH(bool, session);
    QFETCH(QRect, viewport);
    QFETCH(QString, website);
    m_desktop->setWindows({window});
    // Must be set before the probe: from here on each state read moves the fake clock by this
    // much.
    m_desktop->setCallCost(FakeCall::ReadAccessibleStates, statesCostMs);

    // An empty id column stands for the window's real id; the rows with a text of their own test
    // how that text is parsed.
    const windows::ScrollProbe probe =
        windows::probeScrollWindow(windowId.isEmpty() ? windowIdText(kScrollWindow) : windowId, wantWebsite);
    QCOMPARE(bool(probe.session), session);
    // A refused window must be turned away before a session is opened, not after.
    QCOMPARE(m_desktop->callCount(FakeCall::OpenAccessibilitySession), session ? 1 : 0);
    QCOMPARE(probe.window.isNull(), !session);
    QCOMPARE(probe.viewport, viewport);
    // Viewport, scroll element and bar go together: either the probe reports the three of them or
    // none.
    QCOMPARE(probe.scrollElement.isNull(), viewport.isNull());
    QCOMPARE(probe.scrollBar.isNull(), viewport.isNull());
    QCOMPARE(probe.website, website);
    if (!viewport.isNull()) {
        // Asks the probe's own session about the bar, which shows that the element it returned can
        // still be used there.
        const std::optional<os::AccessibleRole> role = probe.session->role(probe.scrollBar, 500);
        QCOMPARE(role, std::optional(AccessibleRole::ScrollBar));
    }
}

// Probes the same browser twice, without and with the website wanted, and tells from the call
// counts whether the address field was read.
void ScrollProbeTest::addressFieldsAreReadOnlyWhenAsked()
{
    m_desktop->setWindows({browserShowingAddress(QStringLiteral("example.org"))});
    windows::ScrollProbe probe = windows::probeScrollWindow(windowIdText(kScrollWindow), false);
    QVERIFY(probe.session);
    QVERIFY(probe.browser);
    QVERIFY(probe.website.isEmpty());
    // Neither text nor attributes may be touched, so a caller who does not want the website causes
    // no look at what was typed.
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleText), 0);
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleAttribute), 0);

    probe = windows::probeScrollWindow(windowIdText(kScrollWindow), true);
    QCOMPARE(probe.website, QStringLiteral("example.org"));
    // The count runs over both probes, so this one read belongs to the second.
    QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleText), 1);
}

void ScrollProbeTest::browserKinds_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<bool>("firefox");

    QTest::newRow("firefox") << "/usr/lib/firefox/firefox" << true << true;
    QTest::newRow("chromium") << "/usr/lib/chromium/chromium" << true << false;
    // The name is compared without regard to case.
    QTest::newRow("chrome in capitals") << "/opt/google/chrome/Chrome" << true << false;
    QTest::newRow("opera") << "/usr/lib/x86_64-linux-gnu/opera/opera" << true << false;
    // The whole file name has to match; beginning with a browser's name is not enough.
    QTest::newRow("another program") << "/usr/bin/firefoxish" << false << false;
    QTest::newRow("no answer") << "" << false << false;
}

void ScrollProbeTest::browserKinds()
{
    QFETCH(QString, executable);
    QFETCH(bool, browser);
    QFETCH(bool, firefox);
    // The window has no children: the kind of browser follows from the executable and needs no
    // element.
    m_desktop->setWindows({scrollWindow({}, executable)});
    const windows::ScrollProbe probe = windows::probeScrollWindow(windowIdText(kScrollWindow), false);
    QVERIFY(probe.session);
    QCOMPARE(probe.browser, browser);
    QCOMPARE(probe.firefox, firefox);
}

// A document whose one child is a group ends where that group ends, when
// that lies just short of its right edge; the arithmetic itself is the
// viewport rule's table (tst_scroll_source_rules.cpp).
void ScrollProbeTest::documentViewportReadsTheOneGroupChild_data()
{
    QTest::addColumn<int>("childRole"); // an AccessibleRole
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<int>("right");

    const QRect document(100, 140, 400, 300);
    // right() is the last column inside, 100 + 400 - 1 = 499, so the viewport should end at 489.
    QTest::newRow("one group") << int(AccessibleRole::Grouping) << false << document.right() - 10;
    QTest::newRow("one section") << int(AccessibleRole::Section) << false << document.right() - 10;
    // With a second child the group no longer speaks for the whole document, and the full width
    // stays.
    QTest::newRow("a group with a sibling") << int(AccessibleRole::Grouping) << true << document.right();
    // Same place and size as the group above; only the role differs, and a filler does not narrow
    // the viewport.
    QTest::newRow("one filler") << int(AccessibleRole::Filler) << false << document.right();
}

void ScrollProbeTest::documentViewportReadsTheOneGroupChild()
{
    QFETCH(int, childRole);
    QFETCH(bool, sibling);
    QFETCH(int, right);
    const QRect document(100, 140, 400, 300);
    // The child ends 10 columns short of the document in every row; whether that matters depends
    // on its role and siblings.
    FakeAccessibleNode node = accessibleNode(AccessibleRole::DocumentWeb, document,
                                             {accessibleNode(AccessibleRole(childRole), document.adjusted(0, 0, -10, 0))});
    if (sibling)
        node.children.push_back(accessibleNode(AccessibleRole::Label, QRect(100, 140, 50, 20)));
    m_desktop->setWindows({scrollWindow({node})});
    os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(500);
    QVERIFY(opening.session);
    QVERIFY(!opening.session->windowElement(kScrollWindow, 500).isNull());
    // The path {0} names the window's first child, the document built above.
    const QRect viewport = windows::scrollViewportRect(*opening.session, kScrollWindow,
                                                       os::fakeAccessibleElement(kScrollWindow, {0}), {}, 500);
    // Both corners belong to the rectangle. One row is left out at the top and one at the bottom,
    // so 140 to 439 becomes 141 to 438.
    QCOMPARE(viewport, QRect(QPoint(100, 141), QPoint(right, document.bottom() - 1)));
}

ORVANTHELIX_TEST_MAIN(ScrollProbeTest)
#include "tst_scroll_probe.moc"
