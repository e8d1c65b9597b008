// The recorder as a whole: its capabilities, the preparation of a run on its
// monitor, and the common end of every run.

#include "platform/windows/WindowsGamingRecorder.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/ChildProcess.h"
#include "platform/windows/BlackboxFrameFeed.h"
#include "platform/windows/GamingMonitorPrompt.h"
#include "platform/windows/GamingOutputSize.h"
#include "platform/windows/RecordingDeviceProbeRun.h"
#include "platform/windows/ScreenGrab.h"
#include "platform/windows/SystemAudioDevices.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "platform/windows/WindowCaptureSession.h"

#include <QAudioDevice>
#include <QFile>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QTimer>

namespace orvanthelix::windows {
namespace {

// The id is the first member of each pair. An empty id never matches, not even a listed device
// without one, because empty means "use the default" in the options.
bool lists(const QList<RecordingDevice>& devices, const QString& id)
{
    return !id.isEmpty()
        && std::any_of(devices.cbegin(), devices.cend(), [&id](const RecordingDevice& device) { return device.first == id; });
}

// The listed device whose id is the system's default one; empty when none is.
QString listedDefault(const QList<RecordingDevice>& devices, const QByteArray& defaultId)
{
    // A default that the probe did not list counts as none, so a run never starts on a device that
    // was not reported.
    const QString id = QString::fromUtf8(defaultId);
    return lists(devices, id) ? id : QString();
}

QString defaultCameraDevice(const QList<RecordingDevice>& cameras)
{
    return listedDefault(cameras, QMediaDevices::defaultVideoInput().id());
}

QString defaultMicrophoneDevice(const QList<RecordingDevice>& microphones)
{
    return listedDefault(microphones, QMediaDevices::defaultAudioInput().id());
}

} // namespace

WindowsGamingRecorder::WindowsGamingRecorder(QObject* parent)
    : GamingRecordingService(parent)
    , m_probe(new RecordingDeviceProbeRun(this))
    , m_feed(new BlackboxFrameFeed(this))
    , m_prompt(std::make_unique<DialogGamingMonitorPrompt>())
    , m_systemAudio(std::make_unique<SystemAudioRecorder>())
    , m_checkTimer(new QTimer(this))
    , m_responseTimer(new QTimer(this))
    , m_exportTimer(new QTimer(this))
{
    m_checkTimer->setObjectName(QStringLiteral("gamingRingCheck"));
    m_checkTimer->setInterval(kCheckIntervalMs);
    m_responseTimer->setObjectName(QStringLiteral("gamingResponse"));
    m_responseTimer->setSingleShot(true);
    m_exportTimer->setObjectName(QStringLiteral("gamingClipExport"));
    m_exportTimer->setSingleShot(true);

    // Set on each process before any of them is started, as such settings apply to the start of a
    // child.
    os::endChildWithProgram(m_ringProcess);
    // A clip's export gives way to the game and the ring.
    os::endChildWithProgram(m_exportProcess, os::ChildPriority::BelowNormal);
    os::endChildWithProgram(m_checkProcess);
    connect(&m_ringProcess, &QProcess::started, this, &WindowsGamingRecorder::handleRingStarted);
    connect(&m_ringProcess, &QProcess::readyReadStandardError, this, &WindowsGamingRecorder::parseRingDiagnostics);
    connect(&m_ringProcess, &QProcess::readyReadStandardOutput, this, &WindowsGamingRecorder::parseRingProgress);
    connect(&m_ringProcess, &QProcess::finished, this, &WindowsGamingRecorder::handleRingFinished);
    connect(&m_ringProcess, &QProcess::errorOccurred, this, &WindowsGamingRecorder::handleRingError);
    connect(&m_exportProcess, &QProcess::started, this, &WindowsGamingRecorder::handleExportStarted);
    // Reading on every signal keeps the export's error output from piling up in the process
    // buffer. Only the last kExportTailBytes are kept, so a long export cannot grow the tail
    // without end.
    connect(&m_exportProcess, &QProcess::readyReadStandardError, this, [this] {
        m_exportStderrTail = (m_exportStderrTail + m_exportProcess.readAllStandardError()).right(kExportTailBytes);
    });
    connect(&m_exportProcess, &QProcess::finished, this, &WindowsGamingRecorder::handleExportFinished);
    connect(&m_exportProcess, &QProcess::errorOccurred, this, &WindowsGamingRecorder::handleExportError);
    connect(&m_checkProcess, &QProcess::started, this, &WindowsGamingRecorder::handleCheckStarted);
    connect(&m_checkProcess, &QProcess::readyReadStandardOutput, this, &WindowsGamingRecorder::handleCheckOutput);
    connect(&m_checkProcess, &QProcess::finished, this, &WindowsGamingRecorder::handleCheckFinished);
    connect(&m_checkProcess, &QProcess::errorOccurred, this, &WindowsGamingRecorder::handleCheckError);
    connect(m_checkTimer, &QTimer::timeout, this, &WindowsGamingRecorder::checkRing);
    connect(m_exportTimer, &QTimer::timeout, this, &WindowsGamingRecorder::handleExportTimeout);
    connect(m_responseTimer, &QTimer::timeout, this, &WindowsGamingRecorder::handleResponseTimeout);
    connect(m_probe, &RecordingDeviceProbeRun::finished, this, &WindowsGamingRecorder::adoptCapabilities);
    connect(m_feed, &BlackboxFrameFeed::writeFailed, this,
        [this] { fail(tr("Das aktive Fenster konnte nicht an den Videopuffer übergeben werden.")); });
    // Started last, when finished is already connected, so that the first result reaches
    // adoptCapabilities().
    m_probe->start();
}

// m_destroying is set before shutdown(), because finishIfIdle() may run from there and must not
// emit completed from an object being destroyed. The children are then cut off from this object
// and killed, with up to 3 seconds of waiting for each. releaseSession() has to follow the loop,
// since it keeps the session and files as long as a child runs.
WindowsGamingRecorder::~WindowsGamingRecorder()
{
    m_destroying = true;
    shutdown();
    for (QProcess* child : {&m_ringProcess, &m_exportProcess, &m_checkProcess}) {
        child->disconnect(this);
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(3000);
        }
    }
    releaseSession();
    // The callbacks given to the prompt capture this, so the prompt is destroyed here while the
    // members they use still exist.
    m_prompt.reset();
}

