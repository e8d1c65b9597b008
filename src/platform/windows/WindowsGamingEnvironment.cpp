/*
 * Arming grabs the save key and, unless only the key is wanted, starts a timer whose ticks look
 * for a full-screen game and then follow it. checkForeground() picks the step that fits the state:
 * find a game, verify it, or wait for its return after a screenshot. poll() brings in whether a
 * capture is running, and confirmActiveGame() ends the interruption once the return has been
 * announced. disarm() clears all of this state and is shared by arming, endGame() and the
 * destructor.
 */
#include "platform/windows/WindowsGamingEnvironment.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/FullScreenGame.h"
#include "platform/windows/HotkeyConversion.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QKeySequence>

#include <atomic>

namespace orvanthelix::windows {
namespace {

// Save keys take ids of their own, apart from the global shortcuts' ones.
std::atomic<int> nextSaveHotkeyId{0x4D00};

} // namespace

// The backend is fetched once and m_hotkeys is taken from it, so m_backend must stay declared
// before m_hotkeys. The first object gets id 0x4D00, the second 0x4D01.
WindowsGamingEnvironment::WindowsGamingEnvironment(QObject* parent)
    : GamingEnvironment(parent)
    , m_backend(os::activeBackend())
    , m_hotkeys(m_backend.hotkeys())
    , m_hotkeyId(nextSaveHotkeyId++)
    , m_pollTimer(this)
{
    m_pollTimer.setObjectName(QStringLiteral("gamingForegroundPoll"));
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &WindowsGamingEnvironment::checkForeground);
    // Set once for the life of the object, not per arming. pressed() itself ignores presses while
    // no key is registered.
    m_hotkeys.setPressHandler({m_hotkeyId}, [this](int) { pressed(); });
}

WindowsGamingEnvironment::~WindowsGamingEnvironment()
{
    // The handler captures this, so it is removed before the object goes away.
    m_hotkeys.setPressHandler({m_hotkeyId}, nullptr);
    disarm();
}

bool WindowsGamingEnvironment::isSupported() const
{
    return isSupported(monitorLayout());
}

bool WindowsGamingEnvironment::isSupported(const QList<MonitorGeometry>& layout) const
{
    return m_backend.isAvailable() && !layout.isEmpty();
}

QString WindowsGamingEnvironment::description() const
{
    return tr("Gaming verwendet ein bestätigtes Vollbildfenster und eine regulär registrierte Speichertaste.");
}

void WindowsGamingEnvironment::arm(const QString& trigger)
{
    armSaveKey(trigger, false);
}

void WindowsGamingEnvironment::armHotkey(const QString& trigger)
{
    armSaveKey(trigger, true);
}

void WindowsGamingEnvironment::armSaveKey(const QString& trigger, bool hotkeyOnly)
{
    // The old key is released before the new one is tried, so a failed arming leaves nothing
    // armed.
    disarm();
    const QKeySequence sequence = QKeySequence::fromString(trigger, QKeySequence::PortableText);
    const QList<MonitorGeometry> layout = monitorLayout();
    std::optional<os::Hotkey> hotkey = nativeHotkey(sequence);
    if (hotkey)
        hotkey->id = m_hotkeyId;
    // grab() comes last in the condition, so no key is taken when the layout is empty or the
    // trigger has no native form. The failure paths therefore have nothing to release.
    if (!isSupported(layout) || !hotkey || !m_hotkeys.grab({*hotkey})) {
        Q_EMIT failed(
            tr("Die Speichertaste ist ungültig, reserviert oder bereits belegt. Vorhandene Kürzel bleiben erhalten."));
        return;
    }
    m_registered = true;
    m_hotkeyOnly = hotkeyOnly;
    // The same snapshot that passed isSupported() becomes the reference; a later difference from
    // it ends the search or the game.
    m_layout = layout;
    if (!hotkeyOnly)
        m_pollTimer.start();
    Q_EMIT armed(sequence.toString(QKeySequence::PortableText));
}

void WindowsGamingEnvironment::disarm()
{
    // Raised even when nothing is armed. A press queued under generation 4 finds 5 here and is
    // dropped, even if a new key has been registered by then.
    ++m_generation;
    m_pollTimer.stop();
    if (m_registered)
        m_hotkeys.release({m_hotkeyId});
    m_registered = false;
    m_hotkeyOnly = false;
    m_game = {};
    m_layout.clear();
    m_gameDisplayId.clear();
    m_gameMonitorName.clear();
    m_interrupted = false;
    m_interruptionAnnounced = false;
    m_captureActive = false;
    m_stableSinceMs.reset();
}

void WindowsGamingEnvironment::poll(bool captureActive)
{
    // Stored before the early return, so a game found while a capture runs does not accept saves
    // yet.
    m_captureActive = captureActive;
    if (!m_registered || m_hotkeyOnly || m_game.handle == 0)
        return;
    if (captureActive) {
        interruptForScreenshot();
    } else if (m_interrupted) {
        m_stableSinceMs.reset();
        checkForeground();
    }
}

