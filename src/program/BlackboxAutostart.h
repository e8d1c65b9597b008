#pragma once

#include <QTimer>

#include <functional>

namespace orvanthelix {

class GamingController;
class ReplaySession;

// Start-up's attempts to start the blackbox by itself after a panel start
// with the desktop session. While pending, an attempt runs on every timer
// tick (every 2 s) and whenever the editor or the controller changes; every
// fifth tick (every tick after the 60th, when the timer slows to once a
// minute) the recorder is asked to probe its sources again. The attempts
// end when the blackbox was started, found running, or cancelled.
class BlackboxAutostart {
public:
    static constexpr int kIntervalMs = 2000;
    static constexpr int kSlowIntervalMs = 60000;
    static constexpr int kFastTicks = 60;
    static constexpr int kProbeEveryTicks = 5;

    // editorIdle: neither busy nor capturing, and no modal widget up.
    BlackboxAutostart(GamingController& controller, ReplaySession& replay, std::function<bool()> editorIdle,
        bool wanted);

    bool isWanted() const { return m_wanted; }
    bool isPending() const { return m_pending; }
    bool isFinished() const { return m_finished; }
    int ticks() const { return m_ticks; }
    // Named "blackboxAutostartTimer"; tests shorten it.
    QTimer& timer() { return m_timer; }

    // Starts the attempts unless they are running or over.
    void begin();
    void attempt();
    void tick();
    // Ends the attempts for this run.
    void stop();

private:
    GamingController& m_controller;
    ReplaySession& m_replay;
    std::function<bool()> m_editorIdle;
    bool m_wanted = false;
    bool m_pending = false;
    bool m_finished = false;
    int m_ticks = 0;
    QTimer m_timer;
};

} // namespace orvanthelix
