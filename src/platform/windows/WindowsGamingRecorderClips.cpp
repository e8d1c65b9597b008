// The clips of the gaming recorder: the requests a save key makes, their
// export from the ring's history, the check of each file and its delivery.

#include "platform/windows/WindowsGamingRecorder.h"

#include "foundation/RenameWithoutReplacing.h"
#include "ocr/ExecutableLookup.h"
#include "platform/windows/WallClock.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvanthelix::windows {

// A refusal is a lone clipSaved with status 2; no clipSaveStarted goes before it and nothing is
// queued. saveClip passes reason 9 for a bad target and 5 for the rest.
void WindowsGamingRecorder::refuseClip(const QString& requestId, int reason, const QString& message)
{
    VideoRecordingOutcome refused;
    refused.status = 2;
    refused.reason = reason;
    refused.message = message;
    Q_EMIT clipSaved(requestId, refused);
}

// Every check comes before the request is queued, so a refused press leaves no trace. The range is
// worked out here, at the press, and a long wait in the queue does not move it.
void WindowsGamingRecorder::saveClip(const QString& requestId, const QString& targetPath)
{
    // Without an id no answer could be matched to the request, so it ends with no signal.
    if (requestId.isEmpty())
        return;
    const RingStreamTimes& times = m_output.times();
    if (m_state != VideoRecordingState::Recording || times.firstVideoUs == 0)
        return refuseClip(requestId, 5, tr("Es ist noch keine Gaminghistorie verfügbar."));
    if (m_pendingSaves.size() >= kMaxPendingClips)
        return refuseClip(requestId, 5, tr("Clips werden noch gespeichert. Bitte kurz warten."));
    if (!isFreeClipTarget(targetPath))
        return refuseClip(requestId, 9, tr("Das Gaming-Clipziel ist ungültig oder bereits vorhanden."));
    // A queued clip's target does not exist on disk until its final rename, so the queue is
    // searched for it as well. The absolute form makes a relative and a full spelling of one path
    // compare equal.
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    if (std::any_of(m_pendingSaves.cbegin(), m_pendingSaves.cend(), [&](const ClipSaveRequest& pending) {
            return pending.requestId == requestId || pending.targetPath == target;
        }))
        return refuseClip(requestId, 5, tr("Dieser Gamingclip wird bereits gespeichert."));
    if (m_options.webcam && times.firstCameraUs == 0)
        return refuseClip(requestId, 5, tr("Die Kamera liefert noch keine Historie."));
    if (m_options.microphone && times.firstMicrophoneUs == 0)
        return refuseClip(requestId, 5, tr("Das Mikrofon liefert noch keine Historie."));

    // A clip needs every chosen stream, so it can start no earlier than the last of them did: with
    // video from 1.0 s, camera from 1.4 s and microphone from 1.2 s, firstUs stands at 1.4 s.
    qint64 firstUs = times.firstVideoUs;
    if (m_options.webcam)
        firstUs = std::max(firstUs, times.firstCameraUs);
    if (m_options.microphone)
        firstUs = std::max(firstUs, times.firstMicrophoneUs);
    const qint64 endUs = availableEndUs(m_sessionStartUs, times.lastVideoUs, m_options.webcam, times.lastCameraUs,
        m_options.fps, preciseUnixMicroseconds());
    const ClipFrameRange range
        = clipFrameRange(firstUs, m_sessionStartUs, endUs, m_options.fps, m_options.historySeconds);
    if (range.isEmpty())
        return refuseClip(requestId, 5, tr("Es ist noch keine vollständige Gaminghistorie verfügbar."));

    ClipSaveRequest request;
    request.requestId = requestId;
    request.targetPath = target;
    request.partialPath = clipPartialPath(target);
    // Frame numbers count from the session start: at 60 fps, frames 300 to 2100 become 5.0 to 35.0
    // s.
    request.startSeconds = double(range.startFrame) / m_options.fps;
    request.endSeconds = double(range.endFrame) / m_options.fps;
    request.deadlineMs = sessionMs() + kClipHistoryWaitMs;
    // Queued before the signal and the read below, so a repeated press is seen as a duplicate and
    // pendingClipStarts already reports this start to pruneHistory.
    m_pendingSaves.append(request);
    Q_EMIT clipSaveStarted(requestId);
    // Reading the list now lets a range that is already written be exported at once, without
    // waiting for the next ring check.
    readSegments();
    startNextExport();
}

