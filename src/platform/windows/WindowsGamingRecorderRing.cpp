// The running side of the gaming recorder: the start of the ring, its
// output, the health check, and how a run stops.

#include "platform/windows/WindowsGamingRecorder.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/BlackboxFrameFeed.h"
#include "platform/windows/GamingMonitorPrompt.h"
#include "platform/windows/GamingRingArguments.h"
#include "platform/windows/RecordingDeviceProbeRun.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "platform/windows/WallClock.h"

#include <QTimer>

namespace orvanthelix::windows {

// Taken from the monotonic clock, so a change of the system time neither shortens a clip's
// deadline nor fakes a silent stream.
qint64 WindowsGamingRecorder::sessionMs() const
{
    return os::activeBackend().clock().monotonicMs() - m_sessionClockStartMs;
}

void WindowsGamingRecorder::start()
{
    if (m_state != VideoRecordingState::Prepared)
        return;
    if (!resolveDefaultDevices())
        return fail(tr("Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen."));
    // The monitors may have changed since the run was prepared. The order matters: the folder is
    // created only for an unchanged layout, and the budget is measured on that folder.
    if (monitorLayout() != m_layout || !m_session.create() || !withinStorageBudget())
        return fail(tr("Gamingquelle oder begrenzter Pufferspeicher ist nicht verfügbar."));

    m_history.clear();
    m_output.clear();
    m_pendingSaves.clear();
    m_savedClips.clear();
    m_startedEmitted = false;
    // Sound starts before the session start is taken, so its chunks can cover the first moment of
    // the picture. On failure, stop() also supplies the error text.
    if (m_options.systemAudio && !m_systemAudio->startSegments(m_session.path(), m_options.systemAudioDevice))
        return fail(tr("Die gewählte Systemtonquelle konnte nicht gestartet werden: %1").arg(m_systemAudio->stop()));

    // Two readings of the same moment: the wall clock places the streams and sound chunks, the
    // monotonic clock measures waits and silence.
    m_sessionStartUs = preciseUnixMicroseconds();
    m_sessionClockStartMs = os::activeBackend().clock().monotonicMs();
    // Set before startRing, because a missing ffmpeg is reported from inside that call and
    // handleRingError must have the last word on this flag.
    m_ringFinished = false;
    setState(VideoRecordingState::Recording);
    m_checkTimer->start();
    // Limits the wait for the first history; maybeRecordingStarted stops it, and stop() uses the
    // same timer for the ring's end.
    m_responseTimer->start(m_startResponseMs);
    startRing();
}

void WindowsGamingRecorder::startRing()
{
    QString frameInput;
    if (m_options.blackbox) {
        // Only the ring may read the frames: its process id is known once it
        // is started, before its connection is taken from the event loop.
        const QString feed = m_feed->open(
            m_outputSize, m_options.fps, m_options.cursor, [this] { return m_ringProcess.processId(); });
        if (feed.isEmpty())
            return fail(tr("Der Videokanal für das aktive Fenster konnte nicht geöffnet werden."));
        frameInput = QStringLiteral("unix:") + feed;
    }
    // An empty list means that no ring can be built from these options, and the run fails before a
    // process exists.
    const QStringList arguments = buildRingArguments(
        m_options, m_physicalRect, m_sessionStartUs, m_session.path(), frameInput, m_probe->tools());
    if (arguments.isEmpty())
        return fail(tr("Gamingquelle oder begrenzter Pufferspeicher ist nicht verfügbar."));
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return handleRingError(QProcess::FailedToStart);
    m_ringProcess.start(ffmpeg, arguments, QIODevice::ReadWrite);
}

void WindowsGamingRecorder::handleRingStarted()
{
    // The child asked to end with the program before ffmpeg ran; a process
    // started without that request must not record.
    if (!m_ringProcess.childProcessModifier()) {
        fail(tr("Der Gamingprozess konnte nicht sicher verwaltet werden."));
        m_ringProcess.kill();
        return;
    }
    if (m_state == VideoRecordingState::Finishing) // stopped while ffmpeg was starting
        m_ringProcess.write("q\n");
}

void WindowsGamingRecorder::handleRingError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // the finished signal tells the rest
    // No finished signal follows a failed start, so the ring is marked as ended and the sound
    // stopped here.
    m_ringFinished = true;
    m_systemAudio->stop();
    fail(tr("FFmpeg konnte für Gaming nicht gestartet werden."));
}

