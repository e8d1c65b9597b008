// The desktop layer on a real X server: monitors, windows of another
// process, their pixels and the pointer.

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScreenGrab.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QScreen>
#include <QWidget>

using namespace orvanthelix;

namespace {

// Far enough from the top left corner that the decorations, and the pointer position 40 pixels
// outside the frame, still lie on the screen.
const QRect kClient(200, 150, 320, 240);

// Brings both images to one format first, so that equal colours held in different formats do not
// count as a difference. Images of unequal size are told apart without converting.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size()
           && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each slot that needs a window starts its own, so moving or minimising one does not disturb the
// next slot.
class X11DesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // With another Qt platform plugin or backend the slots would test something else, so the
        // run stops here; Qt Test skips the remaining slots when this one fails.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
        QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
    }

    void monitorsPairWithQtScreens()
    {
        QString error;
        const QList<windows::MonitorGeometry> layout = windows::monitorLayout(&error);
        QVERIFY2(!layout.isEmpty(), qPrintable(error));
        QCOMPARE(layout.size(), QGuiApplication::screens().size());
        for (const windows::MonitorGeometry& monitor : layout) {
            const auto screens = QGuiApplication::screens();
            // Pairs by geometry and not by index, since Qt and the backend may list the monitors
            // in a different order. The equal counts checked above rule out a screen left over on
            // either side.
            const auto screen = std::find_if(screens.begin(), screens.end(),
                                             [&](QScreen* s) { return s->geometry() == monitor.logical; });
            QVERIFY(screen != screens.end());
            // Physical and logical rectangles coincide because the scale is 1.0. On a scaled
            // screen this comparison would not hold.
            QCOMPARE(monitor.physical, (*screen)->geometry());
            QCOMPARE(monitor.scale, 1.0);
        }
        // Screen grabs name the display and its screen: DISPLAY is ":N".
        QCOMPARE(os::activeBackend().monitors().display(), qEnvironmentVariable("DISPLAY") + QStringLiteral(".0"));
    }

    void listsAWindowOfAnotherProcess()
    {
        test::PatternWindowProcess window;
        QVERIFY(window.start(kClient));
        const os::TopLevelWindows& system = os::activeBackend().windows();
        QVERIFY(system.topLevelWindows().contains(window.handle()));

        const std::optional<os::WindowAttributes> attributes = system.windowAttributes(window.handle());
        QVERIFY(attributes);
        QCOMPARE(attributes->pid, window.pid());
        QVERIFY(attributes->threadId != 0);
        QVERIFY(attributes->visible);
        QVERIFY(!attributes->minimised && !attributes->cloaked && !attributes->toolWindow && !attributes->shellWindow);
        QCOMPARE(attributes->dpi, 96);
        QCOMPARE(attributes->client, std::optional<QRect>(kClient));
        // An independent reading of the frame: xwininfo climbs from the client window to the
        // ancestor directly below the root, the window in which the window manager wraps it.
        const QRect frame = test::xwininfoFrame(window.handle());
        QVERIFY(frame.contains(kClient) && frame != kClient); // the window manager's decorations
        QCOMPARE(attributes->frame, std::optional<QRect>(frame));
        // The name has 26 characters, more than the 15 that Linux keeps as a process's short name,
        // so a backend that read that one would return it cut off and fail here.
        QCOMPARE(system.executableBaseName(window.pid()), QStringLiteral("orvanthelix-pattern-window"));

        const QString id = windowIdText(window.handle());
        QVERIFY(isValidWindowIdentity(windows::windowIdentity(id)));
        // The window manager gives the focus in its own time after the window appears, hence the
        // wait. The snapshot is taken only after that.
        QVERIFY(test::waitUntil([&] { return windows::foregroundWindowId() == id; }));
        const windows::DesktopSnapshot snapshot = windows::listDesktopWindows();
        QVERIFY2(snapshot.error.isEmpty(), qPrintable(snapshot.error));
        QCOMPARE(snapshot.applications.value(id), QStringLiteral("orvanthelix-pattern-window"));
        // Two separate readings of a window that nobody moves must be equal; the comparison of
        // identities before and after a change rests on this.
        QCOMPARE(snapshot.identities.value(id), windows::windowIdentity(id));
    }

    void grabsWhatTheScreenShows()
    {
        test::PatternWindowProcess window;
        QVERIFY(window.start(kClient));
        const QImage pattern = test::patternImage(kClient.width(), kClient.height());
        QImage grab;
        // The assignment inside the condition keeps the last grab, so the format check below looks
        // at the very image that matched. Polling is needed as the window may not be fully drawn
        // at the first try.
        QVERIFY(test::waitUntil([&] { return samePixels(grab = windows::grabScreenRect(kClient), pattern); }));
        QCOMPARE(grab.format(), QImage::Format_RGB32);

        // Beyond the root window no monitor shows anything.
        const QImage corner = windows::grabScreenRect(QRect(-4, -4, 8, 8));
        QCOMPARE(corner.size(), QSize(8, 8));
        // The rectangle spans -4 to 3 in both directions, so pixel (0, 0) of the image is screen
        // position (-4, -4), outside the root. Such parts are filled with black, and the image
        // keeps the requested 8 by 8 instead of being cropped.
        QCOMPARE(corner.pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(windows::canReadScreenPixel(QPoint(kClient.center())));
    }

    void movingOrHidingChangesTheIdentity_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stillCapturable");
        QTest::newRow("moved") << "move 260 180" << true;
        // One pixel wider than the 320 of kClient: the smallest change must already give another
        // identity.
        QTest::newRow("resized") << "resize 321 240" << true;
        // This word and the next are handled by the test itself through xdotool. The rows above
        // are sent to the window's process as they stand, so they must be commands it understands.
        QTest::newRow("other desktop") << "desktop" << false;
        QTest::newRow("minimised") << "minimise" << false;
    }

    void movingOrHidingChangesTheIdentity()
    {
        QFETCH(QString, change);
        QFETCH(bool, stillCapturable);
        test::PatternWindowProcess window;
        QVERIFY(window.start(kClient));
        const QString id = windowIdText(window.handle());
        const WindowIdentity before = windows::windowIdentity(id);
        // Makes sure that an invalid identity later comes from the change and was not there from
        // the start.
        QVERIFY(isValidWindowIdentity(before));

        const QString handle = QString::number(window.handle());
        if (change == QLatin1String("desktop"))
            QVERIFY(test::runXdotool({QStringLiteral("set_desktop_for_window"), handle, QStringLiteral("1")}));
        else if (change == QLatin1String("minimise"))
            QVERIFY(test::runXdotool({QStringLiteral("windowminimize"), handle}));
        else
            QVERIFY(window.command(change));

        // The window manager carries out the change some time after the command returns, so the
        // identity is polled until it differs.
        QVERIFY(test::waitUntil([&] { return windows::windowIdentity(id) != before; }));
        const WindowIdentity after = windows::windowIdentity(id);
        QCOMPARE(isValidWindowIdentity(after), stillCapturable);
        // The first difference seen may be an intermediate state, so a move waits once more for
        // the final position before comparing rectangles.
        if (change.startsWith(QLatin1String("move"))) {
            // A window's position is that of its frame.
            QVERIFY(test::waitUntil([&] { return windows::windowIdentity(id).frame.topLeft() == QPoint(260, 180); }));
            // The shift is measured on the frame, as the decorations' size depends on the window
            // manager. With a frame that began at (195, 125), the shift is (65, 55), and the
            // client goes from (200, 150) to (265, 205). Frame and client have to move by the same
            // amount and keep their sizes.
            const QPoint moved = QPoint(260, 180) - before.frame.topLeft();
            QCOMPARE(windows::windowIdentity(id).frame, before.frame.translated(moved));
            QCOMPARE(windows::windowIdentity(id).client, before.client.translated(moved));
        }
    }

    void movesAndReadsThePointer()
    {
        os::MouseCursor& cursor = os::activeBackend().cursor();
        QVERIFY(cursor.moveCursor(QPoint(31, 47)));
        // Compared as an optional, so a position that could not be read fails as well as a wrong
        // one.
        QCOMPARE(cursor.cursorPosition(), std::optional<QPoint>(QPoint(31, 47)));
    }

    // Over a window with a blank pointer the pointer counts as hidden.
    void tellsWhetherThePointerShows()
    {
        os::MouseCursor& cursor = os::activeBackend().cursor();
        QWidget blank;
        blank.setCursor(Qt::BlankCursor);
        blank.setGeometry(kClient);
        blank.show();
        QVERIFY(QTest::qWaitForWindowExposed(&blank));
        // The blank shape belongs to this window alone and takes effect only while the pointer is
        // over it, so the window has to be exposed first.
        QVERIFY(cursor.moveCursor(blank.geometry().center()));
        QTRY_COMPARE(cursor.cursorShowing(), std::optional<bool>(false));
        // Goes 40 pixels beyond the frame's corner, past the decorations too, where the blank
        // shape no longer applies. The check for true guards against an answer that is always
        // "hidden".
        QVERIFY(cursor.moveCursor(blank.frameGeometry().topLeft() - QPoint(40, 40)));
        QTRY_COMPARE(cursor.cursorShowing(), std::optional<bool>(true));
    }
};

ORVANTHELIX_TEST_MAIN(X11DesktopTest)
#include "tst_x11_desktop.moc"
