// What the main player plays, and the time mapping over the segments it
// walks through.

#include "video/editor/VideoEditor.h"

#include <QMediaPlayer>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVideoFrame>

namespace orvanthelix {

void VideoEditor::setPlaybackSource(const QString& path, qint64 durationOverrideMs)
{
    m_playbackInfo.durationMs = m_mediaInfo.durationMs;
    m_playbackInfo.webcamStreamIndex = m_mediaInfo.webcamStreamIndex;
    m_playbackInfo.webcamVideoOrdinal = m_mediaInfo.webcamVideoOrdinal;
    m_playbackInfo.webcamDurationMs = m_mediaInfo.webcamDurationMs;
    if (durationOverrideMs >= 0) {
        // A rendered mix carries the camera as its second video stream.
        m_playbackInfo.durationMs = durationOverrideMs;
        if (m_mediaInfo.hasWebcam()) {
            m_playbackInfo.webcamStreamIndex = 1;
            m_playbackInfo.webcamVideoOrdinal = 1;
            m_playbackInfo.webcamDurationMs = durationOverrideMs;
        }
    }

    m_playButton->setText(tr("Abspielen"));
    m_playbackSourcePath = path;
    m_player->setSource(QUrl::fromLocalFile(path));
    applyPlaybackAudio();

    updateControls();
    statusBar()->clearMessage();
    Q_EMIT editorStateChanged();
}

int VideoEditor::playbackSegmentCount() const
{
    return playbackSegmentMap().count();
}

int VideoEditor::playbackSegmentAt(qint64 timelineMs) const
{
    return playbackSegmentMap().segmentAt(timelineMs);
}

qint64 VideoEditor::playbackSegmentStartMs(int index) const
{
    return playbackSegmentMap().startMs(index);
}

VideoSegment VideoEditor::playbackSegmentSource(int index) const
{
    return playbackSegmentMap().source(index);
}

qint64 VideoEditor::playbackSourceTimeAt(qint64 timelineMs, int index) const
{
    return playbackSegmentMap().sourceTimeAt(timelineMs, index);
}

qint64 VideoEditor::playbackTimelineTimeAt(int index, qint64 sourceMs) const
{
    return playbackSegmentMap().timelineTimeAt(index, sourceMs);
}

bool VideoEditor::isPlaybackWebcamVisibleAt(qint64 timelineMs) const
{
    return m_playbackInfo.hasWebcam() && isWebcamVisibleAt(m_playbackInfo.tracks, timelineMs);
}

QImage VideoEditor::playbackFrameImage(const QVideoFrame& frame, qint64 timelineMs) const
{
    if (!m_blackFrame.isNull() && playbackSegmentMap().showsGapAt(timelineMs))
        return m_blackFrame;
    return m_currentSourceFrame.isNull() ? frame.toImage() : m_currentSourceFrame;
}

} // namespace orvanthelix
