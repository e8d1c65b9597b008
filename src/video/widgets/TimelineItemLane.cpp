/*
 * Paints stacked bars of timed items and turns mouse and key input into requests, without editing
 * the timeline itself. A press stores the item's times and its permitted range, moves recompute
 * the current times from that stored original, and the release emits them if they differ. Painting
 * and hit testing both take their times from shownItem(), so the dragged bar appears at its trial
 * times while the model still holds the old ones. A change of the timeline rebuilds the lanes and
 * ends the drag, since the stored times belong to the earlier state.
 */
#include "video/widgets/TimelineItemLane.h"

#include "app/Theme.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

constexpr double kEdgeReach = 8;

void paintBar(QPainter& painter, const QRectF& bar, const TimelineItemLane::BarLook& look)
{
    painter.save();
    painter.setPen(QPen(look.outline, look.outlineWidth));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(bar, 4, 4);
    // Clipping to the bar keeps a ramp longer than the bar, and a long text, from painting outside
    // it.
    painter.setClipRect(bar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.ramp);
    painter.drawPolygon(QPolygonF{bar.topLeft(), {bar.left() + look.startRamp, bar.top()}, bar.bottomLeft()});
    painter.drawPolygon(QPolygonF{bar.topRight(), {bar.right() - look.endRamp, bar.top()}, bar.bottomRight()});
    painter.setPen(look.textColour);
    painter.drawText(bar.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, look.text);
    painter.setClipping(false);
    painter.setPen(QPen(look.grip, 2));
    painter.drawLine(QPointF(bar.left() + 4, bar.top() + 8), QPointF(bar.left() + 4, bar.bottom() - 8));
    painter.drawLine(QPointF(bar.right() - 4, bar.top() + 8), QPointF(bar.right() - 4, bar.bottom() - 8));
    painter.restore();
}

} // namespace

TimelineItemLane::TimelineItemLane(VideoTimeline& timeline, bool zoomSections, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
    , m_zoomSections(zoomSections)
{
    new detail::VideoTimelinePaletteWatcher(this);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and hover() would not
    // run.
    setMouseTracking(true);
    // The first call comes while the derived object is not yet built. It is sound because the
    // selection is still empty, so the pure virtual timedItems() is not reached.
    relayout();
    connect(&m_timeline, &VideoTimeline::changed, this, &TimelineItemLane::relayout);
}

void TimelineItemLane::selectItem(const QString& id)
{
    if (id == m_selectedId)
        return;
    // shownItem() gives the drag's times to whichever item is selected, so a drag left running
    // would draw the new selection at the old item's times.
    m_dragMode = DragMode::None;
    m_selectedId = id;
    update();
}

void TimelineItemLane::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = timelineMs;
    update();
}

void TimelineItemLane::dropDrag()
{
    if (m_dragMode == DragMode::None)
        return;
    m_dragMode = DragMode::None;
    update();
}

// The height leaves out the gap below the last lane: three lanes give 3 * 42 - 4 = 122 px. The
// selection is kept only while its item still exists.
void TimelineItemLane::relayout()
{
    m_lanes = assignTimelineLanes(m_timeline, m_zoomSections);
    // At least one lane is always there to press into.
    setFixedHeight(std::max<int>(int(m_lanes.size()), 1) * kLanePitch - 4);
    m_dragMode = DragMode::None;
    if (!m_selectedId.isEmpty()) {
        const QList<TimedItem> items = timedItems();
        if (std::none_of(items.begin(), items.end(), [&](const TimedItem& item) { return item.id == m_selectedId; }))
            m_selectedId.clear();
    }
    update();
}

std::pair<qint64, qint64> TimelineItemLane::dragRoom(const TimedItem& pressed) const
{
    Q_UNUSED(pressed)
    return {0, m_timeline.editedDurationMs()};
}

double TimelineItemLane::xForTime(qint64 timelineMs) const
{
    return laneXForTime(timelineMs, width(), m_timeline.editedDurationMs());
}

int TimelineItemLane::laneOf(const QString& id) const
{
    for (qsizetype lane = 0; lane < m_lanes.size(); ++lane) {
        if (m_lanes[lane].contains(id))
            return int(lane);
    }
    // An id found in no lane falls back to the top lane, so its bar still has a valid position.
    return 0;
}

TimelineItemLane::TimedItem TimelineItemLane::shownItem(const TimedItem& item) const
{
    return m_dragMode != DragMode::None && item.id == m_selectedId ? m_dragCurrent : item;
}

