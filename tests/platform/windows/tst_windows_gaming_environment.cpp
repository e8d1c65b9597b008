// The gaming environment on the scripted desktop: which save keys it takes,
// presses beside the global shortcuts, and how it finds and follows a
// full-screen game through monitor changes and screenshots.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/HotkeyVariants.h"
#include "platform/windows/WindowsGamingEnvironment.h"
#include "platform/windows/WindowsShortcuts.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace orvanthelix;
using os::FakeKeyCombination;
using windows::WindowsGamingEnvironment;

namespace {

// Compared word for word with the reasons the environment sends in failed and gameEnded, so a
// change of wording has to be made in both places.
const char kKeyRefused[] =
    "Die Speichertaste ist ungültig, reserviert oder bereits belegt. Vorhandene Kürzel bleiben erhalten.";
const char kMonitorsChanged[] = "Die Monitorgeometrie hat sich geändert.";
const char kGameLeft[] = "Das Spiel wurde minimiert, geschlossen oder hat Vollbild verlassen.";
const char kGameClosed[] = "Das gewählte Spiel wurde geschlossen.";

// The keysyms of the function keys follow one another, so F8 lies seven above F1.
constexpr quint32 kF8 = os::keysym::kF1 + 7;
// The game tests expect this value again as the window's id, written in hexadecimal without a
// prefix: "9a".
constexpr quint64 kGame = 0x9a;
constexpr quint64 kOther = 0x51;
const QRect kMonitorA(0, 0, 1920, 1080);

// A window of another process filling monitor A, frame and client alike.
os::FakeWindow gameWindow()
{
    os::FakeWindow window = test::fakeWindow(kGame, kMonitorA);
    // Both rectangles have to fill the monitor; the row "out of full screen" shrinks only this one
    // and thereby ends the game.
    window.attributes.client = kMonitorA;
    return window;
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

using WindowChange = std::function<void(os::FakeWindow&)>;

} // namespace

// Lets aChangedGameEndsIt_data() store its lambdas in a table column. It has to stand at global
// scope, after the alias and outside the unnamed namespace.
Q_DECLARE_METATYPE(WindowChange)

class WindowsGamingEnvironmentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveKeys_data();
    void saveKeys();
    void aKeyAnotherProgramHoldsIsRefused();
    void armingAgainReleasesTheFirstKey();
    void aPressQueuedBeforeDisarmIsDropped();
    void eachKeyReachesOnlyItsOwner();
    void blackboxPressesNeedNoGame();

    void aForegroundGameOnAMonitorIsFound();
    void theOwnProcessIsNeverAGame();
    void aMonitorChangeEndsTheWatch();
    void aChangedGameEndsIt_data();
    void aChangedGameEndsIt();
    void aScreenshotInterruptsOnceAndSilencesTheKey();
    void theRestoredGameIsReportedUntilConfirmed();
    void aGameClosedWhileInterruptedEnds();

private:
    // Arms for gaming with Shift+F8 and lets the next tick find the game.
    void armAndFindGame();
    // True when some grab took the press, false when nobody holds the combination. Even a taken
    // press reaches the environment only once the event loop runs, so callers wait before they
    // count signals.
    bool pressSaveKey() { return m_desktop->pressKey({kF8, os::Shift}); }

    std::shared_ptr<os::FakeDesktop> m_desktop;
    // Built anew by init() for each test and data row, so no arming carries over from one to the
    // next.
    std::unique_ptr<WindowsGamingEnvironment> m_environment;
};

void WindowsGamingEnvironmentTest::init()
{
    // Clears what an earlier test or run may have stored, before any object under test is built.
    QSettings().clear();
    m_desktop = test::installFakeDesktop();
    m_desktop->setMonitors(test::twoMonitors());
    m_desktop->update([](os::FakeDesktopState& state) {
        // The game stands first in the list, and aChangedGameEndsIt() closes it with
        // removeFirst(). The other window is in front, so arming alone does not find a game yet.
        state.windows = {gameWindow(), test::fakeWindow(kOther, QRect(100, 100, 400, 300))};
        state.foreground = kOther;
    });
    m_environment = std::make_unique<WindowsGamingEnvironment>();
    // Support depends on monitors being present, which is why they are set before this check.
    QVERIFY(m_environment->isSupported());
}

