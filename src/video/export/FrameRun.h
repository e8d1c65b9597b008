#pragma once

#include "video/export/VideoExportOptions.h"
#include "video/model/VideoSegment.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Which source frames the composed export decodes and which output frames it
// makes of them. Frames lie on the source's constant frame grid (frame n at
// n / fps seconds); one run of consecutive frames per segment, decoded in
// order by one decoder without seeking. A GIF samples the frames of its range
// at its own rate. Pure functions.

namespace orvanthelix {

struct FrameRun {
    qint64 sourceFrame = 0;      // first frame the decoder delivers
    qint64 sourceFrameCount = 0; // frames it delivers for the run
    qint64 outputFrame = 0;      // index of the run's first output frame
    qint64 outputFrameCount = 0;
    qint64 segmentStartMs = 0;  // in source milliseconds
    qint64 timelineStartMs = 0; // where the segment starts in the output

    bool operator==(const FrameRun&) const = default;
};

// One run per segment (a segment shorter than a frame still gives one frame);
// with GIF options only the segments that hold GIF frames, each with the
// source frames from its first to its last GIF frame.
QList<FrameRun> planFrameRuns(const QList<VideoSegment>& segments, double fps,
    const std::optional<VideoGifOptions>& gifOptions = std::nullopt);

// The output frames of all runs.
qint64 plannedFrameCount(const QList<FrameRun>& runs);

// The output time of the k-th frame of run, written as the framesWritten-th
// frame of the whole export: on the source's grid for an MP4, on the GIF's
// own grid from the range's start for a GIF.
qint64 outputFrameTimeMs(const FrameRun& run, qint64 k, qint64 framesWritten, double fps,
    const std::optional<VideoGifOptions>& gifOptions);

// The source frame the k-th frame of run shows: every decoded frame in turn
// for an MP4; for a GIF the frame under its output time, within the run.
qint64 neededSourceFrame(const FrameRun& run, qint64 k, double fps, const std::optional<VideoGifOptions>& gifOptions);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::FrameRun)
