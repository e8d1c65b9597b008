// The screen recorder's probe, options, start, stop and watchdog.
#include "platform/windows/VideoRecorder.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/ChildProcess.h"
#include "platform/windows/PresentationInput.h"
#include "platform/windows/RecordingDeviceProbeRun.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "video/recording/CursorSampler.h"
#include "video/recording/RecordingDeviceProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace orvanthelix::windows {

namespace {

// A recording whose screen delivered no frame for this long has lost its source.
constexpr qint64 kScreenSilenceMs = 5000;
// Applies from the start of the recording, even before a first screen frame is reported, whereas
// the screen's limit waits for that frame.
constexpr qint64 kCameraSilenceMs = 10000;
// ffprobe describes a recording in a few kilobytes; more is no description of ours.
constexpr qsizetype kMaxCheckOutput = 1 << 20;

bool listsDevice(const QList<QPair<QString, QString>>& devices, const QString& id)
{
    return std::any_of(devices.begin(), devices.end(), [&](const auto& device) { return device.first == id; });
}

} // namespace

VideoRecorder::VideoRecorder(QObject* parent)
    : VideoRecordingService(parent)
    , m_probe(new RecordingDeviceProbeRun(this))
    , m_operationTimer(new QTimer(this))
    , m_watchdog(new QTimer(this))
    , m_input(new PresentationInput(this))
{
    m_operationTimer->setObjectName(QStringLiteral("videoRecorderOperation"));
    // One single-shot timer serves the waits for the first frame, the stop, the mix and the check.
    // These steps follow one another, and starting the next wait replaces the previous one.
    m_operationTimer->setSingleShot(true);
    m_watchdog->setObjectName(QStringLiteral("videoRecorderWatchdog"));
    m_watchdog->setInterval(m_timeouts.watchdogMs);
    for (QProcess* process : {&m_recordProcess, &m_checkProcess, &m_muxProcess})
        os::endChildWithProgram(*process);

    connect(m_probe, &RecordingDeviceProbeRun::finished, this, &VideoRecorder::adoptProbe);
    connect(m_watchdog, &QTimer::timeout, this, &VideoRecorder::watch);
    connect(m_operationTimer, &QTimer::timeout, this, &VideoRecorder::operationTimedOut);
    connect(&m_recordProcess, &QProcess::readyReadStandardError, this, &VideoRecorder::readDiagnostics);
    connect(&m_recordProcess, &QProcess::readyReadStandardOutput, this, &VideoRecorder::readProgress);
    connect(&m_recordProcess, &QProcess::errorOccurred, this, &VideoRecorder::recordProcessFailed);
    connect(&m_recordProcess, &QProcess::finished, this, &VideoRecorder::recordingEnded);
    connect(&m_muxProcess, &QProcess::finished, this, &VideoRecorder::muxEnded);
    connect(&m_muxProcess, &QProcess::errorOccurred, this, &VideoRecorder::muxFailed);
    connect(&m_checkProcess, &QProcess::readyReadStandardOutput, this, [this] {
        m_checkOutput += m_checkProcess.readAllStandardOutput();
        // The size is tested after appending, so the buffer can pass 1,048,576 bytes by one chunk.
        // The kill makes checkEnded() see a crash exit, which it hands to checkRecording() as an
        // unsuccessful run.
        if (m_checkOutput.size() > kMaxCheckOutput)
            m_checkProcess.kill();
    });
    connect(&m_checkProcess, &QProcess::finished, this, &VideoRecorder::checkEnded);
    connect(&m_checkProcess, &QProcess::errorOccurred, this, &VideoRecorder::checkFailed);
}