void WindowsGamingEnvironmentTest::cleanup()
{
    // Destroyed without a disarm() first, so the destructor itself has to give back whatever a
    // test left armed. Only then do the remaining grabs say anything.
    m_environment.reset();
    // Nothing of the environment stays held.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsGamingEnvironmentTest::armAndFindGame()
{
    QSignalSpy started(m_environment.get(), &GamingEnvironment::gameStarted);
    m_environment->arm(QStringLiteral("Shift+F8"));
    // The game comes to the front only after arming, and the check is called directly. The test
    // thus decides when the game is found and need not wait for the poll timer.
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kGame; });
    m_environment->checkForeground();
    QCOMPARE(started.size(), 1);
}

void WindowsGamingEnvironmentTest::saveKeys_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<quint32>("keysym"); // 0: refused
    QTest::addColumn<quint16>("modifiers");
    QTest::addColumn<QString>("reported");

    QTest::addRow("Shift+F8") << "Shift+F8" << kF8 << quint16(os::Shift) << "Shift+F8";
    QTest::addRow("written in lower case") << "shift+f8" << kF8 << quint16(os::Shift) << "Shift+F8";
    QTest::addRow("F8 alone") << "F8" << kF8 << quint16(0) << "F8";
    // Letters are grabbed by their lower-case keysym. The reported text is put into Qt's own order
    // of modifiers, whatever order was typed.
    QTest::addRow("Ctrl+Alt+Meta+K") << "Ctrl+Alt+Meta+K" << quint32('k')
                                     << quint16(os::Control | os::Mod1 | os::Mod4) << "Meta+Ctrl+Alt+K";
    QTest::addRow("Pause") << "Pause" << os::keysym::kPause << quint16(0) << "Pause";
    // The Enter key is grabbed as Return, while the name reported back stays the one the user
    // wrote.
    QTest::addRow("Enter is Return") << "Enter" << os::keysym::kReturn << quint16(0) << "Enter";
    QTest::addRow("PgDown") << "PgDown" << os::keysym::kPageDown << quint16(0) << "PgDown";
    // Latin-1 keysyms equal their character codes. The capital is 0xc4 and its small letter 0xc4 +
    // 0x20 = 0xe4, which is what gets grabbed.
    QTest::addRow("a Latin-1 letter by its lower case") << QString::fromUtf8("Ä") << quint32(0xe4) << quint16(0)
                                                        << QString::fromUtf8("Ä");
    // On some keyboard layouts this sign needs Shift, but the grab takes the trigger as written
    // and leaves the modifiers at 0.
    QTest::addRow("a Latin-1 sign, no Shift added") << "#" << quint32('#') << quint16(0) << "#";

    QTest::addRow("F12") << "F12" << 0u << quint16(0) << "";
    QTest::addRow("Esc") << "Esc" << 0u << quint16(0) << "";
    QTest::addRow("Print") << "Print" << 0u << quint16(0) << "";
    QTest::addRow("a keypad key") << "Num+5" << 0u << quint16(0) << "";
    // A grab covers a single combination, so a sequence of two has nothing it could map to.
    QTest::addRow("two chords") << "Ctrl+K, Ctrl+S" << 0u << quint16(0) << "";
    QTest::addRow("empty") << "" << 0u << quint16(0) << "";
    // This letter is U+0416, above the 0xff where character code and keysym stop being the same.
    QTest::addRow("beyond Latin-1") << QString::fromUtf8("Ж") << 0u << quint16(0) << "";
    QTest::addRow("a media key") << "Media Play" << 0u << quint16(0) << "";
}

