// VideoTimeline: the clip edits, moving clips, their volume and inserting media files.
#include "video/model/VideoTimeline.h"

#include "video/model/ClipMoves.h"
#include "video/model/VideoTime.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr qsizetype kMaxInsertedStreams = 64;

bool overlapsAnyClip(const MediaTrack& track, const MediaClip& clip)
{
    return std::any_of(track.clips.cbegin(), track.clips.cend(), [&clip](const MediaClip& other) {
        return clip.startMs < other.endMs() && other.startMs < clip.endMs();
    });
}

// Before the first clip that does not start earlier, so the track stays in
// timeline order.
void insertInOrder(MediaTrack& track, MediaClip clip)
{
    // The binary search needs the clips to be sorted by start time already.
    const auto at = std::partition_point(track.clips.cbegin(), track.clips.cend(),
        [&clip](const MediaClip& other) { return other.startMs < clip.startMs; });
    track.clips.insert(at - track.clips.cbegin(), std::move(clip));
}

} // namespace

QStringList VideoTimeline::linkedClipIds(const QString& clipId) const
{
    const QList<MediaTrack> tracks = mediaTracks();
    const auto position = findMediaClip(tracks, clipId);
    if (!position)
        return {};
    const MediaClip& moving = tracks[position->track].clips[position->clip];
    // An inserted clip moves alone. Only a clip of the recording takes others with it, matched
    // across the tracks by its start time.
    if (!moving.isSourceClip())
        return {clipId};
    QStringList ids;
    for (const MediaTrack& track : tracks) {
        for (const MediaClip& clip : track.clips) {
            if (movesWithSourceClipAt(clip, moving.startMs))
                ids.append(clip.id);
        }
    }
    return ids;
}

qint64 VideoTimeline::constrainClipMove(const QString& clipId, qint64 deltaMs) const
{
    const QList<MediaTrack> tracks = mediaTracks();
    return constrainClipMoveIn(tracks, findMediaClip(tracks, clipId), deltaMs);
}

bool VideoTimeline::moveClip(const QString& clipId, qint64 deltaMs)
{
    QList<MediaTrack> tracks = mediaTracks();
    const auto position = findMediaClip(tracks, clipId);
    // The early return also has to cover an id that no track holds: position is dereferenced
    // further down, which relies on a delta of 0 for an empty position.
    const qint64 delta = constrainClipMoveIn(tracks, position, deltaMs);
    if (delta == 0)
        return false;
    // A timeline longer than all its content keeps its length; otherwise its
    // length follows the moved content.
    const qint64 reach = std::max(mediaTracksEndMs(tracks), timedItemsEndMs());
    // Measured before the clips move, as the reach afterwards would hide whether there was spare
    // time at the end. With a timeline of 10000 ms and content up to 8000, 10000 is passed as the
    // minimum. With content up to 10000, 0 is passed, so moving the last clip back can shorten the
    // timeline; leaving the argument out would hold it at its present length.
    const qint64 duration = editedDurationMs() > reach ? editedDurationMs() : 0;
    moveClipsBy(tracks, *position, delta);
    return commitTracks(std::move(tracks), tr("Abschnitt verschieben"), duration);
}

bool VideoTimeline::setClipGain(const QString& clipId, double gain)
{
    // NaN would slip through both range comparisons, as they are false for it, hence the separate
    // finite check.
    if (!std::isfinite(gain) || gain < 0 || gain > kMaxClipGain)
        return false;
    QList<MediaTrack> tracks = mediaTracks();
    for (MediaTrack& track : tracks) {
        if (track.kind != MediaTrackAudio)
            continue;
        const auto found = std::find_if(track.clips.cbegin(), track.clips.cend(),
            [&clipId](const MediaClip& clip) { return clip.id == clipId; });
        if (found == track.clips.cend())
            continue;
        if (found->gain == gain)
            return false;
        // The position is kept as an index because the non-const access below may detach the
        // shared list, after which found would still point into the old data.
        const qsizetype index = found - track.clips.cbegin();
        track.clips[index].gain = gain;
        return commitTracks(std::move(tracks), tr("Clip-Lautstärke ändern"));
    }
    // Reached for an unknown id and for a clip that sits on a video track.
    return false;
}

