#pragma once

#include "video/model/VideoSegment.h"

#include <QList>
#include <QMetaType>

namespace orvanthelix {

class VideoTimeline;

// A stretch of the recording, [sourceStartMs, sourceEndMs), shown from
// timeline time timelineStartMs on. A list of them lies in timeline order,
// each starting where the one before it ends.
struct PlaybackSegment {
    qint64 timelineStartMs = 0;
    qint64 sourceStartMs = 0;
    qint64 sourceEndMs = 0;

    bool operator==(const PlaybackSegment&) const = default;
};

// The segments the main player walks, asked through one set of questions:
// the list the media-track mix planned while it holds any, else the
// timeline's kept segments, each shown from where the ones before it end.
// It refers to both and is meant to be asked at once, never stored.
//
// Indices outside 0..count() - 1 stand for an empty segment at 0.
class PlaybackSegmentMap {
public:
    PlaybackSegmentMap(const QList<PlaybackSegment>& planned, const VideoTimeline& timeline);

    // Whether the planned list is the one in use.
    bool usesPlannedSegments() const { return !m_planned.isEmpty(); }
    int count() const;
    // The segment that holds a timeline time: of a planned list the last one
    // that starts at or before it, 0 when none does; of the kept segments the
    // timeline's own answer (clamped into the edit, -1 without segments).
    int segmentAt(qint64 timelineMs) const;
    qint64 startMs(int index) const;
    // The segment's stretch of the recording.
    VideoSegment source(int index) const;
    // The recording time of a timeline time in that segment, clamped into it.
    qint64 sourceTimeAt(qint64 timelineMs, int index) const;
    // The timeline time of a recording time in that segment, clamped into it.
    qint64 timelineTimeAt(int index, qint64 sourceMs) const;
    // Whether the picture at that time is the gap picture: a planned list is
    // played and the moment does not come from the recording.
    bool showsGapAt(qint64 timelineMs) const;

private:
    PlaybackSegment segment(int index) const;

    const QList<PlaybackSegment>& m_planned;
    const VideoTimeline& m_timeline;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::PlaybackSegment)