// Serves the head of the queue only, and may be called at any time: it does nothing while an
// export or its check runs. A head that still waits for its range holds back the requests behind
// it.
void WindowsGamingRecorder::startNextExport()
{
    if (m_exportRunning || m_pendingSaves.isEmpty() || m_cancelled || !m_session.isActive())
        return;
    const ClipSaveRequest head = m_pendingSaves.constFirst();
    // The fixed names can be reused because only one export runs at a time; each attempt writes
    // the lists anew.
    const QString videoList = m_session.path() + QStringLiteral("/export-video.txt");
    const QString audioList = m_session.path() + QStringLiteral("/export-audio.txt");
    double videoListStart = 0;
    double audioListStart = 0;
    ConcatListResult listed
        = writeConcatList(m_history.videoSegments(), head.startSeconds, head.endSeconds, videoList, &videoListStart);
    // The sound result replaces the picture result, so the switch sees Written only when both
    // lists are complete.
    if (m_options.systemAudio && listed == ConcatListResult::Written)
        listed = writeConcatList(
            m_history.audioChunks(), head.startSeconds, head.endSeconds, audioList, &audioListStart);
    switch (listed) {
    case ConcatListResult::WriteFailed:
        return completeClipSave(false, tr("Gaming-Export konnte nicht gestartet werden."));
    case ConcatListResult::NotYet:
        // Waiting helps only while the ring can still add segments. After its end, or past the
        // deadline, NotYet is treated like Never.
        if (!m_ringFinished && sessionMs() < head.deadlineMs)
            return; // the ring is still writing the range; the check asks again
        [[fallthrough]];
    case ConcatListResult::Never:
        return completeClipSave(false, tr("Der angeforderte Gamingzeitraum ist nicht vollständig verfügbar."));
    case ConcatListResult::Written:
        break;
    }
    if (!withinStorageBudget())
        return completeClipSave(false, tr("Die Gaming-Speichergrenze von 4 GiB wurde erreicht."));

    // Stays true through the export and the check after it, until completeClipSave or
    // cancelPendingClips clears it.
    m_exportRunning = true;
    m_exportStderrTail.clear();
    // Twice the clip's length plus 30 s, in milliseconds: a 30 s clip gets 90000. The timer is not
    // restarted for ffprobe, so both steps share this limit.
    m_exportTimer->start(int((head.endSeconds - head.startSeconds) * 2000 + 30000));
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return handleExportError(QProcess::FailedToStart);
    m_exportProcess.setWorkingDirectory(m_session.path());
    m_exportProcess.start(ffmpeg,
        buildClipExportArguments(m_options, head, videoList, videoListStart, audioList, audioListStart),
        QIODevice::ReadWrite);
}

void WindowsGamingRecorder::handleExportStarted()
{
    // As with the ring: a child without the binding to this program is ended.
    if (!m_exportProcess.childProcessModifier())
        m_exportProcess.kill();
}

void WindowsGamingRecorder::handleExportError(QProcess::ProcessError error)
{
    // Only a failed start has no finished signal after it; a crash is dealt with in
    // handleExportFinished.
    if (error != QProcess::FailedToStart)
        return;
    // cancelPendingClips has already answered the requests, so only the end of the run is left to
    // settle.
    if (m_cancelled)
        return finishIfIdle();
    if (m_exportRunning)
        completeClipSave(false, tr("Gaming-Export konnte nicht gestartet werden."));
}

void WindowsGamingRecorder::handleExportFinished(int exitCode, QProcess::ExitStatus status)
{
    m_exportStderrTail = (m_exportStderrTail + m_exportProcess.readAllStandardError()).right(kExportTailBytes);
    if (m_cancelled)
        return finishIfIdle();
    if (!m_exportRunning || m_pendingSaves.isEmpty())
        return;
    if (exitCode != 0 || status != QProcess::NormalExit)
        return completeClipSave(false,
            tr("Gaming-Export fehlgeschlagen: %1")
                .arg(QString::fromUtf8(m_exportStderrTail.right(kMessageTailBytes))));
    // A clean exit of ffmpeg does not yet make a clip. The request stays at the head of the queue
    // while ffprobe reads the partial file.
    m_checkOutput.clear();
    const QString ffprobe = locateExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return handleCheckError(QProcess::FailedToStart);
    m_checkProcess.start(ffprobe, clipCheckArguments(m_pendingSaves.constFirst().partialPath), QIODevice::ReadWrite);
}

void WindowsGamingRecorder::handleCheckStarted()
{
    // The same binding rule as for the export. The kill ends in handleCheckFinished, where the
    // abnormal exit fails the clip.
    if (!m_checkProcess.childProcessModifier())
        m_checkProcess.kill();
}

void WindowsGamingRecorder::handleCheckOutput()
{
    m_checkOutput += m_checkProcess.readAllStandardOutput();
    // Bounds the memory a runaway check can take. validateClip compares the size again, so
    // oversized output fails even if ffprobe exits normally before the kill.
    if (m_checkOutput.size() > kMaxCheckOutputBytes)
        m_checkProcess.kill();
}

void WindowsGamingRecorder::handleCheckError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    if (m_cancelled)
        return finishIfIdle();
    if (m_exportRunning)
        completeClipSave(false, tr("Gamingclip konnte nicht geprüft werden."));
}

void WindowsGamingRecorder::handleCheckFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_cancelled)
        return finishIfIdle();
    if (m_exportRunning && !m_pendingSaves.isEmpty())
        validateClip(exitCode, status);
}

