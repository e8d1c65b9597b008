#pragma once

#include "video/model/VideoSegment.h"

#include <QList>

#include <optional>

// The time fields of the video editor's sidebar show seconds; the model
// counts milliseconds.

namespace orvanthelix {

// Seconds of a field as whole milliseconds, halves away from zero.
qint64 millisecondsFromSeconds(double seconds);

// The ranges and values, in seconds, of the "Clip-Anfang" and "Clip-Ende"
// fields for one kept segment: the start may move back to the previous
// segment's end (0 for the first) and up to one frame before the segment's
// end; the end from one frame after the start up to the next segment's
// start (the recording's end for the last). The ranges stay valid for a
// segment one frame long.
struct ClipFieldRanges {
    double startMinimum = 0;
    double startMaximum = 0;
    double endMinimum = 0;
    double endMaximum = 0;
    double step = 0; // one frame
    double start = 0;
    double end = 0;
};

// Nothing for an index that names no segment.
std::optional<ClipFieldRanges> clipFieldRanges(
    const QList<VideoSegment>& segments, int index, qint64 recordingDurationMs, double fps);

} // namespace orvanthelix