bool VideoTimeline::insertMediaFile(const QString& trackId, const QString& path, qint64 atMs,
    const QList<MediaFileStream>& streams)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable() || atMs < 0 || atMs > kMaxVideoTimeMs || streams.isEmpty()
        || streams.size() > kMaxInsertedStreams)
        return false;
    // The clip stores the absolute path, so it does not depend on the working directory.
    const QString absolutePath = file.absoluteFilePath();
    if (!isAbsoluteMediaPath(absolutePath))
        return false;

    QList<MediaTrack> tracks = mediaTracks();
    const auto given = std::find_if(
        tracks.cbegin(), tracks.cend(), [&trackId](const MediaTrack& track) { return track.id == trackId; });
    if (given == tracks.cend() || !given->enabled || (given->kind == MediaTrackAudio && streams.size() != 1))
        return false;
    // Appending tracks in the loop can move the list's storage and invalidate given. The index
    // stays right because new tracks go to the end.
    const qsizetype givenIndex = given - tracks.cbegin();

    // All streams are placed in the local copy, so a refusal at a later stream drops the earlier
    // ones too. Each stream sees the clips placed before it.
    for (qsizetype k = 0; k < streams.size(); ++k) {
        const MediaFileStream& stream = streams[k];
        // Each bound is checked before the next one uses it, so no sum overflows.
        if (stream.streamIndex < 0 || stream.streamIndex > kMaxClipStream || stream.startMs < 0
            || stream.durationMs < 1 || stream.durationMs > kMaxVideoTimeMs
            || stream.startMs > kMaxVideoTimeMs - stream.durationMs
            || atMs > kMaxVideoTimeMs - stream.startMs - stream.durationMs)
            return false;
        MediaClip clip;
        clip.id = newMediaId();
        clip.path = absolutePath;
        clip.stream = stream.streamIndex;
        // The stream's own offset goes into both the timeline position and the in point, which
        // keeps the streams of one file in step. A stream that starts at 200 ms and lasts 3000,
        // inserted at 5000, fills 5200..8200 and plays 200..3200 of the file.
        clip.startMs = atMs + stream.startMs;
        clip.inMs = stream.startMs;
        clip.outMs = stream.startMs + stream.durationMs;
        clip.displayName = file.fileName();

        qsizetype target = givenIndex;
        // The first stream belongs to the track the caller chose, so a collision there refuses the
        // whole insert instead of looking for another place.
        if (k == 0) {
            if (overlapsAnyClip(tracks[target], clip))
                return false;
        } else {
            // Further streams are heard on the first audio track free there.
            const auto freeTrack = std::find_if(tracks.cbegin(), tracks.cend(), [&clip](const MediaTrack& track) {
                return track.enabled && track.kind == MediaTrackAudio && !overlapsAnyClip(track, clip);
            });
            if (freeTrack == tracks.cend()) {
                // The track limit matters only when a new track is needed; a full list still takes
                // streams on its free audio tracks.
                if (tracks.size() >= kMaxMediaTracks)
                    return false;
                tracks.append(newTrack(MediaTrackAudio));
                target = tracks.size() - 1;
            } else {
                target = freeTrack - tracks.cbegin();
            }
        }
        // Both branches have ruled out an overlap on the target track by now.
        insertInOrder(tracks[target], std::move(clip));
    }
    // Without a duration the timeline keeps at least its present length and grows when a new clip
    // ends beyond it.
    return commitTracks(std::move(tracks), tr("Mediendatei einfügen"));
}

} // namespace orvanthelix