void WindowsGamingRecorder::handleExportTimeout()
{
    // Their finished signals end the request.
    if (m_exportProcess.state() != QProcess::NotRunning)
        m_exportProcess.kill();
    if (m_checkProcess.state() != QProcess::NotRunning)
        m_checkProcess.kill();
}

void WindowsGamingRecorder::validateClip(int exitCode, QProcess::ExitStatus status)
{
    // Takes in what was still in the pipe when ffprobe ended; without it the stream check could
    // see cut-off output.
    handleCheckOutput();
    // A reference into the queue, valid only until completeClipSave removes the entry, so that
    // call has to stay last.
    const ClipSaveRequest& head = m_pendingSaves.constFirst();
    const bool passed = exitCode == 0 && status == QProcess::NormalExit
        && m_checkOutput.size() <= kMaxCheckOutputBytes
        && clipStreamsPass(m_checkOutput, m_options, m_outputSize, head.startSeconds, head.endSeconds);
    if (!passed)
        qWarning("Gaming clip validation failed for %.6f to %.6f s: %s", head.startSeconds, head.endSeconds,
            m_checkOutput.left(4096).constData());

    // The partial must be a regular file, not a link, of at least 129 bytes: 128 fails. The rename
    // stands last in the condition and so runs only when all else has passed.
    const QFileInfo partial(head.partialPath);
    const QFileInfo target(head.targetPath);
    // The rename never replaces a file that appeared at the target meanwhile.
    const bool accepted = passed && !partial.isSymLink() && partial.isFile() && partial.size() >= kMinClipBytes
        && renameWithoutReplacing(head.partialPath, head.targetPath);
    if (accepted)
        completeClipSave(true, QString());
    else
        completeClipSave(false, tr("Der Gamingclip oder seine getrennten Spuren konnten nicht bestätigt werden."));
}

// The common end of a queued request, whether it was saved, failed in a child process or never got
// as far as an export.
void WindowsGamingRecorder::completeClipSave(bool ok, const QString& message)
{
    if (m_pendingSaves.isEmpty())
        return;
    // Stopped first, so that this clip's limit cannot kill the export of the next one.
    m_exportTimer->stop();
    // The entry leaves the queue before clipSaved goes out, so a receiver that asks for a new clip
    // at once finds its place free.
    const ClipSaveRequest head = m_pendingSaves.takeFirst();
    m_exportRunning = false;
    if (ok)
        m_savedClips.append(head.targetPath);
    else
        QFile::remove(head.partialPath);

    VideoRecordingOutcome outcome;
    outcome.status = ok ? 0 : 2;
    outcome.reason = ok ? 0 : 9;
    outcome.message = message;
    if (ok)
        outcome.videoPath = head.targetPath;
    if (!m_destroying)
        Q_EMIT clipSaved(head.requestId, outcome);
    // The finished request no longer holds back its segments, so they can go now if they are older
    // than the history.
    pruneHistory();
    // Deferred to the event loop because this may run inside startNextExport or a process signal;
    // a row of failing requests would otherwise nest. The next export is tried before finishIfIdle
    // looks at the run.
    QTimer::singleShot(0, this, [this] {
        startNextExport();
        finishIfIdle();
    });
}

void WindowsGamingRecorder::cancelPendingClips()
{
    m_exportTimer->stop();
    if (m_exportProcess.state() != QProcess::NotRunning)
        m_exportProcess.kill();
    if (m_checkProcess.state() != QProcess::NotRunning)
        m_checkProcess.kill();
    // Emptied before the signals, so the finished handlers of the killed children and any receiver
    // see no open request.
    const QList<ClipSaveRequest> cancelled = std::exchange(m_pendingSaves, {});
    m_exportRunning = false;
    for (const ClipSaveRequest& request : cancelled) {
        // kill does not wait, so ffmpeg may still hold the file; the path is noted here rather
        // than removed.
        m_discardFiles.append(request.partialPath);
        VideoRecordingOutcome outcome;
        // Status 1 marks a cancelled clip, beside 0 for saved and 2 for failed.
        outcome.status = 1;
        if (!m_destroying)
            Q_EMIT clipSaved(request.requestId, outcome);
    }
}

// A child that is still starting counts as running too.
bool WindowsGamingRecorder::childrenRunning() const
{
    return m_ringProcess.state() != QProcess::NotRunning || m_exportProcess.state() != QProcess::NotRunning
        || m_checkProcess.state() != QProcess::NotRunning;
}

// Includes the clip being exported, since its entry stays queued until it completes; its segments
// are thus reported to the pruning as well.
QList<double> WindowsGamingRecorder::pendingClipStarts() const
{
    QList<double> starts;
    for (const ClipSaveRequest& request : m_pendingSaves)
        starts.append(request.startSeconds);
    return starts;
}

} // namespace orvanthelix::windows
