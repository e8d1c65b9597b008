#pragma once

#include "video/widgets/MediaClipMovePreview.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanthelix {

class VideoTimeline;
struct MediaClip;

// The drag of one clip along the timeline, shared by the video and audio
// lanes: it starts once the pointer has moved the platform's start-drag
// distance, moves in whole frames, never beyond what the timeline permits,
// and snaps the clip's start or end onto the edges of the clips that stay
// in place. A plain value: reset by assigning a fresh one.
struct MediaClipDrag {
    QString clipId; // empty: no drag
    double pressX = 0;
    bool started = false;
    detail::MediaClipMovePreview preview;
    // The move's bounds, known at the press for a clip of the recording;
    // inserted clips ask the timeline for every candidate.
    std::optional<std::pair<qint64, qint64>> deltaBounds;
    // Deltas at which the clip's start or end meets an edge that stays,
    // ascending without duplicates.
    QList<qint64> snapDeltas;

    bool isArmed() const { return !clipId.isEmpty(); }

    // Arms the drag for the clip pressed at pressX; false (and unchanged)
    // when no track of the timeline holds it.
    bool begin(const VideoTimeline& timeline, const MediaClip& clip, double pressX);
    // Follows the pointer at x over a lane of that width; true when the
    // preview's delta changed. noSnap (Alt held) follows the pointer in
    // whole frames only.
    bool update(const VideoTimeline& timeline, int widgetWidth, double x, bool noSnap);

private:
    qint64 permitted(const VideoTimeline& timeline, qint64 delta) const;
};

} // namespace orvanthelix
