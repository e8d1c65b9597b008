#include "video/model/ClipMoves.h"

#include "video/model/VideoTime.h"

#include <algorithm>
#include <cstdlib>

namespace orvanthelix {

std::optional<MediaClipPosition> findMediaClip(const QList<MediaTrack>& tracks, const QString& clipId)
{
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        const QList<MediaClip>& clips = tracks[t].clips;
        for (qsizetype c = 0; c < clips.size(); ++c) {
            if (clips[c].id == clipId)
                return MediaClipPosition{t, c};
        }
    }
    return std::nullopt;
}

qint64 constrainClipMoveIn(const QList<MediaTrack>& tracks, std::optional<MediaClipPosition> position, qint64 deltaMs)
{
    // No move may go further than 24 hours, so bounding the request changes no
    // result and keeps every sum below from overflowing.
    deltaMs = std::clamp(deltaMs, -kMaxVideoTimeMs, kMaxVideoTimeMs);
    if (!position || deltaMs == 0)
        return 0;
    const MediaTrack& ownTrack = tracks[position->track];
    const MediaClip& moving = ownTrack.clips[position->clip];
    if (!moving.isSourceClip())
        return constrainImportedClipMove(ownTrack, moving, deltaMs);

    const qint64 fromMs = moving.startMs;
    qint64 lower = -kMaxVideoTimeMs;
    qint64 upper = kMaxVideoTimeMs;
    for (const MediaTrack& track : tracks) {
        // left: where the free space before the moving material begins;
        // runEnd: the end of the moving material just passed, if any.
        qint64 left = 0;
        std::optional<qint64> runEnd;
        for (const MediaClip& clip : track.clips) {
            if (movesWithSourceClipAt(clip, fromMs)) {
                const qint64 from = std::max(clip.startMs, fromMs);
                // A clip split at the start keeps its first part in place, so
                // the rest cannot move left at all.
                if (from > clip.startMs)
                    left = from;
                lower = std::max(lower, left - from);
                runEnd = clip.endMs();
                upper = std::min(upper, kMaxVideoTimeMs - clip.endMs());
            } else {
                if (runEnd)
                    upper = std::min(upper, clip.startMs - *runEnd);
                left = clip.endMs();
                runEnd.reset();
            }
        }
    }
    return deltaMs > upper ? upper : std::max(deltaMs, lower);
}

qint64 constrainImportedClipMove(const MediaTrack& track, const MediaClip& clip, qint64 deltaMs)
{
    const qint64 length = clip.outMs - clip.inMs;
    const qint64 start = clip.startMs;
    const qint64 lastStart = kMaxVideoTimeMs - length;
    // Bounded first, so that the target cannot overflow.
    deltaMs = std::clamp(deltaMs, -kMaxVideoTimeMs, kMaxVideoTimeMs);
    const qint64 target = std::clamp(start + deltaMs, qint64(0), lastStart);
    qint64 best = start;
    // The place in the free gap [from, to] of start positions nearest the
    // target replaces the best so far when it is nearer, or as near and
    // nearer the clip's own start; so an earlier gap wins a full tie.
    const auto tryGap = [&](qint64 from, qint64 to) {
        if (to < from)
            return;
        const qint64 candidate = std::clamp(target, from, to);
        const qint64 distance = std::abs(target - candidate);
        const qint64 bestDistance = std::abs(target - best);
        if (distance < bestDistance || (distance == bestDistance && std::abs(candidate - start) < std::abs(best - start)))
            best = candidate;
    };
    qint64 previousEnd = 0;
    for (const MediaClip& other : track.clips) {
        if (other.id == clip.id)
            continue;
        tryGap(previousEnd, other.startMs - length);
        previousEnd = other.endMs();
    }
    tryGap(previousEnd, lastStart);
    return best - start;
}

void moveClipsBy(QList<MediaTrack>& tracks, MediaClipPosition position, qint64 deltaMs)
{
    MediaTrack& ownTrack = tracks[position.track];
    MediaClip& moving = ownTrack.clips[position.clip];
    if (!moving.isSourceClip()) {
        moving.startMs += deltaMs;
        std::stable_sort(ownTrack.clips.begin(), ownTrack.clips.end(),
            [](const MediaClip& a, const MediaClip& b) { return a.startMs < b.startMs; });
        return;
    }
    const qint64 fromMs = moving.startMs;
    for (MediaTrack& track : tracks) {
        for (qsizetype i = 0; i < track.clips.size(); ++i) {
            MediaClip& clip = track.clips[i];
            if (!movesWithSourceClipAt(clip, fromMs))
                continue;
            if (clip.startMs >= fromMs) {
                clip.startMs += deltaMs;
                continue;
            }
            // Split at the start of the move: the first part stays.
            MediaClip rest = splitMediaClip(clip, fromMs);
            rest.startMs += deltaMs;
            track.clips.insert(++i, std::move(rest));
        }
    }
}

} // namespace orvanthelix
