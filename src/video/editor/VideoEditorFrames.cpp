// The decoded frames of the main player: which one is accepted for the
// playhead, and what the picture on display stands for.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"

#include <QAction>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace orvanthelix {

// Works on a half-open range in microseconds, with one millisecond of slack at the start, because
// a start cut down to whole milliseconds lies before the real one. For a frame from 33333 to
// 66666, 33 ms counts (34000 >= 33333) and so does 66, while 32 and 67 do not. Without a known
// frame or start the answer is false.
bool VideoEditor::frameCoversSourceMs(qint64 sourceMs) const
{
    return m_frameKnown && m_frameStartUs >= 0 && sourceMs * 1000 + 1000 >= m_frameStartUs
        && sourceMs * 1000 < m_frameEndUs;
}

qint64 VideoEditor::displayedSourceMs() const
{
    // A stale frame still counts while a seek is pending; without a pending seek it gives way to
    // the playhead.
    if (m_frameKnown && (!m_frameStale || m_seekPending) && m_frameStartUs >= 0)
        return m_frameStartUs / 1000;
    return playheadSourceMs();
}

qint64 VideoEditor::displayedTimelineMs() const
{
    // During a scrub the held time, set when handleVideoFrame() accepts the seek's frame, wins
    // over the playhead, which may already be further on.
    if (m_scrubDragActive && m_holdFrame)
        return m_heldTimelineMs;
    const qint64 base = std::min(m_playheadMs, lastFrameTimelineMs());
    // While playing, the frame's own start decides. When paused it does so only if the frame
    // misses the playhead: with a frame from 1000 to 1033 ms and a playhead at 1010, the result
    // stays 1010 and does not fall back to 1000.
    if (!m_frameStale && m_frameStartUs >= 0
        && (isPlaying() || !frameCoversSourceMs(playbackSourceTimeAt(base, playbackSegmentAt(base))))
        && m_segmentIndex >= 0 && m_segmentIndex < playbackSegmentCount()) {
        const VideoSegment segment = playbackSegmentSource(m_segmentIndex);
        const qint64 shown = m_frameStartUs / 1000;
        // A start outside the current segment has no place on the timeline through that segment,
        // so the clamped playhead is used instead.
        if (shown >= segment.startMs && shown < segment.endMs)
            return playbackTimelineTimeAt(m_segmentIndex, shown);
    }
    return base;
}

bool VideoEditor::hasCurrentFrame() const
{
    if (m_playbackSourcePath.isEmpty() || !m_frameKnown || m_scrubDragActive || m_seekPending || m_frameStale)
        return false;
    // Where the webcam is shown, the main frame alone is not enough: its webcam picture has to be
    // cached too.
    return !showsWebcamAt(displayedTimelineMs()) || cachedWebcamFrame(displayedSourceMs());
}

void VideoEditor::forgetFrame()
{
    m_frameKnown = false;
    m_frame = QVideoFrame();
    m_frameStale = false;
    // A negative start means that the time is unknown; frameCoversSourceMs() and both displayed
    // times test for it.
    m_frameStartUs = -1;
    m_frameEndUs = -1;
}

void VideoEditor::enableFrameCapture()
{
    // Only ever switches the action on; a false condition leaves it as it is.
    if (!m_loading && !m_exportJob.isRunning() && hasCurrentFrame())
        m_captureFrameAction->setEnabled(true);
}

