#pragma once

#include "video/editor/PlaybackSegments.h"
#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"

#include <QList>

// How the editor plays an edit with the one file its main player can hold:
// straight from the recording through planned segments wherever that is
// faithful, else from rendered files. Pure functions over the model.

namespace orvanthelix {

class VideoTimeline;

// The stretches of the recording that show the edited tracks over
// 0..durationMs, merged where one continues the other in the recording.
// Empty when the recording alone cannot show them: a video clip of another
// file or stream, a camera out of step with the main picture, or a stretch
// past the recording's end. Where no video shows, the stretch runs on from a
// source audio clip there, else from the same time (clamped).
QList<PlaybackSegment> buildPlaybackMap(const QList<MediaTrack>& tracks, const VideoMediaInfo& info,
    qint64 durationMs);

// What an edit needs for playback, before it is compared with what plays.
struct PlaybackMixPlan {
    qint64 durationMs = 0;
    // The timeline's edited tracks; empty while it holds none.
    QList<MediaTrack> editedTracks;
    // The planned segments; empty while the kept segments or a render serve.
    QList<PlaybackSegment> segments;
    bool needsVideoRender = false;
    // The canonical video tracks a render needs (empty without a render).
    QList<MediaTrack> videoTracks;
    // The canonical tracks that are heard.
    QList<MediaTrack> audioTracks;
    // The recorded audio stream the main player can play itself, unchanged
    // from the start; -1 when the sound needs a mix (or there is none).
    int directAudioStream = -1;

    bool needsAudioRender() const { return directAudioStream < 0 && !audioTracks.isEmpty(); }
};

PlaybackMixPlan planPlaybackMix(const VideoTimeline& timeline, const VideoMediaInfo& info);
// The same for the effective tracks of an edit over durationMs, edited when
// the timeline holds edited tracks (then they are these).
PlaybackMixPlan planPlaybackMix(
    const QList<MediaTrack>& tracks, bool edited, qint64 durationMs, const VideoMediaInfo& info);

// Where the audio-mix player, at mixPositionMs of a mix mixDurationMs long,
// is to be sought for the playhead: always when forced, else only when it
// drifted more than kPreviewAudioDriftMs. -1: it stays.
inline constexpr qint64 kPreviewAudioDriftMs = 100;
qint64 previewAudioSeekMs(bool force, qint64 mixPositionMs, qint64 mixDurationMs, qint64 playheadMs);

} // namespace orvanthelix
