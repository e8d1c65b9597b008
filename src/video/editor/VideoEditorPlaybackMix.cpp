// Which file and which sound the main player plays for the edit.

#include "video/editor/VideoEditor.h"

#include "video/export/TrackMixBuilder.h"

#include <QAudioOutput>
#include <QMediaMetaData> // audioTracks() lists them
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace orvanthelix {

bool VideoEditor::updatePlaybackMix()
{
    if (m_loading || m_videoPath.isEmpty())
        return false;
    const std::optional<QList<MediaTrack>>& edited = m_timeline.editedTracks();

    QList<MediaTrack> audio = canonicalMixTracks(m_timeline.mediaTracks());
    audio.removeIf([](const MediaTrack& track) { return track.kind != MediaTrackAudio; });
    // The recording plays one enabled recorded sound stream itself; edited
    // tracks and several streams need a mix, which is not rendered here, so
    // those play silent.
    const int direct = !edited && audio.size() == 1 ? audio.constFirst().clips.constFirst().stream : -1;
    const bool videoChanges = m_playbackSourcePath != m_videoPath;
    const QList<MediaTrack> playedTracks = edited.value_or(QList<MediaTrack>());
    const bool changed = playedTracks != m_playbackInfo.tracks || videoChanges || direct != m_activeAudioStream;

    m_playbackSegments.clear();
    m_playbackInfo.tracks = playedTracks;
    m_playbackInfo.hasAudio = !audio.isEmpty();
    m_activeAudioStream = direct;

    if (videoChanges) {
        m_playbackSourcePath.clear();
        m_player->stop();
        m_player->setSource(QUrl());
        m_videoSink->setVideoFrame(QVideoFrame());
        setPlaybackSource(m_videoPath, -1);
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
