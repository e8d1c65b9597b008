// What the main player plays, the time mapping over the segments it walks
// through, seeking, and following the player while it plays.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdlib>

namespace orvanthelix {

// Loads a file into the main player. A negative override means the recording itself with its own
// streams and length; zero or more is the length of a rendered mix.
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
    // The source time is checked as well because a playhead at 0 can still need a seek: if the
    // first 4000 ms were cut away, the edit starts at 4000 in the file.
    m_seekPendingUntilLoaded = m_playheadMs > 0 || playheadSourceMs() > 0;
    // Restarted before the new source is set, so that isPlayerSettled waits for a frame of the new
    // file and not of the last one.
    m_mainFrameTimes.begin();
    m_player->setSource(QUrl::fromLocalFile(path));
    applyPlaybackAudio();
    setupWebcamPlayer();
    handleVideoFrame(m_videoSink->videoFrame());
    if (!m_thumbnailDirectory)
        startSourceThumbnails();

    updateControls();
    statusBar()->clearMessage();
    Q_EMIT editorStateChanged();
}

// While this is false, seekTimeline only notes that a seek is due. The path is also empty while a
// mix is still being rendered.
bool VideoEditor::isPlayerSettled() const
{
    if (m_playbackSourcePath.isEmpty())
        return false;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    // Qt 6.4's GStreamer player drops a seek made while it still prerolls
    // the paused picture after loading: seeks wait for that first frame.
    return status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia
        && !m_mainFrameTimes.awaitsFirstFrame();
}

// Seeks 1 ms past the asked time: a frame that starts at 33.3 ms and is asked for as 33 is sought
// at 34, inside the frame. The result stays below the file's length and never goes negative, so
// 8000 in a file of 8000 gives 7999.
qint64 VideoEditor::seekPositionFor(qint64 sourceMs) const
{
    return std::max<qint64>(std::min(sourceMs + 1, m_playbackInfo.durationMs - 1), 0);
}

// Gives -1 when no segment lies at the playhead. At the end of the edit it steps back one frame,
// from 9000 to 8967 with 33 ms frames, but not before the start of the last segment.
qint64 VideoEditor::playheadSourceMs() const
{
    const int index = playbackSegmentAt(m_playheadMs);
    if (index < 0)
        return -1;
    const qint64 source = playbackSourceTimeAt(m_playheadMs, index);
    // The end of the edit shows its last frame.
    if (m_playheadMs == m_timeline.editedDurationMs())
        return std::max(playbackSegmentSource(index).startMs, source - m_timeline.frameDurationMs());
    return source;
}

qint64 VideoEditor::lastFrameTimelineMs() const
{
    const qint64 duration = m_timeline.editedDurationMs();
    return duration <= 1 ? 0 : duration - 1;
}

// Moves the playhead and brings the player after it: the seek is kept for later while the player
// loads, goes through the scrub scheduling while one is pending, or is issued directly if the
// frame on display does not cover the wanted time.
void VideoEditor::seekTimeline(qint64 timelineMs)
{
    m_annotationView->cancelColorPick();
    if (m_timeline.segments().isEmpty())
        return;
    m_playheadMs = std::clamp<qint64>(timelineMs, 0, m_timeline.editedDurationMs());
    m_segmentIndex = playbackSegmentAt(m_playheadMs);

    const qint64 requested = playheadSourceMs();
    // A pending seek that was already issued for another time no longer counts as issued, so the
    // new target gets its own. During a drag the mark is left alone.
    if (m_seekPending && !m_scrubDragActive && requested != m_requestedSourceMs)
        m_seekIssued = false;
    m_requestedSourceMs = requested;
    m_frameStale = !frameCoversSourceMs(requested);
    // Lets handleMediaStatus ignore an end of media that arrives after a seek made while paused;
    // otherwise the playhead would jump to the end of the edit.
    m_pausedAtSeek = !isPlaying();
    // Until the player gets near the target, advancePlayback must not take its old positions for
    // progress.
    m_awaitingSeekLanding = m_frameStale;

    if (!isPlayerSettled()) {
        m_seekPendingUntilLoaded = true;
    } else if (m_seekPending) {
        scheduleScrubSeek();
    } else if (m_frameStale) {
        const qint64 position = seekPositionFor(m_requestedSourceMs);
        if (m_player->position() != position) {
            m_player->setPosition(position);
            // The webcam player follows once the main frame is there
            // (handleVideoFrame): Qt 6.4's GStreamer players lose a paused
            // seek when the other one is sought while its frame is handed over.
        } else {
            // The player already stands at this position, so there is no main seek for the webcam
            // to follow and it is moved here.
            followWebcam(m_requestedSourceMs, true);
        }
    } else {
        followWebcam(m_requestedSourceMs, true);
    }

    showLanePlayheads();
    m_annotationView->refresh();
    updateControls();
}

void VideoEditor::showLanePlayheads()
{
    m_filmstrip->setPlayhead(m_playheadMs);
    m_audioTrack->setPlayhead(m_playheadMs);
    syncTrackPlayheads();
    m_overlayTrack->setPlayhead(m_playheadMs);
    m_zoomTrack->setPlayhead(m_playheadMs);
}