void WindowsGamingEnvironmentTest::saveKeys()
{
    QFETCH(QString, trigger);
    QFETCH(quint32, keysym);
    QFETCH(quint16, modifiers);
    QFETCH(QString, reported);

    // Both ways of arming have to accept and refuse the same keys. The spies are created in each
    // round, so their counts start at 0.
    for (const bool hotkeyOnly : {false, true}) {
        QSignalSpy armed(m_environment.get(), &GamingEnvironment::armed);
        QSignalSpy failed(m_environment.get(), &GamingEnvironment::failed);
        if (hotkeyOnly)
            m_environment->armHotkey(trigger);
        else
            m_environment->arm(trigger);

        if (keysym == 0) {
            QCOMPARE(armed.size(), 0);
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.at(0).at(0).toString(), text(kKeyRefused));
            // A refusal leaves no grab behind, so the next round can start without a disarm().
            QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
            continue;
        }
        QCOMPARE(failed.size(), 0);
        QCOMPARE(armed.size(), 1);
        QCOMPARE(armed.at(0).at(0).toString(), reported);
        QList<os::FakeHotkeyGrab> expected;
        // A grab matches the modifiers exactly, so the key is taken once for each state of the
        // lock keys. With only the plain variant it would stop working as soon as Num Lock is on.
        for (const quint16 variant : os::lockVariants(modifiers, os::kFakeNumLock))
            expected.append(os::FakeHotkeyGrab{m_environment->hotkeyId(), {keysym, variant}});
        // Compares the whole list: the same variants in the same order, under the environment's
        // own id, and nothing besides.
        QCOMPARE(m_desktop->state().hotkeyGrabs, expected);
        m_environment->disarm();
        QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
    }
}

void WindowsGamingEnvironmentTest::aKeyAnotherProgramHoldsIsRefused()
{
    m_desktop->update([](os::FakeDesktopState& state) {
        // Only the Num Lock variant is taken, the others are free. The environment must refuse the
        // key as a whole and give back the variants it could get.
        state.takenKeys = {FakeKeyCombination{kF8, quint16(os::Shift | os::kFakeNumLock)}};
    });
    QSignalSpy failed(m_environment.get(), &GamingEnvironment::failed);
    m_environment->arm(QStringLiteral("Shift+F8"));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), text(kKeyRefused));
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());

    // Without monitors the environment is not supported, whatever the key.
    m_desktop->setMonitors({});
    QVERIFY(!m_environment->isSupported());
    m_environment->armHotkey(QStringLiteral("F9"));
    QCOMPARE(failed.size(), 2);
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsGamingEnvironmentTest::armingAgainReleasesTheFirstKey()
{
    m_environment->armHotkey(QStringLiteral("Shift+F8"));
    m_environment->armHotkey(QStringLiteral("F9"));
    const QList<os::FakeHotkeyGrab> grabs = m_desktop->state().hotkeyGrabs;
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!grabs.isEmpty());
    for (const os::FakeHotkeyGrab& grab : grabs)
        QCOMPARE(grab.combination.keysym, os::keysym::kF1 + 8);
    QVERIFY(!pressSaveKey());

    // A refused key leaves nothing of the one before.
    m_environment->armHotkey(QStringLiteral("F12"));
    // The refused F12 does not bring F9 back either; the old key is released whether or not the
    // new one can be taken.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsGamingEnvironmentTest::aPressQueuedBeforeDisarmIsDropped()
{
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);
    m_environment->armHotkey(QStringLiteral("Shift+F8"));
    QVERIFY(pressSaveKey());
    // One ordinary press first, so that the unchanged counts below cannot come from a key that
    // never worked.
    QTRY_COMPARE(save.size(), 1);

    // Taken by the desktop, not delivered yet, when the key is armed anew.
    QVERIFY(pressSaveKey());
    // No event loop runs between the press and these two calls. The same key is armed again, so
    // the press can be told apart only by the arming it belongs to, not by its combination.
    m_environment->disarm();
    m_environment->armHotkey(QStringLiteral("Shift+F8"));
    QTest::qWait(20);
    QCOMPARE(save.size(), 1);

    // Delivered, its save request still queued, when the key is given back.
    QVERIFY(pressSaveKey());
    // Serves as the context of the shot, which is dropped if the test returns early and this
    // object goes away.
    QObject probe;
    bool delivered = false;
    // The press reaches the environment first, then this zero-delay shot.
    QTimer::singleShot(0, &probe, [&] {
        delivered = true;
        m_environment->disarm();
        m_environment->armHotkey(QStringLiteral("Shift+F8"));
    });
    QTRY_VERIFY(delivered);
    QTest::qWait(20);
    // Still the first press alone: arming anew must not revive a request that was queued under the
    // earlier arming.
    QCOMPARE(save.size(), 1);
}

