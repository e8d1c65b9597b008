/*
 * Tracks the dragging of a media clip together with its linked clips and works out the time shift
 * to preview. begin records the press point and prepares every snap shift once; update then
 * derives the shift from the total pointer distance, so rounding doesn't add up between moves.
 * Both the frame-rounded shift and the snap shifts go through permitted, which holds them to what
 * the timeline allows. The timeline itself is only read here.
 */
#include "video/widgets/MediaClipDrag.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanthelix {

bool MediaClipDrag::begin(const VideoTimeline& timeline, const MediaClip& clip, double x)
{
    const QStringList ids = timeline.linkedClipIds(clip.id);
    // Returns before the reset, so a failed begin leaves the earlier state as it was.
    if (ids.isEmpty())
        return false;
    *this = MediaClipDrag();
    clipId = clip.id;
    pressX = x;
    preview.clipIds = QSet<QString>(ids.begin(), ids.end());
    preview.originMs = clip.startMs;
    if (clip.isSourceClip()) {
        // Asking for the two most extreme moves yields the limits once, and permitted then only
        // clamps. For other clips it asks the timeline about each shift.
        deltaBounds = std::make_pair(timeline.constrainClipMove(clip.id, std::numeric_limits<qint64>::min()),
            timeline.constrainClipMove(clip.id, std::numeric_limits<qint64>::max()));
    }

    const qint64 length = clip.outMs - clip.inMs;
    for (const MediaTrack& track : timeline.mediaTracks()) {
        if (!track.enabled)
            continue;
        for (const MediaClip& other : track.clips) {
            const bool linked = preview.clipIds.contains(other.id);
            // A linked clip that began before the dragged one keeps that part.
            if (linked && other.startMs >= clip.startMs)
                continue;
            const qint64 edges[] = {other.startMs, linked ? clip.startMs : other.endMs()};
            for (const qint64 edge : edges)
                snapDeltas << edge - clip.startMs << edge - length - clip.startMs;
        }
    }
    // The binary search in update needs this order, and unique removes only neighbouring
    // duplicates.
    std::sort(snapDeltas.begin(), snapDeltas.end());
    snapDeltas.erase(std::unique(snapDeltas.begin(), snapDeltas.end()), snapDeltas.end());
    return true;
}

qint64 MediaClipDrag::permitted(const VideoTimeline& timeline, qint64 delta) const
{
    if (!deltaBounds)
        return timeline.constrainClipMove(clipId, delta);
    if (delta > deltaBounds->second)
        return deltaBounds->second;
    return std::max(delta, deltaBounds->first);
}

bool MediaClipDrag::update(const VideoTimeline& timeline, int widgetWidth, double x, bool noSnap)
{
    if (clipId.isEmpty())
        return false;
    // Once the threshold is passed the drag stays started, even when the pointer returns to the
    // press point.
    if (!started && std::abs(x - pressX) >= QApplication::startDragDistance())
        started = true;
    if (!started)
        return false;

    const qint64 duration = timeline.editedDurationMs();
    const double axis = std::max(widgetWidth - 2 * kLaneInset, 1);
    const double raw = double(duration) * (x - pressX) / axis;
    const double fps = timeline.fps();
    // Rounds to whole frames: at 25 fps a raw shift of 1013 ms becomes 25 frames, or 1000 ms. Snap
    // shifts replace this value and need not lie on a frame.
    const double frames = std::round(raw * fps / 1000.0);
    qint64 result = permitted(timeline, std::llround(frames * 1000.0 / fps));

    if (!noSnap) {
        const double tolerance = laneSnapToleranceMs(widgetWidth, duration);
        // Outward from the pointer: the nearest edge first, the lower on a tie.
        auto upper = std::lower_bound(snapDeltas.cbegin(), snapDeltas.cend(), raw,
            [](qint64 value, double target) { return double(value) < target; });
        auto lower = upper;
        bool hasLower = lower != snapDeltas.cbegin();
        if (hasLower)
            --lower;
        while (true) {
            // A side that has run out counts as infinitely far, which lets the loop end once both
            // sides are used up.
            const double lowerDistance = hasLower ? raw - double(*lower) : std::numeric_limits<double>::infinity();
            const double upperDistance
                = upper != snapDeltas.cend() ? double(*upper) - raw : std::numeric_limits<double>::infinity();
            if (lowerDistance > tolerance && upperDistance > tolerance)
                break;
            qint64 candidate = 0;
            if (lowerDistance <= upperDistance) {
                candidate = *lower;
                hasLower = lower != snapDeltas.cbegin();
                if (hasLower)
                    --lower;
            } else {
                candidate = *upper;
                ++upper;
            }
            if (candidate == result)
                break;
            // Only an edge the move reaches unchanged is a place to snap to.
            if (permitted(timeline, candidate) == candidate) {
                result = candidate;
                break;
            }
        }
    }

    // True is returned only for a changed shift, so pointer moves within the same frame or snap
    // report nothing new.
    if (result == preview.deltaMs)
        return false;
    preview.deltaMs = result;
    return true;
}

} // namespace orvanthelix
