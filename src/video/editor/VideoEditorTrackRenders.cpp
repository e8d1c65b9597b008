// The ffmpeg renders that let the main player show, and the audio-mix player
// sound, an edit the recording cannot play itself: one at a time per kind,
// started a little after the last change, superseded by generation.

#include "video/editor/VideoEditor.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/export/TrackMixBuilder.h"
#include "video/recording/FfmpegSpellings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace orvanthelix {

// Runs one ffmpeg process per TrackRenderJob and hands its output to playback. scheduleTrackRender
// stores the input and restarts the delay, startTrackRender builds the arguments and launches, and
// finishTrackRender checks the result and passes it to the main or the audio player.
// cancelTrackRender raises the job's generation, which makes a waiting start or a late finish drop
// out. The output lives in the job's temporary folder, which the job holds until it is cancelled
// or started again.
void VideoEditor::scheduleTrackRender(TrackRenderJob& job, QList<MediaTrack> tracks, qint64 durationMs)
{
    job.tracks = std::move(tracks);
    job.durationMs = durationMs;
    job.scheduledGeneration = job.generation;
    job.delay->start();
}

void VideoEditor::startTrackRender(TrackRenderJob& job)
{
    // A job scheduled at generation 4 and then cancelled stands at 5, so this start does nothing.
    if (job.scheduledGeneration != job.generation)
        return;
    job.directory = std::make_shared<QTemporaryDir>();
    const QString output = job.outputPath();
    const QStringList arguments = !job.directory->isValid() ? QStringList()
        : job.video ? trackPreviewMixArguments(m_videoPath, job.tracks, m_mediaInfo, job.durationMs, output)
                    : trackAudioMixArguments(m_videoPath, job.tracks, job.durationMs, output);
    // An unusable temporary folder and a builder that returns no arguments both end here.
    if (arguments.isEmpty()) {
        reportFailure(tr("Die Medienspuren konnten nicht vorbereitet werden. Bitte Quelldateien und Speicherplatz "
                         "prüfen."),
            job.notice());
        return;
    }
    // A long edit's graph passes what one argument may hold.
    const QStringList scripted = filterGraphScriptArguments(arguments, output + QStringLiteral(".filters"));
    if (scripted.isEmpty()) {
        reportFailure(tr("Das temporäre Verzeichnis für die Medienspuren ist nicht beschreibbar."), job.notice());
        return;
    }

    auto* process = new QProcess(this);
    // Set before start(), because the handlers below recognise their own process by comparing it
    // with job.process.
    job.process = process;
    job.errors.clear();
    // Copied by value into the finished handler, while job is captured by reference and shows the
    // current generation.
    const quint64 generation = job.generation;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardError, this, [&job, process] {
        job.errors.append(process->readAllStandardError());
    });
    connect(process, &QProcess::errorOccurred, this, [this, &job, process](QProcess::ProcessError error) {
        // Only a failed start is handled here, as QProcess then emits no finished signal; a crash
        // does emit it and reaches finishTrackRender.
        if (error != QProcess::FailedToStart || job.process != process)
            return;
        job.process.clear();
        process->deleteLater();
        reportFailure(tr("FFmpeg konnte für die Medienspuren nicht gestartet werden."), job.notice());
    });
    connect(process, &QProcess::finished, this,
        [this, &job, process, generation](int exitCode, QProcess::ExitStatus status) {
            finishTrackRender(job, process, generation, exitCode, status);
        });
    process->start(locateExecutable(QStringLiteral("ffmpeg")), scripted, QIODevice::ReadWrite);
}

void VideoEditor::finishTrackRender(
    TrackRenderJob& job, QProcess* process, quint64 generation, int exitCode, QProcess::ExitStatus status)
{
    // Deferred, because the process is still emitting its signal and its remaining error output is
    // read below.
    process->deleteLater();
    // A stale process leaves its files to its folder, which goes with it.
    if (generation != job.generation || job.process != process)
        return;
    const QString output = job.outputPath();
    QFile::remove(output + QStringLiteral(".filters"));
    job.errors.append(process->readAllStandardError());
    job.process.clear();
    // ffmpeg can end well and leave nothing to play.
    const QFileInfo file(output);
    if (exitCode != 0 || status != QProcess::NormalExit || !file.isFile() || file.size() == 0) {
        QFile::remove(output);
        reportFailure(
            tr("Die Medienspuren konnten nicht verarbeitet werden: %1").arg(job.errors.text().trimmed()),
            job.notice());
        return;
    }
    if (!job.video) {
        playPreviewAudio(output);
        return;
    }
    setPlaybackSource(output, job.durationMs);
    m_noticeBar->clearNoticeOfKind(NoticeKind::PlaybackMix);
}

void VideoEditor::cancelTrackRender(TrackRenderJob& job)
{
    ++job.generation;
    job.delay->stop();
    job.tracks.clear();
    job.durationMs = -1;
    // Takes the job's hold on the folder into a local, so with no running process that hold ends
    // on return.
    std::shared_ptr<QTemporaryDir> directory = std::exchange(job.directory, nullptr);
    QProcess* process = job.process.data();
    job.process.clear();
    if (!process)
        return;
    // Must come before kill(), or the forced end would still reach this editor's handlers.
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The folder goes only once ffmpeg no longer writes into it.
    process->setParent(QCoreApplication::instance());
    // The lambda's copy of directory keeps the folder alive as long as the connection exists,
    // which is until the process object is deleted.
    connect(process, &QProcess::finished, process, [process, directory] { process->deleteLater(); });
    process->kill();
}

void VideoEditor::cancelTrackRenders()
{
    stopPreviewAudio();
    cancelTrackRender(m_videoRender);
    cancelTrackRender(m_audioRender);
}

} // namespace orvanthelix
