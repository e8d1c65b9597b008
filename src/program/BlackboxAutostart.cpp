/*
 * Keeps trying to start the replay until it has asked for one start, finds the gaming mode active
 * or is stopped. begin() starts the repeating timer and queues a first attempt; each tick attempts
 * again and, if still pending, may refresh the controller for later attempts. stop() sets
 * m_finished, which is not reset, so a later begin() does nothing.
 */
#include "program/BlackboxAutostart.h"

#include "gaming/BlackboxOptions.h"
#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"

namespace orvanthelix {

BlackboxAutostart::BlackboxAutostart(GamingController& controller, ReplaySession& replay,
    std::function<bool()> editorIdle, bool wanted)
    : m_controller(controller)
    , m_replay(replay)
    , m_editorIdle(std::move(editorIdle))
    , m_wanted(wanted)
{
    m_timer.setObjectName(QStringLiteral("blackboxAutostartTimer"));
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_replay, [this] { tick(); });
}

void BlackboxAutostart::begin()
{
    if (!m_wanted || m_finished || m_pending)
        return;
    m_pending = true;
    m_timer.start();
    QTimer::singleShot(0, &m_replay, [this] { attempt(); });
}

void BlackboxAutostart::stop()
{
    m_pending = false;
    m_finished = true;
    m_timer.stop();
}

void BlackboxAutostart::attempt()
{
    if (!m_pending)
        return;
    if (m_controller.isActive()) {
        stop(); // the gaming mode already runs
        return;
    }
    if (!m_editorIdle() || !m_controller.isAvailable())
        return;
    if (m_controller.sourceError(blackboxRecordingOptions(m_controller.capabilities())).isEmpty()) {
        // Stopped first, so that an attempt set off while the replay starts finds nothing pending
        // and returns.
        stop();
        m_replay.startFromSettings();
    }
}

void BlackboxAutostart::tick()
{
    attempt();
    if (!m_pending)
        return;
    ++m_ticks;
    if (m_ticks >= kFastTicks && m_timer.interval() < kSlowIntervalMs)
        m_timer.setInterval(kSlowIntervalMs);
    // Ticks 5, 10 and so on to 55 go on to the probe. Tick 60 has just set the slow interval
    // above, so it and every later tick pass here.
    if (m_ticks % kProbeEveryTicks != 0 && m_timer.interval() != kSlowIntervalMs)
        return;
    if (!m_controller.isActive() && m_editorIdle())
        m_controller.refresh();
}

} // namespace orvanthelix
