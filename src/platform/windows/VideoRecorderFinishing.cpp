// The screen recorder from ffmpeg's end to the published file: the mix or the
// rewrite, the check, the cursor track, and the one finish of every recording.
#include "platform/windows/VideoRecorder.h"

#include "foundation/RenameWithoutReplacing.h"
#include "ocr/ExecutableLookup.h"
#include "platform/windows/PresentationInput.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "video/model/CursorSidecar.h"
#include "video/recording/CursorSampler.h"
#include "video/recording/CursorTrackDocument.h"
#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingCheck.h"
#include "video/recording/RecordingMix.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanthelix::windows {

namespace {

bool hasContent(const QString& path)
{
    // A missing file has size 0, so an empty path, a missing file and an empty file all count as
    // no content.
    return !path.isEmpty() && QFileInfo(path).size() > 0;
}

// What a file the program publishes may be read and written by: 0666 less the
// process's umask, as any program's new file. Temporary files are created
// owner-only, so the finished ones are opened up to that.
QFileDevice::Permissions publishedPermissions()
{
    // Stays in force when the status file cannot be opened, has no "Umask:" line or holds no octal
    // number there. It gives 0666 & ~022 = 0644: the owner reads and writes, group and others
    // read.
    unsigned umask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // For a line "Umask:", tab, "0077", mid(6) drops the label, trimmed() the tab, and
                // base 8 yields 077, which leaves mode 0600.
                const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    umask = value;
                break;
            }
        }
    }
    const unsigned mode = 0666u & ~umask;
    QFileDevice::Permissions permissions;
    const std::pair<unsigned, QFileDevice::Permission> bits[] = {{0400, QFileDevice::ReadOwner},
        {0200, QFileDevice::WriteOwner}, {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    // Qt reads the owner's bits into the "user" flags as well.
    if (mode & 0400)
        permissions |= QFileDevice::ReadUser;
    if (mode & 0200)
        permissions |= QFileDevice::WriteUser;
    return permissions;
}

} // namespace

void VideoRecorder::recordProcessFailed(QProcess::ProcessError error)
{
    // Other errors, such as a crash, are followed by finished() and reported by recordingEnded()
    // with ffmpeg's diagnostics. A failed start has no finished(), so it must be reported here.
    if (error != QProcess::FailedToStart || m_state == VideoRecordingState::Idle)
        return;
    finish(2, 2, tr("FFmpeg konnte nicht gestartet werden: %1").arg(m_recordProcess.errorString()), {});
}

void VideoRecorder::stopSources()
{
    // Runs both when ffmpeg ends and again in finish(), which may also come before a sampler
    // exists. m_cursor is stopped but kept, because writeCursorTrack() still reads its samples.
    m_input->stop();
    if (m_cursor)
        m_cursor->stop();
    m_watchdog->stop();
}

void VideoRecorder::recordingEnded(int exitCode, QProcess::ExitStatus status)
{
    if (m_state == VideoRecordingState::Idle)
        return;
    m_operationTimer->stop();
    // Output still in the pipes is read before anything is judged: the frame times and the
    // diagnostics used below may depend on the last lines.
    readDiagnostics();
    readProgress();
    stopSources();
    const QString audioError = m_systemAudio ? m_systemAudio->stop() : QString();

    // Broken system sound fails the whole recording, even when ffmpeg ended well or a cancel is
    // pending; the pictures are kept.
    if (m_options.systemAudio && !audioError.isEmpty())
        return finish(2, 9, tr("Systemton fehlgeschlagen: %1").arg(audioError), m_tempPath);
    // A full list of clicks or two hours of pointer samples stopped the
    // recording normally: they end the track, not the recording.
    const bool good = status == QProcess::NormalExit && exitCode == 0 && !(m_cursor && m_cursor->failed())
        && !m_output.times().timestampsBroken && hasContent(m_tempPath);
    // Tested before the cancel, so a cancelled recording whose file is unusable is reported as
    // failed, with up to 4096 bytes of diagnostics.
    if (!good) {
        const QByteArray tail = m_output.diagnosticsTail().right(4096);
        return finish(2, 9, tr("Die Videoaufnahme ist fehlgeschlagen: %1").arg(QString::fromUtf8(tail)), m_tempPath);
    }
    if (m_cancelRequested)
        return finish(1, 0, {}, m_tempPath);

    // After stop() the state is Finishing already and the signal repeats it. When ffmpeg ended by
    // itself, this is where Recording is left.
    m_state = VideoRecordingState::Finishing;
    Q_EMIT stateChanged(m_state);
    m_videoStartUs = m_output.times().screenFirstPts;
    // A microphone alone is enough to need the mix. A recording of just the screen goes straight
    // to the check if ffmpeg wrote it hybrid fragmented, and through the rewrite otherwise.
    if (m_options.systemAudio || m_options.webcam || m_options.microphone)
        startMix();
    else if (!m_tools.hybridFragmented)
        startRemux();
    else
        startCheck();
}

