/*
 * Turns start and stop requests into controller runs, one at a time. When a run ends, a zero timer
 * leads to onControllerIdle, which starts a parked gaming run or, if none becomes active, emits
 * resumeBlackbox. The parked start and the two flags carry the decision from the request to that
 * later call.
 */
#include "gaming/ReplaySession.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingController.h"

#include <QSettings>
#include <QTimer>

#include <utility>

namespace orvanthelix {

ReplaySession::ReplaySession(GamingController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
    if (!controller)
        return;
    connect(controller, &GamingController::activeChanged, this, [this](bool active) {
        // After the controller has finished its own handling of the change.
        if (!active)
            QTimer::singleShot(0, this, [this] { onControllerIdle(); });
    });
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::requestStart(int minutes, const QString& shortcut, const GamingRecordingOptions& options)
{
    if (!m_controller)
        return;
    if (!m_controller->isActive()) {
        m_quitting = false;
        m_controller->start(minutes, shortcut, options);
        return;
    }
    // While one gaming start waits, a second is dropped and the first keeps its options.
    if (!options.blackbox && m_controller->isBlackboxMode() && !m_parked) {
        m_parked = ParkedStart{minutes, shortcut, options};
        m_resumePending = true;
        m_controller->stop();
    }
}

void ReplaySession::startFromSettings()
{
    if (!m_controller)
        return;
    const QSettings settings;
    const QString shortcut = readSetting(settings, settingKeys::blackboxShortcut).toString();
    requestStart(readBlackboxMinutes(settings), shortcut, blackboxRecordingOptions(m_controller->capabilities()));
}

void ReplaySession::stop(bool blackbox)
{
    // This also holds while gaming runs: switching the blackbox off then keeps it from coming
    // back.
    if (blackbox)
        m_resumePending = false;
    if (m_controller && m_controller->isActive() && m_controller->isBlackboxMode() == blackbox)
        m_controller->stop();
}

void ReplaySession::stopForQuit()
{
    // Set before the stop, so that the idle call it leads to starts nothing.
    m_quitting = true;
    m_parked.reset();
    m_resumePending = false;
    if (m_controller)
        m_controller->stop();
}

void ReplaySession::onControllerIdle()
{
    // Another run may have begun between the signal and the timer.
    if (!m_controller || m_controller->isActive() || m_quitting)
        return;
    if (m_parked) {
        // Emptied before the start, so that a later idle call cannot start the same run twice.
        const ParkedStart parked = *std::exchange(m_parked, std::nullopt);
        m_controller->start(parked.minutes, parked.shortcut, parked.options);
        // If the gaming run does not become active, the blackbox is resumed right away.
        if (m_controller && m_controller->isActive())
            return; // the resume waits until this run ends
    }
    if (m_resumePending) {
        m_resumePending = false;
        Q_EMIT resumeBlackbox();
    }
}

} // namespace orvanthelix
