// The filmstrip's gestures: playhead drags, segment trims, clip presses and
// drags, wheel zoom, keys and the per-item tool tip.

#include "video/widgets/VideoFilmstrip.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Turns mouse, wheel and key input into seek, selection, trim, move and zoom requests. A left
// press starts at most one gesture, and its state (m_clipDrag, m_trimMode or m_scrubbing) decides
// how later move, release, wheel and Escape events are read. Trims and scrubs are computed from
// values stored at the press, so a missing or repeated move event cannot make them drift. Holding
// Alt turns snapping off for a single move or release event.
bool altHeld(const QInputEvent* event)
{
    return event->modifiers().testFlag(Qt::AltModifier);
}

} // namespace

// The order of the tests decides which gesture wins where targets overlap. Without kept segments
// the press goes to the base class, even when the track has clips.
void VideoFilmstrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || m_timeline.segments().isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    const QPointF point = event->position();

    // Tested before the ruler, because the handle is painted inside the ruler's height. The other
    // way round, a press on it would seek instead of starting a drag.
    if (isOnPlayheadHandle(point)) {
        m_scrubbing = true;
        m_scrubPressX = point.x();
        m_scrubStartMs = m_playheadMs;
        // Snap times are gathered once per press from enabled video tracks, so each move only
        // scans this list. Clips that touch add the same time twice, which does not change the
        // result.
        m_scrubSnapTimes.clear();
        for (const MediaTrack& track : m_timeline.mediaTracks()) {
            if (track.kind != MediaTrackVideo || !track.enabled)
                continue;
            for (const MediaClip& clip : track.clips)
                m_scrubSnapTimes << clip.startMs << clip.endMs();
        }
        Q_EMIT scrubbingChanged(true);
        // Repeats the current position, so listeners get a seek at the press, before any movement.
        Q_EMIT seekRequested(m_scrubStartMs);
        setCursor(Qt::SizeHorCursor);
        return;
    }
    if (point.y() >= 0 && point.y() < rulerHeight()) {
        const qint64 time = timeAtX(point.x());
        setPlayhead(time);
        Q_EMIT seekRequested(time);
        return;
    }
    // Shift and Ctrl presses skip the drag and trim tests, so a selection click is reported at the
    // press and not at the release.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m_trimMode = 0;
        clickAt(point, event->modifiers());
        return;
    }
    const Cut cut = cutAt(point);
    // When begin() refuses the drag, the press falls through to the trim and clip tests below.
    if (cut.owner >= 0 && m_clipDrag.begin(m_timeline, m_clips.at(cut.owner), point.x())) {
        m_clipPressPos = point;
        setCursor(Qt::SizeHorCursor);
        return;
    }
    // The code below indexes the segments with m_selectedSegment, so a non-zero edge has to imply
    // a valid selection.
    if (const int edge = trimEdgeAt(point)) {
        m_trimMode = edge;
        m_trimPressX = point.x();
        // m_trimOriginal stays fixed as the reference for the whole gesture; m_trimCurrent holds
        // the bounds shown while dragging.
        m_trimOriginal = m_trimCurrent = m_timeline.segments().at(m_selectedSegment);
        return;
    }
    // A press on a clip only arms the drag. Whether it was a click is decided at the release.
    if (!m_trackId.isEmpty() && isInClipBand(point)) {
        const int index = clipIndexAt(timeAtX(point.x()));
        if (index >= 0 && m_clipDrag.begin(m_timeline, m_clips.at(index), point.x())) {
            m_clipPressPos = point;
            m_ownsDragCursor = true;
            setCursor(Qt::OpenHandCursor);
            return;
        }
    }
    // Reached in segment mode, on gaps and when a drag was refused; here the click counts at once.
    clickAt(point, event->modifiers());
}

// In segment mode this selects the segment under the pointer, and an index of -1 clears the
// selection. In track mode a gap asks for an import at that time, while a clip reports its id with
// the modifiers.
void VideoFilmstrip::clickAt(QPointF point, Qt::KeyboardModifiers modifiers)
{
    if (!isInClipBand(point))
        return;
    const qint64 time = timeAtX(point.x());
    const int index = clipIndexAt(time);
    if (m_trackId.isEmpty()) {
        if (index >= -1 && index < m_timeline.segments().size()) {
            m_trimMode = 0;
            m_selectedSegment = index;
            update();
            Q_EMIT selectedSegmentChanged(index);
        }
        return;
    }
    if (index < 0)
        Q_EMIT importRequested(time);
    else
        Q_EMIT mediaPressed(m_clips.at(index).id, modifiers, time);
}

void VideoFilmstrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = event->position();
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    const bool noSnap = altHeld(event);
    if (m_clipDrag.isArmed()) {
        // A move with the left button up means the drag is over, so it is reset instead of
        // finished.
        if (leftHeld)
            updateClipDrag(point.x(), noSnap);
        else
            resetClipDrag();
        return;
    }
    if (m_trimMode != 0 && leftHeld) {
        updateTrim(point.x(), noSnap);
        update();
        return;
    }
    if (m_scrubbing) {
        if (leftHeld) {
            scrubTo(point.x(), noSnap);
            return;
        }
        // cancelScrub() does not announce the end, so the signal that pairs with the press is sent
        // here.
        cancelScrub();
        Q_EMIT scrubbingChanged(false);
    }
    updateHoverCursor(point);
}

// Over the clip band an open hand means that an item lies under the pointer, a pointing hand that
// there is a gap.
void VideoFilmstrip::updateHoverCursor(QPointF point)
{
    if (isOnPlayheadHandle(point) || cutAt(point).owner >= 0 || trimEdgeAt(point) != 0)
        setCursor(Qt::SizeHorCursor);
    else if (point.y() >= 0 && point.y() < rulerHeight())
        setCursor(Qt::PointingHandCursor);
    else if (isInClipBand(point))
        setCursor(clipIndexAt(timeAtX(point.x())) >= 0 ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    else
        unsetCursor();
}

void VideoFilmstrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const double x = event->position().x();
    const bool noSnap = altHeld(event);
    if (m_clipDrag.isArmed()) {
        // Copied before the drag is finished, so the click does not depend on what finishing does
        // to the member. It also lands where the press was, not where the pointer ended up.
        const QPointF pressPos = m_clipPressPos;
        // A drag that never started is a click on what was pressed.
        if (!finishClipDrag(x, noSnap))
            clickAt(pressPos, event->modifiers());
        return;
    }
    if (m_scrubbing) {
        // The release position is applied first, so the last seek goes out before
        // scrubbingChanged(false).
        scrubTo(x, noSnap);
        cancelScrub();
        Q_EMIT scrubbingChanged(false);
        return;
    }
    if (m_trimMode != 0) {
        updateTrim(x, noSnap);
        // Cleared before the request is sent, so whatever the receiver triggers finds the trim
        // ended. Unchanged bounds send no request.
        m_trimMode = 0;
        if (m_trimCurrent != m_trimOriginal)
            Q_EMIT trimRequested(m_selectedSegment, m_trimCurrent.startMs, m_trimCurrent.endMs);
        update();
    }
}

// Moves the playhead by the pointer's distance from the press, so gripping the handle off centre
// causes no jump. On a 1000 pixel axis showing 60000 ms, 50 pixels are 3000 ms: a playhead pressed
// at 10000 goes to 13000. The axis is at least 1 to avoid dividing by zero in a narrow widget.
void VideoFilmstrip::scrubTo(double x, bool noSnap)
{
    const qint64 length = duration();
    const double axis = std::max(width() - 2 * kLaneInset, 1);
    const double moved = x - m_scrubPressX;
    const double wanted = std::clamp(double(m_scrubStartMs) + double(length) * moved / axis, 0.0, double(length));
    qint64 result = std::llround(wanted);
    // Before the pointer has moved, the playhead stays where it was pressed.
    if (!noSnap && std::abs(moved) > 1e-12) {
        // The small addition lets a candidate exactly at the tolerance pass the strict comparison.
        // Of two equally near candidates the first in the list wins.
        double best = laneSnapToleranceMs(width(), length) + 1e-6;
        for (const qint64 candidate : std::as_const(m_scrubSnapTimes)) {
            const double distance = std::abs(double(candidate) - wanted);
            if (candidate >= 0 && candidate <= length && distance < best) {
                best = distance;
                result = candidate;
            }
        }
    }
    // Only a changed position is sent, so small moves within one snap point do not repeat the
    // seek.
    if (result != m_playheadMs) {
        setPlayhead(result);
        Q_EMIT seekRequested(m_playheadMs);
    }
}

