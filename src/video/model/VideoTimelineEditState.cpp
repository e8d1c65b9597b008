// VideoTimeline: writing and restoring the saved edit state.
#include "video/model/VideoTimeline.h"

#include "document/ProjectJson.h"
#include "foundation/ErrorText.h"
#include "video/model/MediaTrackJson.h"
#include "video/model/VideoEditState.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoPresentationJson.h"
#include "video/model/VideoTime.h"

#include <QJsonArray>

#include <cmath>
#include <optional>

namespace orvanthelix {
namespace {

constexpr double kFpsTolerance = 0.001;

bool isNumber(const QJsonValue& value, double number)
{
    return value.isDouble() && value.toDouble() == number;
}

// The segments of a saved state; in track mode they must follow each other
// without gaps from 0.
std::optional<QList<VideoSegment>> segmentsFromJson(const QJsonArray& array, bool trackMode, qint64 limit)
{
    const qsizetype maxSegments = trackMode ? VideoTimeline::kMaxTrackModeSegments : VideoTimeline::kMaxSegments;
    if (array.isEmpty() || array.size() > maxSegments)
        return std::nullopt;
    QList<VideoSegment> segments;
    segments.reserve(array.size());
    // Starting at 0 makes the first segment of track mode begin at 0, while in segment mode the
    // start of the recording may be cut away.
    qint64 previousEnd = 0;
    for (const QJsonValue& value : array) {
        const QJsonArray pair = value.toArray();
        if (!value.isArray() || pair.size() != 2 || !isIntegerInRange(pair[0], 0, double(limit))
            || !isIntegerInRange(pair[1], 0, double(limit)))
            return std::nullopt;
        const VideoSegment segment{qint64(pair[0].toDouble()), qint64(pair[1].toDouble())};
        // The pairs 0..4000 and 5000..9000 pass in segment mode but leave a gap that track mode
        // refuses. Touching pairs pass in both modes; overlapping, unsorted or empty ones pass in
        // neither.
        if (segment.startMs < previousEnd || (trackMode && segment.startMs != previousEnd)
            || segment.startMs >= segment.endMs)
            return std::nullopt;
        segments.append(segment);
        previousEnd = segment.endMs;
    }
    return segments;
}

} // namespace

QJsonObject VideoTimeline::editStateJson(const QList<VideoSegment>& segments, const QList<VideoOverlay>& overlays,
    const VideoPresentation& presentation, const std::optional<QList<MediaTrack>>& tracks) const
{
    using namespace videoEditState;
    QJsonArray segmentArray;
    for (const VideoSegment& segment : segments)
        segmentArray.append(QJsonArray{segment.startMs, segment.endMs});
    // restore compares the exact number of keys, so a key added here needs a new count there. The
    // version depends on whether a track list is present, not on its length: an empty list still
    // gives 3.
    QJsonObject state{
        {VersionKey, tracks ? 3 : 2},
        {SourceDurationKey, m_sourceDurationMs},
        {FpsKey, m_fps},
        {SegmentsKey, segmentArray},
        {OverlaysKey, videoOverlaysToJson(overlays)},
        {PresentationKey, videoPresentationToJson(presentation)},
    };
    if (tracks)
        state.insert(MediaTracksKey, mediaTracksToJson(*tracks));
    return state;
}

QJsonObject VideoTimeline::toJson() const
{
    return editStateJson(m_segments, m_overlays, m_presentation, m_editedTracks);
}

bool VideoTimeline::restore(const QJsonObject& state, QString* error)
{
    using namespace videoEditState;
    clearError(error);
    const auto refuse = [error] {
        return fail(error, tr("Ungültiger oder nicht zur Videodatei passender Schnittstand."));
    };
    if (!fitsMaxBytes(state))
        return refuse();

    const QJsonValue version = state.value(VersionKey);
    // Version 1 has no presentation, so restoring it leaves the default one in place.
    const bool trackMode = isNumber(version, 3);
    const bool withoutPresentation = isNumber(version, 1);
    if (!trackMode && !withoutPresentation && !isNumber(version, 2))
        return refuse();
    std::optional<QList<MediaTrack>> tracks;
    if (trackMode) {
        QList<MediaTrack> read;
        if (!state.value(MediaTracksKey).isArray() || !mediaTracksFromJson(state.value(MediaTracksKey).toArray(), &read))
            return refuse();
        // Clips of the recording must lie within the recording loaded now.
        for (const MediaTrack& track : std::as_const(read)) {
            for (const MediaClip& clip : track.clips) {
                // An empty path marks a clip of the recording. Clips with a path come from other
                // files, and the recording's length does not limit them.
                if (clip.path.isEmpty() && clip.outMs > m_sourceDurationMs)
                    return refuse();
            }
        }
        tracks = std::move(read);
    }

    // Five keys are common to all versions: version, duration, frame rate, segments and overlays.
    // Version 2 adds the presentation and version 3 the tracks as well. As the needed keys are
    // also checked one by one, an unknown extra key is refused.
    const qsizetype keyCount = trackMode ? 7 : withoutPresentation ? 5 : 6;
    const QJsonValue fps = state.value(FpsKey);
    // The duration must match exactly, while the frame rate has some room: 29.9705 fits a
    // recording of 29.97, but 30 does not.
    if (state.size() != keyCount || !isNumber(state.value(SourceDurationKey), double(m_sourceDurationMs))
        || !fps.isDouble() || !std::isfinite(fps.toDouble()) || std::abs(fps.toDouble() - m_fps) > kFpsTolerance
        || !state.value(SegmentsKey).isArray() || !state.value(OverlaysKey).isArray())
        return refuse();

    // Track mode counts in edited time, which may run past the end of the recording, so only the
    // general time limit applies there.
    const auto segments = segmentsFromJson(
        state.value(SegmentsKey).toArray(), trackMode, trackMode ? kMaxVideoTimeMs : m_sourceDurationMs);
    if (!segments)
        return refuse();
    // The edited length, which bounds the overlays and the presentation below. Segments 0..4000
    // and 5000..9000 give 8000, not 9000.
    qint64 duration = 0;
    for (const VideoSegment& segment : *segments)
        duration += segment.endMs - segment.startMs;
    // The timeline covers every clip.
    if (tracks && duration < mediaTracksEndMs(*tracks))
        return refuse();

    QList<VideoOverlay> overlays;
    // Returns directly instead of through refuse, which would replace the overlay reader's own
    // message.
    if (!videoOverlaysFromJson(state.value(OverlaysKey).toArray(), duration, &overlays, error))
        return false;
    VideoPresentation presentation;
    if (!withoutPresentation
        && (!state.value(PresentationKey).isObject()
            || !videoPresentationFromJson(state.value(PresentationKey).toObject(), duration, &presentation)))
        return refuse();

    // Everything was read into locals up to here, so each refusal above leaves the model
    // untouched. The saved frame rate was only compared; the recording's own stays in use.
    installState(*segments, std::move(overlays), std::move(presentation), std::move(tracks));
    // The old commands hold whole states from before the restore, and undoing one would bring such
    // a state back over the restored one. Clearing before the signal lets listeners see the empty
    // history.
    m_undoStack->clear();
    emit changed();
    return true;
}

} // namespace orvanthelix
