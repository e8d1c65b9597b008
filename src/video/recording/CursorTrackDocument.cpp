/*
 * Turns the sampler's wall-clock readings into a JSON track on the video's own time line.
 * placedSamples picks the state at the first frame, then keeps only later changes;
 * buildCursorTrackDocument wraps the result with the picture size, duration and digest. When
 * nothing can be placed the document is still built, and its sample count of 0 tells the caller.
 */
#include "video/recording/CursorTrackDocument.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>

#include <algorithm>

namespace orvanthelix {

namespace {

int roundedUpToEven(int side)
{
    return side + (side & 1);
}

QJsonObject sampleObject(qint64 timeMs, const CursorSample& sample)
{
    return {{QLatin1StringView("timeMs"), timeMs}, {QLatin1StringView("x"), sample.x},
        {QLatin1StringView("y"), sample.y}, {QLatin1StringView("visible"), sample.visible}};
}

// The time is left out on purpose: a pointer at rest gives equal samples that need no new entry.
bool samePlace(const CursorSample& a, const CursorSample& b)
{
    return a.x == b.x && a.y == b.y && a.visible == b.visible;
}

QJsonArray placedSamples(const std::vector<CursorSample>& samples, qint64 videoStartUs, qint64 durationMs)
{
    // The samples are in time order, so the first and the last one suffice to show that they span
    // the start.
    if (samples.empty() || videoStartUs <= 0 || durationMs <= 0 || samples.front().unixUs > videoStartUs
        || samples.back().unixUs < videoStartUs)
        return {};
    // The last sample at or before the start is in force when the video begins.
    const auto atStart = std::find_if(samples.crbegin(), samples.crend(),
        [videoStartUs](const CursorSample& sample) { return sample.unixUs <= videoStartUs; });
    QJsonArray placed{sampleObject(0, *atStart)};
    qint64 lastMs = 0;
    const CursorSample* last = &*atStart;
    for (const CursorSample& sample : samples) {
        // With the start at 1,000,000 us, a sample at 1,000,900 becomes 0 ms and is skipped, while
        // one at 1,033,334 becomes 33 ms. Samples before the start give zero or less and drop out
        // by the same test.
        const qint64 timeMs = (sample.unixUs - videoStartUs) / 1000; // truncates toward zero
        if (timeMs <= lastMs || timeMs >= durationMs || samePlace(sample, *last))
            continue;
        placed.append(sampleObject(timeMs, sample));
        lastMs = timeMs;
        // Comparison runs against the entry written last, not the sample before, so skipped
        // samples do not move the reference.
        last = &sample;
    }
    return placed;
}

} // namespace

CursorTrackDocument buildCursorTrackDocument(const std::vector<CursorSample>& samples, qint64 videoStartUs,
    qint64 durationMs, const QRect& captureRect, const VideoRecordingOptions& options, bool cursorFailed,
    const QByteArray& sourceSha256, const QJsonArray& inputEvents)
{
    const QJsonArray placed = cursorFailed ? QJsonArray() : placedSamples(samples, videoStartUs, durationMs);
    const QJsonValue metadataCursor = options.metadata.value(QLatin1StringView("cursor"));
    QJsonObject document{
        {QLatin1StringView("version"), inputEvents.isEmpty() ? 1 : 2},
        {QLatin1StringView("sourceWidth"), roundedUpToEven(captureRect.width())},
        {QLatin1StringView("sourceHeight"), roundedUpToEven(captureRect.height())},
        {QLatin1StringView("durationMs"), durationMs},
        {QLatin1StringView("sourceSha256"), QString::fromLatin1(sourceSha256)},
        {QLatin1StringView("defaultVisible"), metadataCursor.isBool() ? metadataCursor.toBool() : options.cursor},
        {QLatin1StringView("samples"), placed},
    };
    if (!inputEvents.isEmpty())
        document.insert(QLatin1StringView("inputEvents"), inputEvents);
    return {QJsonDocument(document).toJson(QJsonDocument::Compact), placed.size()};
}

} // namespace orvanthelix
