// Scrubbing: while the playhead is dragged, and until a seek made then has
// landed, the paused main player is sought one request at a time and every
// picture shown is a decoded frame that really shows the asked time, with the
// webcam frame that belongs to it, within a deadline and one retry.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QAction>
#include <QMediaPlayer>
#include <QVideoSink>

#include <algorithm>

namespace orvanthelix {

qint64 VideoEditor::heldTimeOfFrame(int segment) const
{
    const VideoSegment source = playbackSegmentSource(segment);
    return playbackTimelineTimeAt(
        segment, std::clamp(m_frameStartUs / 1000, source.startMs, std::max(source.endMs - 1, source.startMs)));
}

void VideoEditor::setScrubbing(bool active)
{
    if (!active) {
        if (m_scrubDragActive) {
            m_scrubDragActive = false;
            ++m_scrubToken;
            m_seekInFlight = false;
            m_holdFrame = false;
            m_seekDeadline.stop();
            m_scrubPairDeadline.stop();
            m_pairTargetMs = -1;
            m_pairRetries = 0;
            m_seekRetries = 0;
            m_seekIssued = false;
            scheduleScrubSeek();
        }
        updateControls();
        return;
    }

    if (m_videoPath.isEmpty() || isEditingBusy())
        return;
    commitPendingEdits();
    pause();
    qint64 held = displayedTimelineMs();
    if (m_frameKnown && m_frameStartUs >= 0 && !m_timeline.segments().isEmpty())
        held = heldTimeOfFrame(playbackSegmentAt(held));
    cancelScrub(false);
    m_scrubDragActive = true;
    m_seekPending = true;
    m_pausedAtSeek = true;
    m_holdFrame = m_frameKnown && !m_frameStale;
    m_heldTimelineMs = held;
    m_annotationView->selectAnnotation(QString());
    updateControls();
}

void VideoEditor::cancelScrub(bool alsoFilmstrip)
{
    // The pictures that waited for the scrub go on once this turn is over.
    if (m_scrubDragActive || m_seekPending)
        QTimer::singleShot(0, this, &VideoEditor::runNextSourceThumbnail);
    ++m_scrubToken;
    m_scrubDragActive = false;
    m_seekPending = false;
    m_seekInFlight = false;
    m_holdFrame = false;
    m_seekIssued = false;
    m_scrubSeekTimer.stop();
    m_seekDeadline.stop();
    m_scrubPairDeadline.stop();
    m_pairTargetMs = -1;
    m_pairRetries = 0;
    m_seekRetries = 0;
    if (alsoFilmstrip)
        m_filmstrip->cancelScrub();
}

void VideoEditor::scheduleScrubSeek()
{
    if (m_seekPending && !m_seekInFlight && !m_scrubSeekTimer.isActive())
        m_scrubSeekTimer.start();
}

void VideoEditor::runScrubSeek()
{
    if (!m_seekPending || m_seekInFlight || m_videoPath.isEmpty() || isEditingBusy()
        || m_timeline.segments().isEmpty() || isPlaying())
        return;
    if (!isPlayerSettled()) {
        // The player cannot take the seek yet; its first frame brings it back.
        m_seekPendingUntilLoaded = true;
        return;
    }

    // 1. The webcam frame that goes with the frame on display.
    if (m_holdFrame || (!m_scrubDragActive && frameCoversSourceMs(m_requestedSourceMs))) {
        const qint64 shown = displayedSourceMs();
        if (showsWebcamAt(displayedTimelineMs()) && !cachedWebcamFrame(shown)) {
            if (shown == m_pairTargetMs && m_scrubToken == m_pairArmedToken)
                return;
            m_scrubPairDeadline.stop();
            m_pairRetries = 0;
            m_pairTargetMs = shown;
            m_pairArmedToken = m_scrubToken;
            m_webcamWatchdog.stop();
            m_scrubPairDeadline.start();
            return;
        }
    }
    m_scrubPairDeadline.stop();
    m_pairTargetMs = -1;
    m_pairRetries = 0;

    const qint64 wanted = m_requestedSourceMs;
    const qint64 position = seekPositionFor(wanted);
    const bool needsSeek = !(m_scrubDragActive || m_seekIssued || position == m_player->position());
    if (!m_scrubDragActive)
        m_seekIssued = true;

    // 2. Landed: the frame on display shows the request.
    if (frameCoversSourceMs(wanted) && !needsSeek) {
        m_frameStale = false;
        if (m_scrubDragActive) {
            m_holdFrame = true;
            m_heldTimelineMs = heldTimeOfFrame(m_segmentIndex);
        } else {
            m_seekPending = false;
            m_holdFrame = false;
            ++m_scrubToken;
            // The landed frame is composed anew, even for a time shown before.
            m_snapshotTimeMs = -1;
        }
        m_annotationView->refresh();
        updateControls();
        runNextSourceThumbnail();
        return;
    }

    // 3. Ask the player for the frame.
    m_seekInFlight = true;
    m_seekTargetSourceMs = wanted;
    m_seekTargetTimelineMs = std::min(m_playheadMs, lastFrameTimelineMs());
    m_seekSegment = m_segmentIndex;
    m_frameStale = true;
    m_awaitingSeekLanding = true;
    m_seekDeadline.start(m_scrubDragActive ? m_seekDeadlines.dragMs
            : m_seekRetries == 0          ? m_seekDeadlines.firstMs
                                          : m_seekDeadlines.retryMs);
    // The retry asks for the time itself rather than 1 ms past it.
    const qint64 asked = m_seekRetries > 0 ? wanted : position;
    if (asked != m_player->position())
        m_player->setPosition(asked);
    handleVideoFrame(m_videoSink->videoFrame());
}

void VideoEditor::expireSeekDeadline()
{
    if (!m_seekPending || !m_seekInFlight)
        return;
    m_seekInFlight = false;
    m_holdFrame = false;
    // A request that moved on meanwhile is no miss: the new one is sought.
    if (m_seekTargetSourceMs == m_requestedSourceMs && m_seekRetries++ >= 1) {
        cancelScrub(true);
        m_frameStale = true;
        m_captureFrameAction->setEnabled(false);
        reportFailure(tr("Die Videovorschau hat kein passendes Bild geliefert. Wähle die Position erneut."),
            NoticeKind::Preview);
        return;
    }
    scheduleScrubSeek();
}

void VideoEditor::checkScrubPair()
{
    if (!m_seekPending || m_seekInFlight || m_loading || isEditingBusy() || m_scrubToken != m_pairArmedToken
        || m_pairTargetMs < 0)
        return;
    const bool stillMissing = showsWebcamAt(displayedTimelineMs()) && !cachedWebcamFrame(m_pairTargetMs)
        && m_pairTargetMs == displayedSourceMs();
    if (!stillMissing) {
        m_scrubPairDeadline.stop();
        m_pairTargetMs = -1;
        m_pairRetries = 0;
        scheduleScrubSeek();
        return;
    }
    if (m_scrubDragActive && !frameCoversSourceMs(m_requestedSourceMs)) {
        // The drag moved away from the held frame: seek the new request.
        m_scrubPairDeadline.stop();
        m_holdFrame = false;
        m_frameStale = true;
        m_pairTargetMs = -1;
        m_pairRetries = 0;
        scheduleScrubSeek();
        return;
    }
    if (m_webcamPlayer && !m_webcamFailed && m_pairRetries < 2) {
        ++m_pairRetries;
        bindWebcamTrack();
        m_lastWebcamRequestMs = m_pairTargetMs;
        const qint64 last = std::max<qint64>(
            std::min(m_playbackInfo.webcamDurationMs, m_playbackInfo.durationMs) - 1, 0);
        // The second time 1 ms past it, as the main player is asked.
        m_webcamPlayer->setPosition(std::clamp<qint64>(m_pairTargetMs + (m_pairRetries == 2 ? 1 : 0), 0, last));
        m_scrubPairDeadline.start();
        return;
    }
    cancelScrub(true);
    m_webcamWatchdog.stop();
    m_frameStale = true;
    m_captureFrameAction->setEnabled(false);
    reportFailure(tr("Die Webcamspur liefert kein passendes Vorschaubild. Das Video kann erneut geöffnet oder "
                     "die Webcam ausgeblendet werden."),
        NoticeKind::Webcam);
}

} // namespace orvanthelix
