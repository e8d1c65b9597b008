// Inserting an audio or video file into a track: the file dialog, the
// ffprobe run that lists its streams, and the one timeline step.

#include "video/editor/VideoEditor.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/MediaInsertProbe.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoNoticeBar.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace orvanthelix {

// What travels with one insert probe: the video it was started for and
// where its file goes.
struct VideoEditor::MediaProbeRequest {
    // Becomes null once the process is destroyed, so the output and error handlers test it before
    // use.
    QPointer<QProcess> process;
    QString videoPath;
    // Tells two loads of the same path apart, which videoPath alone could not.
    qint64 loadGeneration = 0;
    QString trackId;
    QString filePath;
    qint64 atMs = 0;
    bool audioTrack = false;
    QByteArray output;
    // Set when the output grew too long; finishMediaProbe() then treats the run as failed,
    // whatever its exit code.
    bool overLimit = false;
};

// Only starts the insertion: after the dialog and the checks it launches ffprobe and returns. The
// timeline changes later, in finishMediaProbe(), if the same video is still open by then.
void VideoEditor::promptInsertMedia(const QString& trackId, qint64 atMs)
{
    if (isBlocked() || m_videoPath.isEmpty())
        return;
    const QList<MediaTrack> tracks = m_timeline.mediaTracks();
    const auto track = std::find_if(
        tracks.cbegin(), tracks.cend(), [&trackId](const MediaTrack& each) { return each.id == trackId; });
    if (track == tracks.cend())
        return;
    const bool audioTrack = track->kind == MediaTrackAudio;
    const QString chosen = m_prompts->openFileName(
        this, audioTrack ? tr("Audiodatei einfügen") : tr("Videodatei einfügen"), QString());
    if (chosen.isEmpty())
        return;
    // An edit without anything in it starts where the file starts.
    if (mediaTracksEndMs(tracks) == 0 && m_timeline.editedDurationMs() <= 1)
        atMs = 0;
    const QFileInfo file(chosen);
    if (!file.isFile() || !file.isReadable()) {
        reportFailure(tr("Die Mediendatei ist nicht lesbar."), NoticeKind::MediaInsert);
        return;
    }

    // Shared by the handlers below, which outlive this function. The request refers to the process
    // only weakly, so it does not keep it alive.
    auto request = std::make_shared<MediaProbeRequest>();
    request->videoPath = m_videoPath;
    request->loadGeneration = m_loadGeneration;
    request->trackId = trackId;
    request->filePath = file.absoluteFilePath();
    request->atMs = atMs;
    request->audioTrack = audioTrack;

    auto* process = new QProcess(this);
    request->process = process;
    // As a child of the process the timer goes away with it and cannot fire for a finished probe
    // that has been deleted. A kill by the timer ends in finishMediaProbe() as an abnormal exit.
    auto* kill = new QTimer(process);
    kill->setObjectName(QStringLiteral("videoMediaProbeTimer"));
    kill->setSingleShot(true);
    connect(kill, &QTimer::timeout, process, &QProcess::kill);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, [request] {
        // After the limit was hit, output that still arrives is ignored.
        if (!request->process || request->overLimit)
            return;
        request->output += request->process->readAllStandardOutput();
        // A media file has no answer this long: stop reading.
        if (request->output.size() > kMaxMediaInsertProbeBytes) {
            // The flag is set before the kill, so the end of the process already finds it.
            request->overLimit = true;
            request->output.clear();
            request->process->kill();
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, request](QProcess::ProcessError error) {
        // A process that never started sends no finished signal, so it is cleaned up and reported
        // here. Other errors, such as the crash a kill causes, are left to the finished handler,
        // or they would be reported twice.
        if (error != QProcess::FailedToStart || !request->process)
            return;
        request->process->deleteLater();
        if (request->videoPath == m_videoPath && request->loadGeneration == m_loadGeneration)
            reportFailure(tr("ffprobe konnte nicht gestartet werden."), NoticeKind::MediaInsert);
    });
    connect(process, &QProcess::finished, this,
        [this, request](int exitCode, QProcess::ExitStatus status) { finishMediaProbe(*request, exitCode, status); });
    // All handlers are connected by now, because a failed start can be reported straight away.
    process->start(locateExecutable(QStringLiteral("ffprobe")), mediaInsertProbeArguments(request->filePath),
        QIODevice::ReadWrite);
    kill->start(kMediaProbeLimitMs);
}

void VideoEditor::finishMediaProbe(MediaProbeRequest& request, int exitCode, QProcess::ExitStatus status)
{
    // Fetches what arrived after the last read signal; without it the end of the answer could be
    // lost.
    if (!request.overLimit)
        request.output += request.process->readAllStandardOutput();
    // Released before the checks below, so that an outdated answer does not leave its process
    // behind. Deletion is deferred because this runs inside a signal of that same process.
    request.process->deleteLater();
    // An answer for another video, or one that comes while the editor is
    // busy, changes nothing.
    if (request.videoPath != m_videoPath || request.loadGeneration != m_loadGeneration || isBlocked())
        return;
    const QString noStream = tr("Die Datei enthält keine lesbare Spur dieses Typs.");
    // A failed exit, a kill by the time limit and an answer that is too long all end in the same
    // message.
    if (exitCode != 0 || status != QProcess::NormalExit || request.overLimit) {
        reportFailure(noStream, NoticeKind::MediaInsert);
        return;
    }
    const MediaInsertStreams read = readMediaInsertProbe(request.output, request.audioTrack);
    if (read.problem == MediaInsertProblem::InvalidDuration) {
        reportFailure(tr("Die Laufzeit der Mediendatei ist ungültig."), NoticeKind::MediaInsert);
        return;
    }
    // Every problem but the invalid duration, which has its own text above, is reported as a
    // missing stream.
    if (read.problem != MediaInsertProblem::None) {
        reportFailure(noStream, NoticeKind::MediaInsert);
        return;
    }
    // A refusal by the timeline ends the insertion before the audio lane is touched.
    if (!m_timeline.insertMediaFile(request.trackId, request.filePath, request.atMs, read.streams)) {
        reportFailure(tr("Die Datei passt an dieser Position nicht in die Spur."), NoticeKind::MediaInsert);
        return;
    }
    // The sound of an inserted video is to be seen at once.
    if (!request.audioTrack && read.streams.size() > 1) {
        m_audioTrackVisible = true;
        applyAudioLaneVisibility();
    }
    // Success takes back an earlier failure notice of an insertion; notices of other kinds stay.
    m_noticeBar->clearNoticeOfKind(NoticeKind::MediaInsert);
}

} // namespace orvanthelix