void WindowsGamingEnvironmentTest::eachKeyReachesOnlyItsOwner()
{
    windows::WindowsShortcuts shortcuts;
    shortcuts.enable();
    QCOMPARE(shortcuts.status().state, 2);
    m_environment->armHotkey(QStringLiteral("Shift+F8"));
    QSignalSpy activated(&shortcuts, &GlobalShortcutService::activated);
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);

    // One of the shortcuts' own combinations; the save key shares the desktop with it but not its
    // presses.
    QVERIFY(m_desktop->pressKey({'e', quint16(os::Control | os::Shift)}));
    QTRY_COMPARE(activated.size(), 1);
    QVERIFY(pressSaveKey());
    QTRY_COMPARE(save.size(), 1);
    // Time for a press delivered to the wrong side to show up, as each count has so far been
    // checked only for its own key.
    QTest::qWait(20);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(save.size(), 1);

    // The shortcuts going away leave the save key alone, and back.
    shortcuts.disable();
    // disable() may release only the shortcuts' grabs, so the save key must still be held here.
    QVERIFY(pressSaveKey());
    QTRY_COMPARE(save.size(), 2);
}

void WindowsGamingEnvironmentTest::blackboxPressesNeedNoGame()
{
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);
    m_environment->armHotkey(QStringLiteral("Shift+F8"));
    // Screenshots do not concern the blackbox either.
    m_environment->poll(true);
    // After armHotkey() the press alone is enough: no game was looked for, and the screenshot
    // reported above does not silence the key.
    QVERIFY(pressSaveKey());
    QTRY_COMPARE(save.size(), 1);

    // Armed for gaming, a press before a game is found asks for nothing.
    m_environment->arm(QStringLiteral("Shift+F8"));
    // The key is held by the desktop as soon as arm() succeeds, so the press is taken. It is the
    // environment that drops it, because the window in front is not a game.
    QVERIFY(pressSaveKey());
    QTest::qWait(20);
    QCOMPARE(save.size(), 1);
}

void WindowsGamingEnvironmentTest::aForegroundGameOnAMonitorIsFound()
{
    QSignalSpy started(m_environment.get(), &GamingEnvironment::gameStarted);
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);
    m_environment->arm(QStringLiteral("Shift+F8"));
    // Found by its object name, which is therefore part of what this test relies on. It is a child
    // of the environment, so the pointer stays valid after disarm().
    const auto* poll = m_environment->findChild<QTimer*>(QStringLiteral("gamingForegroundPoll"));
    QVERIFY(poll && poll->isActive());
    QCOMPARE(poll->interval(), 100);

    // A window in front that does not fill its monitor is no game.
    m_environment->checkForeground();
    QCOMPARE(started.size(), 0);

    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kGame; });
    m_environment->checkForeground();
    QCOMPARE(started.size(), 1);
    // The id is the window handle 0x9a in hexadecimal. Geometry and pixel size are both those of
    // monitor A, 1920 by 1080.
    const auto game = started.at(0).at(0).value<GamingWindow>();
    QCOMPARE(game.id, QStringLiteral("9a"));
    QCOMPARE(game.geometry, QRectF(kMonitorA));
    QCOMPARE(game.pixelSize, kMonitorA.size());

    // Followed, it is not found again; and the key now saves.
    m_environment->checkForeground();
    QCOMPARE(started.size(), 1);
    QVERIFY(pressSaveKey());
    QTRY_COMPARE(save.size(), 1);

    m_environment->disarm();
    // With nothing armed there is no window to look for, so the regular look at the foreground has
    // to stop as well.
    QVERIFY(!poll->isActive());
}