QRectF TimelineItemLane::itemRect(const TimedItem& item) const
{
    const TimedItem shown = shownItem(item);
    const double left = xForTime(shown.inMs);
    // The 4 px offset and the height of 30 centre the bar in a 38 px lane. The minimum width of 2
    // px keeps very short items visible.
    return {left, double(kLanePitch * laneOf(item.id) + 4), std::max(xForTime(shown.outMs) - left, 2.0), 30};
}

QRectF TimelineItemLane::hitRect(const TimedItem& item) const
{
    const double widening = hitWidening();
    return itemRect(item).adjusted(-widening, 0, widening, 0);
}

// The start edge is tested first and so wins where both zones overlap: on a bar from 100 to 110, x
// = 107 takes the start edge, while x = 109 is 9 px away from it and takes the end edge.
TimelineItemLane::DragMode TimelineItemLane::edgeZone(const QRectF& bar, double x) const
{
    if (std::abs(x - bar.left()) <= kEdgeReach)
        return DragMode::StartEdge;
    if (std::abs(x - bar.right()) <= kEdgeReach)
        return DragMode::EndEdge;
    return DragMode::Move;
}

// Where widened bars overlap, the first item in model order gets the press.
int TimelineItemLane::itemIndexAt(QPointF point) const
{
    const QList<TimedItem> items = timedItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (hitRect(items[i]).contains(point))
            return int(i);
    }
    return -1;
}

// Ends the drag when the release may no longer arrive here, or when a resize changes the width by
// which pixels are converted to time.
bool TimelineItemLane::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        dropDrag();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            dropDrag();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TimelineItemLane::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    const qint64 duration = m_timeline.editedDurationMs();
    const int lane = int(std::trunc(point.y())) / kLanePitch;
    // Lanes without items are tested before the bars. The rectangle excludes the 4 px gap between
    // lanes: y = 79 still belongs to lane 1, which covers 42 to 79, but y = 80 does not, although
    // 80 / 42 is also 1.
    if (lane >= 0 && lane < m_lanes.size() && m_lanes[lane].isEmpty()
        && QRect(0, kLanePitch * lane, width(), kLaneHeight).contains(point.toPoint())) {
        const qint64 time = std::clamp<qint64>(laneTimeForDistance(point.x() - kLaneInset, width(), duration), 0,
            duration);
        Q_EMIT emptyLanePressed(lane, time);
        return;
    }

    const int index = itemIndexAt(point);
    if (index < 0) {
        pressedNothing();
        return;
    }
    const TimedItem pressed = timedItems().at(index);
    setFocus(Qt::OtherFocusReason);
    m_dragMode = DragMode::None; // the bar below is the model's
    const QRectF bar = itemRect(pressed);
    m_dragOriginal = m_dragCurrent = pressed;
    m_selectedId = pressed.id;
    m_pressX = point.x();
    m_dragMode = edgeZone(bar, point.x());
    // The range is asked for once, at the press, and holds for the whole drag.
    const auto [low, high] = dragRoom(pressed);
    m_dragMinMs = low;
    m_dragMaxMs = high;
    // Comes after the selection and drag state are set: a selectItem() call with the same id in
    // response returns early and leaves the new drag running.
    announceSelection(pressed.id);
    update();
}

void TimelineItemLane::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_dragMode != DragMode::None && event->buttons().testFlag(Qt::LeftButton)) {
        updateDrag(event->position().x(), event->modifiers().testFlag(Qt::AltModifier));
        update();
        return;
    }
    hover(event->position());
}

void TimelineItemLane::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton || m_dragMode == DragMode::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Applies the release position too, as it may differ from that of the last move event.
    updateDrag(event->position().x(), event->modifiers().testFlag(Qt::AltModifier));
    // Cleared before the signal, so that whatever handles the request finds no drag running.
    // m_dragCurrent keeps its times, as only the mode is reset.
    m_dragMode = DragMode::None;
    if (m_dragCurrent.inMs != m_dragOriginal.inMs || m_dragCurrent.outMs != m_dragOriginal.outMs)
        Q_EMIT timingRequested(m_selectedId, m_dragCurrent.inMs, m_dragCurrent.outMs);
    update();
}