void WindowsGamingRecorder::handleRingFinished(int exitCode, QProcess::ExitStatus status)
{
    m_responseTimer->stop();
    m_feed->close();
    // stop() may have ended the sound already; asking again yields its error text for the message
    // below.
    const QString audioError = m_systemAudio->stop();
    // Worked out before the state changes below. A ring that ends while still Recording was not
    // asked to, so even exit code 0 counts as unexpected.
    const bool unexpected
        = exitCode != 0 || status != QProcess::NormalExit || m_state == VideoRecordingState::Recording;
    if (m_state != VideoRecordingState::Idle && m_state != VideoRecordingState::Finishing)
        setState(VideoRecordingState::Finishing);
    // Reads the rest of the error output first, since the message below quotes its tail.
    parseRingDiagnostics();
    m_ringFinished = true;
    if (!m_cancelled) {
        if (m_errorText.isEmpty() && unexpected)
            m_errorText = tr("Die Gamingquelle wurde unerwartet beendet: %1")
                              .arg(QString::fromUtf8(m_output.stderrTail().right(kMessageTailBytes)));
        // A sound failure takes the place of a text set earlier.
        if (m_options.systemAudio && !audioError.isEmpty())
            m_errorText = tr("Systemton fehlgeschlagen: %1").arg(audioError);
    }
    // The last segments are listed only now. With m_ringFinished set, startNextExport either cuts
    // a queued clip from them or gives it up instead of waiting.
    readSegments();
    pruneHistory();
    startNextExport();
    finishIfIdle();
}

// Serves both waits: by default 15 s for history after the start and 5 s for the ring's end after
// a stop.
void WindowsGamingRecorder::handleResponseTimeout()
{
    fail(tr("Die Gamingquelle hat nicht rechtzeitig geantwortet."));
    if (m_ringProcess.state() != QProcess::NotRunning)
        m_ringProcess.kill();
}

// The order matters: diagnostics bring the stream times that pruning relies on, new segments are
// listed before old ones go, and the budget is measured after the pruning so that expired segments
// do not count.
void WindowsGamingRecorder::checkRing()
{
    parseRingDiagnostics();
    readSegments();
    pruneHistory();
    if (!withinStorageBudget()) {
        fail(tr("Die Gaming-Speichergrenze von 4 GiB wurde erreicht."));
        // A running export would keep adding to the disk; its finished signal then fails that
        // clip.
        if (m_exportProcess.state() != QProcess::NotRunning)
            m_exportProcess.kill();
    }
    // Asked only while Recording, because after a stop the streams fall silent as a matter of
    // course.
    if (m_state == VideoRecordingState::Recording && sourceLost())
        fail(tr("Die Gamingquelle wurde getrennt, verändert oder liefert keine Bilder mehr."));
    // This is where a clip waiting for its range is tried again, and where its deadline is
    // noticed.
    startNextExport();
    finishIfIdle();
}

bool WindowsGamingRecorder::sourceLost() const
{
    if (monitorLayout() != m_layout || (m_options.systemAudio && m_systemAudio->failed()))
        return true;
    // Until history has started, the response timer guards the run; silence is judged only after
    // that.
    if (!m_startedEmitted)
        return false;
    // The times are on the session clock: with the last picture at 12000 ms, 17000 is still in
    // order and 17001 counts as lost.
    const qint64 now = sessionMs();
    const RingStreamTimes& times = m_output.times();
    return now - times.lastVideoAtMs > kStreamSilenceMs
        || (m_options.webcam && now - times.lastCameraAtMs > kStreamSilenceMs)
        || (m_options.microphone && now - times.lastMicrophoneAtMs > kStreamSilenceMs);
}

// Called by the check and once more when the ring ends. An error returns before
// maybeRecordingStarted, so faulty output cannot announce a recording.
void WindowsGamingRecorder::parseRingDiagnostics()
{
    const QByteArray chunk = m_ringProcess.readAllStandardError();
    switch (m_output.readDiagnostics(chunk, m_sessionStartUs, preciseUnixMicroseconds(), sessionMs())) {
    case RingOutputError::TimeBaseUnconfirmed:
        return fail(tr("Die native Gaming-Zeitbasis konnte nicht bestätigt werden."));
    case RingOutputError::SourceTimeAmbiguous:
        return fail(tr("Die Gamingquellzeit ist nicht eindeutig."));
    case RingOutputError::InvalidMetadata:
        return fail(tr("Die Gamingquelle liefert ungültige Metadaten."));
    case RingOutputError::None:
        break;
    }
    if (!chunk.isEmpty())
        maybeRecordingStarted();
}