VideoRecorder::~VideoRecorder()
{
    m_input->stop();
    if (m_systemAudio)
        m_systemAudio->stop();
    for (QProcess* process : {&m_recordProcess, &m_checkProcess, &m_muxProcess}) {
        // Disconnecting first keeps the kill from calling recordingEnded(), muxEnded() or
        // checkEnded() on an object that is being destroyed. Each process still running may then
        // hold the destructor for up to two seconds.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    if (m_cursor)
        m_cursor->stop();
}

void VideoRecorder::setTimeouts(const VideoRecorderTimeouts& timeouts)
{
    m_timeouts = timeouts;
    // The watchdog takes its new interval at once. The other limits are read when a step starts
    // its timer, so a step already waiting keeps the old one.
    m_watchdog->setInterval(timeouts.watchdogMs);
}

VideoRecordingCapabilities VideoRecorder::capabilities() const
{
    VideoRecordingCapabilities capabilities = m_capabilities;
    // While a probe runs nothing counts as available, so a prepare() in that time is refused by
    // optionsUsable().
    capabilities.available = capabilities.available && !m_probing;
    return capabilities;
}

VideoRecordingState VideoRecorder::state() const
{
    return m_state;
}

void VideoRecorder::refreshCapabilities()
{
    if (m_state != VideoRecordingState::Idle || m_probing)
        return;
    m_probing = true;
    m_capabilities = {};
    m_capabilities.description = RecordingDeviceProbe::requirementText();
    // The check of every recording needs ffprobe: without it nothing can be
    // recorded, whatever ffmpeg can do.
    if (locateExecutable(QStringLiteral("ffprobe")).isEmpty()) {
        // The answer comes from the event loop, after this call has returned, just as a caller
        // would expect of a probe. m_probing stays true until then, so a second refresh in between
        // does nothing.
        QTimer::singleShot(0, this, [this] { adoptProbe(m_capabilities); });
        return;
    }
    m_ffmpegPath = locateExecutable(QStringLiteral("ffmpeg"));
    m_probe->start();
}

void VideoRecorder::adoptProbe(const VideoRecordingCapabilities& capabilities)
{
    // Must be cleared before the signal below, because capabilities() reports nothing as available
    // while it is set.
    m_probing = false;
    m_capabilities = capabilities;
    m_tools = m_capabilities.available ? m_probe->tools() : RecordingTools{};
    Q_EMIT capabilitiesChanged(this->capabilities());
}

bool VideoRecorder::optionsUsable() const
{
    // Each source is checked just when it is chosen: a stale camera id does no harm while the
    // webcam is off, but an unlisted one fails once it is on. A rate of 1 or 60 passes, 0 or 61
    // does not, and the rectangle needs at least 2 by 2 physical pixels.
    const VideoRecordingCapabilities offered = capabilities();
    const VideoRecordingOptions& o = m_options;
    return offered.available && m_captureRect.width() >= 2 && m_captureRect.height() >= 2 && o.fps >= 1
        && o.fps <= 60 && (!o.systemAudio || (offered.systemAudio && o.systemAudioDevice == QLatin1String("default")))
        && (!o.webcam || listsDevice(offered.cameras, o.webcamDevice))
        && (!o.microphone || listsDevice(offered.microphones, o.microphoneDevice))
        && (!o.clickHighlight || offered.clickHighlight) && (!o.shortcutOverlay || offered.shortcutOverlay);
}

// A refusal goes through finish(), so completed() arrives before this returns. An accepted request
// answers with prepared() one event-loop turn later.
void VideoRecorder::prepare(const VideoRecordingOptions& options)
{
    if (m_state != VideoRecordingState::Idle)
        return;
    m_options = options;
    m_layout = monitorLayout();
    m_captureRect = logicalToPhysicalRect(QRectF(options.region), m_layout);
    m_cancelRequested = false;
    m_tempPath.clear();
    m_audioPath.clear();
    m_muxPath.clear();
    m_remuxing = false;
    m_durationMs = 0;
    m_videoStartUs = 0;
    m_output = RecordingOutputReader(options.webcam);
    m_publishedCursorPath.clear();

    if (!optionsUsable())
        return finish(2, 1,
            tr("Der Videobereich muss vollständig auf einem Monitor liegen und alle gewählten Geräte müssen "
               "verfügbar sein."),
            {});
    // exists() follows links and is false for a link whose target is gone, so links are tested
    // separately. The name of the cursor track must be free too, since both files are published
    // together.
    const QFileInfo target(options.outputPath);
    if (options.outputPath.isEmpty() || !target.isAbsolute() || target.exists() || target.isSymLink()
        || QFileInfo(options.outputPath + QStringLiteral(".cursor.json")).exists()
        || QFileInfo(options.outputPath + QStringLiteral(".cursor.json")).isSymLink())
        return finish(2, 9, tr("Die Video-Zieldatei ist ungültig oder bereits vorhanden."), {});

    m_state = VideoRecordingState::Prepared;
    Q_EMIT stateChanged(m_state);
    // The state alone cannot tell two preparations apart. If this one takes generation 5, a cancel
    // makes it 6 and a new prepare() 7; the state is Prepared again, but the old timer still holds
    // 5 and stays silent.
    const quint64 generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation && m_state == VideoRecordingState::Prepared)
            Q_EMIT prepared();
    });
}

