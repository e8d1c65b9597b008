// The full-screen rule: which windows count as a game filling one monitor.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/FullScreenGame.h"
#include "platform/windows/probe/WindowIdentity.h"

using namespace orvanthelix;

// Puts one fake window on a fake desktop with two monitors and asks windows::confirmedGameWindow
// whether it is a game. Apart from the window across both monitors, each refused row changes a
// single attribute of a window that fills monitor A, so its refusal has one cause. A null geometry
// in the table stands for a refusal and makes the test check that the whole answer is empty. The
// metatype lets a FakeWindow be stored in a table column.
Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

// A on the left at 100 %, B to its right at 150 %.
const QRect kMonitorA(0, 0, 1920, 1080);
const QRect kMonitorB(1920, 0, 3840, 2160);

// Frame and client area are the same rectangle, as for a window without borders.
os::FakeWindow gameWindow(const QRect& frame)
{
    os::FakeWindow window = test::fakeWindow(0x9a, frame);
    window.attributes.client = frame;
    return window;
}

// Takes the window by value, so onA stays unchanged for the rows that follow.
template <typename Change>
os::FakeWindow changed(os::FakeWindow window, Change change)
{
    change(window);
    return window;
}

} // namespace

class FullScreenGameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullScreenRule_data();
    void fullScreenRule();
};

void FullScreenGameTest::fullScreenRule_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("excludeOwnProcess");
    QTest::addColumn<QRectF>("geometry"); // null: no game
    QTest::addColumn<QSize>("pixelSize");

    const os::FakeWindow onA = gameWindow(kMonitorA);
    const quint32 ownPid = quint32(QCoreApplication::applicationPid());
    QTest::newRow("filling A") << onA << true << QRectF(0, 0, 1920, 1080) << QSize(1920, 1080);
    // The answer has the size in both units: 3840 x 2160 pixels at 150 % are 2560 x 1440 in the
    // geometry, while the left edge stays at 1920.
    QTest::newRow("filling B at 150 %") << gameWindow(kMonitorB) << true << QRectF(1920, 0, 2560, 1440)
                                        << QSize(3840, 2160);
    // QRect's right edge is left + width - 1, so a full client area on A ends at 1919 and this one
    // is 1919 wide.
    QTest::newRow("a client one pixel smaller")
        << changed(onA, [](os::FakeWindow& w) { w.attributes.client->setRight(1918); }) << true << QRectF()
        << QSize();
    // The size is still 1920 x 1080, but the area covers the rows 1 to 1080: position counts as
    // well as size.
    QTest::newRow("a client one pixel lower")
        << changed(onA, [](os::FakeWindow& w) { w.attributes.client->translate(0, 1); }) << true << QRectF()
        << QSize();
    // A full frame ends at 1079. Here the client area still fits the monitor exactly and the frame
    // alone is too tall.
    QTest::newRow("a frame one pixel larger")
        << changed(onA, [](os::FakeWindow& w) { w.attributes.frame->setBottom(1080); }) << true << QRectF()
        << QSize();
    QTest::newRow("a tool window") << changed(onA, [](os::FakeWindow& w) { w.attributes.toolWindow = true; })
                                   << true << QRectF() << QSize();
    QTest::newRow("the desktop window") << changed(onA, [](os::FakeWindow& w) { w.attributes.shellWindow = true; })
                                        << true << QRectF() << QSize();
    // The same window is used in two rows, so only excludeOwnProcess decides between them.
    const os::FakeWindow own = changed(onA, [ownPid](os::FakeWindow& w) { w.attributes.pid = ownPid; });
    QTest::newRow("an own-process window") << own << true << QRectF() << QSize();
    QTest::newRow("an own-process window, not excluded") << own << false << QRectF(0, 0, 1920, 1080)
                                                         << QSize(1920, 1080);
    QTest::newRow("minimised") << changed(onA, [](os::FakeWindow& w) { w.attributes.minimised = true; }) << true
                               << QRectF() << QSize();
    // The union is 5760 x 2160, which contains both monitors but equals neither.
    QTest::newRow("across both monitors") << gameWindow(kMonitorA.united(kMonitorB)) << true << QRectF() << QSize();
}

void FullScreenGameTest::fullScreenRule()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, excludeOwnProcess);
    QFETCH(QRectF, geometry);
    QFETCH(QSize, pixelSize);

    const auto desktop = test::installFakeDesktop();
    desktop->setMonitors(test::twoMonitors());
    // The fake monitors and window have to be in place before monitorLayout and the lookups below
    // read them.
    desktop->setWindows({window});
    const QList<windows::MonitorGeometry> layout = windows::monitorLayout();
    QCOMPARE(layout.size(), 2);

    // Asked for in upper case and returned as "9a" below: the answer carries the id in its
    // lower-case form, not the caller's spelling.
    const GamingWindow game = windows::confirmedGameWindow(QStringLiteral("9A"), layout, excludeOwnProcess);
    if (geometry.isNull()) {
        QVERIFY(game.id.isEmpty());
        QVERIFY(game.geometry.isNull());
        QVERIFY(!game.pixelSize.isValid());
        // The rule is also asked directly, so that the refusal is seen to come from it and not
        // only from the lookup by id.
        QVERIFY(!windows::fullScreenMonitor(windows::windowIdentity(QStringLiteral("9a")), layout, excludeOwnProcess));
        return;
    }
    QCOMPARE(game.id, QStringLiteral("9a"));
    QCOMPARE(game.geometry, geometry);
    QCOMPARE(game.pixelSize, pixelSize);
    QVERIFY(game.title.isEmpty());
    // Any other id is no game.
    QVERIFY(windows::confirmedGameWindow(QStringLiteral("9b"), layout, excludeOwnProcess).id.isEmpty());
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(FullScreenGameTest, orvanthelix::test::kTwoScreens)
#include "tst_full_screen_game.moc"
