/*
 * Checks that a scripted fake desktop answers the platform interfaces the way its JSON script
 * describes. Tests load a script or change state through the FakeDesktop, then ask for monitors,
 * windows, pixels, cursor and clock through the FakeBackend that was built on it. Besides plain
 * answers they cover painting order, refusal of broken or oversized scripts with the old state
 * kept, call counts with injected failures and hooks, and a clock that tests move instead of real
 * time.
 */
#include "support/AllocationPeak.h"
#include "support/TestMain.h"

#include "platform/os/fake/FakeBackend.h"

#include <QFile>

using namespace orvanthelix;
using os::FakeCall;

namespace {

// Windows are listed topmost first. Their handles are hexadecimal strings, while monitor handles
// are plain numbers. Each of the last three windows would cover both monitors in white, so
// painting one of them would spoil the background pixels checked below. Keys left out, as in the
// entry for b1, exercise the defaults.
const char kScript[] = R"({
  "monitors": [
    {"handle": 7, "deviceName": "DISPLAY1", "screen": "A", "physical": [0, 0, 100, 80],
     "displayDevices": [{"id": "card0-DP-1", "active": true}, {"id": "", "active": false}],
     "background": "#0000ff"},
    {"handle": 9, "deviceName": "DISPLAY2", "physical": [100, 0, 50, 80], "background": "#00ffff"}
  ],
  "windows": [
    {"handle": "A0", "pid": 10, "tid": 3, "dpi": 144, "frame": [20, 20, 40, 20], "client": null,
     "color": "#00ff00", "executable": "C:/Programme/Editor/editor.main.exe"},
    {"handle": "b1", "frame": [10, 10, 120, 50], "color": "#ff0000"},
    {"handle": "c2", "frame": [0, 0, 150, 80], "color": "#ffffff", "cloaked": true},
    {"handle": "d3", "frame": [0, 0, 150, 80], "color": "#ffffff", "minimised": true},
    {"handle": "e4", "frame": [0, 0, 150, 80], "color": "#ffffff", "captureExcluded": true}
  ],
  "foreground": "b1",
  "cursor": [120, 40]
})";

// Masks out the alpha byte, which QImage::pixel() gives as 0xff for an RGB32 image, so that
// colours compare as plain 0xrrggbb. The coordinates count from the image's corner, not from the
// desktop's origin.
QRgb pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

} // namespace

class FakeDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so call counts, hooks,
    // failures and clock changes do not carry over from one to the next.
    void init()
    {
        m_desktop = std::make_shared<os::FakeDesktop>();
        m_backend = std::make_unique<os::FakeBackend>(m_desktop);
    }

    void answersFromTheScript()
    {
        // Starts with text in it to show that a successful load clears the caller's error string.
        QString error = QStringLiteral("stale");
        QVERIFY2(m_desktop->loadScript(kScript, &error), qPrintable(error));
        QVERIFY(error.isEmpty());

        const QList<os::Monitor> monitors = m_backend->monitors().connectedMonitors();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(monitors.at(0).handle, 7u);
        QCOMPARE(monitors.at(0).screenName, QStringLiteral("A"));
        QCOMPARE(monitors.at(1).screenName, QStringLiteral("DISPLAY2")); // defaults to the device name
        QCOMPARE(monitors.at(1).physical, QRect(100, 0, 50, 80));
        QCOMPARE(m_backend->monitors().displayDevices(QStringLiteral("DISPLAY1")).size(), 2);
        QCOMPARE(m_backend->monitors().displayDevices(QStringLiteral("DISPLAY1")).at(0).id,
                 QStringLiteral("card0-DP-1"));

        os::TopLevelWindows& windows = m_backend->windows();
        // The list keeps the script's order and includes the cloaked, minimised and excluded
        // windows; it is the grab that leaves those out. "A0" arrives as 0xa0, so upper-case
        // digits are accepted.
        QCOMPARE(windows.topLevelWindows(), (QList<quint64>{0xa0, 0xb1, 0xc2, 0xd3, 0xe4}));
        const std::optional<os::WindowAttributes> first = windows.windowAttributes(0xa0);
        QVERIFY(first);
        QCOMPARE(first->pid, 10u);
        QCOMPARE(first->threadId, 3u);
        QCOMPARE(first->dpi, 144);
        QCOMPARE(first->frame, std::optional<QRect>(QRect(20, 20, 40, 20)));
        // An explicit null gives a window without a client area. Leaving the key out, as b1 does,
        // makes the client area equal to the frame.
        QVERIFY(!first->client);
        const std::optional<os::WindowAttributes> second = windows.windowAttributes(0xb1);
        QVERIFY(second);
        // The script gives b1 neither pid nor dpi nor visibility, so these are the defaults: pid
        // 1, 96 dpi, visible.
        QCOMPARE(second->pid, 1u);
        QCOMPARE(second->dpi, 96);
        QVERIFY(second->visible);
        QCOMPARE(second->client, second->frame);
        QVERIFY(windows.windowAttributes(0xc2)->cloaked);
        // An unknown handle yields an empty optional, the same answer as an injected failure
        // gives.
        QVERIFY(!windows.windowAttributes(0x5));
        QCOMPARE(windows.foregroundWindow(), 0xb1u);
        // Only the folder and the last suffix go: "C:/Programme/Editor/editor.main.exe" becomes
        // "editor.main". A process without an executable in the script, such as pid 1, has an
        // empty name.
        QCOMPARE(windows.executableBaseName(10), QStringLiteral("editor.main"));
        QVERIFY(windows.executableBaseName(1).isEmpty());
        QCOMPARE(m_backend->cursor().cursorPosition(), std::optional<QPoint>(QPoint(120, 40)));
        QVERIFY(m_backend->cursor().moveCursor(QPoint(5, 6)));
        QCOMPARE(m_backend->cursor().cursorPosition(), std::optional<QPoint>(QPoint(5, 6)));
    }

    // Shown windows are painted bottom up over the monitors' backgrounds;
    // cloaked, minimised and excluded windows are not on screen, and nothing
    // is outside the monitors.
    void grabShowsTheWindowsInZOrder()
    {
        QVERIFY(m_desktop->loadScript(kScript));
        // The grab starts at x = -10, so image x is desktop x plus 10. Image (25, 15) is desktop
        // (15, 15), inside b1 but left of and above A0, which starts at (20, 20). Image (130, 40)
        // is desktop (120, 40), on the second monitor yet still within b1, whose last column is
        // 129.
        const QImage image = m_backend->pixels().grabPhysicalRect(QRect(-10, 0, 170, 90));
        QCOMPARE(image.size(), QSize(170, 90));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(pixel(image, 0, 0), 0x000000u);     // left of every monitor
        QCOMPARE(pixel(image, 15, 5), 0x0000ffu);    // first monitor's background
        QCOMPARE(pixel(image, 25, 15), 0xff0000u);   // lower window
        QCOMPARE(pixel(image, 35, 25), 0x00ff00u);   // upper window above it
        QCOMPARE(pixel(image, 139, 70), 0x00ffffu);  // second monitor's background
        QCOMPARE(pixel(image, 130, 40), 0xff0000u);  // the lower window reaches onto it
        QCOMPARE(pixel(image, 100, 85), 0x000000u);  // below the monitors

        m_desktop->updateWindow(0xb1, [](os::FakeWindow& window) {
            window.image = QImage(4, 4, QImage::Format_RGB32);
            window.image.fill(QColor(0x80, 0x80, 0x80));
        });
        // The grab starts at b1's top left corner, so the 4x4 image fills pixels 0 to 3. Pixel (4,
        // 4) shows the monitor's blue and not b1's red: once a window has an image, its colour no
        // longer fills the rest of the frame.
        const QImage withImage = m_backend->pixels().grabPhysicalRect(QRect(10, 10, 8, 8));
        QCOMPARE(pixel(withImage, 3, 3), 0x808080u);
        QCOMPARE(pixel(withImage, 4, 4), 0x0000ffu); // the image is not stretched over the frame
    }

    void takesTheQtScreensWithoutMonitors()
    {
        // Without "monitors" the desktop takes one monitor per Qt screen.
        QVERIFY(m_desktop->loadScript(R"({"windows": []})"));
        const QList<os::Monitor> monitors = m_backend->monitors().connectedMonitors();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(monitors.at(0).screenName, QStringLiteral("A"));
        QCOMPARE(monitors.at(0).physical, QRect(0, 0, 1920, 1080));
        QCOMPARE(monitors.at(1).deviceName, QStringLiteral("B"));
        // Size is scaled by the device pixel ratio, 2560x1440 times 1.5 being 3840x2160, while the
        // origin stays at 1920 as configured.
        QCOMPARE(monitors.at(1).physical, QRect(1920, 0, 3840, 2160));
        QVERIFY(monitors.at(0).handle != monitors.at(1).handle);
    }

    void refusesBrokenScripts_data()
    {
        // Each row pairs a script with the place its error message must name. An empty place means
        // that the text is JSON-level garbage or not an object, and then any non-empty message
        // will do; "$" stands for the top-level object.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("place");

        QTest::newRow("not JSON") << QByteArray("{") << QString();
        QTest::newRow("array") << QByteArray("[]") << QString();
        QTest::newRow("unknown top-level key") << QByteArray(R"({"monitor": []})") << QStringLiteral("$");
        // The key the loader knows is spelt "minimised". Unknown keys are refused instead of
        // skipped, so a typing error cannot quietly leave a window in its default state.
        QTest::newRow("misspelt window key")
            << QByteArray(R"({"windows": [{"handle": "a", "frame": [0,0,1,1], "minimized": true}]})")
            << QStringLiteral("windows[0]");
        QTest::newRow("handle 0") << QByteArray(R"({"windows": [{"handle": "0"}]})")
                                  << QStringLiteral("windows[0].handle");
        QTest::newRow("numeric handle") << QByteArray(R"({"windows": [{"handle": 12}]})")
                                        << QStringLiteral("windows[0].handle");
        QTest::newRow("rectangle of three")
            << QByteArray(R"({"windows": [{"handle": "a", "frame": [0, 0, 1]}]})") << QStringLiteral("windows[0].frame");
        QTest::newRow("negative width")
            << QByteArray(R"({"windows": [{"handle": "a", "frame": [0, 0, -1, 5]}]})")
            << QStringLiteral("windows[0].frame");
        QTest::newRow("fractional pid") << QByteArray(R"({"windows": [{"handle": "a", "pid": 1.5}]})")
                                        << QStringLiteral("windows[0].pid");
        QTest::newRow("bad colour")
            << QByteArray(R"({"monitors": [{"handle": 1, "physical": [0,0,1,1], "background": "blau"}]})")
            << QStringLiteral("monitors[0].background");
        QTest::newRow("flag as text") << QByteArray(R"({"windows": [{"handle": "a", "tool": "yes"}]})")
                                      << QStringLiteral("windows[0].tool");
        QTest::newRow("cursor of one") << QByteArray(R"({"cursor": [1]})") << QStringLiteral("cursor");
    }

    void refusesBrokenScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, place);
        // A good script goes in first, so that the last check can tell a refused load from one
        // that emptied or half replaced the desktop.
        QVERIFY(m_desktop->loadScript(kScript));
        QString error;
        QVERIFY(!m_desktop->loadScript(script, &error));
        QVERIFY(!error.isEmpty());
        // The colon closes the place, so an error at "windows[0].handle" does not pass for one at
        // "windows[0]".
        if (!place.isEmpty())
            QVERIFY2(error.startsWith(place + QLatin1Char(':')), qPrintable(error));
        QCOMPARE(m_desktop->state().windows.size(), 5); // the previous desktop stays
    }

    void refusesOversizedScriptFiles()
    {
        // One byte over the cap. Blanks alone are not valid JSON either, so the check for "16 MiB"
        // in the message shows that the size was the reason for the refusal.
        const QString path =
            test::writeTemporaryFile(QStringLiteral("huge.json"), QByteArray(16 * 1024 * 1024 + 1, ' '));
        QVERIFY(!path.isEmpty());
        QString error;
        QVERIFY(!m_desktop->loadScriptFile(path, &error));
        QVERIFY2(error.contains(QStringLiteral("16 MiB")), qPrintable(error));
        QVERIFY(!m_desktop->loadScriptFile(path + QStringLiteral(".missing"), &error));
        QVERIFY(error.contains(QStringLiteral(".missing")));
    }

    // The cap is 16 MiB; a small script must cost only what it holds.
    void readingASmallScriptFileCostsItsSizeNotTheCap()
    {
        if (!test::AllocationPeak::isAvailable())
            QSKIP("allocations are counted through the address sanitizer; this build has none");
        QByteArray script = R"({"windows": [{"handle": "1a", "frame": [0, 0, 40, 30], "color": "#ff8800"}]})";
        // Pads the file to exactly 300 bytes; JSON allows white space after the closing brace.
        script.append(300 - script.size(), ' ');
        const QString path = test::writeTemporaryFile(QStringLiteral("small.json"), script);
        QVERIFY(!path.isEmpty());
        QString error;
        // Created after the file is written, so that the load is what lies between here and the
        // check.
        const test::AllocationPeak peak;
        QVERIFY2(m_desktop->loadScriptFile(path, &error), qPrintable(error));
        // 64 KiB leaves ample room for reading 300 bytes, while a single buffer of the cap's size,
        // 16777216 bytes, would fail.
        QVERIFY2(peak.largest() < 64 * 1024, qPrintable(QString::number(peak.largest())));
        QCOMPARE(m_desktop->state().windows.size(), 1);
    }

    void countsCallsInjectsFailuresAndRunsHooks()
    {
        QVERIFY(m_desktop->loadScript(kScript));
        os::TopLevelWindows& windows = m_backend->windows();

        QList<int> hookCalls;
        // Call numbers passed to the hook start at 1. The lambda refers to the local list, so it
        // must not run after this function returns; init() replaces the desktop before the next
        // test.
        m_desktop->setCallHook(FakeCall::WindowAttributes, [&](int number) {
            hookCalls.append(number);
            // The hook runs before the answer and may change the desktop.
            m_desktop->updateWindow(0xb1, [](os::FakeWindow& window) { window.attributes.minimised = true; });
        });
        QVERIFY(windows.windowAttributes(0xb1)->minimised);
        windows.windowAttributes(0xa0);
        QCOMPARE(hookCalls, (QList<int>{1, 2}));
        QCOMPARE(m_desktop->callCount(FakeCall::WindowAttributes), 2);
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);

        m_desktop->setFailing(FakeCall::WindowAttributes, true);
        m_desktop->setFailing(FakeCall::GrabPhysicalRect, true);
        m_desktop->setFailing(FakeCall::ConnectedMonitors, true);
        m_desktop->setFailing(FakeCall::CursorPosition, true);
        // A failing call answers with its empty value: no optional, a null image or an empty list.
        QVERIFY(!windows.windowAttributes(0xa0));
        QVERIFY(m_backend->pixels().grabPhysicalRect(QRect(0, 0, 4, 4)).isNull());
        QVERIFY(m_backend->monitors().connectedMonitors().isEmpty());
        QVERIFY(!m_backend->cursor().cursorPosition());
        // Failing calls are counted as well: two answered calls and one failed call make 3.
        QCOMPARE(m_desktop->callCount(FakeCall::WindowAttributes), 3);
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 1);

        m_desktop->setFailing(FakeCall::GrabPhysicalRect, false);
        QVERIFY(!m_backend->pixels().grabPhysicalRect(QRect(0, 0, 4, 4)).isNull());
        m_desktop->resetCallCounts();
        QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);
    }

    // Sleeps end at once at their deadline and never move the clock back;
    // the wall clock runs with the monotonic one until it is set.
    void clocksMoveByTestsAndSleeps()
    {
        os::Clock& clock = m_backend->clock();
        QCOMPARE(clock.wallClockUs(), os::kFakeWallClockOriginUs);

        // 33334000 ns is 33.334 ms, chosen to show the rounding: milliseconds are cut to 33, while
        // the wall clock gains the full 33334 microseconds.
        clock.sleepUntilMonotonicNs(33334000);
        QCOMPARE(clock.monotonicNs(), 33334000);
        QCOMPARE(clock.monotonicMs(), 33);
        QCOMPARE(clock.wallClockUs(), os::kFakeWallClockOriginUs + 33334);
        clock.sleepUntilMonotonicNs(1000);
        QCOMPARE(clock.monotonicNs(), 33334000);

        // The hook adds 100 ms before the sleep ends, so 33334000 becomes 133334000 ns. That is
        // already past the deadline of 40000000, and the clock stays there.
        m_desktop->setCallHook(FakeCall::SleepUntil, [&](int) { m_desktop->advanceClock(100); });
        clock.sleepUntilMonotonicNs(40000000); // woken late
        QCOMPARE(clock.monotonicNs(), 133334000);
        // The sleep to a deadline in the past counts too, which makes three.
        QCOMPARE(m_desktop->callCount(FakeCall::SleepUntil), 3);

        // Setting the wall clock back five seconds leaves the monotonic clock alone. Advancing by
        // 2 ms then moves both, by 2000 microseconds and 2000000 ns.
        m_desktop->setWallClockUs(os::kFakeWallClockOriginUs - 5000000);
        m_desktop->advanceClock(2);
        QCOMPARE(clock.wallClockUs(), os::kFakeWallClockOriginUs - 5000000 + 2000);
        QCOMPARE(clock.monotonicNs(), 135334000);
    }

    void reportsWhetherThePointerShows()
    {
        os::MouseCursor& cursor = m_backend->cursor();
        QCOMPARE(cursor.cursorShowing(), std::optional<bool>(true));
        m_desktop->update([](os::FakeDesktopState& state) { state.cursorShowing = false; });
        QCOMPARE(cursor.cursorShowing(), std::optional<bool>(false));
        m_desktop->setFailing(FakeCall::CursorShowing, true);
        // A failed query is nullopt, which callers can tell from a pointer known to be hidden.
        QCOMPARE(cursor.cursorShowing(), std::nullopt);
    }

private:
    // Shared with the backend, so changes made here show in the backend's next answers.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<os::FakeBackend> m_backend;
};

// These two screens are what takesTheQtScreensWithoutMonitors() expects, so their names, positions
// and ratios must change together with it.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(
    FakeDesktopTest,
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"B","x":1920,"y":0,"width":2560,"height":1440,"dpr":1.5}]})")
#include "tst_fake_desktop.moc"