void WindowsGamingEnvironmentTest::theOwnProcessIsNeverAGame()
{
    QSignalSpy started(m_environment.get(), &GamingEnvironment::gameStarted);
    // In all else the window still qualifies, full-screen and in front, so its process id alone
    // has to rule it out.
    m_desktop->updateWindow(kGame, [](os::FakeWindow& window) {
        window.attributes.pid = quint32(QCoreApplication::applicationPid());
    });
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kGame; });
    m_environment->arm(QStringLiteral("Shift+F8"));
    m_environment->checkForeground();
    QCOMPARE(started.size(), 0);
}

void WindowsGamingEnvironmentTest::aMonitorChangeEndsTheWatch()
{
    QSignalSpy ended(m_environment.get(), &GamingEnvironment::gameEnded);
    m_environment->arm(QStringLiteral("Shift+F8"));
    // No game yet: a third monitor still ends the watch.
    m_desktop->setMonitors(test::twoMonitors()
                           + QList{test::fakeMonitor(13, QStringLiteral("DISPLAY3"), QStringLiteral("C"),
                                                     QRect(-1280, 0, 1280, 1024))});
    m_environment->checkForeground();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), text(kMonitorsChanged));
    // The end of a watch also releases the save key; the user has to arm again.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());

    // With a game followed, a monitor that moved ends it likewise.
    m_desktop->setMonitors(test::twoMonitors());
    armAndFindGame();
    // The second monitor moves by ten pixels while the game fills the first. The reason given is
    // still the monitors and not the game.
    m_desktop->update([](os::FakeDesktopState& state) { state.monitors[1].monitor.physical.translate(0, 10); });
    m_environment->checkForeground();
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(1).at(0).toString(), text(kMonitorsChanged));
}

void WindowsGamingEnvironmentTest::aChangedGameEndsIt_data()
{
    QTest::addColumn<WindowChange>("change");
    QTest::addColumn<bool>("closed");

    QTest::addRow("minimised") << WindowChange(
        [](os::FakeWindow& w) { w.attributes.minimised = true; }) << false;
    QTest::addRow("hidden") << WindowChange(
        [](os::FakeWindow& w) { w.attributes.visible = false; }) << false;
    // Frame and client move together, so the size stays right and only the position is off. They
    // are optional values, hence the arrows.
    QTest::addRow("moved by a pixel") << WindowChange([](os::FakeWindow& w) {
        w.attributes.frame->translate(1, 0);
        w.attributes.client->translate(1, 0);
    }) << false;
    // The client now begins 30 pixels lower and is 1920 by 1050, while the frame still covers the
    // monitor.
    QTest::addRow("out of full screen") << WindowChange(
        [](os::FakeWindow& w) { w.attributes.client = kMonitorA.adjusted(0, 30, 0, 0); }) << false;
    // Neither rectangle changes here, so the scale has to be compared as well.
    QTest::addRow("another scale") << WindowChange(
        [](os::FakeWindow& w) { w.attributes.dpi = 144; }) << false;
    // The function is empty and must not be called; the flag makes the test remove the window
    // instead.
    QTest::addRow("closed") << WindowChange() << true;
}

void WindowsGamingEnvironmentTest::aChangedGameEndsIt()
{
    QFETCH(WindowChange, change);
    QFETCH(bool, closed);

    armAndFindGame();
    QSignalSpy ended(m_environment.get(), &GamingEnvironment::gameEnded);
    // Another window in front is fine while the game itself is unchanged.
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kOther; });
    m_environment->checkForeground();
    QCOMPARE(ended.size(), 0);

    if (closed)
        m_desktop->update([](os::FakeDesktopState& state) { state.windows.removeFirst(); });
    else
        QVERIFY(m_desktop->updateWindow(kGame, change));
    m_environment->checkForeground();
    QCOMPARE(ended.size(), 1);
    // While the game is followed normally, a closed window gets the same reason as one that left
    // full screen. The separate text kGameClosed belongs to an interrupted game.
    QCOMPARE(ended.at(0).at(0).toString(), text(kGameLeft));
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsGamingEnvironmentTest::aScreenshotInterruptsOnceAndSilencesTheKey()
{
    armAndFindGame();
    QSignalSpy interrupted(m_environment.get(), &GamingEnvironment::gameInterruptedForScreenshot);
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);
    // Two polls stand for one capture that is seen twice; only the change from no capture to
    // capture is signalled.
    m_environment->poll(true);
    m_environment->poll(true);
    QCOMPARE(interrupted.size(), 1);
    QVERIFY(!m_environment->confirmActiveGame()); // the capture is still up

    // The press is still taken from the desktop, so the key stays held during the screenshot and
    // only the save request is left out.
    QVERIFY(pressSaveKey());
    QTest::qWait(20);
    QCOMPARE(save.size(), 0);

    // The capture ends: still interrupted until the game is confirmed.
    m_environment->poll(false);
    QVERIFY(pressSaveKey());
    QTest::qWait(20);
    QCOMPARE(save.size(), 0);
    // The end of the capture is not a second interruption.
    QCOMPARE(interrupted.size(), 1);
}

