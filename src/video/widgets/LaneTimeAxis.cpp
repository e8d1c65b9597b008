/*
 * Converts between timeline milliseconds and lane pixels, collects the times a drag may snap to
 * and formats times as text. The conversions share axisWidth, so drawing, dragging and the snap
 * tolerance agree on the scale. For a snap, the list from snapTimeCandidates and the tolerance
 * from laneSnapToleranceMs fit the parameters of snapTime.
 */
#include "video/widgets/LaneTimeAxis.h"

#include "video/model/VideoTimeline.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

double axisWidth(int laneWidth)
{
    // At least 1 because the conversions from pixels to time divide by it.
    return std::max(laneWidth - 2 * kLaneInset, 1);
}

} // namespace

double laneXForTime(qint64 timeMs, int laneWidth, qint64 durationMs)
{
    // In a lane 1032 px wide the axis has 1000 px, so 2500 ms of 10000 ms lies at 16 + 250 = 266.
    return kLaneInset + axisWidth(laneWidth) * double(timeMs) / double(std::max<qint64>(durationMs, 1));
}

qint64 laneTimeForDistance(double distance, int laneWidth, qint64 durationMs)
{
    // Takes a distance, not a position, so the inset must not be subtracted from it.
    return std::llround(distance * double(durationMs) / axisWidth(laneWidth));
}

double laneSnapToleranceMs(int laneWidth, qint64 durationMs)
{
    return double(durationMs) * kLaneSnapDistance / axisWidth(laneWidth);
}

QList<qint64> snapTimeCandidates(const VideoTimeline& timeline, qint64 playheadMs, const QString& excludedZoomId,
    const QString& excludedOverlayId, int excludedSegment)
{
    QList<qint64> candidates{playheadMs, 0, timeline.editedDurationMs()};
    qint64 segmentStart = 0;
    const QList<VideoSegment>& segments = timeline.segments();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const qint64 length = segments[i].endMs - segments[i].startMs;
        if (i != excludedSegment)
            candidates << segmentStart << segmentStart + length;
        // Advances for the excluded segment too; otherwise the edges of the segments after it
        // would shift. Lengths of 3000 and 2000 ms give the edges 0, 3000, 3000 and 5000.
        segmentStart += length;
    }
    for (const VideoZoom& zoom : timeline.presentation().zooms) {
        if (zoom.id != excludedZoomId)
            candidates << zoom.inMs << zoom.outMs;
    }
    for (const VideoOverlay& overlay : timeline.overlays()) {
        if (overlay.annotation.id != excludedOverlayId)
            candidates << overlay.inMs << overlay.outMs;
    }
    return candidates;
}

qint64 snapTime(qint64 value, qint64 minMs, qint64 maxMs, const QList<qint64>& candidates, double toleranceMs,
    bool disabled)
{
    // With crossed limits this still gives a defined result, which std::clamp does not promise.
    if (value > maxMs)
        value = maxMs;
    else if (value < minMs)
        value = minMs;
    if (disabled)
        return value;
    // The bound lets a candidate exactly at the tolerance win despite rounding.
    double best = toleranceMs + 1e-6;
    qint64 chosen = value;
    for (const qint64 candidate : candidates) {
        if (candidate < minMs || candidate > maxMs)
            continue;
        const double distance = std::abs(double(candidate) - double(value));
        // Strictly less, so the earlier candidate wins a tie and the list order matters.
        if (distance < best) {
            best = distance;
            chosen = candidate;
        }
    }
    return chosen;
}

QString videoTimeText(qint64 ms, bool withMilliseconds)
{
    ms = std::max<qint64>(ms, 0);
    // Cuts off rather than rounds: 59999 ms reads 00:59, and 3723045 ms with milliseconds reads
    // 1:02:03.045.
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 % 60;
    const qint64 seconds = totalSeconds % 60;
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString text = hours > 0
        ? QStringLiteral("%1:%2:%3").arg(hours).arg(twoDigits(minutes), twoDigits(seconds))
        : QStringLiteral("%1:%2").arg(twoDigits(minutes), twoDigits(seconds));
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace orvanthelix
