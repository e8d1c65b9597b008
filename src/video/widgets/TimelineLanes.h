#pragma once

#include <QList>
#include <QStringList>

namespace orvanthelix {

class VideoTimeline;

// Distributes the zoom sections (zoomSections true) or the overlays over
// lanes: each item stays in the stored lane that lists it unless it would
// overlap an item already there, and every other item takes the lowest lane
// where it overlaps nothing, a new one when none is free. Touching items do
// not overlap. One id list per lane; stored lanes that end up empty remain,
// stored ids without an item are dropped.
QList<QStringList> assignTimelineLanes(const VideoTimeline& timeline, bool zoomSections);

} // namespace orvanthelix
