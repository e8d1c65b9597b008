/*
 * Keeps a video edit as kept segments, overlays, a presentation and, once tracks have been edited,
 * a track list of its own. Without that list the segments are in source time and the tracks are
 * derived from them; with it the segments are in edited time and are derived from the main video
 * track's clips. Both edit paths end in commitState, which checks the whole candidate before
 * pushing it on the undo stack. A successful reset has to come first, because the limits used here
 * depend on the recording's duration and frame rate.
 */
#include "video/model/VideoTimeline.h"

#include "video/model/VideoEditState.h"
#include "video/model/VideoTimelineCommand.h"
#include "video/model/VideoTime.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

qint64 segmentLength(const VideoSegment& segment)
{
    return segment.endMs - segment.startMs;
}

// Clips cut from the recording are named after their track and where their
// segment starts in source time.
QString sourceClipId(const QString& trackId, qint64 segmentStartMs)
{
    return trackId + QLatin1Char(':') + QString::number(segmentStartMs);
}

} // namespace

VideoTimeline::VideoTimeline(QObject* parent)
    : QObject(parent)
    , m_undoStack(new QUndoStack(this))
{
    // QUndoStack accepts a limit only while it is empty, so this belongs before the first push.
    m_undoStack->setUndoLimit(kUndoLimit);
}

VideoTimeline::~VideoTimeline() = default;

// The checks run before any member is written, so a refused reset leaves the current timeline as
// it was. Success starts in segment mode with one segment spanning the recording.
bool VideoTimeline::reset(qint64 durationMs, double fps, QList<MediaTrack> sourceTracks)
{
    if (durationMs < 1 || durationMs > kMaxVideoTimeMs || !isValidVideoFps(fps))
        return false;
    if (sourceTracks.isEmpty()) {
        MediaClip clip;
        clip.id = sourceClipId(kMainVideoTrackId, 0);
        clip.outMs = durationMs;
        MediaTrack track;
        track.id = kMainVideoTrackId;
        track.name = tr("Video");
        track.clips = {clip};
        sourceTracks = {track};
    }
    // The tracks must end exactly at the duration: for 10000 ms, tracks that end at 9000 ms are
    // refused.
    if (!validateMediaTracks(sourceTracks) || mediaTracksEndMs(sourceTracks) != durationMs)
        return false;
    m_undoStack->clear();
    m_sourceTracks = std::move(sourceTracks);
    m_sourceDurationMs = durationMs;
    m_fps = fps;
    // The old cursor track is dropped, so setCursorTrack has to be called after reset; it also
    // checks against the duration stored here.
    m_cursorTrack = VideoCursorTrack();
    installState({VideoSegment{0, durationMs}}, {}, VideoPresentation(), std::nullopt);
    emit changed();
    return true;
}

void VideoTimeline::clear()
{
    m_undoStack->clear();
    m_sourceTracks.clear();
    m_sourceDurationMs = 0;
    // A nonzero rate keeps the divisions in frameDurationMs and snapToFrame valid while nothing is
    // loaded.
    m_fps = 30.0;
    m_cursorTrack = VideoCursorTrack();
    installState({}, {}, VideoPresentation(), std::nullopt);
    emit changed();
}

// An empty track is accepted without checks, which is how cursor data is removed. The change does
// not go on the undo stack.
bool VideoTimeline::setCursorTrack(VideoCursorTrack track)
{
    if (!track.samples.isEmpty() || !track.inputEvents.isEmpty()) {
        // The validity rule keeps both lists in time order, so their last
        // entries decide whether the track fits the recording.
        if (!track.isValid())
            return false;
        if (!track.samples.isEmpty() && track.samples.constLast().timeMs > m_sourceDurationMs)
            return false;
        // An event must lie before the end, while a sample may sit on it: in a 10000 ms recording
        // a sample at 10000 fits, an event at 10000 does not.
        if (!track.inputEvents.isEmpty() && track.inputEvents.constLast().timeMs >= m_sourceDurationMs)
            return false;
    }
    m_cursorTrack = std::move(track);
    emit changed();
    return true;
}

qint64 VideoTimeline::editedDurationMs() const
{
    qint64 total = 0;
    for (const VideoSegment& segment : m_segments)
        total += segmentLength(segment);
    return total;
}

