// The export job's composed route: the worker thread it runs on, the
// progress values it posts, and its end.
#include "video/export/VideoExportJob.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "video/export/ComposedExport.h"

namespace orvanthelix {

bool VideoExportJob::startComposed(const QString& sourcePath, const QList<VideoSegment>& segments,
    const QList<VideoOverlay>& overlays, const VideoPresentation& presentation, const VideoCursorTrack& cursorTrack,
    const QList<MediaTrack>& tracks)
{
    m_running = true;
    m_verifying = false;
    m_copying = false;
    m_probeOutput.clear();
    m_processErrors.clear();
    m_progressLines = ExportProgressReader(m_expectedDurationMs);
    m_cancelFlag = std::make_shared<std::atomic_bool>(false);
    auto result = std::make_shared<ComposedResult>();

    ComposedExportRequest request;
    request.ffmpegPath = locateExecutable(QStringLiteral("ffmpeg"));
    request.sourcePath = sourcePath;
    request.outputPath = m_tempOutputPath;
    request.intermediatePath =
        m_tempDir->filePath(m_gifOptions ? QStringLiteral("composed-gif.mkv") : QStringLiteral("composed-silent.mp4"));
    request.mixPath = m_tempDir->filePath(QStringLiteral("tracks.mkv"));
    request.segments = segments;
    request.overlays = overlays;
    request.presentation = presentation;
    request.cursorTrack = cursorTrack;
    request.tracks = tracks;
    request.media = m_media;
    request.expectAudio = m_expectAudio;
    request.outputSize = m_outputSize;
    request.options = m_options;
    request.gifOptions = m_gifOptions;

    // The worker measures its time limits on the desktop layer's clock: the
    // layer is chosen here, on the GUI thread, should nothing have used it yet.
    os::activeBackend();
    const ExportCancelFlag runFlag = m_cancelFlag;
    m_worker.reset(QThread::create([this, request = std::move(request), runFlag, result] {
        *result = runComposedExport(request, runFlag, [this, runFlag](int percent) {
            postWorkerProgress(runFlag, percent);
        });
    }));
    m_worker->setObjectName(QStringLiteral("videoExportWorker"));
    // Queued to this thread: the result is read only once the thread is done.
    connect(m_worker.get(), &QThread::finished, this,
        [this, runFlag, result] { onWorkerFinished(*result, runFlag); });
    m_watchdog.start(m_stalledLimitMs);
    m_worker->start(QThread::InheritPriority);
    Q_EMIT progress(0);
    return true;
}

void VideoExportJob::postWorkerProgress(const ExportCancelFlag& runFlag, int percent)
{
    QMetaObject::invokeMethod(
        this, [this, runFlag, percent] { onWorkerProgress(runFlag, percent); }, Qt::QueuedConnection);
}

void VideoExportJob::onWorkerProgress(const ExportCancelFlag& runFlag, int percent)
{
    // Values of an ended or cancelled run arrive late; they are not shown.
    if (!m_running || runFlag != m_cancelFlag || runFlag->load())
        return;
    m_watchdog.start(m_stalledLimitMs);
    Q_EMIT progress(percent);
}

void VideoExportJob::onWorkerFinished(const ComposedResult& result, const ExportCancelFlag& runFlag)
{
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    if (runFlag != m_cancelFlag)
        return;
    m_cancelFlag.reset();
    if (!m_running || result.cancelled || runFlag->load()) {
        if (m_process.state() == QProcess::NotRunning)
            m_tempDir.reset();
        return;
    }
    if (result.error.isEmpty()) {
        startVerification();
        return;
    }
    fail(result.error);
}

} // namespace orvanthelix