void WindowsGamingRecorder::setMonitorPrompt(std::unique_ptr<GamingMonitorPrompt> prompt)
{
    m_prompt = std::move(prompt);
}

void WindowsGamingRecorder::setSystemAudioRecorder(std::unique_ptr<SystemAudioRecorder> recorder)
{
    // Outside Idle the current recorder stays in use, and the one passed in is destroyed on
    // return.
    if (m_state == VideoRecordingState::Idle)
        m_systemAudio = std::move(recorder);
}

void WindowsGamingRecorder::setResponseTimeouts(int startMs, int stopMs)
{
    m_startResponseMs = startMs;
    m_stopResponseMs = stopMs;
}

void WindowsGamingRecorder::adoptCapabilities(const VideoRecordingCapabilities& reported)
{
    VideoRecordingCapabilities adopted = reported;
    // The probe's answer on system audio is kept as the answer for the default device. systemAudio
    // itself is set again below from the list of devices.
    adopted.defaultSystemAudio = reported.systemAudio;
    adopted.systemAudioDevices.clear();
    for (const QPair<QString, QString>& device : systemAudioDevices())
        adopted.systemAudioDevices.append(device);
    adopted.systemAudio = adopted.available && !adopted.systemAudioDevices.isEmpty();
    // A default is offered only if the system's default device is also in the probe's list, the
    // same test that later fills in the empty id.
    adopted.defaultMicrophone = adopted.microphone && !defaultMicrophoneDevice(adopted.microphones).isEmpty();
    adopted.defaultWebcam = adopted.webcam && !defaultCameraDevice(adopted.cameras).isEmpty();
    // The pointer is drawn into the picture, never kept as a track of its own.
    adopted.separateCursor = false;
    // ffprobe is needed as well: without it gaming is reported as unavailable, whatever the probe
    // found.
    if (locateExecutable(QStringLiteral("ffprobe")).isEmpty())
        adopted.available = false;
    else if (adopted.available)
        adopted.description = tr("Gaming: begrenzte Videosegmente, PulseAudio-Systemton und getrennte Webcamspur. "
                                 "Geschützte oder exklusive GPU-Ausgaben können nicht mit x11grab aufgenommen werden.");
    m_capabilitiesCache = adopted;
    // Sends the combined answer of capabilities(), not the cached one, so listeners get what a
    // direct call returns.
    Q_EMIT capabilitiesChanged(capabilities());
}

VideoRecordingCapabilities WindowsGamingRecorder::capabilities() const
{
    VideoRecordingCapabilities capabilities = m_capabilitiesCache;
    // Both must agree: the cached result and what the probe says at this moment. Either one can
    // withdraw the availability.
    capabilities.available = capabilities.available && m_probe->capabilities().available;
    return capabilities;
}

void WindowsGamingRecorder::refreshCapabilities()
{
    // A new probe is left out during a run, so the device lists the run was checked against are
    // not replaced by one started here.
    if (m_state == VideoRecordingState::Idle)
        m_probe->start();
}