void VideoEditor::syncTrackPlayheads()
{
    // The filmstrip and the audio lane of the recording are driven directly.
    for (QWidget* widget : std::as_const(m_trackWidgets)) {
        if (widget == m_filmstrip || widget == m_audioTrack)
            continue;
        if (auto* strip = qobject_cast<VideoFilmstrip*>(widget))
            strip->setPlayhead(m_playheadMs);
        else if (auto* audio = qobject_cast<VideoAudioTrack*>(widget))
            audio->setPlayhead(m_playheadMs);
    }
}

void VideoEditor::updateTimeLabel()
{
    m_timeLabel->setText(videoTimeText(m_playheadMs, true) + QStringLiteral(" / ")
        + videoTimeText(m_timeline.editedDurationMs(), true));
}

void VideoEditor::handleMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia) {
        if (isPlaying()) {
            // Must come before followPlayerTracks, which returns without choosing tracks until the
            // frame times are settled.
            m_mainFrameTimes.settleWithoutMeasuring();
            followPlayerTracks();
            return;
        }
        // Paused, the player decodes the picture it stands at; a seek asked
        // for before, and the tracks, follow once that frame is there
        // (handleVideoFrame).
        m_mainFrameTimes.expectFirstFrame(m_player->position());
        m_player->pause();
        return;
    }
    // The end of the file matters only for running playback. While loading, scrubbing or after a
    // seek made in pause, the playhead stays where it was put.
    if (status != QMediaPlayer::EndOfMedia || m_loading || m_videoPath.isEmpty() || m_scrubDragActive
        || m_seekPending || m_pausedAtSeek)
        return;

    if (playbackSegmentMap().usesPlannedSegments() && m_segmentIndex + 1 < playbackSegmentCount()) {
        // The planned file ends before the edit does: play on from the next segment.
        const qint64 generation = m_loadGeneration;
        const int next = m_segmentIndex + 1;
        // Queued so that the seek and play run after the player has finished reporting its status.
        // By then another video may be loaded, the user may have sought in pause or the player may
        // have left the end, so all three are checked again.
        QMetaObject::invokeMethod(
            this,
            [this, generation, next] {
                if (generation != m_loadGeneration || m_pausedAtSeek
                    || m_player->mediaStatus() != QMediaPlayer::EndOfMedia)
                    return;
                seekTimeline(playbackSegmentStartMs(next));
                m_player->play();
            },
            Qt::QueuedConnection);
        return;
    }
    m_playheadMs = m_timeline.editedDurationMs();
    m_filmstrip->setPlayhead(m_playheadMs);
    m_audioTrack->setPlayhead(m_playheadMs);
    syncTrackPlayheads();
    updateControls();
}

// Moves the playhead along with the player's position, and the segment index with it. Nothing
// moves while paused, or before a seek has landed.
void VideoEditor::advancePlayback()
{
    if (m_videoPath.isEmpty() || m_timeline.segments().isEmpty() || m_segmentIndex < 0
        || m_segmentIndex >= playbackSegmentCount())
        return;
    const qint64 position = m_player->position();
    if (m_awaitingSeekLanding) {
        // Two frames, but at least 120 ms: 33 ms frames give 120, 100 ms frames give 200.
        const qint64 tolerance = std::max<qint64>(2 * m_timeline.frameDurationMs(), 120);
        if (std::abs(position - m_requestedSourceMs) > tolerance)
            return;
        m_awaitingSeekLanding = false;
        if (!isPlaying())
            return;
    }
    if (!isPlaying())
        return;

    // A loop, because short segments can pass completely between two position reports. endMs is
    // exclusive, so a position equal to it belongs to what follows.
    while (position >= playbackSegmentSource(m_segmentIndex).endMs) {
        const int next = m_segmentIndex + 1;
        if (next >= playbackSegmentCount()) {
            // Playback ends at the end of the edit.
            m_player->pause();
            // The player is paused first, so this seek is recorded as made in pause and a later
            // end of media is ignored.
            seekTimeline(m_timeline.editedDurationMs());
            return;
        }
        // Segments that touch in the file play on without a seek: with 0 to 4000 and 4000 to 9000,
        // position 4010 just moves the index on. If the second began at 6000, the player would
        // have to jump there.
        if (playbackSegmentSource(next).startMs != playbackSegmentSource(m_segmentIndex).endMs) {
            // A cut lies between them: go on from the next segment.
            seekTimeline(playbackSegmentStartMs(next));
            return;
        }
        m_segmentIndex = next;
    }
    // A position before the segment would put the playhead ahead of the segment's place in the
    // edit, so it is skipped.
    if (position < playbackSegmentSource(m_segmentIndex).startMs)
        return;
    m_playheadMs = playbackTimelineTimeAt(m_segmentIndex, position);
    m_toolsPanel->setPlayhead(m_playheadMs);
    showLanePlayheads();
    updateTimeLabel();
}

// This and the five methods after it ask playbackSegmentMap, which can hold planned segments
// instead of the timeline's own. An index from one of them is meant for the others, not for
// m_timeline.segments().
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

// A gap shows the black frame if there is one. Otherwise the kept source image is used, and the
// video frame is converted only when that is missing.
QImage VideoEditor::playbackFrameImage(const QVideoFrame& frame, qint64 timelineMs) const
{
    if (!m_blackFrame.isNull() && playbackSegmentMap().showsGapAt(timelineMs))
        return m_blackFrame;
    return m_currentSourceFrame.isNull() ? frame.toImage() : m_currentSourceFrame;
}

} // namespace orvanthelix
