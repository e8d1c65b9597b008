// Small pictures of inserted video clips and of the camera clip: one ffmpeg
// run per file and stream, at most two at a time, kept for as long as the
// video stays open (a failure too, so that it is not tried again).

#include "video/editor/VideoEditor.h"

#include "ocr/ExecutableLookup.h"
#include "video/recording/FfmpegSpellings.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QFileInfo>
#include <QTimer>

namespace orvanthelix {

// Fetches a single small JPEG per file and stream from an ffmpeg process that writes to standard
// output. requestClipThumbnail() answers from the cache or starts a run; the finished handler only
// stores the picture and schedules a lane layout, so a lane receives it on a later request. The
// cache and the set of pending runs share one key, and every way a run can end must release its
// pending entry. The seek time is in seconds, so an in point of 1500 ms becomes "1.500".
QStringList VideoEditor::clipThumbnailArguments(const QString& file, const MediaClip& clip)
{
    return QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")}
        + ffmpegFileInputOptions(FfmpegFileFormat::UserMedia)
        + QStringList{QStringLiteral("-ss"), QString::number(double(clip.inMs) / 1000, 'f', 3),
            QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), file, QStringLiteral("-map"),
            QStringLiteral("0:v:%1").arg(clip.stream), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-vf"), QStringLiteral("scale=160:90:force_original_aspect_ratio=decrease"),
            QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
            QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("pipe:1")};
}

void VideoEditor::requestClipThumbnail(VideoFilmstrip* lane, const MediaClip& clip)
{
    const QString file = clip.path.isEmpty() ? m_videoPath : clip.path;
    // The in point is not part of the key, so clips of the same file and stream share the picture
    // of whichever was requested first.
    const QString key = file + QLatin1Char('\n') + QString::number(clip.stream);
    if (const auto cached = m_clipThumbnails.constFind(key); cached != m_clipThumbnails.cend()) {
        // The lane files the picture under the clip's own path, which is empty for clips of the
        // open video, not under the resolved file.
        lane->clipThumbnails().insert(clip.path, *cached);
        lane->update();
        return;
    }
    // A request over the limit is dropped, not queued; it has to be made again later.
    if (file.isEmpty() || m_pendingClipThumbnails.contains(key)
        || m_pendingClipThumbnails.size() >= kMaxClipThumbnailRuns)
        return;
    // A path of a restored edit may name anything; ffmpeg only opens files.
    if (!QFileInfo(file).isFile()) {
        m_clipThumbnails.insert(key, QImage());
        return;
    }

    m_pendingClipThumbnails.insert(key);
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // As a child of the process, the timer goes away with it.
    auto* kill = new QTimer(process);
    kill->setObjectName(QStringLiteral("videoClipThumbnailTimer"));
    kill->setSingleShot(true);
    connect(kill, &QTimer::timeout, process, &QProcess::kill);
    // Reading and discarding keeps error output from piling up in the process object.
    connect(process, &QProcess::readyReadStandardError, process, [process] { process->readAllStandardError(); });
    // A process that fails to start never emits finished, so it is cleaned up here. Other errors
    // are left to the finished handler, a kill by the timer included.
    connect(process, &QProcess::errorOccurred, this, [this, process, key](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_pendingClipThumbnails.remove(key);
        m_clipThumbnails.insert(key, QImage());
        process->deleteLater();
    });
    const QString videoPath = m_videoPath;
    connect(process, &QProcess::finished, this,
        [this, process, key, videoPath](int exitCode, QProcess::ExitStatus status) {
            const QByteArray output = process->readAllStandardOutput();
            process->deleteLater();
            m_pendingClipThumbnails.remove(key);
            // Another video was opened meanwhile: the pending entry is released, but the picture
            // is not cached.
            if (videoPath != m_videoPath)
                return;
            // The exit code means something only after a normal exit, so both are checked.
            const bool ok = status == QProcess::NormalExit && exitCode == 0;
            m_clipThumbnails.insert(key, ok ? QImage::fromData(output, "JPEG") : QImage());
            scheduleLaneLayout();
        });
    process->start(
        locateExecutable(QStringLiteral("ffmpeg")), clipThumbnailArguments(file, clip), QIODevice::ReadWrite);
    // Still valid if start() failed at once, since deleteLater() deletes the process and its timer
    // only back in the event loop.
    kill->start(kClipThumbnailLimitMs);
}

} // namespace orvanthelix
