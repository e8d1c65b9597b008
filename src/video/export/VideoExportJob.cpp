// The export job's run: starting a request on its route, the child process,
// the watchdog, and how a run ends by cancel, failure or destruction.
#include "video/export/VideoExportJob.h"

#include "ocr/ExecutableLookup.h"
#include "video/export/FilterGraphExport.h"
#include "video/export/VideoExportRoute.h"
#include "video/recording/FfmpegSpellings.h"

#include <QFileInfo>

namespace orvanthelix {

// One QProcess serves the encoding and the later check of its result, so its signals are connected
// once here and the output handler tells the phases apart by m_running and m_verifying.
VideoExportJob::VideoExportJob(QObject* parent)
    : QObject(parent)
{
    m_watchdog.setObjectName(QStringLiteral("videoExportWatchdog"));
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this,
        [this] { fail(tr("Die Videoverarbeitung antwortet nicht mehr.")); });
    connect(&m_process, &QProcess::errorOccurred, this, &VideoExportJob::onProcessError);
    connect(&m_process, &QProcess::readyReadStandardError, this, &VideoExportJob::onProcessErrorOutput);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &VideoExportJob::onProcessOutput);
    connect(&m_process, &QProcess::finished, this, &VideoExportJob::onProcessFinished);
}

// The order matters. The cancel flag is set before the wait, as the worker would otherwise be
// waited for until it had finished its work. The child is cut off from the handlers before it is
// killed, so its end starts nothing further, and it is waited for at most one second. The working
// folder goes last, after those who write into it.
VideoExportJob::~VideoExportJob()
{
    m_watchdog.stop();
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    if (m_worker) {
        // Its end and its last progress values would reach a job that is gone.
        m_worker->disconnect(this);
        m_worker->wait();
        m_worker.reset();
    }
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    m_copyTarget.reset();
    m_copySource.reset();
    m_tempDir.reset();
}

void VideoExportJob::setTimeLimits(int stalledMs, int verificationMs)
{
    m_stalledLimitMs = stalledMs;
    m_verificationLimitMs = verificationMs;
}

// Stays true after a cancel or failure until the worker is gone and the killed process has ended,
// although m_running is already false. A new run would otherwise share m_process, m_worker and
// m_tempDir with the remains of the old one.
bool VideoExportJob::isBusy() const
{
    return m_running || m_worker || m_process.state() != QProcess::NotRunning;
}

bool VideoExportJob::start(const QString& sourcePath, const QString& targetPath,
    const QList<VideoSegment>& segments, const VideoMediaInfo& media, const QList<VideoOverlay>& overlays,
    const VideoPresentation& presentation, const VideoCursorTrack& cursorTrack, const VideoExportOptions& options,
    const QList<MediaTrack>& tracks)
{
    if (isBusy())
        return false;
    if (!options.isValid()) {
        Q_EMIT failed(tr("Die Exportoptionen sind ungültig."));
        return false;
    }
    QSize frameSize;
    if (!prepare(sourcePath, targetPath, segments, media, overlays, presentation, cursorTrack, std::nullopt, tracks,
            &frameSize))
        return false;
    m_options = options;
    m_expectAudio = options.audio && hasExportAudio(tracks, media);
    m_outputSize = exportOutputSize(frameSize, options);
    // An absolute path cannot be taken by ffmpeg for an option or a protocol, as "-x" or "pipe:1"
    // could.
    const QString absoluteSource = QFileInfo(sourcePath).absoluteFilePath();
    if (chooseExportRoute(overlays, presentation, cursorTrack, media, tracks) == VideoExportRoute::Composed)
        return startComposed(absoluteSource, segments, overlays, presentation, cursorTrack, tracks);
    return startFilterGraph(absoluteSource, segments, overlays);
}

bool VideoExportJob::startGif(const QString& sourcePath, const QString& targetPath,
    const QList<VideoSegment>& segments, const VideoMediaInfo& media, const QList<VideoOverlay>& overlays,
    const VideoPresentation& presentation, const VideoCursorTrack& cursorTrack, const VideoGifOptions& options,
    const QList<MediaTrack>& tracks)
{
    if (isBusy())
        return false;
    QSize frameSize;
    if (!prepare(sourcePath, targetPath, segments, media, overlays, presentation, cursorTrack, options, tracks,
            &frameSize))
        return false;
    m_outputSize = gifFrameSize(frameSize, options.longEdge);
    m_expectAudio = false;
    // A GIF is always composed frame by frame.
    return startComposed(QFileInfo(sourcePath).absoluteFilePath(), segments, overlays, presentation, cursorTrack,
        tracks);
}