qint64 VideoTimeline::frameDurationMs() const
{
    // Rounded to whole milliseconds, so adding it up drifts: at 30 fps it is 33, and 30 steps make
    // 990 ms. Use snapToFrame for positions.
    return std::max<qint64>(1, std::llround(1000.0 / m_fps));
}

int VideoTimeline::segmentIndexAt(qint64 editedMs) const
{
    if (m_segments.isEmpty())
        return -1;
    // Times outside the video count as its first or last millisecond. With segments 0-1000 and
    // 3000-4000, 1000 gives index 1, and 5000 becomes 1999, also index 1.
    const qint64 last = std::max<qint64>(editedDurationMs() - 1, 0);
    qint64 rest = std::clamp<qint64>(editedMs, 0, last);
    for (int i = 0; i < m_segments.size(); ++i) {
        const qint64 length = segmentLength(m_segments[i]);
        if (rest < length)
            return i;
        rest -= length;
    }
    return int(m_segments.size()) - 1;
}

qint64 VideoTimeline::segmentStartMs(int index) const
{
    qint64 start = 0;
    const int count = std::min(index, int(m_segments.size()));
    for (int i = 0; i < count; ++i)
        start += segmentLength(m_segments[i]);
    return start;
}

qint64 VideoTimeline::segmentSourceTimeAt(qint64 editedMs) const
{
    const int index = segmentIndexAt(editedMs);
    if (index < 0)
        return 0;
    const VideoSegment& segment = m_segments[index];
    const qint64 start = segmentStartMs(index);
    // Clamped into the segment before the offset is added, so that no time
    // can overflow.
    if (editedMs <= start)
        return segment.startMs;
    // With segments 0-1000 and 3000-4000, edited 1500 maps to 3500. The edited end, 2000, maps to
    // 4000, the segment's exclusive end.
    return segment.startMs + std::min(editedMs - start, segmentLength(segment));
}

qint64 VideoTimeline::sourceTimeAt(qint64 editedMs) const
{
    // In track mode the segments hold edited times, so the source time has to come from the clips.
    if (m_editedTracks)
        return mainVideoSourceTimeAt(*m_editedTracks, editedMs);
    return segmentSourceTimeAt(editedMs);
}

qint64 VideoTimeline::snapToFrame(qint64 ms) const
{
    // Rounds to the nearest frame number, then back: at 30 fps, 40 ms is frame 1.2, so frame 1, so
    // 33 ms. The clamp matters at the end: in a 1020 ms recording, 1020 rounds to frame 31 at 1033
    // ms and is held at 1020.
    const double frames = std::round(double(ms) * m_fps / 1000.0);
    const double limit = double(m_editedTracks ? kMaxVideoTimeMs : m_sourceDurationMs);
    return std::llround(std::clamp(frames * 1000.0 / m_fps, 0.0, limit));
}

QList<MediaTrack> VideoTimeline::mediaTracks() const
{
    if (m_editedTracks)
        return *m_editedTracks;
    QList<MediaTrack> tracks = m_sourceTracks;
    for (MediaTrack& track : tracks) {
        // In segment mode the presentation decides whether the webcam shows; commitTracks copies
        // the flag the other way.
        if (track.id == kWebcamTrackId)
            track.enabled = m_presentation.webcam.visible;
        if (track.clips.isEmpty())
            continue;
        const int stream = track.clips.constFirst().stream;
        QList<MediaClip> clips;
        clips.reserve(m_segments.size());
        qint64 editedStart = 0;
        // Each track gets the same cuts, laid end to end. Segments 0-1000 and 3000-4000 give a
        // second clip that starts at 1000 and plays source 3000 to 4000.
        for (const VideoSegment& segment : m_segments) {
            MediaClip clip;
            clip.id = sourceClipId(track.id, segment.startMs);
            clip.stream = stream;
            clip.startMs = editedStart;
            clip.inMs = segment.startMs;
            clip.outMs = segment.endMs;
            clips.append(clip);
            editedStart += segmentLength(segment);
        }
        track.clips = std::move(clips);
    }
    return tracks;
}

bool VideoTimeline::needsTrackMix() const
{
    if (m_editedTracks)
        return true;
    int audioTracks = 0;
    for (const MediaTrack& track : m_sourceTracks) {
        if (track.kind != MediaTrackAudio || track.clips.isEmpty())
            continue;
        // A single disabled audio track already needs the mix, as do two enabled ones.
        if (!track.enabled || ++audioTracks > 1)
            return true;
    }
    return false;
}

