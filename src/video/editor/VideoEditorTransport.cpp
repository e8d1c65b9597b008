// Play and pause, the player's state and errors, frame steps and the jumps
// to clip edges.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/editor/TransportIcons.h"
#include "video/tools/VideoToolsPanel.h"

#include <QApplication>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVideoSink>

#include <algorithm>
#include <cstdlib>

namespace orvanthelix {

// Controls m_player and moves the playhead. togglePlayback prepares the position and asks for play
// or pause; handlePlaybackState then reacts to the state the player reports and brings button,
// webcam player, tick and preview audio into line. Frame steps, lane seeks and edge jumps pause
// first and then go through seekTimeline.
void VideoEditor::pause()
{
    if (isPlaying())
        m_player->pause();
}

void VideoEditor::togglePlayback()
{
    // Open interactions are ended and pending edits committed before the busy check, and also when
    // the click only pauses.
    m_annotationView->cancelColorPick();
    m_annotationView->finishPendingDrag();
    commitPendingEdits();
    if (m_playbackSourcePath.isEmpty() || isEditingBusy())
        return;
    if (isPlaying()) {
        m_player->pause();
        return;
    }
    if (m_scrubDragActive || m_seekPending) {
        cancelScrub(true);
        seekTimeline(m_playheadMs);
    }
    // Playing from the end starts over.
    if (m_playheadMs >= m_timeline.editedDurationMs())
        seekTimeline(0);
    // GStreamer rewinds a player paused after the end of its media to 0
    // while the frame on display still shows the playhead: play from there.
    if (isPlayerSettled() && !m_awaitingSeekLanding
        && std::abs(m_player->position() - m_requestedSourceMs)
            > std::max<qint64>(2 * m_timeline.frameDurationMs(), 120)) {
        // With 33 ms frames the tolerance is max(66, 120) = 120 ms; with 100 ms frames it is 200
        // ms.
        m_awaitingSeekLanding = true;
        m_player->setPosition(seekPositionFor(m_requestedSourceMs));
    }
    m_player->play();
}

void VideoEditor::handlePlaybackState(QMediaPlayer::PlaybackState state)
{
    const bool playing = state == QMediaPlayer::PlayingState;
    if (playing)
        m_annotationView->cancelColorPick();
    m_annotationView->setPresentationElementInteractive(!playing && !m_hostBusy);
    showPlaybackState(playing);

    if (!playing) {
        if (m_webcamPlayer)
            m_webcamPlayer->pause();
        m_playbackTick.stop();
        // Handles the sink's current frame once more, now that playback has stopped.
        handleVideoFrame(m_videoSink->videoFrame());
    } else {
        // Repeats the check from togglePlayback for a scrub still open when the player reports
        // playing.
        if (m_scrubDragActive || m_seekPending) {
            cancelScrub(true);
            seekTimeline(m_playheadMs);
        }
        m_pausedAtSeek = false;
        if (m_webcamPlayer) {
            // The webcam player is brought to the main player's position before it starts.
            followWebcam(m_player->position(), true);
            m_webcamPlayer->play();
        }
        m_playbackTick.start();
    }
    syncPreviewAudio(true);
}

void VideoEditor::showPlaybackState(bool playing)
{
    m_playButton->setIcon(transportIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay, palette()));
    m_playButton->setText(playing ? tr("Pause") : tr("Abspielen"));
    m_playButton->setToolTip(
        playing ? tr("Videovorschau pausieren (Leertaste)") : tr("Videovorschau abspielen (Leertaste)"));
    m_playButton->setAccessibleName(m_playButton->toolTip());
}

void VideoEditor::handlePlayerError(QMediaPlayer::Error error, const QString& text)
{
    if (error != QMediaPlayer::NoError)
        reportFailure(tr("Die Vorschau konnte nicht abgespielt werden: %1").arg(text), NoticeKind::Preview);
}

void VideoEditor::stepFrames(int frames)
{
    pause();
    // Three frames of 40 ms from 1000 lead to 1120; a negative count steps back.
    seekTimeline(m_playheadMs + frames * m_timeline.frameDurationMs());
}

void VideoEditor::seekFromLane(qint64 timelineMs)
{
    pause();
    seekTimeline(timelineMs);
}

void VideoEditor::jumpToBoundary(bool forward)
{
    if (m_videoPath.isEmpty() || isBlocked())
        return;
    pause();
    // Starts at the far end and is narrowed to the nearest edge: from 5000 with edges at 2000,
    // 7000 and 9000, forward gives 7000 and backward 2000. Without a nearer edge the far end
    // remains.
    qint64 target = forward ? m_timeline.editedDurationMs() : 0;
    // With Ctrl straight to the end or the start.
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier)) {
        for (const MediaTrack& track : m_timeline.mediaTracks()) {
            if (!track.enabled)
                continue;
            for (const MediaClip& clip : track.clips) {
                // A clip's end is its start plus its trimmed length: start 1000, in 500, out 2500
                // gives 3000.
                for (const qint64 edge : {clip.startMs, clip.startMs + clip.outMs - clip.inMs}) {
                    // Strict comparisons leave out an edge right at the playhead, so a repeated
                    // jump moves on.
                    if (forward && m_playheadMs < edge && edge < target)
                        target = edge;
                    else if (!forward && target < edge && edge < m_playheadMs)
                        target = edge;
                }
            }
        }
    }
    seekTimeline(target);
}

} // namespace orvanthelix
