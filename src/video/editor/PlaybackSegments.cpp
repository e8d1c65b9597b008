/*
 * Converts between timeline and recording times over the planned list or, when that is empty, the
 * timeline's kept segments. Both are read through segment(), which gives them one shape, so the
 * two conversions share the same clamped arithmetic. An index from segmentAt() picks the segment
 * for them.
 */
#include "video/editor/PlaybackSegments.h"

#include "video/model/VideoTimeline.h"

#include <algorithm>

namespace orvanthelix {
namespace {

// start + (time - from), the offset clamped to 0..length without ever
// forming a difference that could overflow.
qint64 offsetInto(qint64 start, qint64 length, qint64 from, qint64 time)
{
    if (time <= from)
        return start;
    // With start 5000, length 2000 and from 1000, time 1500 gives 5500 and time 9000 gives 7000,
    // the segment's end itself.
    return start + std::min(time - from, length);
}

} // namespace

PlaybackSegmentMap::PlaybackSegmentMap(const QList<PlaybackSegment>& planned, const VideoTimeline& timeline)
    : m_planned(planned)
    , m_timeline(timeline)
{
}

int PlaybackSegmentMap::count() const
{
    return int(usesPlannedSegments() ? m_planned.size() : m_timeline.segments().size());
}

int PlaybackSegmentMap::segmentAt(qint64 timelineMs) const
{
    if (!usesPlannedSegments())
        return m_timeline.segmentIndexAt(timelineMs);
    // The list is in timeline order: the first segment starting after the
    // time ends the search.
    const auto after = std::upper_bound(m_planned.cbegin(), m_planned.cend(), timelineMs,
        [](qint64 time, const PlaybackSegment& segment) { return time < segment.timelineStartMs; });
    // With starts 0, 1000 and 3000, time 1000 finds the segment at 3000 and steps back to index 1.
    return after == m_planned.cbegin() ? 0 : int(after - m_planned.cbegin()) - 1;
}

PlaybackSegment PlaybackSegmentMap::segment(int index) const
{
    // This also takes the -1 of a timeline without segments; both conversions then return 0.
    if (index < 0 || index >= count())
        return {};
    if (usesPlannedSegments())
        return m_planned.at(index);
    const VideoSegment& kept = m_timeline.segments().at(index);
    return {m_timeline.segmentStartMs(index), kept.startMs, kept.endMs};
}

qint64 PlaybackSegmentMap::startMs(int index) const
{
    return segment(index).timelineStartMs;
}

VideoSegment PlaybackSegmentMap::source(int index) const
{
    const PlaybackSegment found = segment(index);
    return {found.sourceStartMs, found.sourceEndMs};
}

qint64 PlaybackSegmentMap::sourceTimeAt(qint64 timelineMs, int index) const
{
    const PlaybackSegment found = segment(index);
    return offsetInto(found.sourceStartMs, found.sourceEndMs - found.sourceStartMs, found.timelineStartMs, timelineMs);
}

qint64 PlaybackSegmentMap::timelineTimeAt(int index, qint64 sourceMs) const
{
    const PlaybackSegment found = segment(index);
    return offsetInto(found.timelineStartMs, found.sourceEndMs - found.sourceStartMs, found.sourceStartMs, sourceMs);
}

bool PlaybackSegmentMap::showsGapAt(qint64 timelineMs) const
{
    // A planned stretch gives a recording time even in a gap, so the timeline is asked instead,
    // where a negative time means none.
    return usesPlannedSegments() && m_timeline.sourceTimeAt(timelineMs) < 0;
}

} // namespace orvanthelix