bool VideoTimeline::commitState(QList<VideoSegment> segments, QList<VideoOverlay> overlays,
    VideoPresentation presentation, std::optional<QList<MediaTrack>> tracks, const QString& label)
{
    // An unchanged state would only add an undo step without effect.
    if (segments == m_segments && overlays == m_overlays && presentation == m_presentation && tracks == m_editedTracks)
        return false;
    const bool trackMode = tracks.has_value();
    if (segments.isEmpty() || segments.size() > (trackMode ? kMaxTrackModeSegments : kMaxSegments))
        return false;
    const qint64 limit = trackMode ? kMaxVideoTimeMs : m_sourceDurationMs;
    qint64 previousEnd = 0;
    qint64 duration = 0;
    for (const VideoSegment& segment : std::as_const(segments)) {
        // Segments must be in order, at least 1 ms long and not overlapping; they may touch.
        // Starting previousEnd at 0 also rules out negative starts.
        if (segment.startMs < previousEnd || segment.endMs > limit || segmentLength(segment) < 1)
            return false;
        duration += segmentLength(segment);
        previousEnd = segment.endMs;
    }
    // Checked against the new length, so a caller that shortens the video must pass overlays and
    // zooms already fitted to it.
    if (!validateVideoOverlays(overlays, duration) || !presentation.validate(duration))
        return false;
    // The same writer as the saved state, so whatever is committed can be saved.
    if (!videoEditState::fitsMaxBytes(editStateJson(segments, overlays, presentation, tracks)))
        return false;
    m_undoStack->push(new VideoTimelineCommand(
        this, std::move(segments), std::move(overlays), std::move(presentation), std::move(tracks), label));
    return true;
}

bool VideoTimeline::commitEdit(QList<VideoSegment> segments, QList<VideoOverlay> overlays,
    VideoPresentation presentation, const QString& label)
{
    // Passing the current tracks along keeps the mode; in track mode the segments given must be in
    // edited time.
    return commitState(std::move(segments), std::move(overlays), std::move(presentation), m_editedTracks, label);
}

bool VideoTimeline::commitTracks(QList<MediaTrack> tracks, const QString& label, std::optional<qint64> durationMs)
{
    if (!validateMediaTracks(tracks))
        return false;
    VideoPresentation presentation = m_presentation;
    // The timeline covers every clip, overlay and zoom section.
    const qint64 length = std::max<qint64>(
        {1, mediaTracksEndMs(tracks), durationMs.value_or(editedDurationMs()), timedItemsEndMs()});

    QList<qint64> boundaries{0, length};
    for (const MediaTrack& track : std::as_const(tracks)) {
        if (track.id == kWebcamTrackId)
            presentation.webcam.visible = track.enabled;
        if (track.id != kMainVideoTrackId)
            continue;
        for (const MediaClip& clip : track.clips)
            boundaries << clip.startMs << clip.endMs();
    }
    // Main clips at 0-4000 and 6000-9000 in a 10000 ms timeline give segments 0-4000, 4000-6000,
    // 6000-9000 and 9000-10000, gaps included. Sorting must come first, since unique drops only
    // neighbouring duplicates, and a duplicate would make an empty segment that commitState
    // refuses.
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    QList<VideoSegment> segments;
    segments.reserve(boundaries.size() - 1);
    for (qsizetype i = 1; i < boundaries.size(); ++i)
        segments.append(VideoSegment{boundaries[i - 1], boundaries[i]});
    return commitState(std::move(segments), m_overlays, std::move(presentation), std::move(tracks), label);
}

qint64 VideoTimeline::timedItemsEndMs() const
{
    qint64 end = 0;
    for (const VideoOverlay& overlay : m_overlays)
        end = std::max(end, overlay.outMs);
    for (const VideoZoom& zoom : m_presentation.zooms)
        end = std::max(end, zoom.outMs);
    return end;
}

// Replaces the four parts together, without checks or a signal; reset and clear emit changed
// themselves afterwards.
void VideoTimeline::installState(QList<VideoSegment> segments, QList<VideoOverlay> overlays,
    VideoPresentation presentation, std::optional<QList<MediaTrack>> tracks)
{
    m_editedTracks = std::move(tracks);
    m_segments = std::move(segments);
    m_overlays = std::move(overlays);
    m_presentation = std::move(presentation);
}

} // namespace orvanthelix
