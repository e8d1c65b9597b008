// Source thumbnails: seventeen pictures of the opened recording, one ffmpeg
// run after the other, paused while the playhead is dragged or a seek made
// then is pending.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "ocr/ExecutableLookup.h"
#include "video/editor/SourceThumbnails.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryDir>

namespace orvanthelix {

namespace {

QString thumbnailFile(const QTemporaryDir& directory, int index)
{
    return directory.filePath(QString::number(index) + QStringLiteral(".jpg"));
}

} // namespace

void VideoEditor::startSourceThumbnails()
{
    m_filmstrip->clearThumbnails();
    m_thumbnailIndex = 0;
    m_thumbnailDirectory = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("orvanthelix-thumbnails-XXXXXX")));
    if (m_thumbnailDirectory->isValid())
        runNextSourceThumbnail();
}

qint64 VideoEditor::sourceThumbnailTime(int index) const
{
    return sourceThumbnailTimeMs(index, m_mediaInfo.durationMs, m_mediaInfo.fps);
}

void VideoEditor::runNextSourceThumbnail()
{
    if (!m_thumbnailDirectory || m_thumbnailIndex > kLastSourceThumbnail || m_scrubDragActive || m_seekPending
        || m_thumbnailProcess.state() != QProcess::NotRunning)
        return;
    // The file as it is now, one argument of its own; a recording that went
    // away gives no more pictures.
    const QString source = QFileInfo(m_videoPath).canonicalFilePath();
    const QString program = locateExecutable(QStringLiteral("ffmpeg"));
    if (source.isEmpty() || program.isEmpty())
        return;
    m_thumbnailProcess.start(program,
        sourceThumbnailArguments(source, m_thumbnailIndex, sourceThumbnailTime(m_thumbnailIndex),
            thumbnailFile(*m_thumbnailDirectory, m_thumbnailIndex)),
        QIODevice::ReadWrite);
    m_thumbnailWatchdog.start();
}

void VideoEditor::finishSourceThumbnail(int exitCode, QProcess::ExitStatus status)
{
    m_thumbnailWatchdog.stop();
    if (!m_thumbnailDirectory)
        return;
    if (status == QProcess::NormalExit && exitCode == 0) {
        const QImage picture(thumbnailFile(*m_thumbnailDirectory, m_thumbnailIndex));
        // The first picture stands in for the preview until the player has a frame.
        if (!picture.isNull() && m_thumbnailIndex == 0 && m_playbackSourcePath == m_videoPath && !m_frameKnown
            && m_playheadMs == 0 && !isPlaying()) {
            m_currentSourceFrame
                = picture.scaled(m_mediaInfo.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_annotationView->refresh();
        }
        if (!picture.isNull())
            m_filmstrip->setThumbnail(sourceThumbnailTime(m_thumbnailIndex), picture);
    }
    ++m_thumbnailIndex;
    runNextSourceThumbnail();
}

void VideoEditor::stopSourceThumbnails()
{
    m_thumbnailWatchdog.stop();
    // Gone first, so that the end of a killed run takes no picture.
    m_thumbnailDirectory.reset();
    endProcess(m_thumbnailProcess);
}

} // namespace orvanthelix
