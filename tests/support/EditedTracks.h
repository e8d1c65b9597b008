#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/MediaTrackJson.h"
#include "video/model/VideoEditState.h"
#include "video/model/VideoTimeline.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

// Media tracks written out for the tests of playback, and a timeline put
// into exactly such an edit.

namespace orvanthelix::test {

inline MediaClip mediaClip(const QString& id, qint64 startMs, qint64 inMs, qint64 outMs, int stream = 0,
    const QString& path = QString(), double gain = 1.0)
{
    MediaClip clip;
    clip.id = id;
    clip.path = path;
    clip.stream = stream;
    clip.startMs = startMs;
    clip.inMs = inMs;
    clip.outMs = outMs;
    clip.gain = gain;
    return clip;
}

inline MediaTrack mediaTrack(const QString& id, int kind, QList<MediaClip> clips, bool enabled = true)
{
    return MediaTrack{id, id, kind, enabled, std::move(clips)};
}

// Puts the loaded timeline into track mode with exactly these tracks over
// lengthMs, as a restored edit state would; false (with a warning) when the
// timeline refuses them.
inline bool restoreTracks(VideoTimeline& timeline, const QList<MediaTrack>& tracks, qint64 lengthMs)
{
    QJsonObject state = timeline.toJson();
    state.insert(videoEditState::VersionKey, 3);
    state.insert(videoEditState::SegmentsKey, QJsonArray{QJsonArray{0, lengthMs}});
    state.insert(videoEditState::MediaTracksKey, mediaTracksToJson(tracks));
    QString error;
    if (timeline.restore(state, &error))
        return true;
    qWarning() << error;
    return false;
}

} // namespace orvanthelix::test