void VideoRecorder::start()
{
    if (m_state != VideoRecordingState::Prepared)
        return;
    // m_captureRect was computed from the layout seen in prepare(); after a change it could point
    // at other pixels.
    if (monitorLayout() != m_layout)
        return finish(2, 4, tr("Die Monitoranordnung hat sich geändert. Bitte erneut auswählen."), {});

    // Creating the file in the target's directory reserves a unique name and lets publish() finish
    // with a rename inside one directory.
    QTemporaryFile temporary(QFileInfo(m_options.outputPath).absolutePath()
        + QStringLiteral("/.orvanthelix-recording-XXXXXX.mp4"));
    if (!temporary.open())
        return finish(2, 9, tr("Die temporäre Videodatei konnte nicht angelegt werden."), {});
    // Without this the file would be deleted when the local object goes out of scope, while its
    // path is still needed for ffmpeg.
    temporary.setAutoRemove(false);
    m_tempPath = temporary.fileName();
    temporary.close();

    if (m_options.systemAudio) {
        m_audioPath = m_tempPath + QStringLiteral(".wav");
        m_systemAudio = std::make_unique<SystemAudioRecorder>();
        if (!m_systemAudio->startFile(m_audioPath)) {
            // stop() also hands back the error text. The WAV file is removed here, and finish()
            // removes the MP4 file because it is still empty.
            const QString error = m_systemAudio->stop();
            QFile::remove(m_audioPath);
            m_audioPath.clear();
            return finish(2, 2, tr("Systemton fehlgeschlagen: %1").arg(error), {});
        }
    }
    // On refusal finish() stops the system sound already running and, as the MP4 file is still
    // empty, deletes it together with the WAV file.
    if (!m_input->start(m_captureRect, m_options.clickHighlight, m_options.shortcutOverlay))
        return finish(2, 2, tr("Deaktivierte Eingabeoptionen sind in dieser Sitzung nicht verfügbar."), {});

    os::Backend& backend = os::activeBackend();
    m_cursor = std::make_unique<CursorSampler>(backend.cursor(), backend.clock());
    m_cursor->start(m_captureRect);
    // This is the zero point of clockMs(). It has to be set before the watchdog and ffmpeg start,
    // because both the silence checks and the stamps on ffmpeg's output count from it.
    m_clockStartMs = backend.clock().monotonicMs();
    m_watchdog->start();

    // Set before the process starts: a start that fails at once runs finish() inside the call
    // below, and setting Recording afterwards would overwrite its Idle.
    m_state = VideoRecordingState::Recording;
    Q_EMIT stateChanged(m_state);
    // ReadWrite keeps ffmpeg's standard input open, which stop() needs to send its "q".
    m_recordProcess.start(m_ffmpegPath,
        buildRecordingArguments(m_options, m_captureRect, m_tempPath, m_tools), QIODevice::ReadWrite);
    // If the start has already failed, the state is Idle and no wait may be armed for a recording
    // that is over.
    if (m_state == VideoRecordingState::Recording)
        m_operationTimer->start(m_timeouts.firstFrameMs);
}

