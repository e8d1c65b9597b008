// VideoTimeline: the cuts, splitting, trimming and removing marked clips.
#include "video/model/VideoTimeline.h"

#include "video/model/VideoCutRipple.h"

#include <QSet>

#include <algorithm>

namespace orvanthelix {
namespace {

// Splits, in every track, the first clip with at least a frame on both sides
// of atMs. False when no clip was split.
bool splitFirstClips(QList<MediaTrack>& tracks, qint64 atMs, qint64 frameMs)
{
    bool split = false;
    for (MediaTrack& track : tracks) {
        const auto fits = [atMs, frameMs](const MediaClip& clip) {
            return atMs - clip.startMs >= frameMs && clip.endMs() - atMs >= frameMs;
        };
        const auto found = std::find_if(track.clips.cbegin(), track.clips.cend(), fits);
        if (found == track.clips.cend())
            continue;
        const qsizetype index = found - track.clips.cbegin();
        MediaClip rest = splitMediaClip(track.clips[index], atMs);
        track.clips.insert(index + 1, std::move(rest));
        split = true;
    }
    return split;
}

} // namespace

bool VideoTimeline::splitAt(qint64 editedMs)
{
    const qint64 frame = frameDurationMs();
    if (m_editedTracks) {
        QList<MediaTrack> tracks = *m_editedTracks;
        if (!splitFirstClips(tracks, snapToFrame(editedMs), frame))
            return false;
        return commitTracks(std::move(tracks), tr("Clip teilen"));
    }

    const int index = segmentIndexAt(editedMs);
    if (index < 0 || m_segments.size() >= kMaxSegments)
        return false;
    const qint64 at = snapToFrame(segmentSourceTimeAt(editedMs));
    const VideoSegment segment = m_segments[index];
    if (at - segment.startMs < frame || segment.endMs - at < frame)
        return false;
    // The edited time does not change, so overlays and zoom sections stay.
    QList<VideoSegment> segments = m_segments;
    segments[index].endMs = at;
    segments.insert(index + 1, VideoSegment{at, segment.endMs});
    return commitEdit(std::move(segments), m_overlays, m_presentation, tr("Clip teilen"));
}

bool VideoTimeline::trimSegment(int index, qint64 startMs, qint64 endMs)
{
    if (index < 0 || index >= m_segments.size())
        return false;
    const VideoSegment old = m_segments[index];
    const qint64 frame = frameDurationMs();

    if (m_editedTracks) {
        // The segment stands for the clip of the main video track that fills
        // it; other tracks, overlays and zoom sections stay.
        QList<MediaTrack> tracks = *m_editedTracks;
        const auto main = std::find_if(
            tracks.begin(), tracks.end(), [](const MediaTrack& track) { return track.id == kMainVideoTrackId; });
        if (main == tracks.end())
            return false;
        const auto clip = std::find_if(main->clips.begin(), main->clips.end(),
            [&old](const MediaClip& c) { return c.startMs == old.startMs && c.endMs() == old.endMs; });
        if (clip == main->clips.end())
            return false;
        const qint64 startShift = snapToFrame(startMs) - old.startMs;
        const qint64 endShift = snapToFrame(endMs) - old.endMs;
        if (clip->inMs + startShift < 0)
            return false;
        // An inserted file is only as long as it was inserted; the recording
        // only as long as it is.
        if (clip->isSourceClip() ? clip->outMs + endShift > m_sourceDurationMs : endShift > 0)
            return false;
        if ((clip->outMs + endShift) - (clip->inMs + startShift) < frame)
            return false;
        clip->startMs += startShift;
        clip->inMs += startShift;
        clip->outMs += endShift;
        return commitTracks(std::move(tracks), tr("Clip kürzen"));
    }

    // Source time, kept between the neighbouring segments.
    const qint64 low = index > 0 ? m_segments[index - 1].endMs : 0;
    const qint64 high = index + 1 < m_segments.size() ? m_segments[index + 1].startMs : m_sourceDurationMs;
    const qint64 start = std::clamp(snapToFrame(startMs), low, high);
    const qint64 end = std::clamp(snapToFrame(endMs), low, high);
    if (end - start < frame)
        return false;
    QList<VideoSegment> segments = m_segments;
    segments[index] = VideoSegment{start, end};

    // Overlays and zoom sections follow the change of edited time at each end.
    const qint64 at = segmentStartMs(index);
    const auto ripple = [&](auto items) {
        if (start < old.endMs) {
            items = rippleTimedItems(std::move(items), at, start - old.startMs);
            return rippleTimedItems(std::move(items), at + std::min(end, old.endMs) - start, old.endMs - end);
        }
        // The new bounds lie wholly after the old ones: the old material goes
        // and the new takes its place. Shifting by the new start alone would
        // also cut the time of the following segments.
        items = rippleTimedItems(std::move(items), at, old.endMs - old.startMs);
        return rippleTimedItems(std::move(items), at, start - end);
    };
    VideoPresentation presentation = m_presentation;
    presentation.zooms = ripple(presentation.zooms);
    return commitEdit(std::move(segments), ripple(m_overlays), std::move(presentation), tr("Clip kürzen"));
}

bool VideoTimeline::removeClips(const QStringList& clipIds)
{
    if (clipIds.isEmpty())
        return false;
    QList<MediaTrack> tracks = mediaTracks();
    QSet<QString> marked(clipIds.cbegin(), clipIds.cend());
    // The edited time shown by the removed parts of the recording's main video.
    QList<VideoSegment> ranges;
    for (MediaTrack& track : tracks) {
        const bool mainTrack = track.id == kMainVideoTrackId;
        track.clips.removeIf([&](const MediaClip& clip) {
            if (!marked.remove(clip.id))
                return false;
            if (mainTrack && clip.isSourceClip() && clip.stream == 0)
                ranges.append(VideoSegment{clip.startMs, clip.endMs()});
            return true;
        });
    }
    if (!marked.isEmpty())
        return false;

    qint64 duration = editedDurationMs();
    if (!ranges.isEmpty()) {
        ranges = normalizeSegments(std::move(ranges));
        for (const VideoSegment& range : std::as_const(ranges))
            duration -= range.endMs - range.startMs;
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            QList<MediaClip> displaced = rippleTrackClips(tracks[i], ranges);
            if (displaced.isEmpty())
                continue;
            MediaTrack track = newTrack(tracks[i].kind, tracks[i].enabled);
            track.clips = std::move(displaced);
            tracks.insert(i++, std::move(track));
        }
    }
    return commitTracks(std::move(tracks), tr("Markierte Abschnitte entfernen"), duration);
}

} // namespace orvanthelix