bool WindowsGamingEnvironment::confirmActiveGame()
{
    // Only an interruption that was announced can be confirmed, and not while a capture is still
    // running.
    if (!m_registered || m_hotkeyOnly || m_captureActive || !m_interrupted || !m_interruptionAnnounced)
        return false;
    const os::TopLevelWindows& windows = m_backend.windows();
    if (windows.foregroundWindow() != m_game.handle || monitorLayout() != m_layout)
        return false;
    // Read afresh, since the window may have changed after the tick that announced its return.
    // False leaves the interruption in place for a later try.
    const WindowIdentity fresh = windowIdentity(windowIdText(m_game.handle));
    if (fresh != m_game || !fullScreenMonitor(fresh, m_layout, true))
        return false;
    m_interrupted = false;
    m_interruptionAnnounced = false;
    m_stableSinceMs.reset();
    return true;
}

void WindowsGamingEnvironment::pressed()
{
    if (!m_registered)
        return;
    // Out of the hotkeys' delivery first; a disarm meanwhile drops the press.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (!m_registered || generation != m_generation)
            return;
        // In hotkey-only mode no game is needed. Otherwise the press counts only while a game is
        // followed without a capture or an open interruption, judged now and not when the key went
        // down.
        if (m_hotkeyOnly || (m_game.handle != 0 && !m_captureActive && !m_interrupted))
            Q_EMIT saveRequested();
    });
}

void WindowsGamingEnvironment::checkForeground()
{
    if (!m_registered)
        return;
    // Must come before the layout test below: during an interruption a new layout is taken over by
    // followRestoredGame() and does not end the game.
    if (m_interrupted && m_game.handle != 0) {
        followRestoredGame();
        return;
    }
    if (monitorLayout() != m_layout) {
        endGame(tr("Die Monitorgeometrie hat sich geändert."));
        return;
    }
    if (m_game.handle != 0) {
        verifyGameWindow();
        return;
    }
    const WindowIdentity foreground = windowIdentity(foregroundWindowId());
    const std::optional<MonitorGeometry> monitor = fullScreenMonitor(foreground, m_layout, true);
    if (!monitor)
        return;
    // The game's identity and monitor are stored before the signal, so a slot that calls back in
    // finds the game already followed.
    m_game = foreground;
    m_gameMonitorName = monitor->deviceName;
    m_gameDisplayId = displayDeviceId(monitor->deviceName);
    Q_EMIT gameStarted(gamingWindowOn(foreground, *monitor));
}

// While interrupted for a screenshot: waits until the game is back in front,
// on its monitor and unchanged for a while, and says so on every tick until
// the controller confirms it.
void WindowsGamingEnvironment::followRestoredGame()
{
    const std::optional<os::WindowAttributes> window = m_backend.windows().windowAttributes(m_game.handle);
    // Compares only process and thread, because size and place may differ during the interruption.
    // They also catch a handle that was given to another window.
    if (!window || window->pid != m_game.pid || window->threadId != m_game.tid) {
        endGame(tr("Das gewählte Spiel wurde geschlossen."));
        return;
    }
    if (m_captureActive || m_backend.windows().foregroundWindow() != m_game.handle) {
        m_stableSinceMs.reset();
        return;
    }
    const QList<MonitorGeometry> layout = monitorLayout();
    const WindowIdentity fresh = windowIdentity(windowIdText(m_game.handle));
    const std::optional<MonitorGeometry> monitor = fullScreenMonitor(fresh, layout, true);
    // The game's display device names its monitor across a new layout; without
    // one, the layout itself must be the same.
    const bool onItsMonitor = monitor
        && (!m_gameDisplayId.isEmpty()
                ? displayDeviceId(monitor->deviceName) == m_gameDisplayId
                : layout == m_layout && monitor->deviceName == m_gameMonitorName);
    if (!onItsMonitor) {
        m_stableSinceMs.reset();
        return;
    }
    // With the first look at 1000 ms, the tick at 1100 has 100 ms and stays silent, and the one at
    // 1200 reaches kRestoreStableMs and emits. A changed window or layout falls through and starts
    // the count again.
    if (m_stableSinceMs && fresh == m_game && layout == m_layout) {
        if (nowMs() - *m_stableSinceMs >= kRestoreStableMs)
            Q_EMIT gameRestoredAfterScreenshot(gamingWindowOn(fresh, *monitor));
        return;
    }
    // What is seen now becomes the reference that later ticks and confirmActiveGame() compare
    // with.
    m_game = fresh;
    m_layout = layout;
    m_stableSinceMs = nowMs();
}

void WindowsGamingEnvironment::verifyGameWindow()
{
    // Any move, resize or change of scale makes it another window.
    const WindowIdentity fresh = windowIdentity(windowIdText(m_game.handle));
    if (fresh != m_game || !fullScreenMonitor(fresh, m_layout, true))
        endGame(tr("Das Spiel wurde minimiert, geschlossen oder hat Vollbild verlassen."));
}

void WindowsGamingEnvironment::interruptForScreenshot()
{
    if (!m_registered || m_hotkeyOnly || m_game.handle == 0)
        return;
    m_interrupted = true;
    m_stableSinceMs.reset();
    // Further polls during the same interruption restart the measuring but do not signal again;
    // confirmActiveGame() or disarm() clears the flag.
    if (m_interruptionAnnounced)
        return;
    m_interruptionAnnounced = true;
    Q_EMIT gameInterruptedForScreenshot();
}

void WindowsGamingEnvironment::endGame(const QString& reason)
{
    if (!m_registered)
        return;
    // Disarmed before the signal, so a slot may arm again at once without having its new key
    // released here.
    disarm();
    Q_EMIT gameEnded(reason);
}

qint64 WindowsGamingEnvironment::nowMs() const
{
    return m_backend.clock().monotonicMs();
}

} // namespace orvanthelix::windows
