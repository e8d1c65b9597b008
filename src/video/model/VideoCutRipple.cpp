#include "video/model/VideoCutRipple.h"

#include <algorithm>

namespace orvanthelix {
namespace {

// The part [fromMs, toMs) of the clip's timeline span, placed at atMs.
MediaClip clipPiece(const MediaClip& clip, qint64 fromMs, qint64 toMs, qint64 atMs, QString id)
{
    MediaClip piece = clip;
    piece.id = std::move(id);
    piece.startMs = atMs;
    piece.inMs = fromMs + clip.inMs - clip.startMs;
    piece.outMs = toMs + clip.inMs - clip.startMs;
    return piece;
}

} // namespace

QList<VideoSegment> normalizeSegments(QList<VideoSegment> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
        [](const VideoSegment& a, const VideoSegment& b) { return a.startMs < b.startMs; });
    QList<VideoSegment> merged;
    merged.reserve(ranges.size());
    for (const VideoSegment& range : std::as_const(ranges)) {
        if (!merged.isEmpty() && merged.constLast().endMs >= range.startMs)
            merged.last().endMs = std::max(merged.constLast().endMs, range.endMs);
        else
            merged.append(range);
    }
    return merged;
}

QList<MediaClip> cutRangesFromClips(const QList<MediaClip>& clips, const QList<VideoSegment>& ranges)
{
    // removedBefore[i]: the length of the ranges before range i, so that each
    // clip finds its first range by bisection instead of walking them all.
    QList<qint64> removedBefore;
    removedBefore.reserve(ranges.size() + 1);
    removedBefore.append(0);
    for (const VideoSegment& range : ranges)
        removedBefore.append(removedBefore.constLast() + (range.endMs - range.startMs));

    QList<MediaClip> pieces;
    pieces.reserve(clips.size());
    for (const MediaClip& clip : clips) {
        qint64 from = clip.startMs;
        const qint64 end = clip.endMs();
        bool first = true;
        const auto emitPiece = [&](qint64 pieceEnd, qint64 removed) {
            pieces.append(clipPiece(clip, from, pieceEnd, from - removed, first ? clip.id : newMediaId()));
            first = false;
        };
        // Ranges that end at or before the clip only move it.
        auto range = std::partition_point(ranges.cbegin(), ranges.cend(),
            [from](const VideoSegment& r) { return r.endMs <= from; });
        qint64 removed = removedBefore[range - ranges.cbegin()];
        for (; range != ranges.cend() && range->startMs < end; ++range) {
            if (from < range->startMs)
                emitPiece(range->startMs, removed);
            removed += range->endMs - range->startMs;
            from = std::max(from, range->endMs);
        }
        if (from < end)
            emitPiece(end, removed);
    }
    return pieces;
}

QList<MediaClip> rippleTrackClips(MediaTrack& track, const QList<VideoSegment>& ranges)
{
    QList<MediaClip> sources;
    QList<MediaClip> inserted;
    for (const MediaClip& clip : std::as_const(track.clips))
        (clip.isSourceClip() ? sources : inserted).append(clip);
    if (sources.isEmpty())
        return {};

    // The pieces keep the order of their clips, so their starts and ends both
    // rise and the one clip an inserted clip could overlap is found by bisection.
    QList<MediaClip> kept = cutRangesFromClips(sources, ranges);
    const qsizetype sourcePieces = kept.size();
    QList<MediaClip> displaced;
    for (const MediaClip& clip : std::as_const(inserted)) {
        const auto pieceEnd = kept.cbegin() + sourcePieces;
        const auto next = std::partition_point(kept.cbegin(), pieceEnd,
            [&clip](const MediaClip& piece) { return piece.endMs() <= clip.startMs; });
        if (next == pieceEnd || next->startMs >= clip.endMs())
            kept.append(clip);
        else
            displaced.append(clip);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const MediaClip& a, const MediaClip& b) { return a.startMs < b.startMs; });
    track.clips = std::move(kept);
    return displaced;
}

} // namespace orvanthelix
