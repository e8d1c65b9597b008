// GamingController: the run of a blackbox or gaming recording.
#include "gaming/GamingController.h"

#include "archive/CaptureArchive.h"
#include "gaming/GamingEnvironment.h"
#include "gaming/GamingRecordingService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace orvanthelix {
namespace {

// Whether a chosen source can be recorded: the default device when none is
// named, else a listed one.
bool sourceUsable(bool capable, const QString& device, bool hasDefault, const QList<RecordingDevice>& devices)
{
    // A source the recorder lacks is refused before any device is looked at, so even a listed
    // device name gives false here.
    if (!capable)
        return false;
    // An empty name stands for the default device: the list is not consulted, and the answer is
    // exactly hasDefault.
    if (device.isEmpty())
        return hasDefault;
    // A named device must match the first member of a listed pair exactly. There is no fallback: a
    // name that is no longer listed gives false even when a default device exists.
    return std::any_of(devices.cbegin(), devices.cend(),
        [&](const RecordingDevice& listed) { return listed.first == device; });
}

} // namespace

// The ledger is read before any signal is connected, so clips left from an earlier run are known
// when the archive first answers. The archive is connected ahead of the early return, so those
// clips can still be archived when there is no recorder or environment.
GamingController::GamingController(GamingRecordingService* recorder, GamingEnvironment* environment,
    CaptureArchive* archive, const QString& clipDirectory, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_environment(environment)
    , m_archive(archive)
    , m_clipDirectory(clipDirectory)
{
    m_clips = readClipLedger(m_clipDirectory);
    if (archive) {
        connect(archive, &CaptureArchive::saved, this, [this](const QString& id, int) { handleArchiveSaved(id); });
        connect(archive, &CaptureArchive::failed, this,
            [this](const QString& id, int, const QString& error) { handleArchiveFailed(id, error); });
    }
    // Without both of them no run signal is connected. start() then refuses too, because
    // isAvailable() is false.
    if (!recorder || !environment)
        return;
    connect(recorder, &GamingRecordingService::capabilitiesChanged, this,
        [this] { Q_EMIT statusChanged(statusText()); });
    connect(recorder, &GamingRecordingService::prepared, this, &GamingController::handlePrepared);
    connect(environment, &GamingEnvironment::armed, this, &GamingController::handleArmed);
    // Only the first start of a gaming run passes here. During a screenshot the phase is not
    // Normal, and the way back leads through handleGameRestored and handlePrepared instead, so the
    // recorder is not started twice.
    connect(environment, &GamingEnvironment::gameStarted, this, [this](const GamingWindow& window) {
        if (m_requested && !m_stopping && !m_gameActive && !m_blackbox && m_phase == Phase::Normal)
            handleGameStarted(window);
    });
    connect(environment, &GamingEnvironment::gameInterruptedForScreenshot, this,
        &GamingController::handleGameInterrupted);
    connect(environment, &GamingEnvironment::gameRestoredAfterScreenshot, this,
        &GamingController::handleGameRestored);
    // The reason goes out before stop(), so the closing status that handleRecordingCompleted may
    // send comes after it.
    connect(environment, &GamingEnvironment::gameEnded, this, [this](const QString& reason) {
        Q_EMIT statusChanged(reason);
        stop();
    });
    connect(environment, &GamingEnvironment::failed, this, [this](const QString& reason) {
        reportError(reason);
        stop();
    });
    connect(environment, &GamingEnvironment::saveRequested, this, &GamingController::handleSaveRequested);
    connect(recorder, &GamingRecordingService::recordingStarted, this, &GamingController::handleRecordingStarted);
    // The recorder's state is one of the terms of isActive(), so a state change alone can switch
    // the activity signals.
    connect(recorder, &GamingRecordingService::stateChanged, this, &GamingController::updateActivity);
    connect(recorder, &GamingRecordingService::completed, this, &GamingController::handleRecordingCompleted);
    connect(recorder, &GamingRecordingService::clipSaveStarted, this, &GamingController::handleClipSaveStarted);
    connect(recorder, &GamingRecordingService::clipSaved, this, &GamingController::handleClipSaved);
}

GamingController::~GamingController() = default;

bool GamingController::isActive() const
{
    // m_requested covers the stretches in which the recorder may be idle, such as waiting for the
    // save key or for the game to return. A clip still being cut keeps the controller active after
    // the recorder has gone idle.
    return m_requested || m_stopping || (m_recorder && m_recorder->state() != VideoRecordingState::Idle)
        || anyClip(&PendingClip::saving);
}

bool GamingController::isBusyForQuit() const
{
    // Archiving and verifying hold back quitting but not a new run, because start() tests
    // isActive() alone.
    return isActive() || anyClip(&PendingClip::archiving) || anyClip(&PendingClip::verifying);
}

bool GamingController::isAvailable() const
{
    return m_recorder && m_environment && m_archive && m_environment->isSupported()
        && m_recorder->capabilities().available;
}

VideoRecordingCapabilities GamingController::capabilities() const
{
    return m_recorder ? m_recorder->capabilities() : VideoRecordingCapabilities();
}

QString GamingController::sourceError(const GamingRecordingOptions& options) const
{
    // The capabilities are taken once, so every source is judged against the same state. The
    // cursor comes first, then system audio, microphone and webcam, and only the first problem is
    // returned.
    const VideoRecordingCapabilities available = capabilities();
    if (options.cursor && !available.cursor)
        return tr("Mauszeiger ist nicht verfügbar. Bitte abwählen.");
    struct Source {
        bool chosen;
        bool usable;
        const char* label;
    };
    // QT_TR_NOOP only marks the labels for translation; the lookup happens through tr() when the
    // message is built.
    const Source sources[] = {
        {options.systemAudio,
            sourceUsable(available.systemAudio, options.systemAudioDevice, available.defaultSystemAudio,
                available.systemAudioDevices),
            QT_TR_NOOP("Systemton")},
        {options.microphone,
            sourceUsable(available.microphone, options.microphoneDevice, available.defaultMicrophone,
                available.microphones),
            QT_TR_NOOP("Mikrofon")},
        {options.webcam,
            sourceUsable(available.webcam, options.webcamDevice, available.defaultWebcam, available.cameras),
            QT_TR_NOOP("Webcam")},
    };
    for (const Source& source : sources) {
        // An unusable source matters only when chosen: a missing webcam does not block a run with
        // the webcam switched off.
        if (source.chosen && !source.usable)
            return tr("%1: Das gewählte Gerät ist nicht verfügbar. Bitte ein Gerät wählen oder die Quelle abwählen.")
                .arg(tr(source.label));
    }
    return {};
}

QString GamingController::statusText() const
{
    if (!m_recorder || !m_environment)
        return tr("Gaming-Modus ist auf diesem System noch nicht verfügbar.");
    if (!m_environment->isSupported())
        return m_environment->description();
    const VideoRecordingCapabilities available = m_recorder->capabilities();
    if (!available.available)
        return available.description;
    return tr("Zuerst den Spielmonitor und das Tastenkürzel freigeben, danach zum Vollbildspiel wechseln.");
}

void GamingController::refresh()
{
    // Probing is left out during a run. The status below reflects what is known now, and a later
    // capabilitiesChanged sends it again.
    if (m_recorder && !isActive())
        m_recorder->refreshCapabilities();
    Q_EMIT statusChanged(statusText());
}

void GamingController::setScreenshotActive(bool active)
{
    // Nothing in the run changes here. It reacts only to the environment's interruption and
    // restoration signals.
    if (m_environment)
        m_environment->poll(active);
}

void GamingController::start(int minutes, const QString& shortcut, const GamingRecordingOptions& options)
{
    // All checks come before the first member is changed, so a refused start leaves the options
    // and mode of the last run as they were.
    if (isActive())
        return;
    if (!isAvailable()) {
        Q_EMIT statusChanged(statusText());
        return;
    }
    if (m_otherCaptureActive) {
        Q_EMIT statusChanged(tr("Bitte zuerst die laufende Aufnahme beenden."));
        return;
    }
    // Both limits are included: 1 and 30 pass, 0 and 31 are refused. A shortcut of nothing but
    // spaces counts as missing.
    if (minutes < 1 || minutes > 30 || shortcut.trimmed().isEmpty()) {
        Q_EMIT statusChanged(tr("Bitte einen Zeitraum und eine Taste wählen."));
        return;
    }
    if (const QString error = sourceError(options); !error.isEmpty()) {
        reportError(error);
        return;
    }
    // mkpath also succeeds when the folder already exists, even through a link, so a linked clip
    // folder needs its own test.
    if (!QDir().mkpath(m_clipDirectory) || QFileInfo(m_clipDirectory).isSymLink()) {
        Q_EMIT statusChanged(tr("Clipspeicher ist nicht verfügbar."));
        return;
    }
    QFile::setPermissions(m_clipDirectory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Writing the ledger now shows before recording that it can be written. handleSaveRequested
    // needs that for every clip and cuts nothing when it fails.
    if (!writeLedger()) {
        reportError(tr("Clipspeicher ist nicht verfügbar."));
        return;
    }

    m_options = options;
    // The first preparation carries no monitor. Only handleGameRestored fills these two in, and it
    // does so in a copy.
    m_options.monitor = QRect();
    m_options.monitorPixelSize = QSize();
    // With the limits above this lies between 60 and 1800 seconds; 5 minutes give 300.
    m_options.historySeconds = minutes * 60;
    m_blackbox = options.blackbox;
    m_trigger = shortcut;
    // Must be set before prepare(): handlePrepared takes a preparation without a requested run for
    // an abandoned one and stops the recorder.
    m_requested = true;
    m_stopping = false;
    updateActivity();
    Q_EMIT statusChanged(
        m_blackbox ? tr("Blackbox-Fensteraufnahme wird vorbereitet …") : tr("Spielmonitor freigeben …"));
    m_recorder->prepare(m_options);
}

void GamingController::stop()
{
    // Reset before the recorder is stopped. If the phase stayed Interrupted,
    // handleRecordingCompleted would take a completion with status 0 for a screenshot pause and
    // keep waiting for the game.
    m_phase = Phase::Normal;
    setGameActive(false);
    if (m_environment)
        m_environment->disarm();
    // From here on a late prepared or armed signal is recognised as belonging to a run that was
    // given up.
    m_requested = false;
    if (m_recorder && m_recorder->state() != VideoRecordingState::Idle) {
        // The run ends in two steps: m_stopping keeps isActive() true until
        // handleRecordingCompleted clears it, so no new run can start in between.
        m_stopping = true;
        updateActivity();
        m_recorder->stop();
        return;
    }
    // With an idle recorder there is no completion to wait for, so the run ends here.
    m_stopping = false;
    setGameActive(false);
    updateActivity();
}

void GamingController::reportError(const QString& message)
{
    Q_EMIT errorOccurred(message);
    Q_EMIT statusChanged(message);
}

void GamingController::setGameActive(bool active)
{
    // Callers may repeat a value freely, as stop() does; the signal goes out only on a real
    // change.
    if (m_gameActive == active)
        return;
    m_gameActive = active;
    Q_EMIT gameActiveChanged(active);
}

void GamingController::updateActivity()
{
    // Both answers are compared with the last ones sent, so this must be called after a change to
    // any flag they depend on. Example: when the run is over and a clip passes from saving to
    // archiving, activeChanged(false) is sent while the quit state stays busy and sends nothing.
    const bool active = isActive();
    if (active != m_lastActive) {
        m_lastActive = active;
        Q_EMIT activeChanged(active);
    }
    const bool busy = isBusyForQuit();
    if (busy != m_lastBusyForQuit) {
        m_lastBusyForQuit = busy;
        Q_EMIT busyForQuitChanged(busy);
    }
}

void GamingController::handlePrepared()
{
    if (!m_recorder || !m_environment)
        return;
    if (!m_requested || m_stopping) {
        // A preparation that finished after the run was given up.
        m_recorder->stop();
        return;
    }
    // The first preparation of a run leads to arming the save key; the run goes on in handleArmed.
    // Only a restart after a screenshot, where the key was not disarmed, skips this.
    if (m_phase != Phase::Restarting) {
        Q_EMIT statusChanged(tr("Tastenkürzel freigeben …"));
        if (m_blackbox)
            m_environment->armHotkey(m_trigger);
        else
            m_environment->arm(m_trigger);
        return;
    }
    // The environment is asked only when no other capture runs. The game must be confirmed anew
    // because it may have changed while the recorder was being prepared.
    if (!m_otherCaptureActive && m_environment->confirmActiveGame()) {
        m_phase = Phase::Normal;
        handleGameStarted(m_gameWindow);
        return;
    }
    // The game is not back as it was: wait for the next restoration.
    m_phase = Phase::Interrupted;
    // The phase is set before stopping, so the completion, even one delivered inside the call,
    // turns Interrupted into AwaitingRestore.
    m_recorder->stop();
}

void GamingController::handleArmed(const QString& actualTrigger)
{
    if (!m_recorder || !m_environment)
        return;
    if (!m_requested || m_stopping) {
        // The run was given up while the key was being taken, so the key is released again.
        m_environment->disarm();
        return;
    }
    if (m_blackbox) {
        // Checked again because another capture may have begun since start() tested the flag.
        if (m_otherCaptureActive) {
            stop();
            return;
        }
        setGameActive(true);
        m_recorder->start();
        return;
    }
    // A gaming run now waits for gameStarted. The trigger shown is the one the environment
    // reports, which need not be the one asked for.
    Q_EMIT statusChanged(tr("Zum Vollbildspiel wechseln. Clip speichern: %1").arg(actualTrigger));
}

void GamingController::handleGameStarted(const GamingWindow& window)
{
    if (!m_recorder)
        return;
    if (m_otherCaptureActive) {
        Q_EMIT statusChanged(tr("Eine andere Aufnahme läuft bereits."));
        stop();
        return;
    }
    // The logical geometry may be off by a rounding pixel at each edge; the
    // physical size decides the scale exactly.
    const QRect game = window.geometry.toAlignedRect();
    const QRect monitor = m_recorder->monitorGeometry();
    // Each edge may differ by one. On a monitor of 1920 by 1080 at 0,0, a logical width of 1920.4
    // is rounded out to 1921, so the right edge is 1920 instead of 1919 and still passes; a
    // difference of 2 fails. The physical size must be equal.
    const bool onMonitor = std::abs(game.left() - monitor.left()) <= 1 && std::abs(game.top() - monitor.top()) <= 1
        && std::abs(game.right() - monitor.right()) <= 1 && std::abs(game.bottom() - monitor.bottom()) <= 1
        && window.pixelSize == m_recorder->monitorPixelSize();
    if (!onMonitor) {
        reportError(tr("Das Spiel liegt nicht auf dem freigegebenen Monitor. Bitte neu starten und den Spielmonitor "
                       "wählen."));
        stop();
        return;
    }
    setGameActive(true);
    m_recorder->start();
}

void GamingController::handleGameInterrupted()
{
    if (!m_recorder || !m_requested || m_stopping || m_blackbox)
        return;
    // While Restarting the game is not marked active, yet a further screenshot must still
    // interrupt the renewed preparation.
    if (!m_gameActive && m_phase != Phase::Restarting)
        return;
    // Set before the recorder is stopped, so handleRecordingCompleted sees a pause and not the end
    // of the run. m_requested stays true, which keeps the controller active meanwhile.
    m_phase = Phase::Interrupted;
    setGameActive(false);
    Q_EMIT statusChanged(tr("Gaming pausiert. Wechsle zurück zum Vollbildspiel."));
    m_recorder->stop();
}

void GamingController::handleGameRestored(const GamingWindow& window)
{
    // Only AwaitingRestore proves that the recorder has completed the interrupted recording and
    // can be prepared again.
    if (!m_recorder || m_phase != Phase::AwaitingRestore || m_otherCaptureActive)
        return;
    // Kept for handlePrepared, which passes it to handleGameStarted, where it is checked against
    // the monitor the recorder then has.
    m_gameWindow = window;
    // A copy, so m_options keeps its empty monitor for the rest of the run.
    GamingRecordingOptions restart = m_options;
    restart.monitor = window.geometry.toAlignedRect();
    restart.monitorPixelSize = window.pixelSize;
    m_phase = Phase::Restarting;
    m_recorder->prepare(restart);
}

void GamingController::handleRecordingStarted()
{
    if (m_blackbox) {
        Q_EMIT statusChanged(tr("Blackbox läuft. %1 speichert den letzten Rückblick.").arg(m_trigger));
        return;
    }
    Q_EMIT statusChanged(m_options.systemAudio
            ? tr("Gaming-Aufnahme läuft. Das Tastenkürzel speichert die letzten verfügbaren Minuten.")
            : tr("Gaming-Aufnahme läuft ohne Systemton. Das Tastenkürzel speichert die letzten verfügbaren Minuten."));
}

void GamingController::handleRecordingCompleted(const VideoRecordingOutcome& outcome)
{
    // The run lives on: m_requested stays set and the save key stays armed. An interrupted
    // recording that completes with any other status ends the run below.
    if (m_phase == Phase::Interrupted && outcome.status == 0) {
        m_phase = Phase::AwaitingRestore;
        return;
    }
    m_phase = Phase::Normal;
    m_requested = false;
    m_stopping = false;
    if (m_environment)
        m_environment->disarm();
    setGameActive(false);
    // Only status 2 is reported as an error; every other status gets the ordinary closing text of
    // the mode.
    if (outcome.status == 2)
        reportError(outcome.message);
    else
        Q_EMIT statusChanged(m_blackbox ? tr("Blackbox beendet.") : tr("Gaming-Aufnahme beendet."));
    // Comes last, when all flags of the run are cleared, so listeners see the finished state at
    // once.
    updateActivity();
}

} // namespace orvanthelix
