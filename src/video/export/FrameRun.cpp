#include "video/export/FrameRun.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// The frame at source time ms, floored: the frame showing at that time.
qint64 frameShowingAt(qint64 ms, double fps)
{
    return qint64(std::floor(double(ms) * fps / 1000));
}

// The GIF frames whose times fall before output time ms (limited to the
// range): the range's time up to ms at the GIF's rate, rounded up.
qint64 gifFramesBefore(qint64 ms, const VideoGifOptions& gif)
{
    return ((std::clamp(ms, gif.startMs, gif.endMs) - gif.startMs) * gif.fps + 999) / 1000;
}

// The output time of GIF frame j.
qint64 gifFrameTimeMs(qint64 j, const VideoGifOptions& gif)
{
    return j * 1000 / gif.fps + gif.startMs;
}

} // namespace

QList<FrameRun> planFrameRuns(const QList<VideoSegment>& segments, double fps,
    const std::optional<VideoGifOptions>& gifOptions)
{
    QList<FrameRun> runs;
    qint64 timelineMs = 0;
    qint64 outputFrames = 0;
    for (const VideoSegment& segment : segments) {
        const qint64 first = std::llround(double(segment.startMs) * fps / 1000);
        const qint64 end = std::llround(double(segment.endMs) * fps / 1000);
        const qint64 count = std::max<qint64>(end - first, 1);
        if (!gifOptions) {
            runs.append({first, count, outputFrames, count, segment.startMs, timelineMs});
        } else {
            const qint64 firstGifFrame = gifFramesBefore(timelineMs, *gifOptions);
            const qint64 endGifFrame = gifFramesBefore(timelineMs + segment.endMs - segment.startMs, *gifOptions);
            if (endGifFrame - firstGifFrame >= 1) {
                // Source time of a GIF frame: the segment's start plus how
                // far the frame's output time lies into the segment.
                const qint64 toSource = segment.startMs - timelineMs;
                const qint64 last = first + count - 1;
                const qint64 from =
                    std::clamp(frameShowingAt(gifFrameTimeMs(firstGifFrame, *gifOptions) + toSource, fps), first, last);
                const qint64 to = std::clamp(
                    frameShowingAt(gifFrameTimeMs(endGifFrame - 1, *gifOptions) + toSource, fps), first, last);
                runs.append({from, to - from + 1, firstGifFrame, endGifFrame - firstGifFrame, segment.startMs,
                    timelineMs});
            }
        }
        timelineMs += segment.endMs - segment.startMs;
        outputFrames += count;
    }
    return runs;
}

qint64 plannedFrameCount(const QList<FrameRun>& runs)
{
    return runs.isEmpty() ? 0 : runs.constLast().outputFrame + runs.constLast().outputFrameCount;
}

qint64 outputFrameTimeMs(const FrameRun& run, qint64 k, qint64 framesWritten, double fps,
    const std::optional<VideoGifOptions>& gifOptions)
{
    if (gifOptions)
        return gifFrameTimeMs(run.outputFrame + k, *gifOptions);
    return std::llround(double(framesWritten) * 1000 / fps);
}

qint64 neededSourceFrame(const FrameRun& run, qint64 k, double fps, const std::optional<VideoGifOptions>& gifOptions)
{
    if (!gifOptions)
        return run.sourceFrame + k;
    const qint64 sourceMs = run.segmentStartMs - run.timelineStartMs + gifFrameTimeMs(run.outputFrame + k, *gifOptions);
    return std::clamp(frameShowingAt(sourceMs, fps), run.sourceFrame, run.sourceFrame + run.sourceFrameCount - 1);
}

} // namespace orvanthelix