// Judges m_options against m_layout and the capabilities, so prepare() must have set both members
// first. It only checks; empty device ids are filled in by resolveDefaultDevices().
bool WindowsGamingRecorder::sourcesUsable() const
{
    const VideoRecordingCapabilities available = capabilities();
    const GamingRecordingOptions& o = m_options;
    // The limits themselves are allowed: 60 and 1800 seconds or 1 and 60 frames pass, 59 seconds
    // or 61 frames are refused.
    if (!available.available || m_layout.isEmpty() || o.historySeconds < 60 || o.historySeconds > 1800 || o.fps < 1
        || o.fps > 60 || (o.cursor && !available.cursor))
        return false;
    // An empty id asks for the default device, a set one must be in the list. The microphone below
    // follows the same rule.
    if (o.webcam && !(o.webcamDevice.isEmpty() ? available.defaultWebcam : lists(available.cameras, o.webcamDevice)))
        return false;
    if (o.microphone
        && !(o.microphoneDevice.isEmpty() ? available.defaultMicrophone
                                          : lists(available.microphones, o.microphoneDevice)))
        return false;
    if (o.systemAudio) {
        if (o.systemAudioDevice.isEmpty())
            return systemAudioAvailable();
        // The devices are asked for again here and not taken from the cache, so an output that has
        // gone since the probe is noticed.
        const QList<QPair<QString, QString>> devices = systemAudioDevices();
        return std::any_of(devices.cbegin(), devices.cend(),
            [&o](const QPair<QString, QString>& device) { return device.first == o.systemAudioDevice; });
    }
    return true;
}

void WindowsGamingRecorder::prepare(const GamingRecordingOptions& options)
{
    if (m_state != VideoRecordingState::Idle)
        return;
    // Callbacks of an earlier run carry the old number, so a late answer from its prompt or a
    // queued prepared signal no longer has any effect.
    ++m_generation;
    m_options = options;
    m_errorText.clear();
    // No ring process runs yet. With true here, a failure during the preparation can complete the
    // run at once, because fail() and finishIfIdle() wait for the ring otherwise.
    m_ringFinished = true;
    m_cancelled = false;
    m_geometry = QRect();
    m_physicalRect = QRect();
    m_outputSize = QSize();
    m_layout = monitorLayout();

    // Refused while still Idle: no state change is signalled, and completed is emitted before
    // prepare() returns.
    if (!sourcesUsable()) {
        VideoRecordingOutcome refused;
        refused.status = 2;
        refused.reason = 4;
        refused.message = tr("Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen.");
        Q_EMIT completed(refused);
        return;
    }
    setState(VideoRecordingState::Preparing);

    if (m_options.blackbox) {
        if (windowCaptureSupported())
            chooseMonitor(0); // the first monitor sets the size of the frame canvas
        else
            fail(tr("Die Blackbox benötigt die isolierte Fensteraufnahme (X11 Composite)."));
    } else if (m_options.monitor.isNull()) {
        askForMonitor();
    } else {
        // The monitor is matched by its whole logical rectangle, so one that was moved or resized
        // since it was chosen counts as gone.
        const auto chosen = std::find_if(m_layout.cbegin(), m_layout.cend(),
            [this](const MonitorGeometry& monitor) { return monitor.logical == m_options.monitor; });
        if (chosen == m_layout.cend())
            fail(tr("Der gewählte Spielmonitor ist nicht mehr verfügbar."));
        else
            chooseMonitor(int(chosen - m_layout.cbegin()));
    }
}

// Writes the chosen ids into m_options, so later steps see real devices. False means that a wanted
// camera or microphone still has no id; sources that are switched off are not looked at.
bool WindowsGamingRecorder::resolveDefaultDevices()
{
    if (m_options.webcam && m_options.webcamDevice.isEmpty())
        m_options.webcamDevice = defaultCameraDevice(m_capabilitiesCache.cameras);
    if (m_options.microphone && m_options.microphoneDevice.isEmpty())
        m_options.microphoneDevice
            = defaultMicrophoneDevice(m_capabilitiesCache.microphones);
    return !(m_options.webcam && m_options.webcamDevice.isEmpty())
        && !(m_options.microphone && m_options.microphoneDevice.isEmpty());
}

