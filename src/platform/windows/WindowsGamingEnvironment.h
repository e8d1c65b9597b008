#pragma once

#include "capture/identity/WindowIdentity.h"
#include "gaming/GamingEnvironment.h"
#include "platform/windows/MonitorLayout.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <optional>

namespace orvanthelix::os {
class Backend;
class Hotkeys;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

// The gaming environment on the desktop backend of the moment it is made
// (which must outlive it): the save key is one hotkey of its own, and a
// full-screen game is found and followed by looking at the foreground
// window every 100 ms while armed for gaming. The desktop reports no window
// events, so that look is the only watcher: a game that is closed, hidden,
// moved, resized or minimised ends within one tick. GUI thread only.
class WindowsGamingEnvironment final : public GamingEnvironment {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 100;
    // How long a game must stay unchanged in front after a screenshot.
    static constexpr qint64 kRestoreStableMs = 200;

    explicit WindowsGamingEnvironment(QObject* parent = nullptr);
    ~WindowsGamingEnvironment() override;

    bool isSupported() const override;
    QString description() const override;
    void arm(const QString& trigger) override;
    void armHotkey(const QString& trigger) override;
    void disarm() override;
    void poll(bool captureActive) override;
    bool confirmActiveGame() override;

    // The id of the save key among the backend's hotkeys; unique per object.
    int hotkeyId() const { return m_hotkeyId; }
    // Runs the foreground check now, as a tick of the poll does.
    void checkForeground();

private:
    void armSaveKey(const QString& trigger, bool hotkeyOnly);
    bool isSupported(const QList<MonitorGeometry>& layout) const;
    void pressed();
    void verifyGameWindow();
    void followRestoredGame();
    void interruptForScreenshot();
    void endGame(const QString& reason);
    qint64 nowMs() const;

    os::Backend& m_backend;
    os::Hotkeys& m_hotkeys;
    const int m_hotkeyId;
    QTimer m_pollTimer; // "gamingForegroundPoll"
    bool m_hotkeyOnly = false;
    bool m_registered = false;
    quint64 m_generation = 0; // drops presses queued before a disarm
    WindowIdentity m_game;    // handle 0: no game followed
    QString m_gameMonitorName;
    QString m_gameDisplayId;
    QList<MonitorGeometry> m_layout;
    bool m_captureActive = false;
    bool m_interrupted = false;
    bool m_interruptionAnnounced = false;
    // While interrupted: since when the game has been unchanged in front;
    // empty when not measuring.
    std::optional<qint64> m_stableSinceMs;
};

} // namespace orvanthelix::windows
