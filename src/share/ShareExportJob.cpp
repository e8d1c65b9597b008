/*
 * Runs one export at a time, choosing the image or the video path in start and reporting outcomes
 * through finish. An image render cannot be stopped, so its result carries the m_generation value
 * of its run and is dropped if that is outdated. The video job's signals are taken over only while
 * m_running is set, except for progress, which is passed straight on.
 */
#include "share/ShareExportJob.h"

#include "document/RasterExport.h"
#include "video/export/VideoExportJob.h"
#include "video/export/VideoExportOptions.h"

#include <QColor>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace orvanthelix {

ShareExportJob::ShareExportJob(QObject* parent)
    : QObject(parent)
    , m_video(new VideoExportJob(this))
{
    connect(m_video, &VideoExportJob::completed, this, [this](const QString& path) {
        if (m_running)
            finish(Outcome::Completed, path);
    });
    connect(m_video, &VideoExportJob::failed, this, &ShareExportJob::onVideoFailed);
    connect(m_video, &VideoExportJob::cancelled, this, [this] {
        if (m_running)
            finish(Outcome::Cancelled, QString());
    });
    connect(m_video, &VideoExportJob::progress, this, &ShareExportJob::progress);
}

ShareExportJob::~ShareExportJob()
{
    // Disconnected before cancel, so that a cancelled signal from the video job cannot reach
    // finish while this object is being destroyed.
    m_video->disconnect(this);
    m_video->cancel();
    m_folder.reset();
    delete m_video;
}

bool ShareExportJob::start(const ShareContent& content, const QString& outputPath,
    std::shared_ptr<QTemporaryDir> folder)
{
    if (m_running || m_video->isRunning() || outputPath.isEmpty())
        return false; // the folder reference goes with the argument
    // Each accepted run gets a new number. If image run 4 is cancelled, the counter goes to 5 and
    // the next start makes it 6, so the late result of run 4 matches nothing.
    ++m_generation;
    m_running = true;
    m_folder = std::move(folder);
    if (!content.isVideo()) {
        startImage(content, outputPath);
        return true;
    }
    return startVideo(content, outputPath);
}

void ShareExportJob::startImage(const ShareContent& content, const QString& outputPath)
{
    const quint64 generation = m_generation;
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture, so that a very quick render cannot finish unnoticed.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, generation, outputPath] {
        const QString result = watcher->result();
        watcher->deleteLater();
        if (generation != m_generation || !m_running)
            return;
        // The task reports success as an empty string, which is why it replaces an empty error
        // with a general text: otherwise a failure without a message would count as completed.
        if (result.isEmpty())
            finish(Outcome::Completed, outputPath);
        else
            finish(Outcome::Failed, result);
    });
    // The task holds its own folder reference, so a cancelled render still
    // has somewhere to write until it ends.
    watcher->setFuture(QtConcurrent::run(
        [document = content.document, outputPath, folder = m_folder]() -> QString {
            QString error;
            if (exportRasterImage(outputPath, document, QByteArrayLiteral("PNG"), QColor(Qt::white), &error))
                return {};
            return error.isEmpty() ? ShareExportJob::tr("Die Datei zum Teilen konnte nicht vorbereitet werden.")
                                   : error;
        }));
}

bool ShareExportJob::startVideo(const ShareContent& content, const QString& outputPath)
{
    VideoExportOptions options;
    options.resolution = QSize();
    options.quality = 3;
    options.audio = true;
    // A failed signal that arrives while the flag is set comes from inside the video job's start;
    // onVideoFailed then only stores it.
    m_inVideoStart = true;
    m_videoRefused = false;
    m_videoRefusal.clear();
    const bool started = m_video->start(content.videoPath, outputPath, content.segments, content.media,
        content.overlays, content.presentation, content.cursorTrack, options, content.mediaTracks);
    m_inVideoStart = false;
    if (started)
        return true;
    // Refused without a reason: the run is undone and start returns false, with no signal to
    // follow.
    if (!m_videoRefused) {
        m_running = false;
        m_folder.reset();
        return false;
    }
    // The video job refused the request and said why: that reason is this
    // run's one failure, delivered like every other outcome after start.
    const quint64 generation = m_generation;
    // Queued so that failed comes after start has returned. A cancel in between raises the
    // generation, and the stored refusal is then dropped.
    QMetaObject::invokeMethod(this, [this, generation, message = m_videoRefusal] {
        if (generation == m_generation && m_running)
            finish(Outcome::Failed, message);
    }, Qt::QueuedConnection);
    return true;
}

void ShareExportJob::onVideoFailed(const QString& message)
{
    if (m_inVideoStart) {
        m_videoRefused = true;
        m_videoRefusal = message;
        return;
    }
    if (m_running)
        finish(Outcome::Failed, message);
}

void ShareExportJob::cancel()
{
    if (!m_running)
        return;
    // The run stays active until the video job confirms; isRunning remains true until then. In the
    // other case finish emits cancelled before this call returns.
    if (m_video->isRunning()) {
        m_video->cancel(); // its cancelled arrives through the forwarding
        return;
    }
    ++m_generation;
    finish(Outcome::Cancelled, QString());
}

void ShareExportJob::finish(Outcome outcome, const QString& text)
{
    // Cleared before the signal, and m_folder moved into a local, so that a receiver can start the
    // next export from its slot without its folder being released here.
    m_running = false;
    // Held until the receivers have returned: the file lives in the folder.
    const std::shared_ptr<QTemporaryDir> folder = std::move(m_folder);
    switch (outcome) {
    case Outcome::Completed:
        emit completed(text);
        break;
    case Outcome::Failed:
        emit failed(text);
        break;
    case Outcome::Cancelled:
        emit cancelled();
        break;
    }
}

} // namespace orvanthelix