void WindowsGamingRecorder::askForMonitor()
{
    QStringList monitors;
    for (const MonitorGeometry& monitor : std::as_const(m_layout))
        monitors.append(QStringLiteral("%1 – %2 × %3 px")
                            .arg(monitor.deviceName)
                            .arg(monitor.physical.width())
                            .arg(monitor.physical.height()));
    // Copied into both callbacks, since the prompt may answer long after open() has returned.
    const quint64 generation = m_generation;
    m_prompt->open(
        monitors,
        [this, generation](int index) {
            // The state is tested too: the same run may have left Preparing by other means while
            // the prompt was open.
            if (generation == m_generation && m_state == VideoRecordingState::Preparing)
                chooseMonitor(index);
        },
        [this, generation] {
            if (generation == m_generation)
                shutdown();
        });
}

void WindowsGamingRecorder::chooseMonitor(int index)
{
    // The index counts in the layout that prepare() read. If the monitors have changed since, it
    // could point at another one, so the run fails instead.
    if (index < 0 || index >= m_layout.size() || monitorLayout() != m_layout)
        return fail(tr("Die Monitoranordnung hat sich geändert."));
    const MonitorGeometry& monitor = m_layout.at(index);
    m_geometry = monitor.logical;
    m_physicalRect = monitor.physical;
    m_outputSize = outputVideoSize(m_physicalRect.size(), m_options.maxVideoHeight);

    const QSize physical = m_physicalRect.size();
    // Both sides of the monitor must be even and at least 2: 1920 × 1080 passes, 1366 × 767 does
    // not.
    const auto evenSide = [](int side) { return side >= 2 && side % 2 == 0; };
    // monitorPixelSize is compared only when the options set it. A monitor whose resolution
    // differs from it is refused.
    if (m_outputSize.isEmpty() || !evenSide(physical.width()) || !evenSide(physical.height())
        || (!m_options.monitorPixelSize.isEmpty() && m_options.monitorPixelSize != physical))
        return fail(tr("Der Spielmonitor benötigt ein bestätigtes geradzahliges Videoraster."));
    // Blackbox runs skip the pixel test, as they record a window and not the screen. The layout is
    // compared a second time because it may have changed during the steps above.
    if ((!m_options.blackbox && !canReadScreenPixel(m_physicalRect.center())) || monitorLayout() != m_layout)
        return fail(tr("X11 hat den Bildschirmzugriff nicht bestätigt."));

    setState(VideoRecordingState::Prepared);
    const quint64 generation = m_generation;
    // Emitted from the event loop, so prepare() has returned before the receiver acts. A run that
    // was stopped or replaced in between stays silent.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation && m_state == VideoRecordingState::Prepared)
            Q_EMIT prepared();
    });
}

void WindowsGamingRecorder::setState(VideoRecordingState state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so slots that ask for the state get the new one. Setting the same
    // state again emits nothing.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void WindowsGamingRecorder::fail(const QString& message)
{
    // The first message wins: failures that follow from it, such as a child ending early, do not
    // hide the cause.
    if (m_errorText.isEmpty())
        m_errorText = message;
    stop();
    // The state is read after stop(), which may already have ended the run. While the ring still
    // runs, completion is left to its end.
    if (m_state != VideoRecordingState::Idle && m_ringFinished)
        finishIfIdle();
}

void WindowsGamingRecorder::finishIfIdle()
{
    // Completes only from Finishing, and only when the ring, the waiting saves, the export and all
    // children are done. Until then a call changes nothing, so it can be repeated as each of them
    // ends.
    if (m_state != VideoRecordingState::Finishing || !m_ringFinished || !m_pendingSaves.isEmpty() || m_exportRunning
        || childrenRunning())
        return;
    m_checkTimer->stop();
    m_responseTimer->stop();
    releaseSession();

    VideoRecordingOutcome outcome;
    // Cancelling outranks an error in the status only: a cancelled run with an error text gives
    // status 1 with reason 9 and keeps its message. An error alone gives 2 and 9, a clean end 0
    // and 0.
    outcome.status = m_cancelled ? 1 : m_errorText.isEmpty() ? 0 : 2;
    outcome.reason = m_errorText.isEmpty() ? 0 : 9;
    outcome.message = m_errorText;
    // Idle comes before completed, so the receiver can call prepare() again from its slot. The
    // outcome is a local copy that a new run cannot clear.
    setState(VideoRecordingState::Idle);
    if (!m_destroying)
        Q_EMIT completed(outcome);
}

void WindowsGamingRecorder::releaseSession()
{
    // The feed is closed in any case, the rest only when no child runs: a process may still be
    // reading or writing the session's files. A call made too early must therefore be followed by
    // another.
    m_feed->close();
    if (childrenRunning())
        return;
    m_session.release();
    m_history.clear();
    for (const QString& partial : std::as_const(m_discardFiles))
        QFile::remove(partial);
    // Cleared after the removal, so a second call does not try the same files again.
    m_discardFiles.clear();
}

} // namespace orvanthelix::windows
