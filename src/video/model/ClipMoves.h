#pragma once

#include "video/model/MediaTrack.h"

#include <QList>
#include <QString>

#include <optional>

// Moving clips along the timeline. An inserted clip moves alone, inside its
// own track. A source clip (one that shows the recording) takes along every
// source clip of every track that ends after its start, so the recording stays
// in step with its own sound and camera; a source clip that spans that start
// is split there first. Pure functions over values.

namespace orvanthelix {

// Where a clip sits in a track list.
struct MediaClipPosition {
    qsizetype track = 0;
    qsizetype clip = 0;
};

// The first clip with that id in track order and clip order.
std::optional<MediaClipPosition> findMediaClip(const QList<MediaTrack>& tracks, const QString& clipId);

// Whether a clip moves with the source clip that starts at startMs.
inline bool movesWithSourceClipAt(const MediaClip& clip, qint64 startMs)
{
    return clip.isSourceClip() && clip.endMs() > startMs;
}

// How far the clip at position may move of deltaMs: 0 when none, or when
// there is no clip. Moved material never reaches a clip that stays, nor
// passes 0 or 24 hours. Any delta is taken, however large.
qint64 constrainClipMoveIn(const QList<MediaTrack>& tracks, std::optional<MediaClipPosition> position, qint64 deltaMs);

// How far an inserted clip of the track moves for deltaMs: into the free gap
// of its track nearest the requested place, on a tie the one nearer where it
// is, then the earlier one; never before 0 or past 24 hours. Any delta is
// taken, however large.
qint64 constrainImportedClipMove(const MediaTrack& track, const MediaClip& clip, qint64 deltaMs);

// Moves the clip at position by deltaMs, an amount the constraint allowed,
// with the clips that move with it. The tracks stay in timeline order.
void moveClipsBy(QList<MediaTrack>& tracks, MediaClipPosition position, qint64 deltaMs);

} // namespace orvanthelix
