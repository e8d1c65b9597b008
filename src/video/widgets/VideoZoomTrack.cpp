/*
 * Presents the zoom sections of the presentation as bars, limits how far one can be dragged and
 * highlights the one under the pointer. The sections are read from m_timeline on each call, and
 * barLook finds its section by the position that timedItems gave it. The only state kept here is
 * the id of the hovered zoom: hover() sets it, leaving or disabling the lane clears it, and
 * barLook reads it to choose the fill.
 */
#include "video/widgets/VideoZoomTrack.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

VideoZoomTrack::VideoZoomTrack(VideoTimeline& timeline, QWidget* parent)
    : TimelineItemLane(timeline, true, parent)
{
    setObjectName(QStringLiteral("videoZoomTrack"));
    setAccessibleName(tr("Zoomspur"));
    setToolTip(tr("Einen Zoombereich anklicken. Den Balken verschieben oder seine Ränder ziehen. Entf entfernt den "
                  "ausgewählten Zoom.")
        + QLatin1Char('\n') + tr("Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten."));
}

void VideoZoomTrack::setSelectedZoom(const QString& zoomId)
{
    selectItem(zoomId);
}

QList<TimelineItemLane::TimedItem> VideoZoomTrack::timedItems() const
{
    QList<TimedItem> items;
    // The order must stay that of the zoom list, because barLook uses the bar's index on that same
    // list.
    for (const VideoZoom& zoom : m_timeline.presentation().zooms)
        items.append({zoom.id, zoom.inMs, zoom.outMs});
    return items;
}

QString VideoZoomTrack::laneLabel() const
{
    return tr("Zoom");
}

void VideoZoomTrack::announceSelection(const QString& id)
{
    Q_EMIT zoomSelected(id);
}

void VideoZoomTrack::pressedNothing()
{
    // Selecting through selectItem sends no signal, so the empty id is emitted separately to tell
    // listeners that the selection is gone.
    selectItem(QString());
    update();
    Q_EMIT zoomSelected(QString());
}

std::pair<qint64, qint64> VideoZoomTrack::dragRoom(const TimedItem& pressed) const
{
    qint64 low = 0;
    qint64 high = m_timeline.editedDurationMs();
    // Narrows the whole edited duration to the gap around the pressed section. With the pressed
    // one at 4000–6000 and others at 1000–3000 and 9000–10000, the result is 3000 to 9000. A
    // neighbour that touches the section leaves no room on that side, while one that overlaps it
    // meets neither test and sets no limit.
    for (const VideoZoom& zoom : m_timeline.presentation().zooms) {
        if (zoom.id == pressed.id)
            continue;
        if (zoom.outMs <= pressed.inMs)
            low = std::max(low, zoom.outMs);
        if (zoom.inMs >= pressed.outMs)
            high = std::min(high, zoom.inMs);
    }
    return {low, high};
}

QList<qint64> VideoZoomTrack::snapCandidates(const QString& draggedId) const
{
    return snapTimeCandidates(m_timeline, playheadMs(), draggedId, QString(), -1);
}

void VideoZoomTrack::hover(QPointF point)
{
    const int index = itemIndexAt(point);
    if (index < 0) {
        setHoveredZoom(QString());
        unsetCursor();
        return;
    }
    const TimedItem item = timedItems().at(index);
    setHoveredZoom(item.id);
    // The open hand marks the body of the bar, where a drag moves it; the remaining zones are its
    // edges and show the resize cursor.
    setCursor(edgeZone(itemRect(item), point.x()) == DragMode::Move ? Qt::OpenHandCursor : Qt::SizeHorCursor);
}

void VideoZoomTrack::setHoveredZoom(const QString& zoomId)
{
    // Pointer moves within one bar arrive here with the same id; returning early spares a repaint
    // for each of them.
    if (zoomId == m_hoveredZoomId)
        return;
    m_hoveredZoomId = zoomId;
    update();
}

void VideoZoomTrack::changeEvent(QEvent* event)
{
    // A disabled widget receives no mouse events, so hover() could not clear an old highlight or
    // cursor. The repaint is requested even without a hovered bar, because the disabled fill
    // differs.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_hoveredZoomId.clear();
        unsetCursor();
        update();
    }
    TimelineItemLane::changeEvent(event);
}

void VideoZoomTrack::leaveEvent(QEvent* event)
{
    setHoveredZoom(QString());
    TimelineItemLane::leaveEvent(event);
}

TimelineItemLane::BarLook VideoZoomTrack::barLook(int index, const TimedItem& shown, bool selected) const
{
    const VideoZoom& zoom = m_timeline.presentation().zooms.at(index);
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
    BarLook look;
    // The disabled state is tested first and so wins over hovering. Its fill is 65 percent
    // highlight mixed into the lane's base.
    if (!isEnabled())
        look.fill = detail::blendColor(detail::videoTimelinePalette(palette()).base, highlight, 0.65);
    else if (zoom.id == m_hoveredZoomId)
        look.fill = highlight.lighter(108);
    else
        look.fill = highlight;
    look.outline = selected ? palette().color(QPalette::Active, QPalette::Link) : highlight.darker(115);
    look.outlineWidth = selected ? 2 : 1;
    // Each ramp is capped at half the shown duration so that the two never overlap. A 600 ms
    // section with a 400 ms transition gets 300 ms on either side, meeting in the middle.
    const qint64 ramp = std::min((shown.outMs - shown.inMs) / 2, zoom.transitionMs);
    look.startRamp = look.endRamp = xForTime(shown.inMs + ramp) - xForTime(shown.inMs);
    look.ramp = highlightedText;
    look.ramp.setAlpha(45);
    // Rounding matters because the product may fall just below a whole number: a scale of 1.15
    // could otherwise be cut to 114 percent.
    look.text = tr("Zoom · %1 %").arg(std::lround(zoom.scale * 100));
    look.textColour = highlightedText;
    look.grip = highlightedText;
    if (!selected)
        look.grip.setAlpha(170);
    return look;
}

} // namespace orvanthelix
