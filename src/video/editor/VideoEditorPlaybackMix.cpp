// Which file and which sound the main player plays for the edit.

#include "video/editor/VideoEditor.h"

#include "video/editor/PlaybackMixPlan.h"
#include "video/editor/VideoNoticeBar.h"

#include <QAudioOutput>
#include <QMediaMetaData> // audioTracks() lists them
#include <QMediaPlayer>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

namespace orvanthelix {

bool VideoEditor::updatePlaybackMix()
{
    if (m_loading || m_videoPath.isEmpty())
        return false;
    const PlaybackMixPlan plan = planPlaybackMix(m_timeline, m_mediaInfo);
    const qint64 duration = plan.durationMs;

    // A render in use or on its way serves as long as it holds the same
    // tracks and (for the picture) reaches far enough.
    const bool videoChanges = plan.needsVideoRender
        ? plan.videoTracks != m_videoRender.tracks || duration > m_videoRender.durationMs
        : m_playbackSourcePath != m_videoPath;
    const bool audioChanges = plan.needsAudioRender()
        ? plan.audioTracks != m_audioRender.tracks || duration != m_audioRender.durationMs
        : m_audioRender.durationMs >= 0;
    const bool changed = plan.editedTracks != m_playbackInfo.tracks || videoChanges || audioChanges
        || plan.directAudioStream != m_activeAudioStream;

    m_playbackSegments = plan.segments;
    m_playbackInfo.tracks = plan.editedTracks;
    m_playbackInfo.hasAudio = !plan.audioTracks.isEmpty();
    m_activeAudioStream = plan.directAudioStream;

    if (audioChanges) {
        stopPreviewAudio();
        cancelTrackRender(m_audioRender);
        if (plan.needsAudioRender())
            scheduleTrackRender(m_audioRender, plan.audioTracks, duration);
        else
            m_noticeBar->clearNoticeOfKind(NoticeKind::MixedAudio);
    }
    if (videoChanges) {
        // The frame on display belongs to the file played until now; a video
        // just opened has forgotten the one before already.
        if (!std::exchange(m_playbackSourcePath, QString()).isEmpty())
            forgetFrame();
        m_seekPendingUntilLoaded = false;
        m_player->stop();
        m_player->setSource(QUrl());
        m_videoSink->setVideoFrame(QVideoFrame());
        releaseWebcamPlayer();
        cancelTrackRender(m_videoRender);
        if (plan.needsVideoRender) {
            m_playButton->setText(tr("Vorbereiten …"));
            statusBar()->showMessage(tr("Medienspuren werden für die Wiedergabe vorbereitet …"));
            scheduleTrackRender(m_videoRender, plan.videoTracks, duration);
        } else {
            setPlaybackSource(m_videoPath, -1);
            m_noticeBar->clearNoticeOfKind(NoticeKind::PlaybackMix);
        }
    }
    applyPlaybackAudio();
    return changed;
}

void VideoEditor::applyPlaybackAudio()
{
    m_player->setAudioOutput(m_activeAudioStream >= 0 ? m_audioOutput : nullptr);
    // A player still loading gets its track with its first frame (followPlayerTracks).
    if (m_mainFrameTimes.isSettled() && m_player->playbackState() != QMediaPlayer::StoppedState
        && m_activeAudioStream < int(m_player->audioTracks().size())
        && m_player->activeAudioTrack() != m_activeAudioStream)
        m_player->setActiveAudioTrack(m_activeAudioStream);
}

void VideoEditor::followPlayerTracks()
{
    // The tracks of a file are known once the player has looked into it.
    if (m_playbackSourcePath.isEmpty() || m_player->source() != QUrl::fromLocalFile(m_playbackSourcePath))
        return;
    // Not before the first frame after loading: Qt 6.4's GStreamer player
    // flushes for a track chosen while it is stopped or still prerolling,
    // which deadlocks with a prerolling sound sink (seen inside the pause
    // after loading). Once the first frame is there the pipeline stands.
    if (m_player->playbackState() == QMediaPlayer::StoppedState || !m_mainFrameTimes.isSettled())
        return;
    if (!m_player->videoTracks().isEmpty() && m_player->activeVideoTrack() != 0)
        m_player->setActiveVideoTrack(0);
    applyPlaybackAudio();
}

} // namespace orvanthelix