void VideoRecorder::startMix()
{
    const RecordingFrameTimes& frames = m_output.times();
    RecordingTimes times;
    times.screenFirst = frames.screenFirstPts;
    times.screenLast = frames.screenLastPts;
    times.cameraFirst = frames.cameraFirstPts;
    times.cameraLast = frames.cameraLastPts;
    times.microphoneFirst = frames.microphoneFirstPts;
    times.systemAudioStart = m_systemAudio ? m_systemAudio->startUs() : 0;
    m_muxPath = m_tempPath + QStringLiteral(".mux.mp4");
    const MixArguments mix = buildMixArguments(m_tempPath, m_audioPath, m_muxPath, m_options.fps, m_options.webcam,
        m_options.microphone, m_options.systemAudio, times, m_options.metadata);
    // Without usable times the streams cannot be aligned, so no mix is started and the raw
    // recording is kept. Clearing the path shows that no mix file belongs to this recording.
    if (!mix.valid || (m_options.webcam && !frames.cameraTimeBaseOk)) {
        m_muxPath.clear();
        return finish(2, 7, tr("Die aufgenommene Videodatei konnte nicht geprüft werden."), m_tempPath);
    }
    // The mix may begin at another time than the first screen frame. The check and the cursor
    // track must count from the same start as the pictures in the final file.
    m_videoStartUs = mix.videoStart;
    m_remuxing = false;
    m_muxProcess.start(m_ffmpegPath, mix.arguments, QIODevice::ReadOnly);
    // A start that fails at once has already gone through muxFailed() to finish(), and the timer
    // must not be armed after that.
    if (m_state != VideoRecordingState::Idle)
        m_operationTimer->start(m_timeouts.muxMs);
}

// ffmpeg 5.1 records plainly fragmented, and such a file reports no frame
// count: it is rewritten with its index in front before the check.
void VideoRecorder::startRemux()
{
    m_muxPath = m_tempPath + QStringLiteral(".remux.mp4");
    // Tells muxEnded() which of the two runs ended, as they share a process but differ in cleanup
    // and message.
    m_remuxing = true;
    m_muxProcess.start(m_ffmpegPath, faststartRemuxArguments(m_tempPath, m_muxPath), QIODevice::ReadOnly);
    if (m_state != VideoRecordingState::Idle)
        m_operationTimer->start(m_timeouts.muxMs);
}

void VideoRecorder::muxFailed(QProcess::ProcessError error)
{
    // A failed start sends no finished(), so it is passed on as a crash and takes the same path as
    // a run that broke off.
    if (error == QProcess::FailedToStart && m_state != VideoRecordingState::Idle)
        muxEnded(-1, QProcess::CrashExit);
}

