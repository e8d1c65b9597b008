/*
 * Builds the lanes in two passes: items that a stored lane lists are placed first, then the others
 * fill whatever room is left. Stored positions thus take precedence over items that have none.
 */
#include "video/widgets/TimelineLanes.h"

#include "video/model/VideoTimeline.h"

#include <QString>

#include <algorithm>

namespace orvanthelix {
namespace {

struct LaneItem {
    QString id;
    qint64 inMs = 0;
    qint64 outMs = 0;
};

bool overlaps(const LaneItem& a, const LaneItem& b)
{
    // Both comparisons are strict, so 0 to 100 and 100 to 200 do not overlap: 100 < 100 is false.
    return a.inMs < b.outMs && b.inMs < a.outMs;
}

bool fitsLane(const QList<const LaneItem*>& lane, const LaneItem& item)
{
    return std::none_of(lane.begin(), lane.end(), [&](const LaneItem* placed) { return overlaps(*placed, item); });
}

} // namespace

QList<QStringList> assignTimelineLanes(const VideoTimeline& timeline, bool zoomSections)
{
    const VideoPresentation& presentation = timeline.presentation();
    QList<LaneItem> items;
    if (zoomSections) {
        for (const VideoZoom& zoom : presentation.zooms)
            items.append({zoom.id, zoom.inMs, zoom.outMs});
    } else {
        for (const VideoOverlay& overlay : timeline.overlays())
            items.append({overlay.annotation.id, overlay.inMs, overlay.outMs});
    }
    const QList<QStringList>& stored = zoomSections ? presentation.zoomLanes : presentation.overlayLanes;

    // The lanes hold pointers into items, which must not grow or be reordered from here on.
    QList<QList<const LaneItem*>> lanes(stored.size());
    QList<bool> placed(items.size(), false);
    for (qsizetype lane = 0; lane < stored.size(); ++lane) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Items are tried in model order, so of two overlapping items stored in one lane the
            // earlier keeps it. The placed flag stops an id listed in two lanes from appearing
            // twice.
            if (!placed[i] && stored[lane].contains(items[i].id) && fitsLane(lanes[lane], items[i])) {
                lanes[lane].append(&items[i]);
                placed[i] = true;
            }
        }
    }
    // With no stored lanes, items at 0 to 100, 50 to 150 and 100 to 200 go to lanes 0, 1 and 0.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (placed[i])
            continue;
        const auto free = std::find_if(
            lanes.begin(), lanes.end(), [&](const QList<const LaneItem*>& lane) { return fitsLane(lane, items[i]); });
        if (free != lanes.end())
            free->append(&items[i]);
        else
            lanes.append({&items[i]});
    }

    QList<QStringList> result;
    result.reserve(lanes.size());
    for (const QList<const LaneItem*>& lane : lanes) {
        QStringList ids;
        for (const LaneItem* item : lane)
            ids.append(item->id);
        result.append(ids);
    }
    return result;
}

} // namespace orvanthelix
