#include "video/editor/PlaybackMixPlan.h"

#include "video/export/TrackMixBuilder.h"
#include "video/model/VideoTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace orvanthelix {
namespace {

// Whether a clip of an enabled video track can come from the recording's
// own pictures: the main picture, or the camera's on the camera track.
bool showsRecordedPicture(const MediaTrack& track, const MediaClip& clip, const VideoMediaInfo& info)
{
    const int stream = track.id == kWebcamTrackId ? info.webcamVideoOrdinal : 0;
    return clip.isSourceClip() && clip.stream == stream;
}

bool covers(const MediaClip& clip, qint64 timelineMs)
{
    return clip.startMs <= timelineMs && timelineMs < clip.endMs();
}

// The recording time the camera track shows at a timeline time; -1 none.
qint64 webcamSourceTimeAt(const QList<MediaTrack>& tracks, qint64 timelineMs)
{
    qint64 time = -1;
    for (const MediaTrack& track : tracks) {
        if (!track.enabled || track.id != kWebcamTrackId)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (covers(clip, timelineMs))
                time = timelineMs + clip.inMs - clip.startMs;
        }
    }
    return time;
}

// The recording time a source audio clip plays at a timeline time: of the
// first enabled audio track with one there; -1 none.
qint64 audioSourceTimeAt(const QList<MediaTrack>& tracks, qint64 timelineMs)
{
    for (const MediaTrack& track : tracks) {
        if (!track.enabled || track.kind != MediaTrackAudio)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (clip.isSourceClip() && covers(clip, timelineMs))
                return timelineMs + clip.inMs - clip.startMs;
        }
    }
    return -1;
}

QList<MediaTrack> ofKind(QList<MediaTrack> tracks, int kind)
{
    tracks.removeIf([kind](const MediaTrack& track) { return track.kind != kind; });
    return tracks;
}

} // namespace

QList<PlaybackSegment> buildPlaybackMap(const QList<MediaTrack>& tracks, const VideoMediaInfo& info,
    qint64 durationMs)
{
    QList<qint64> boundaries{0, durationMs};
    for (const MediaTrack& track : tracks) {
        if (!track.enabled)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (track.kind == MediaTrackVideo && !showsRecordedPicture(track, clip, info))
                return {};
            boundaries << clip.startMs << clip.endMs();
        }
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    QList<PlaybackSegment> map;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const qint64 start = boundaries.at(i);
        const qint64 length = boundaries.at(i + 1) - start;
        const qint64 main = mainVideoSourceTimeAt(tracks, start);
        const qint64 webcam = webcamSourceTimeAt(tracks, start);
        if (main >= 0 && webcam >= 0 && main != webcam)
            return {}; // the camera would be out of step
        qint64 source = main >= 0 ? main : webcam;
        if (source < 0) {
            // No picture of the recording here: play on from a clamped time,
            // or from where a source sound clip plays.
            source = std::clamp<qint64>(start, 0, std::max<qint64>(info.durationMs - length, 0));
            if (const qint64 sound = audioSourceTimeAt(tracks, start); sound >= 0)
                source = sound;
        }
        if (source + length > info.durationMs)
            return {};
        if (!map.isEmpty() && map.constLast().sourceEndMs == source)
            map.last().sourceEndMs = source + length;
        else
            map.append({start, source, source + length});
    }
    return map;
}

PlaybackMixPlan planPlaybackMix(const VideoTimeline& timeline, const VideoMediaInfo& info)
{
    return planPlaybackMix(
        timeline.mediaTracks(), timeline.editedTracks().has_value(), timeline.editedDurationMs(), info);
}

PlaybackMixPlan planPlaybackMix(
    const QList<MediaTrack>& tracks, bool edited, qint64 durationMs, const VideoMediaInfo& info)
{
    PlaybackMixPlan plan;
    plan.durationMs = durationMs;
    if (edited) {
        plan.editedTracks = tracks;
        plan.segments = buildPlaybackMap(tracks, info, plan.durationMs);
        plan.needsVideoRender = plan.segments.isEmpty();
    }
    const QList<MediaTrack> canonical = canonicalMixTracks(tracks);
    plan.audioTracks = ofKind(canonical, MediaTrackAudio);
    if (plan.needsVideoRender)
        plan.videoTracks = ofKind(canonical, MediaTrackVideo);

    if (plan.needsVideoRender || plan.audioTracks.size() != 1)
        return plan;
    const QList<MediaClip>& clips = plan.audioTracks.constFirst().clips;
    if (!edited) {
        plan.directAudioStream = clips.constFirst().stream;
        return plan;
    }
    // The main player's own sound plays in recording time: only a stream
    // that runs unchanged from 0 with a picture that does too can be it.
    const MediaClip& clip = clips.constFirst();
    const bool unchanged = clips.size() == 1 && clip.isSourceClip() && clip.startMs == 0 && clip.inMs == 0
        && clip.outMs == plan.durationMs && clip.gain == 1.0;
    const bool inStep = std::all_of(plan.segments.cbegin(), plan.segments.cend(),
        [](const PlaybackSegment& segment) { return segment.timelineStartMs == segment.sourceStartMs; });
    if (unchanged && inStep)
        plan.directAudioStream = clip.stream;
    return plan;
}

qint64 previewAudioSeekMs(bool force, qint64 mixPositionMs, qint64 mixDurationMs, qint64 playheadMs)
{
    if (!force && std::abs(mixPositionMs - playheadMs) <= kPreviewAudioDriftMs)
        return -1;
    return std::min(mixDurationMs, playheadMs);
}

} // namespace orvanthelix