void VideoFilmstrip::updateTrim(double x, bool noSnap)
{
    const QList<VideoSegment>& segments = m_timeline.segments();
    const int index = m_selectedSegment;
    if (index < 0 || index >= segments.size())
        return;
    const qint64 length = duration();
    const qint64 delta = laneTimeForDistance(x - m_trimPressX, width(), length);
    // Bounds are in source time: a segment may grow into removed material but not past its
    // neighbours, the start of the recording or its end.
    const qint64 lo = index > 0 ? segments[index - 1].endMs : 0;
    const qint64 hi = index + 1 < segments.size() ? segments[index + 1].startMs : m_timeline.sourceDurationMs();
    const qint64 editedStart = m_timeline.segmentStartMs(index);
    QList<qint64> candidates = snapTimeCandidates(m_timeline, m_playheadMs, QString(), QString(), index);
    // Candidates arrive in timeline time and are shifted into source time. For a segment that
    // starts at 5000 in the source and 2000 in the edit, candidate 3000 becomes 6000 before
    // rounding to a frame.
    for (qint64& candidate : candidates)
        candidate = m_timeline.snapToFrame(m_trimOriginal.startMs + candidate - editedStart);
    const double tolerance = laneSnapToleranceMs(width(), length);
    const qint64 frame = m_timeline.frameDurationMs();
    // The limit against the opposite edge leaves at least one frame in the segment.
    if (m_trimMode < 0) {
        m_trimCurrent.startMs = snapTime(m_timeline.snapToFrame(m_trimOriginal.startMs + delta), lo,
            m_trimOriginal.endMs - frame, candidates, tolerance, noSnap);
    } else {
        m_trimCurrent.endMs = snapTime(m_timeline.snapToFrame(m_trimOriginal.endMs + delta),
            m_trimOriginal.startMs + frame, hi, candidates, tolerance, noSnap);
    }
}

void VideoFilmstrip::wheelEvent(QWheelEvent* event)
{
    const double delta = event->pixelDelta().y() != 0 ? 3.0 * event->pixelDelta().y() : event->angleDelta().y();
    // An event without vertical movement is ignored, so a parent widget can handle it.
    if (!isEnabled() || delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    // The event is already accepted, so the wheel neither zooms nor scrolls a parent during a
    // gesture.
    if (m_trimMode != 0 || m_clipDrag.isArmed() || m_scrubbing)
        return;
    m_wheelRemainder += delta;
    // Fine wheel movements add up until they reach 120. Two pixel deltas of 20 count 60 each and
    // give one step. The cast truncates towards zero, so -150 gives -1 step and leaves -30.
    const int steps = int(m_wheelRemainder / 120);
    if (steps == 0)
        return;
    m_wheelRemainder -= 120.0 * steps;
    Q_EMIT timelineZoomRequested(steps, event->position());
}

void VideoFilmstrip::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    // Escape drops one gesture. A trim ends without a request, so the segment keeps its bounds;
    // with no gesture running the key goes to the base class.
    case Qt::Key_Escape:
        if (m_clipDrag.isArmed()) {
            resetClipDrag();
        } else if (m_scrubbing) {
            cancelScrub();
            Q_EMIT scrubbingChanged(false);
        } else if (m_trimMode != 0) {
            m_trimMode = 0;
            update();
        } else {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const qint64 step = event->key() == Qt::Key_Left ? -m_timeline.frameDurationMs() : m_timeline.frameDurationMs();
        // Clamped to the edit, yet the seek is sent even when the playhead is already at an end.
        m_playheadMs = std::clamp<qint64>(m_playheadMs + step, 0, duration());
        update();
        Q_EMIT seekRequested(m_playheadMs);
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

// Returns false when no item lies under the point, also when only its time matches but the point
// is above or below the item.
bool VideoFilmstrip::showItemToolTip(const QPoint& position, const QPoint& globalPosition)
{
    const qint64 time = timeAtX(position.x());
    QRectF rect;
    qint64 length = 0;
    int index = -1;
    if (m_trackId.isEmpty()) {
        index = m_timeline.segmentIndexAt(time);
        if (index >= 0) {
            rect = segmentRect(index);
            const VideoSegment& segment = m_timeline.segments().at(index);
            length = segment.endMs - segment.startMs;
        }
    } else {
        for (qsizetype i = 0; i < m_clips.size(); ++i) {
            // The end is exclusive, so a time on a cut belongs to the later clip.
            if (m_clips[i].startMs <= time && time < m_clips[i].endMs()) {
                index = int(i);
                rect = itemRect(m_clips[i].startMs, m_clips[i].endMs());
                length = m_clips[i].endMs() - m_clips[i].startMs;
                break;
            }
        }
    }
    if (index < 0 || !rect.contains(position))
        return false;
    const QString text = tr("Clip %1 · %2").arg(index + 1).arg(videoTimeText(length, true)) + QLatin1Char('\n')
        + toolTip();
    // Passing the item's rectangle makes Qt hide the tip once the pointer leaves it.
    QToolTip::showText(globalPosition, text, this, rect.toAlignedRect());
    return true;
}

} // namespace orvanthelix