void WindowsGamingRecorder::parseRingProgress()
{
    m_output.readProgress(m_ringProcess.readAllStandardOutput());
    maybeRecordingStarted();
}

// Reached from both outputs of the ring, as either can bring the last missing piece.
// m_startedEmitted limits the signal to one per run.
void WindowsGamingRecorder::maybeRecordingStarted()
{
    if (m_state != VideoRecordingState::Recording || m_startedEmitted
        || !m_output.historyStarted(m_options.webcam, m_options.microphone))
        return;
    m_startedEmitted = true;
    m_responseTimer->stop();
    Q_EMIT recordingStarted();
}

// Moves finished sound chunks and newly listed segments into the history, from which clips are
// cut. A gap or a missing segment fails the run, since no clip could span it.
void WindowsGamingRecorder::readSegments()
{
    if (!m_session.isActive())
        return;
    m_history.addAudioChunks(m_systemAudio->takeSegments(), m_sessionStartUs);
    switch (m_history.readSegmentList(m_session.path())) {
    case RingHistoryError::NotContiguous:
        return fail(tr("Der Gaming-Segmentpuffer ist nicht zusammenhängend."));
    case RingHistoryError::SegmentUnavailable:
        return fail(tr("Ein Gamingsegment ist nicht verfügbar."));
    case RingHistoryError::None:
        return;
    }
}

void WindowsGamingRecorder::pruneHistory()
{
    const RingStreamTimes& times = m_output.times();
    const qint64 endUs = availableEndUs(m_sessionStartUs, times.lastVideoUs, m_options.webcam, times.lastCameraUs,
        m_options.fps, preciseUnixMicroseconds());
    // Seconds since the session start, the scale of the clip ranges too: an end 42500000 µs after
    // the start gives 42.5.
    const double availableSeconds = double(endUs - m_sessionStartUs) / 1000000;
    // The starts of queued clips are passed along so that the cutoff can spare segments they still
    // need.
    m_history.prune(m_history.pruneCutoff(
        availableSeconds, m_options.systemAudio, m_options.historySeconds, m_ringFinished, pendingClipStarts()));
}

bool WindowsGamingRecorder::withinStorageBudget() const
{
    return m_history.withinStorageBudget(m_session.path(), m_savedClips);
}

// Ends the recording but not the queued clips, which are still exported afterwards. A second call
// has no effect.
void WindowsGamingRecorder::stop()
{
    if (m_state == VideoRecordingState::Idle || m_state == VideoRecordingState::Finishing)
        return;
    ++m_generation;
    m_prompt->close();
    setState(VideoRecordingState::Finishing);
    m_feed->close(); // the ring sees the end of its frames
    m_systemAudio->stop(); // its text is read again when the ring has ended
    if (m_ringProcess.state() != QProcess::NotRunning) {
        // On q, ffmpeg closes its outputs and exits by itself, so the last segment stays readable;
        // the kill comes only when the timer runs out.
        m_ringProcess.write("q\n");
        m_responseTimer->start(m_stopResponseMs);
        return;
    }
    // With no ring running there will be no finished signal, so the closing steps of
    // handleRingFinished are taken here.
    m_ringFinished = true;
    readSegments();
    pruneHistory();
    startNextExport();
    finishIfIdle();
}

// Unlike stop(), drops the queued clips and kills the ring without waiting for a clean end.
void WindowsGamingRecorder::shutdown()
{
    if (m_state == VideoRecordingState::Idle)
        return;
    // Set before stop(), which may call startNextExport; the flag keeps that from beginning a new
    // export.
    m_cancelled = true;
    stop();
    m_checkTimer->stop();
    cancelPendingClips();
    if (m_ringProcess.state() != QProcess::NotRunning) {
        m_ringProcess.kill(); // its end completes the run
        return;
    }
    m_ringFinished = true;
    finishIfIdle();
}

} // namespace orvanthelix::windows
