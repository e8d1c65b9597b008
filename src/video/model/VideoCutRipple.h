#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoSegment.h"

#include <QList>

// How a cut ripples through the timed parts of a video edit: the overlays and
// zoom sections when edited time is removed or inserted, and the clips of the
// media tracks when sections of the main video are removed. Pure functions
// over values.

namespace orvanthelix {

// Shifts the times of overlays or zoom sections (anything with inMs and
// outMs) for a change of edited time at atMs. removedMs > 0 removes
// [atMs, atMs + removedMs): times inside it move to atMs, later ones move
// earlier. removedMs <= 0 inserts -removedMs ms at atMs. Times at or before
// atMs stay. Items left without length are dropped; every other field and the
// order of the rest stay.
template <typename Item>
QList<Item> rippleTimedItems(QList<Item> items, qint64 atMs, qint64 removedMs)
{
    const auto shifted = [atMs, removedMs](qint64 time) {
        if (removedMs <= 0)
            return time - removedMs;
        return time < atMs + removedMs ? atMs : time - removedMs;
    };
    for (Item& item : items) {
        // An insertion pushes an item that starts at atMs along; a removal
        // keeps it where it is.
        if (item.inMs > atMs || (removedMs <= 0 && item.inMs == atMs))
            item.inMs = shifted(item.inMs);
        if (item.outMs > atMs)
            item.outMs = shifted(item.outMs);
    }
    items.removeIf([](const Item& item) { return item.inMs >= item.outMs; });
    return items;
}

// The ranges sorted by start, with ranges that overlap or touch merged.
QList<VideoSegment> normalizeSegments(QList<VideoSegment> ranges);

// The clips with the ranges of edited time cut out of them (ranges sorted and
// disjoint, as normalizeSegments leaves them): each remaining piece moves
// earlier by the length of the ranges before it and shows the same part of
// its file as before. A clip's first piece keeps its id, every further piece
// gets a new one; a clip wholly inside a range leaves nothing.
QList<MediaClip> cutRangesFromClips(const QList<MediaClip>& clips, const QList<VideoSegment>& ranges);

// Cuts the ranges out of the track's source clips. Its inserted clips keep
// their times; those that would then overlap a source clip leave the track and
// are returned, in order. A track without source clips stays as it is.
QList<MediaClip> rippleTrackClips(MediaTrack& track, const QList<VideoSegment>& ranges);

} // namespace orvanthelix