void VideoEditor::handleVideoFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || m_playbackSourcePath.isEmpty()
        || m_player->source() != QUrl::fromLocalFile(m_playbackSourcePath))
        return;
    // The first frame after loading tells the decoder's delay, and only
    // from now on does the player take a seek.
    const bool settledNow = m_mainFrameTimes.observe(frame.startTime());
    if (settledNow)
        followPlayerTracks();
    if (settledNow && m_seekPendingUntilLoaded) {
        m_seekPendingUntilLoaded = false;
        seekTimeline(m_playheadMs);
    }
    // Stands after the observation above, so that a frame arriving during loading still settles
    // the times although it is not shown.
    if (m_loading || !m_mediaInfo.size.isValid())
        return;

    const qint64 start = m_mainFrameTimes.normalize(frame.startTime());
    // A frame without a usable end time is taken to last one timeline frame: 33 ms give start +
    // 33000.
    const qint64 end = frame.endTime() > frame.startTime() ? m_mainFrameTimes.normalize(frame.endTime())
                                                           : start + m_timeline.frameDurationMs() * 1000;
    const bool awaitingScrub = m_seekPending && m_seekInFlight;
    // The frame is measured against the target its seek was sent with, since the request may have
    // moved on during the scrub.
    const qint64 target = awaitingScrub ? m_seekTargetSourceMs : m_requestedSourceMs;
    const bool playing = isPlaying();
    // A frame that has to show the request: the seek's own, not one decoded
    // on the way (nor the first frame GStreamer rewinds to on a pause after
    // the end of the media).
    if ((awaitingScrub || m_frameStale || (!playing && m_pausedAtSeek))
        && !(start >= 0 && target * 1000 + 1000 >= start && target * 1000 < end))
        return;
    // Drops frames that do not overlap the segment being played. For 1000 to 2000 ms, a frame
    // ending at exactly 1000000 µs is dropped, one starting at 1999000 is kept.
    if (playbackSegmentMap().usesPlannedSegments() && playing) {
        const VideoSegment segment = playbackSegmentSource(m_segmentIndex);
        if (segment.startMs * 1000 >= end || start >= segment.endMs * 1000)
            return;
    }

    // A repeated frame skips the image conversion but still has to complete a waiting scrub seek
    // below.
    const bool same = m_frameKnown && frame == m_frame;
    QImage image;
    if (!same) {
        image = frame.toImage();
        if (image.isNull())
            return;
    }
    if (awaitingScrub) {
        // The segments may have changed since the seek was sent; an index that no longer belongs
        // to the target would yield a wrong held time.
        if (m_seekSegment < 0 || m_seekSegment >= playbackSegmentCount()
            || m_seekSegment != playbackSegmentAt(m_seekTargetTimelineMs))
            return;
        const VideoSegment segment = playbackSegmentSource(m_seekSegment);
        // A frame may begin before its segment: with 1000 to 2000 ms, a start of 990 is held as
        // 1000 and one of 2005 as 1999. The inner maximum keeps the upper bound from falling below
        // the lower one, which std::clamp requires.
        m_heldTimelineMs = playbackTimelineTimeAt(
            m_seekSegment, std::clamp(start / 1000, segment.startMs, std::max(segment.endMs - 1, segment.startMs)));
        m_seekInFlight = false;
        m_holdFrame = true;
        m_seekDeadline.stop();
        m_seekRetries = 0;
    }

    qint64 shown = 0;
    if (same) {
        m_frameStale = m_seekPending && !frameCoversSourceMs(m_requestedSourceMs);
        shown = m_frameStartUs >= 0 ? m_frameStartUs / 1000 : playheadSourceMs();
    } else {
        if (start != m_frameStartUs)
            m_annotationView->cancelColorPick();
        m_frame = frame;
        const QSize size = m_mediaInfo.size;
        m_currentSourceFrame =
            image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_frameStartUs = start;
        m_frameEndUs = end;
        m_frameKnown = true;
        // frameCoversSourceMs() reads the members, so the new range and m_frameKnown must be set
        // before this line.
        m_frameStale = m_seekPending && !(start >= 0 && frameCoversSourceMs(m_requestedSourceMs));
        shown = start >= 0 ? start / 1000 : playheadSourceMs();
    }

    followWebcam(shown, false);
    enableFrameCapture();
    m_annotationView->refresh();
    scheduleScrubSeek();
}

} // namespace orvanthelix