// For refusals before m_running is set, where fail would stay silent. The folder goes before the
// signal, so a receiver that starts another export at once does not lose its new folder.
bool VideoExportJob::refuse(const QString& message)
{
    m_tempDir.reset();
    Q_EMIT failed(message);
    return false;
}

bool VideoExportJob::startFilterGraph(const QString& sourcePath, const QList<VideoSegment>& segments,
    const QList<VideoOverlay>& overlays)
{
    const FilterGraphRequest request{segments, m_media, overlays, m_expectAudio, m_outputSize};
    FilterGraphPlan plan;
    QString error;
    if (!planFilterGraph(request, m_tempDir->path(), &plan, &error))
        return refuse(error);
    // A long edit's graph passes the length one argument may have.
    const QStringList arguments =
        filterGraphScriptArguments(filterGraphArguments(request, plan, m_options, sourcePath, m_tempOutputPath),
            m_tempDir->filePath(QStringLiteral("filter-graph.txt")));
    if (arguments.isEmpty())
        return refuse(tr("Im Zielordner kann keine Exportdatei angelegt werden."));

    // The run counts as started before the process does: a failed start can reach fail from within
    // startProcess, and fail ignores a job that is not running. For the same reason the watchdog
    // starts first, so that endRun can stop it.
    m_running = true;
    m_verifying = false;
    m_copying = false;
    m_probeOutput.clear();
    m_processErrors.clear();
    m_progressLines = ExportProgressReader(m_expectedDurationMs);
    m_watchdog.start(m_stalledLimitMs);
    startProcess(QStringLiteral("ffmpeg"), arguments);
    if (!m_running) // the program could not be started at all
        return false;
    Q_EMIT progress(0);
    return true;
}

void VideoExportJob::startProcess(const QString& program, const QStringList& arguments)
{
    m_processErrors.restartDecoding();
    // Standard output carries progress lines or the probe's answer to be parsed, so error text
    // must not be mixed in.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(locateExecutable(program), arguments, QIODevice::ReadWrite);
}

void VideoExportJob::cancel()
{
    if (!m_running)
        return;
    endRun();
    Q_EMIT cancelled();
}

void VideoExportJob::fail(const QString& message)
{
    if (!m_running)
        return;
    endRun();
    Q_EMIT failed(message);
}

// m_running is cleared first, so whatever the kill sets off finds an idle job and reports no
// second outcome; cancel and fail emit after this returns. kill does not wait for the end, and the
// worker merely gets its flag set, so both may outlast this call, a time that isBusy covers.
void VideoExportJob::endRun()
{
    m_running = false;
    m_verifying = false;
    m_copying = false;
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    m_watchdog.stop();
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
    // An uncommitted save file removes what it wrote; the target stays.
    m_copyTarget.reset();
    m_copySource.reset();
    // A killed process or the ending worker still writes into the folder
    // until it has ended.
    if (!m_worker && m_process.state() == QProcess::NotRunning)
        m_tempDir.reset();
}

void VideoExportJob::onProcessError(QProcess::ProcessError error)
{
    // A program that could not be started emits no finished signal, so this error has to end the
    // run here; a crash is followed by finished.
    if (error == QProcess::FailedToStart)
        fail(tr("FFmpeg/ffprobe konnte nicht gestartet werden."));
}

void VideoExportJob::onProcessErrorOutput()
{
    m_processErrors.append(m_process.readAllStandardError());
}

void VideoExportJob::onProcessOutput()
{
    // Read even when idle, so that late output of a killed process does not stay in the buffer.
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (!m_running)
        return;
    if (m_verifying) {
        appendProbeOutput(bytes);
        return;
    }
    // Output during encoding restarts the countdown, so the default of 120,000 ms means two
    // minutes of silence, not of total run time.
    m_watchdog.start(m_stalledLimitMs);
    for (const int percent : m_progressLines.read(bytes)) {
        if (!m_running) // a receiver ended the run
            return;
        Q_EMIT progress(percent);
    }
}

} // namespace orvanthelix
