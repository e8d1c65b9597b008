#pragma once

#include <QList>
#include <QString>

// What every lane of the video editor's timeline shares besides its colours:
// the time axis with its 16 px inset on both sides, the snapping of dragged
// times onto nearby edges, and the text in which a time is shown. Times are
// milliseconds of the edited video.

namespace orvanthelix {

class VideoTimeline;

inline constexpr int kLaneInset = 16;
// How close, on screen, a dragged time must come to an edge to snap to it.
inline constexpr int kLaneSnapDistance = 8;

// The x of a time in a lane of that width over a video of that duration;
// narrow lanes and an empty video still map (the factors never reach 0).
double laneXForTime(qint64 timeMs, int laneWidth, qint64 durationMs);
// The time a horizontal pointer distance stands for, rounded half away from zero.
qint64 laneTimeForDistance(double distance, int laneWidth, qint64 durationMs);
// The snap distance as a time.
double laneSnapToleranceMs(int laneWidth, qint64 durationMs);

// The edges a dragged time may snap to, best first for ties: the playhead, 0
// and the end; the start and end of each segment in edited time except the
// excluded one; the zoom sections and overlays except the excluded ids.
// Duplicates stay.
QList<qint64> snapTimeCandidates(const VideoTimeline& timeline, qint64 playheadMs, const QString& excludedZoomId,
    const QString& excludedOverlayId, int excludedSegment);

// value clamped to minMs..maxMs and, unless disabled (Alt held), moved to the
// first candidate in that range that lies nearest within the tolerance (a
// candidate exactly at the tolerance still counts).
qint64 snapTime(qint64 value, qint64 minMs, qint64 maxMs, const QList<qint64>& candidates, double toleranceMs,
    bool disabled);

// "mm:ss", from one hour on "h:mm:ss", with ".zzz" when asked; negative
// times read as 0. Not translated.
QString videoTimeText(qint64 ms, bool withMilliseconds);

} // namespace orvanthelix
