/*
 * Checks, splits and queries the clip lists of a video edit. Validation walks the tracks once,
 * carrying one id set and one clip count through the whole list and a running end through each
 * track. The time queries do no checks of their own: they count on validated lists, where at most
 * one clip of a track covers a given time and clip ends cannot overflow. Nothing is kept between
 * calls.
 */
#include "video/model/MediaTrack.h"

#include "video/model/VideoTime.h"

#include <QDir>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

bool validId(const QString& id, const QSet<QString>& seen)
{
    // The caller inserts an id only after this check, so a track and a clip with the same id are
    // refused like two equal clips.
    return !id.isEmpty() && id.size() <= kMaxMediaIdLength && !seen.contains(id);
}

bool validDisplayName(const QString& name)
{
    return name.size() <= kMaxClipDisplayNameLength && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(u'\0'));
}

// previousEnd: where the clip before it on the same track ends (0 for the first).
bool validClip(const MediaClip& clip, qint64 previousEnd)
{
    // Compared as unsigned so that negative streams fail as well.
    if (static_cast<unsigned>(clip.stream) > unsigned(kMaxClipStream))
        return false;
    // Passing this leaves outMs - inMs between 1 and kMaxVideoTimeMs, so the subtraction below is
    // in range and no clip is empty.
    if (clip.inMs < 0 || clip.outMs > kMaxVideoTimeMs || clip.inMs >= clip.outMs)
        return false;
    // Bounded before the end is computed, so that it cannot overflow.
    if (clip.startMs < previousEnd || clip.startMs > kMaxVideoTimeMs - (clip.outMs - clip.inMs))
        return false;
    // NaN compares false with both bounds, so it needs the isfinite test.
    if (!std::isfinite(clip.gain) || clip.gain < 0 || clip.gain > kMaxClipGain)
        return false;
    return validDisplayName(clip.displayName) && (clip.path.isEmpty() || isAbsoluteMediaPath(clip.path));
}

bool coversTime(const MediaClip& clip, qint64 timelineMs)
{
    // The end is exclusive: of two clips that meet at 3000, only the second covers 3000.
    return clip.startMs <= timelineMs && timelineMs < clip.endMs();
}

} // namespace

QString newMediaId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

MediaClip splitMediaClip(MediaClip& clip, qint64 atMs)
{
    MediaClip rest = clip;
    rest.id = newMediaId();
    rest.startMs = atMs;
    // Needs the clip's old inMs and startMs. A clip with start 1000, in 200 and out 5200, cut at
    // 3000, gives a rest with in 2200 and out 5200, while the clip itself ends at out 2200, which
    // is timeline 3000.
    rest.inMs = atMs + clip.inMs - clip.startMs;
    clip.outMs = rest.inMs;
    return rest;
}

bool isAbsoluteMediaPath(const QString& path)
{
    return !path.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(path) && !path.contains(QChar(u'\0'));
}

bool validateMediaTracks(const QList<MediaTrack>& tracks)
{
    if (tracks.isEmpty() || tracks.size() > kMaxMediaTracks)
        return false;
    QSet<QString> seen;
    qsizetype clipCount = 0;
    bool hasMainVideo = false;
    for (const MediaTrack& track : tracks) {
        if (!validId(track.id, seen) || track.name.size() > kMaxMediaTrackNameLength)
            return false;
        seen.insert(track.id);
        hasMainVideo = hasMainVideo || (track.id == kMainVideoTrackId && track.kind == MediaTrackVideo);
        // Starts again at 0 for each track, so clips on different tracks may overlap in time.
        qint64 previousEnd = 0;
        for (const MediaClip& clip : track.clips) {
            if (++clipCount > kMaxMediaClips || !validId(clip.id, seen) || !validClip(clip, previousEnd))
                return false;
            seen.insert(clip.id);
            previousEnd = clip.endMs();
        }
    }
    return hasMainVideo;
}

qint64 mediaTracksEndMs(const QList<MediaTrack>& tracks)
{
    qint64 end = 0;
    for (const MediaTrack& track : tracks) {
        for (const MediaClip& clip : track.clips)
            end = std::max(end, clip.endMs());
    }
    return end;
}

bool isWebcamVisibleAt(const QList<MediaTrack>& tracks, qint64 timelineMs)
{
    if (tracks.isEmpty())
        return true;
    return std::any_of(tracks.cbegin(), tracks.cend(), [timelineMs](const MediaTrack& track) {
        return track.id == kWebcamTrackId && track.enabled
            && std::any_of(track.clips.cbegin(), track.clips.cend(),
                [timelineMs](const MediaClip& clip) { return coversTime(clip, timelineMs); });
    });
}

qint64 mainVideoSourceTimeAt(const QList<MediaTrack>& tracks, qint64 timelineMs)
{
    for (const MediaTrack& track : tracks) {
        if (!track.enabled || track.kind != MediaTrackVideo || track.id == kWebcamTrackId)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (!coversTime(clip, timelineMs))
                continue;
            // An earlier track hides the later ones wherever it has a clip.
            if (clip.path.isEmpty() && clip.stream == 0)
                return clip.inMs + (timelineMs - clip.startMs);
            // Inserted material or another stream covers this time, so the search stops even if a
            // later track shows the recording. Since 0 is a real source time, -1 stands for none.
            return -1;
        }
    }
    return -1;
}

} // namespace orvanthelix
