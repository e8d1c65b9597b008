#include "video/widgets/TimelineItemLane.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <algorithm>

namespace orvanthelix {

TimelineItemLane::TimelineItemLane(VideoTimeline& timeline, bool zoomSections, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
    , m_zoomSections(zoomSections)
{
    new detail::VideoTimelinePaletteWatcher(this);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    relayout();
    connect(&m_timeline, &VideoTimeline::changed, this, &TimelineItemLane::relayout);
}

void TimelineItemLane::selectItem(const QString& id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    update();
}

void TimelineItemLane::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = timelineMs;
    update();
}

void TimelineItemLane::relayout()
{
    m_lanes = assignTimelineLanes(m_timeline, m_zoomSections);
    // At least one lane is always there to press into.
    setFixedHeight(std::max<int>(int(m_lanes.size()), 1) * kLanePitch - 4);
    if (!m_selectedId.isEmpty() && !holdsItem(m_selectedId))
        m_selectedId.clear();
    update();
}

bool TimelineItemLane::holdsItem(const QString& id) const
{
    if (m_zoomSections) {
        const QList<VideoZoom>& zooms = m_timeline.presentation().zooms;
        return std::any_of(zooms.begin(), zooms.end(), [&](const VideoZoom& zoom) { return zoom.id == id; });
    }
    const QList<VideoOverlay>& overlays = m_timeline.overlays();
    return std::any_of(
        overlays.begin(), overlays.end(), [&](const VideoOverlay& overlay) { return overlay.annotation.id == id; });
}

} // namespace orvanthelix
