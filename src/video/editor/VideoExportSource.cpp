/*
 * Decides whether an edit can be exported by cutting the recording or needs its tracks mixed.
 * Empty tracks in the result stand for the plain cut, and the timeline's kept segments then apply.
 */
#include "video/editor/VideoExportSource.h"

#include "video/export/TrackMixBuilder.h"
#include "video/model/VideoTimeline.h"

namespace orvanthelix {

bool VideoExportSource::hasAudio() const
{
    return hasExportAudio(tracks, info);
}

VideoExportSource exportSourceOf(const QString& sourcePath, const VideoMediaInfo& info, const VideoTimeline& timeline)
{
    VideoExportSource source{sourcePath, info, timeline.segments(), {}};
    if (!timeline.needsTrackMix())
        return source;

    const QList<MediaTrack> tracks = timeline.mediaTracks();
    // What a plain cut of the recording plays: its tracks as recorded, with
    // only the first sound stream.
    QList<MediaTrack> reference;
    // Works on copies, so enabling a track here leaves the timeline's own untouched. An audio
    // track whose first clip uses stream 1 is left out; one on stream 0 stays.
    for (MediaTrack track : timeline.sourceTracks()) {
        if (track.kind == MediaTrackAudio && !track.clips.isEmpty() && track.clips.first().stream != 0)
            continue;
        track.enabled = true;
        reference.append(track);
    }
    const qint64 editedMs = timeline.editedDurationMs();
    if (editedMs == info.durationMs && canonicalMixTracks(reference) == canonicalMixTracks(tracks))
        return source;

    // The tracks already contain the cuts, so one segment spans the result: an edit of 5000 ms
    // gives 0 to 5000.
    source.segments = {VideoSegment{0, editedMs}};
    source.tracks = tracks;
    return source;
}

} // namespace orvanthelix