void WindowsGamingEnvironmentTest::theRestoredGameIsReportedUntilConfirmed()
{
    armAndFindGame();
    QSignalSpy restored(m_environment.get(), &GamingEnvironment::gameRestoredAfterScreenshot);
    QSignalSpy save(m_environment.get(), &GamingEnvironment::saveRequested);
    m_environment->poll(true);
    // The capture interface is in front; when it goes, the game comes back.
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kOther; });
    // The capture is over, but the other window is still in front, so this check must not begin to
    // measure.
    m_environment->poll(false);
    m_environment->checkForeground();
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kGame; });
    m_environment->checkForeground(); // starts measuring
    // The time is the scripted desktop's, and no event loop runs until the last wait of this test.
    // The poll timer therefore cannot slip in a check of its own, and the limit can be tested to
    // the millisecond.
    m_desktop->advanceClock(199);
    m_environment->checkForeground();
    QCOMPARE(restored.size(), 0);

    // Away from the front for a moment starts the measuring anew.
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kOther; });
    m_environment->checkForeground();
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kGame; });
    m_environment->checkForeground();
    m_desktop->advanceClock(199);
    m_environment->checkForeground();
    // Both stretches together make 398 ms, yet nothing is reported: the 200 ms have to pass
    // without a break.
    QCOMPARE(restored.size(), 0);

    // The one missing millisecond: 199 + 1 = 200 since the game last came back to the front.
    m_desktop->advanceClock(1);
    m_environment->checkForeground();
    QCOMPARE(restored.size(), 1);
    const auto game = restored.at(0).at(0).value<GamingWindow>();
    QCOMPARE(game.id, QStringLiteral("9a"));
    QCOMPARE(game.geometry, QRectF(kMonitorA));
    QCOMPARE(game.pixelSize, kMonitorA.size());
    m_environment->checkForeground();
    // Every check repeats the report until confirmActiveGame() answers it, so a listener that
    // missed one gets another.
    QCOMPARE(restored.size(), 2);

    // Confirming succeeds now that the capture has ended and the game has held the front. It stops
    // the reports and gives the save key its effect back, as the lines below check.
    QVERIFY(m_environment->confirmActiveGame());
    QVERIFY(!m_environment->confirmActiveGame()); // once per interruption
    m_environment->checkForeground();
    QCOMPARE(restored.size(), 2);
    QVERIFY(pressSaveKey());
    QTRY_COMPARE(save.size(), 1);
}

void WindowsGamingEnvironmentTest::aGameClosedWhileInterruptedEnds()
{
    armAndFindGame();
    QSignalSpy ended(m_environment.get(), &GamingEnvironment::gameEnded);
    m_environment->poll(true);
    // Hidden while interrupted is only waited for ...
    m_desktop->updateWindow(kGame, [](os::FakeWindow& w) { w.attributes.minimised = true; });
    m_environment->checkForeground();
    // Outside an interruption the same change ends the game at once, as the row "minimised" in
    // aChangedGameEndsIt_data() shows.
    QCOMPARE(ended.size(), 0);
    // ... another process behind the same window is not the game any more.
    m_desktop->updateWindow(kGame, [](os::FakeWindow& w) { w.attributes.pid = 5151; });
    m_environment->checkForeground();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), text(kGameClosed));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(WindowsGamingEnvironmentTest, orvanthelix::test::kTwoScreens)
#include "tst_windows_gaming_environment.moc"