void TimelineItemLane::updateDrag(double x, bool noSnap)
{
    const TimedItem& original = m_dragOriginal;
    const qint64 duration = m_timeline.editedDurationMs();
    // Measured from the press, not from the last move, so rounding does not add up and returning
    // the pointer to the press point gives back a delta of 0.
    const qint64 delta = laneTimeForDistance(x - m_pressX, width(), duration);
    const qint64 length = original.outMs - original.inMs;
    // One frame, or the item's own length if that is less. With 33 ms frames, a 20 ms item yields
    // 20, so the limit for its start is its present in-time and not a point before it.
    const qint64 shortest = std::min(m_timeline.frameDurationMs(), length);
    const double tolerance = laneSnapToleranceMs(width(), duration);
    const QList<qint64> candidates = snapCandidates(original.id);
    const qint64 lo = m_dragMinMs;
    const qint64 hi = m_dragMaxMs;

    switch (m_dragMode) {
    case DragMode::StartEdge:
        m_dragCurrent.inMs
            = snapTime(original.inMs + delta, lo, original.outMs - shortest, candidates, tolerance, noSnap);
        break;
    case DragMode::EndEdge:
        m_dragCurrent.outMs
            = snapTime(original.outMs + delta, original.inMs + shortest, hi, candidates, tolerance, noSnap);
        break;
    case DragMode::Move: {
        // The length stays fixed, so the start may go no further than hi - length: with hi 2000
        // and length 500 that is 1500. The outer max lets the lower bound win if the item is
        // longer than its room.
        qint64 start = std::max(std::min(original.inMs + delta, hi - length), lo);
        if (!noSnap) {
            // The bar's start or its end may meet an edge; the first offer wins a tie.
            double best = tolerance + 1e-6;
            qint64 chosen = start;
            // Each candidate edge offers two starts. With length 300, an edge at 1000 offers 1000,
            // where the bar's start meets it, and 700, where its end does. The small addition to
            // the tolerance lets an offer exactly at the tolerance pass the strict comparison.
            for (const qint64 candidate : candidates) {
                for (const qint64 offer : {candidate, candidate - length}) {
                    const double distance = std::abs(double(offer) - double(start));
                    if (offer >= lo && offer <= hi - length && distance < best) {
                        best = distance;
                        chosen = offer;
                    }
                }
            }
            start = chosen;
        }
        m_dragCurrent.inMs = start;
        m_dragCurrent.outMs = start + length;
        break;
    }
    case DragMode::None:
        break;
    }
}

void TimelineItemLane::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    // Escape is consumed only while a drag runs; otherwise it goes on to QWidget.
    if (key == Qt::Key_Escape && m_dragMode != DragMode::None) {
        dropDrag();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !m_selectedId.isEmpty()) {
        // Ending the drag first means that the later mouse release sends no timing request for an
        // item about to be removed.
        m_dragMode = DragMode::None;
        update();
        event->accept();
        Q_EMIT removeRequested(m_selectedId);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimelineItemLane::paintEvent(QPaintEvent* event)
{
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(palette());
    QPainter painter(this);
    painter.fillRect(rect(), workspaceBackground(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    const int laneCount = std::max<int>(int(m_lanes.size()), 1);
    const bool withGutter = property("videoTrackWithGutter").toBool();
    const QColor labelColour = detail::blendColor(colours.base, colours.strongText, 0.4);
    for (int lane = 0; lane < laneCount; ++lane) {
        const QRectF laneRect(0, kLanePitch * lane, width(), kLaneHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.base);
        // Moving the left side 5 px out puts its rounded corners beyond the widget, so the lane
        // begins with a straight edge.
        painter.drawRoundedRect(withGutter ? laneRect.adjusted(-5, 0, 0, 0) : laneRect, 5, 5);
        painter.setPen(labelColour);
        painter.drawText(laneRect.adjusted(21, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, laneLabel());
    }

    const QList<TimedItem> items = timedItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRectF bar = itemRect(items[i]);
        // Bars outside the area to repaint are skipped before barLook() is asked for their look.
        if (!bar.intersects(event->rect()))
            continue;
        paintBar(painter, bar, barLook(int(i), shownItem(items[i]), items[i].id == m_selectedId));
    }

    const double playheadX = xForTime(m_playheadMs);
    // Without antialiasing the one-pixel line stays sharp at fractional positions.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colours.accent, 1));
    for (int lane = 0; lane < laneCount; ++lane)
        painter.drawLine(QPointF(playheadX, kLanePitch * lane), QPointF(playheadX, kLanePitch * lane + 37));
}

} // namespace orvanthelix
