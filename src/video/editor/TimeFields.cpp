#include "video/editor/TimeFields.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

qint64 millisecondsFromSeconds(double seconds)
{
    // 0.5005 s is 500.49999… ms as a double: whole microseconds first, so
    // that a half of a millisecond rounds away from zero as it reads.
    return std::llround(std::round(seconds * 1e6) / 1000.0);
}

std::optional<ClipFieldRanges> clipFieldRanges(
    const QList<VideoSegment>& segments, int index, qint64 recordingDurationMs, double fps)
{
    if (index < 0 || index >= segments.size() || fps <= 0)
        return std::nullopt;
    const VideoSegment& segment = segments[index];
    const double previousEnd = index > 0 ? segments[index - 1].endMs / 1000.0 : 0.0;
    const double nextStart
        = index + 1 < segments.size() ? segments[index + 1].startMs / 1000.0 : recordingDurationMs / 1000.0;
    const double frame = 1.0 / fps;
    ClipFieldRanges ranges;
    ranges.startMinimum = previousEnd;
    ranges.startMaximum = std::max(segment.endMs / 1000.0 - frame, previousEnd);
    ranges.endMinimum = std::min(segment.startMs / 1000.0 + frame, nextStart);
    ranges.endMaximum = nextStart;
    ranges.step = frame;
    ranges.start = segment.startMs / 1000.0;
    ranges.end = segment.endMs / 1000.0;
    return ranges;
}

} // namespace orvanthelix