void VideoRecorder::muxEnded(int exitCode, QProcess::ExitStatus status)
{
    if (m_state == VideoRecordingState::Idle)
        return;
    m_operationTimer->stop();
    // An exit code of 0 is not enough: the output must also have content, because the sources are
    // deleted further down.
    if (status != QProcess::NormalExit || exitCode != 0 || !hasContent(m_muxPath)) {
        if (m_remuxing) {
            // The fragmented file is the recording; a half-written copy of it is not.
            QFile::remove(m_muxPath);
            m_muxPath.clear();
            return finish(2, 7, tr("Die aufgenommene Videodatei konnte nicht geprüft werden."), m_tempPath);
        }
        return finish(2, 9,
            tr("Video und Systemton konnten nicht zusammengeführt werden. Quelldateien bleiben erhalten."),
            m_tempPath);
    }
    // The sources go just after the new file has proved usable. From here m_tempPath names that
    // file, for example "x.mp4.mux.mp4" instead of "x.mp4", so the check, the digest, publishing
    // and a later failure all deal with it.
    QFile::remove(m_tempPath);
    if (!m_audioPath.isEmpty())
        QFile::remove(m_audioPath);
    m_audioPath.clear();
    m_tempPath = m_muxPath;
    m_muxPath.clear();
    startCheck();
}

void VideoRecorder::startCheck()
{
    m_checkOutput.clear();
    m_checkPassed = false;
    m_digestDone = false;
    m_digest.clear();
    m_checkProcess.start(locateExecutable(QStringLiteral("ffprobe")), recordingCheckArguments(m_tempPath),
        QIODevice::ReadOnly);
    // If ffprobe could not be started, checkFailed() may already have finished the recording; a
    // digest would then have no one to serve.
    if (m_state == VideoRecordingState::Idle)
        return;
    m_operationTimer->start(m_timeouts.checkMs);
    // The digest of a long recording takes seconds: it is read on the pool,
    // while ffprobe looks at the same file.
    const quint64 generation = ++m_generation;
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    // The watcher lives on the GUI thread and reports there, so the digest members need no lock.
    // It is the sender of this signal, hence deleteLater() rather than delete, and its result can
    // still be read on the next line.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        digestReady(generation, watcher->result());
    });
    // Set after connecting, so that a digest that is ready at once is not missed. The path is
    // copied into the task, so finish() can clear m_tempPath while the worker reads.
    watcher->setFuture(QtConcurrent::run(sha256HexOfFile, m_tempPath));
}

void VideoRecorder::digestReady(quint64 generation, const QByteArray& digest)
{
    if (generation != m_generation || m_state == VideoRecordingState::Idle)
        return;
    m_digest = digest;
    // An empty digest counts as done as well; writeCursorTrack() refuses it, and the recording
    // ends as a failure instead of waiting.
    m_digestDone = true;
    publishWhenChecked();
}

void VideoRecorder::publishWhenChecked()
{
    // Called by both the check and the digest, in whichever order they end; the later one finds
    // both flags set and publishes.
    if (m_checkPassed && m_digestDone)
        publish();
}

void VideoRecorder::checkFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || m_state == VideoRecordingState::Idle)
        return;
    finish(2, 2, tr("FFprobe konnte die Videoaufnahme nicht prüfen."), m_tempPath);
}

void VideoRecorder::checkEnded(int exitCode, QProcess::ExitStatus status)
{
    if (m_state == VideoRecordingState::Idle)
        return;
    // The limit covers ffprobe. A digest still being computed after this point is waited for
    // without one.
    m_operationTimer->stop();
    m_checkOutput += m_checkProcess.readAllStandardOutput();
    RecordingFrameTimes times = m_output.times();
    // The checked file starts at m_videoStartUs, which after a mix can differ from the first frame
    // ffmpeg reported, so the check is given that start.
    times.screenFirstPts = m_videoStartUs;
    const RecordingCheckResult check = checkRecording(
        m_checkOutput, status == QProcess::NormalExit && exitCode == 0, m_options, m_captureRect, times);
    m_durationMs = check.durationMs;
    if (!check.passed)
        return finish(2, 7, tr("Die aufgenommene Videodatei konnte nicht geprüft werden."), m_tempPath);
    m_checkPassed = true;
    publishWhenChecked();
}