void VideoRecorder::stop()
{
    if (m_state != VideoRecordingState::Recording)
        return;
    // Clicks and shortcuts end with the request, while the pointer sampler and the system sound
    // run on until recordingEnded(), so they cover the last pictures ffmpeg writes.
    m_input->stop();
    m_state = VideoRecordingState::Finishing;
    Q_EMIT stateChanged(m_state);
    // "q" asks ffmpeg to end by itself and complete the file. If it has not ended within stopMs,
    // operationTimedOut() kills it.
    m_recordProcess.write("q\n");
    m_operationTimer->start(m_timeouts.stopMs);
}

// A prepared recording ends at once. A running one is stopped normally first, so that the kept
// file is complete, and recordingEnded() then reports the cancel. A cancel during the mix or the
// check is read in publish(), after those runs have ended.
void VideoRecorder::cancel()
{
    switch (m_state) {
    case VideoRecordingState::Idle:
        return;
    case VideoRecordingState::Preparing:
    case VideoRecordingState::Prepared:
        m_cancelRequested = true;
        return finish(1, 0, {}, {});
    case VideoRecordingState::Recording:
        m_cancelRequested = true;
        return stop();
    case VideoRecordingState::Finishing:
    case VideoRecordingState::Paused:
        // Takes effect when the running step ends.
        m_cancelRequested = true;
        return;
    }
}

qint64 VideoRecorder::clockMs() const
{
    return os::activeBackend().clock().monotonicMs() - m_clockStartMs;
}

void VideoRecorder::readDiagnostics()
{
    // The text is stamped with the same clock that watch() uses to measure silence.
    m_output.readDiagnostics(m_recordProcess.readAllStandardError(), clockMs());
}

void VideoRecorder::readProgress()
{
    if (!m_output.readProgress(m_recordProcess.readAllStandardOutput()))
        return;
    // In Finishing the same timer already measures the wait for ffmpeg's end, so late progress
    // must not stop it.
    if (m_state == VideoRecordingState::Recording) {
        m_operationTimer->stop();
        Q_EMIT recordingStarted();
    }
}

void VideoRecorder::watch()
{
    if (m_state != VideoRecordingState::Recording)
        return;
    // Two hours of pointer samples or a full list of clicks end the track,
    // not the recording: it is stopped normally and published.
    const bool limitReached = m_cursor && m_cursor->limitReached();
    // A failed sampler is tested before the limits, because it breaks the recording whereas a
    // reached limit just stops it.
    if (m_cursor && m_cursor->failed())
        return breakRecording();
    if (limitReached || m_input->overflow())
        return stop();
    const RecordingFrameTimes& times = m_output.times();
    // With the last screen frame at 12000 ms, a look at 17000 still passes and the next one, about
    // 500 ms later, breaks the recording.
    if (times.timestampsBroken || monitorLayout() != m_layout
        || (m_output.started() && clockMs() - times.lastScreenFrameMs > kScreenSilenceMs)
        || (m_options.webcam && clockMs() - times.lastCameraFrameMs > kCameraSilenceMs))
        return breakRecording();
}

void VideoRecorder::breakRecording()
{
    // The note goes into the diagnostics because the message to the user is built from their tail.
    // The state stays Recording: the kill leads to recordingEnded(), which sees a crash exit and
    // reports the failure there.
    m_output.appendToTail("\nCapture source stopped or changed");
    m_watchdog->stop();
    m_recordProcess.kill();
}

void VideoRecorder::operationTimedOut()
{
    // The exits of these two arrive after finish() below has set Idle, so muxEnded() and
    // checkEnded() ignore them.
    for (QProcess* process : {&m_muxProcess, &m_checkProcess})
        if (process->state() != QProcess::NotRunning)
            process->kill();
    // A recording process that is still alive is not finished here. Its end brings
    // recordingEnded(), which collects the remaining output and keeps the file if it has content.
    if (m_recordProcess.state() != QProcess::NotRunning) {
        m_output.appendToTail("\nRecording timeout");
        m_recordProcess.kill();
        return;
    }
    if (m_state != VideoRecordingState::Idle)
        finish(2, 6, tr("Die Videoaufnahme hat nicht rechtzeitig geantwortet."), m_tempPath);
}

} // namespace orvanthelix::windows
