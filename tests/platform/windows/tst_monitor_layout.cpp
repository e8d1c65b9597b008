/*
 * Checks how the desktop's monitors are paired with Qt's screens, how rectangles convert between
 * physical and logical pixels through that pairing, and when a screen grab reaches the backend.
 * Before a test runs, a fresh scripted desktop with two monitors becomes the active one. A test
 * then changes that desktop's state or makes a call fail, and calls the free functions, which read
 * it. A refused layout shows as an empty list with a fixed message, a refused rectangle or grab as
 * a null value.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScreenGrab.h"

using namespace orvanthelix;
using namespace orvanthelix::windows;
using os::FakeCall;

using Monitors = QList<os::FakeMonitor>;
// QFETCH and addColumn carry these lists as meta types. The macro has to stand outside the
// namespaces, hence the full type names; the Monitors alias is the same type and is covered too.
Q_DECLARE_METATYPE(QList<orvanthelix::os::FakeMonitor>)
Q_DECLARE_METATYPE(QList<orvanthelix::os::DisplayDevice>)

namespace {

// Expected for each refused layout below, whether the sizes disagree, the pairing is ambiguous or
// the backend fails, so the text does not tell the causes apart.
const QString kGeometryUnavailable = QStringLiteral("Die Monitorgeometrie ist nicht eindeutig verfügbar.");

} // namespace

// Qt Test calls init before each data row as well, so a row that changes the desktop leaves
// nothing behind for the next one.
class MonitorLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_desktop = test::installFakeDesktop();
        // Index 0 is DISPLAY2 at 100 %, index 1 is DISPLAY1 at 150 %. The tests below change
        // monitors by these indexes.
        m_desktop->setMonitors(test::twoMonitors());
    }

    void pairsScreensWithMonitorsByDeviceName()
    {
        // Starts non-empty to show that a successful call clears the text.
        QString error = QStringLiteral("stale");
        const QList<MonitorGeometry> layout = monitorLayout(&error);
        QVERIFY(error.isEmpty());
        // Sorted by device name, although the desktop lists DISPLAY2 first. The logical size is
        // the physical one divided by the scale: 3840 / 1.5 = 2560 and 2160 / 1.5 = 1440, while
        // the origin stays at 1920.
        const QList<MonitorGeometry> expected{
            {QStringLiteral("DISPLAY1"), QRect(1920, 0, 3840, 2160), QRect(1920, 0, 2560, 1440), 1.5},
            {QStringLiteral("DISPLAY2"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1.0},
        };
        QCOMPARE(layout, expected);
    }

    void mapsRectanglesOnOneMonitor_data()
    {
        QTest::addColumn<QRect>("physical");
        QTest::addColumn<QRectF>("logical");

        QTest::newRow("whole 150 % monitor") << QRect(1920, 0, 3840, 2160) << QRectF(1920, 0, 2560, 1440);
        // Offsets scale from the monitor's own origin, not from the desktop's: 1920 + (2880 -
        // 1920) / 1.5 = 2560. The top, 100 / 1.5, is deliberately not a whole number.
        QTest::newRow("inside the 150 % monitor")
            << QRect(2880, 100, 300, 150) << QRectF(2560, 100 / 1.5, 200, 100);
        QTest::newRow("100 % monitor") << QRect(10, 20, 30, 40) << QRectF(10, 20, 30, 40);
    }

    void mapsRectanglesOnOneMonitor()
    {
        QFETCH(QRect, physical);
        QFETCH(QRectF, logical);
        const QList<MonitorGeometry> layout = monitorLayout();
        QCOMPARE(physicalToLogicalRect(physical, layout), logical);
        // The way back has to give the same whole pixels, so the fractional top of about 66.67
        // returns as exactly 100 in spite of the outward rounding.
        QCOMPARE(logicalToPhysicalRect(logical, layout), physical);
    }

    void refusesRectanglesNotOnOneMonitor_data()
    {
        QTest::addColumn<QRect>("physical");
        QTest::addColumn<QRectF>("logical");

        // Spans x 1900 to 2000 while the monitors meet at 1920, so neither contains it and no
        // single scale applies.
        QTest::newRow("across both monitors") << QRect(1900, 0, 100, 100) << QRectF(1900, 0, 100, 100);
        QTest::newRow("hanging off the desktop") << QRect(-5, 10, 100, 100) << QRectF(-5, 10, 100, 100);
        // Ends at 1070 + 20 = 1090, ten rows below the monitor's 1080.
        QTest::newRow("below the 100 % monitor") << QRect(10, 1070, 20, 20) << QRectF(10, 1070, 20, 20);
        QTest::newRow("zero width") << QRect(10, 10, 0, 20) << QRectF(10, 10, 0, 20);
        QTest::newRow("zero height") << QRect(10, 10, 20, 0) << QRectF(10, 10, 20, 0);
    }

    void refusesRectanglesNotOnOneMonitor()
    {
        QFETCH(QRect, physical);
        QFETCH(QRectF, logical);
        const QList<MonitorGeometry> layout = monitorLayout();
        // isNull needs both width and height to be 0, so a 0 by 20 input handed back unchanged
        // would fail here.
        QVERIFY(physicalToLogicalRect(physical, layout).isNull());
        QVERIFY(logicalToPhysicalRect(logical, layout).isNull());
    }

    // Left and top round down, right and bottom edges round up.
    void alignsPhysicalRectanglesOutward()
    {
        const QList<MonitorGeometry> layout{{QStringLiteral("M"), QRect(0, 0, 3000, 1500), QRect(0, 0, 2000, 1000), 1.5}};
        // The left edge is 10.2 * 1.5 = 15.3, down to 15; the right edge is 11.2 * 1.5 = 16.8, up
        // to 17, which makes the width 2. The height of 1.5 becomes 2.
        QCOMPARE(logicalToPhysicalRect(QRectF(10.2, 0, 1, 1), layout), QRect(15, 0, 2, 2));
        // Clipped to the monitor.
        QCOMPARE(logicalToPhysicalRect(QRectF(1999.5, 999.5, 0.5, 0.5), layout), QRect(2999, 1499, 1, 1));
    }

    void overlappingMonitorsMapThroughTheFirstDeviceName()
    {
        // DISPLAY1 now begins at physical x 1000 and overlaps DISPLAY2 up to 1920, but its logical
        // rectangle stays at 1920. Therefore 1300 maps to 1920 + (1300 - 1000) / 1.5 = 2120;
        // through DISPLAY2 it would have stayed 1300.
        m_desktop->update([](os::FakeDesktopState& state) { state.monitors[1].monitor.physical.moveLeft(1000); });
        const QList<MonitorGeometry> layout = monitorLayout();
        QCOMPARE(layout.size(), 2);
        // Inside both; DISPLAY1 (the 150 % monitor) sorts first.
        QCOMPARE(physicalToLogicalRect(QRect(1300, 30, 150, 60), layout), QRectF(2120, 20, 100, 40));
    }

    void toleratesTwoPixelsOfRounding_data()
    {
        QTest::addColumn<QSize>("physicalSize");
        QTest::addColumn<bool>("accepted");

        // The reference is the screen's logical size times its scale: 2560 * 1.5 by 1440 * 1.5.
        // Either dimension may differ by up to two pixels, larger or smaller.
        QTest::newRow("exact") << QSize(3840, 2160) << true;
        QTest::newRow("2 wider") << QSize(3842, 2160) << true;
        QTest::newRow("2 lower") << QSize(3840, 2158) << true;
        QTest::newRow("3 wider") << QSize(3843, 2160) << false;
        QTest::newRow("3 lower") << QSize(3840, 2157) << false;
        QTest::newRow("unscaled") << QSize(2560, 1440) << false;
    }

    void toleratesTwoPixelsOfRounding()
    {
        QFETCH(QSize, physicalSize);
        QFETCH(bool, accepted);
        m_desktop->update([&](os::FakeDesktopState& state) { state.monitors[1].monitor.physical.setSize(physicalSize); });
        QString error;
        const QList<MonitorGeometry> layout = monitorLayout(&error);
        // One monitor of the wrong size empties the whole layout, even though DISPLAY2 still
        // matches; there is no partial result.
        QCOMPARE(layout.size(), accepted ? 2 : 0);
        QCOMPARE(error, accepted ? QString() : kGeometryUnavailable);
    }

    void refusesAmbiguousLayouts_data()
    {
        QTest::addColumn<Monitors>("monitors");

        const Monitors two = test::twoMonitors();
        // Changes a copy of the valid pair, so a row differs from a good layout in just the one
        // field its lambda sets.
        const auto changed = [&](int index, auto change) {
            Monitors monitors = two;
            change(monitors[index].monitor);
            return monitors;
        };
        QTest::newRow("duplicate handle") << changed(1, [](os::Monitor& m) { m.handle = 11; });
        QTest::newRow("no handle") << changed(0, [](os::Monitor& m) { m.handle = 0; });
        QTest::newRow("duplicate device name")
            << changed(1, [](os::Monitor& m) { m.deviceName = QStringLiteral("DISPLAY2"); });
        QTest::newRow("no device name") << changed(0, [](os::Monitor& m) { m.deviceName.clear(); });
        QTest::newRow("empty monitor") << changed(0, [](os::Monitor& m) { m.physical = QRect(0, 0, 0, 1080); });
        QTest::newRow("screen without monitor") << changed(1, [](os::Monitor& m) { m.screenName = QStringLiteral("C"); });
        // Both monitors then name the same screen, which also leaves the other screen without a
        // monitor.
        QTest::newRow("two monitors for one screen")
            << changed(1, [](os::Monitor& m) { m.screenName = QStringLiteral("A"); });
        // Two screens need two monitors: one fewer is refused here, one more in the next row.
        QTest::newRow("one monitor missing") << Monitors{two.at(0)};
        QTest::newRow("one monitor too many")
            << (Monitors(two) << test::fakeMonitor(13, QStringLiteral("DISPLAY3"), QStringLiteral("C"),
                                                   QRect(0, 2160, 100, 100)));
        // Having no monitors counts as a failure with a message, not as a valid empty layout.
        QTest::newRow("no monitors") << Monitors{};
    }

    void refusesAmbiguousLayouts()
    {
        QFETCH(Monitors, monitors);
        m_desktop->setMonitors(monitors);
        QString error;
        QVERIFY(monitorLayout(&error).isEmpty());
        QCOMPARE(error, kGeometryUnavailable);
    }

    void refusesWithoutAWorkingDesktop()
    {
        m_desktop->setFailing(FakeCall::ConnectedMonitors, true);
        QString error;
        QVERIFY(monitorLayout(&error).isEmpty());
        QCOMPARE(error, kGeometryUnavailable);

        // This backend stays active until init installs a fake desktop again for the next test.
        os::replaceActiveBackend(std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("-")));
        QVERIFY(monitorLayout(&error).isEmpty());
        QCOMPARE(error, kGeometryUnavailable);
    }

    void findsTheOneActiveDisplayDevice_data()
    {
        QTest::addColumn<QList<os::DisplayDevice>>("devices");
        QTest::addColumn<QString>("expected");

        const os::DisplayDevice first{QStringLiteral("card0-DP-1"), true};
        const os::DisplayDevice second{QStringLiteral("card0-DP-2"), true};
        const os::DisplayDevice inactive{QStringLiteral("card0-HDMI-1"), false};
        QTest::newRow("one active") << QList<os::DisplayDevice>{first} << first.id;
        QTest::newRow("inactive ones skipped") << QList<os::DisplayDevice>{inactive, first, inactive} << first.id;
        // With two active devices there is no single answer, so the result is empty instead of the
        // first one.
        QTest::newRow("clone mode") << QList<os::DisplayDevice>{first, second} << QString();
        // A device without an id still counts as active, so the valid one beside it is not picked.
        QTest::newRow("active without path")
            << QList<os::DisplayDevice>{os::DisplayDevice{QString(), true}, first} << QString();
        QTest::newRow("none active") << QList<os::DisplayDevice>{inactive} << QString();
        QTest::newRow("none") << QList<os::DisplayDevice>{} << QString();
    }

    void findsTheOneActiveDisplayDevice()
    {
        QFETCH(QList<os::DisplayDevice>, devices);
        QFETCH(QString, expected);
        // Index 0 is DISPLAY2, the name asked for next. DISPLAY9 belongs to no monitor and gives
        // an empty id.
        m_desktop->update([&](os::FakeDesktopState& state) { state.monitors[0].displayDevices = devices; });
        QCOMPARE(displayDeviceId(QStringLiteral("DISPLAY2")), expected);
        QVERIFY(displayDeviceId(QStringLiteral("DISPLAY9")).isEmpty());
    }

    void grabsWithinThePixelLimit()
    {
        // Covers x 1910 to 1930 and so crosses the border at 1920: unlike the conversions, a grab
        // need not lie on one monitor.
        const QImage grab = grabScreenRect(QRect(1910, 5, 20, 10));
        QCOMPARE(grab.size(), QSize(20, 10));
        QCOMPARE(grab.format(), QImage::Format_RGB32);
        QVERIFY(canReadScreenPixel(QPoint(100, 100)));
        // One call for the grab and one for the pixel probe, which itself goes through the
        // backend.
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 2);

        // Exactly 0x4000000 pixels is asked for (the fake refuses it here, to
        // spare the memory); one column more and nothing empty is.
        m_desktop->setFailing(FakeCall::GrabPhysicalRect, true);
        m_desktop->resetCallCounts();
        // 8192 * 8192 = 67108864 = 0x4000000. The count of 1 shows that the request passed the
        // limit and that the null image comes from the failing backend.
        QVERIFY(grabScreenRect(QRect(0, 0, 8192, 8192)).isNull());
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 1);
        QVERIFY(!canReadScreenPixel(QPoint(100, 100)));
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 2);
        // 8193 * 8192 = 67117056 is over the limit. This request and the empty one are turned down
        // before the backend, so the count stays at 2.
        QVERIFY(grabScreenRect(QRect(0, 0, 8193, 8192)).isNull());
        QVERIFY(grabScreenRect(QRect(0, 0, 0, 10)).isNull());
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 2);
    }

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

// The pairing needs two screens in the process; with another number the two scripted monitors
// would be refused.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(MonitorLayoutTest, orvanthelix::test::kTwoScreens)
#include "tst_monitor_layout.moc"