bool VideoRecorder::writeCursorTrack(QString* error)
{
    const std::vector<CursorSample> noSamples;
    const QByteArray& digest = m_digest;
    const CursorTrackDocument document = buildCursorTrackDocument(m_cursor ? m_cursor->samples() : noSamples,
        m_videoStartUs, m_durationMs, m_captureRect, m_options, m_cursor && m_cursor->failed(), digest,
        m_input->inputEventsJson(m_videoStartUs, m_durationMs));
    // The digest ties the track to this very video, so a track without it, or without a single
    // pointer sample, is not written.
    if (document.sampleCount == 0 || digest.isEmpty()) {
        *error = tr("Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.");
        return false;
    }

    QTemporaryFile file(QFileInfo(m_options.outputPath).absolutePath()
        + QStringLiteral("/.orvanthelix-cursor-XXXXXX.json"));
    // flush() is part of the test because write() may just fill a buffer, and a full disk would
    // then go unnoticed until after the rename.
    if (!file.open() || file.write(document.json) != document.json.size() || !file.flush()
        || !file.setPermissions(publishedPermissions())) {
        *error = tr("Die getrennten Cursordaten konnten nicht gespeichert werden: %1").arg(file.errorString());
        return false;
    }
    // A rename never replaces a file that appeared at the target meanwhile.
    const QString target = m_options.outputPath + QStringLiteral(".cursor.json");
    file.close();
    if (!renameWithoutReplacing(file.fileName(), target)) {
        *error = tr("Die Video-Zieldatei ist ungültig oder bereits vorhanden.");
        return false;
    }
    // Switched off after the rename has succeeded; on the earlier returns the temporary file is
    // still deleted with the object.
    file.setAutoRemove(false);
    m_publishedCursorPath = target;
    return true;
}

void VideoRecorder::publish()
{
    // The last point at which a cancel is honoured; after it the files get their target names.
    if (m_cancelRequested)
        return finish(1, 0, {}, m_tempPath);
    QString error;
    // The track is published first, so a video never appears under its target name without one. If
    // the video's rename then fails, the track is withdrawn and the recording stays under its
    // temporary name.
    if (!writeCursorTrack(&error))
        return finish(2, 9, error, m_tempPath);
    QFile::setPermissions(m_tempPath, publishedPermissions());
    if (!renameWithoutReplacing(m_tempPath, m_options.outputPath)) {
        QFile::remove(m_publishedCursorPath);
        m_publishedCursorPath.clear();
        return finish(2, 9,
            tr("Die Aufnahme bleibt unter %1 erhalten; die Zieldatei konnte nicht angelegt werden.").arg(m_tempPath),
            m_tempPath);
    }
    // The file has moved, so finish() must not look at the old name and take it for an empty
    // recording.
    m_tempPath.clear();
    finish(0, 0, {}, m_options.outputPath);
}

// Ends each recording, and refused preparations too. The status is 0 when published, 1 when
// cancelled and 2 when failed.
void VideoRecorder::finish(int status, int reason, const QString& message, const QString& keep)
{
    stopSources();
    if (m_systemAudio)
        m_systemAudio->stop();
    m_operationTimer->stop();
    // Makes a prepared() or digest that is still on its way stale.
    ++m_generation;

    VideoRecordingOutcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    outcome.message = message;
    // Must be read before the paths are cleared: callers often pass m_tempPath itself as keep, and
    // the reference would be empty afterwards.
    outcome.videoPath = hasContent(keep) ? keep : QString();
    outcome.cursorTrackPath = status == 0 ? m_publishedCursorPath : QString();
    if (!m_tempPath.isEmpty() && !hasContent(m_tempPath)) {
        // Nothing was recorded: the sound captured beside it is no recording either.
        QFile::remove(m_tempPath);
        if (!m_audioPath.isEmpty())
            QFile::remove(m_audioPath);
    }
    m_tempPath.clear();
    m_audioPath.clear();

    // Idle is set and the paths are cleared before the signals, so a slot connected to completed()
    // can call prepare() for the next recording directly.
    m_state = VideoRecordingState::Idle;
    Q_EMIT stateChanged(m_state);
    Q_EMIT completed(outcome);
}

} // namespace orvanthelix::windows
