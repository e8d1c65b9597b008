// VideoTimeline: the track edits and the edits of the presentation and the overlays.
#include "video/model/VideoTimeline.h"

#include "foundation/ErrorText.h"
#include "video/model/VideoEditState.h"
#include "video/model/VideoOverlayJson.h"

#include <algorithm>

namespace orvanthelix {
namespace {

// The first track with that id, or -1.
qsizetype indexOfTrack(const QList<MediaTrack>& tracks, const QString& trackId)
{
    const auto found = std::find_if(
        tracks.cbegin(), tracks.cend(), [&trackId](const MediaTrack& track) { return track.id == trackId; });
    return found == tracks.cend() ? -1 : found - tracks.cbegin();
}

// Overlays carry their id inside their annotation, so that is where the search looks. The first
// match wins, and -1 makes the callers refuse the edit.
qsizetype indexOfOverlay(const QList<VideoOverlay>& overlays, const QString& overlayId)
{
    const auto found = std::find_if(overlays.cbegin(), overlays.cend(),
        [&overlayId](const VideoOverlay& overlay) { return overlay.annotation.id == overlayId; });
    return found == overlays.cend() ? -1 : found - overlays.cbegin();
}

} // namespace

// Makes a track that is not part of the timeline yet; the callers insert it into their copy of the
// list. A kind other than audio is named as video.
MediaTrack VideoTimeline::newTrack(int kind, bool enabled)
{
    MediaTrack track;
    track.id = newMediaId();
    track.name = kind == MediaTrackAudio ? tr("Audio") : tr("Video");
    track.kind = kind;
    track.enabled = enabled;
    return track;
}

bool VideoTimeline::addTrack(MediaTrackKind kind)
{
    // The track edits work on a copy of the list and hand it to commitTracks at the end, so an
    // early return leaves the timeline as it was.
    QList<MediaTrack> tracks = mediaTracks();
    tracks.append(newTrack(kind));
    return commitTracks(std::move(tracks), tr("Spur hinzufügen"));
}

bool VideoTimeline::addTrackAfter(const QString& trackId)
{
    QList<MediaTrack> tracks = mediaTracks();
    const qsizetype index = indexOfTrack(tracks, trackId);
    if (index < 0)
        return false;
    // The new track takes the kind of the one it follows. After a track at index 0 it lands at 1,
    // and the later tracks move down by one.
    tracks.insert(index + 1, newTrack(tracks[index].kind));
    return commitTracks(std::move(tracks), tr("Spur hinzufügen"));
}

bool VideoTimeline::removeTrack(const QString& trackId, const QStringList& clipIds)
{
    QList<MediaTrack> tracks = mediaTracks();
    const qsizetype index = indexOfTrack(tracks, trackId);
    if (index < 0)
        return false;
    const MediaTrack& track = tracks.at(index);
    // Removing clips with their track asks the caller to name them, so that a
    // track that changed since it was shown is not removed by mistake.
    if (!track.clips.isEmpty()) {
        // Only an audio track may go together with its clips; a video track must be empty first.
        // The equal sizes checked here also keep track.clips[i] in range in the loop below.
        if (track.kind != MediaTrackAudio || clipIds.size() != track.clips.size())
            return false;
        // The order counts too: for the clips a, b the list b, a is refused.
        for (qsizetype i = 0; i < clipIds.size(); ++i) {
            if (clipIds[i] != track.clips[i].id)
                return false;
        }
    }
    // The main video id has to outlive its track, so the first other video track that is not the
    // webcam takes it over, keeping its own clips. Without such a track the removal is refused.
    // The handover comes before removeAt, while both indexes still fit the list.
    if (track.id == kMainVideoTrackId) {
        const auto next = std::find_if(tracks.cbegin(), tracks.cend(), [](const MediaTrack& other) {
            return other.kind == MediaTrackVideo && other.id != kMainVideoTrackId && other.id != kWebcamTrackId;
        });
        if (next == tracks.cend())
            return false;
        tracks[next - tracks.cbegin()].id = kMainVideoTrackId;
    }
    tracks.removeAt(index);
    return commitTracks(std::move(tracks), tr("Spur entfernen"));
}

// Moves an enabled track among the enabled tracks of its kind. A disabled or unknown track, and a
// move that ends where it began, return false without a commit.
bool VideoTimeline::moveTrack(const QString& trackId, int steps)
{
    if (steps == 0)
        return false;
    QList<MediaTrack> tracks = mediaTracks();
    const auto found = std::find_if(tracks.cbegin(), tracks.cend(),
        [&trackId](const MediaTrack& track) { return track.id == trackId && track.enabled; });
    if (found == tracks.cend())
        return false;
    const qsizetype index = found - tracks.cbegin();
    // The places of the enabled tracks of that kind; the other tracks keep theirs.
    QList<qsizetype> places;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i).enabled && tracks.at(i).kind == tracks.at(index).kind)
            places.append(i);
    }
    // The moved track is enabled and of its own kind, so it is found in places. That makes places
    // non-empty, which the clamp below needs for a valid range.
    const qsizetype from = places.indexOf(index);
    // In 64 bits, so that no count of steps overflows.
    const qsizetype to = std::clamp<qint64>(qint64(from) + steps, 0, places.size() - 1);
    if (to == from)
        return false;
    const qsizetype direction = to > from ? 1 : -1;
    // Swapping neighbour by neighbour shifts the tracks in between instead of exchanging the two
    // ends. With places 0, 2, 3 holding A, C, D, moving A by 2 gives C, A, D and then C, D, A,
    // while the track at index 1 stays put.
    for (qsizetype place = from; place != to; place += direction)
        tracks.swapItemsAt(places[place], places[place + direction]);
    return commitTracks(std::move(tracks), tr("Spur verschieben"));
}

bool VideoTimeline::setTrackEnabled(const QString& trackId, bool enabled)
{
    QList<MediaTrack> tracks = mediaTracks();
    const qsizetype index = indexOfTrack(tracks, trackId);
    if (index < 0 || tracks[index].enabled == enabled)
        return false;
    // The camera track shows exactly when the presentation shows the webcam.
    if (trackId == kWebcamTrackId) {
        // Only the webcam's visible flag changes here; setPresentation then brings the camera
        // track into line, so this path does not set track.enabled itself.
        VideoPresentation presentation = m_presentation;
        presentation.webcam.visible = enabled;
        return setPresentation(std::move(presentation));
    }
    tracks[index].enabled = enabled;
    return commitTracks(std::move(tracks), tr("Spur umschalten"));
}

bool VideoTimeline::setPresentation(VideoPresentation presentation, const QString& label)
{
    const QString text = label.isEmpty() ? tr("Videodarstellung bearbeiten") : label;
    // Once there is an edited track list, a change of webcam visibility has to reach the camera
    // track as well. Both go into one commitState call, so flag and track change together.
    // Otherwise the presentation is committed without a track list.
    if (m_editedTracks && presentation.webcam.visible != m_presentation.webcam.visible) {
        QList<MediaTrack> tracks = *m_editedTracks;
        for (MediaTrack& track : tracks) {
            if (track.id == kWebcamTrackId)
                track.enabled = presentation.webcam.visible;
        }
        return commitState(m_segments, m_overlays, std::move(presentation), std::move(tracks), text);
    }
    return commitEdit(m_segments, m_overlays, std::move(presentation), text);
}

bool VideoTimeline::setOverlays(
    QList<VideoOverlay> overlays, const QString& label, std::optional<QList<QStringList>> overlayLanes)
{
    // Without overlayLanes the current lanes are kept. A given value replaces them even when it is
    // an empty list.
    VideoPresentation presentation = m_presentation;
    if (overlayLanes)
        presentation.overlayLanes = std::move(*overlayLanes);
    return commitEdit(m_segments, std::move(overlays), std::move(presentation),
        label.isEmpty() ? tr("Videoobjekte bearbeiten") : label);
}

bool VideoTimeline::updateOverlay(const QString& overlayId, VideoOverlay overlay)
{
    const qsizetype index = indexOfOverlay(m_overlays, overlayId);
    if (index < 0)
        return false;
    // The id asked for overrides the one inside the new overlay, so an update cannot rename an
    // overlay or give it the id of another. It also keeps its place in the list.
    overlay.annotation.id = overlayId;
    QList<VideoOverlay> overlays = m_overlays;
    overlays[index] = std::move(overlay);
    return setOverlays(std::move(overlays), tr("Videoobjekt bearbeiten"));
}

bool VideoTimeline::removeOverlay(const QString& overlayId)
{
    const qsizetype index = indexOfOverlay(m_overlays, overlayId);
    if (index < 0)
        return false;
    QList<VideoOverlay> overlays = m_overlays;
    overlays.removeAt(index);
    return setOverlays(std::move(overlays), tr("Videoobjekt entfernen"));
}

// Tests a candidate list without changing the timeline: first its content against the edited
// duration, then the size of the project that would result.
bool VideoTimeline::canHoldOverlays(const QList<VideoOverlay>& overlays, QString* error) const
{
    if (!validateVideoOverlays(overlays, editedDurationMs(), error))
        return false;
    // The limit applies to the whole saved state, not to the overlays alone. The candidates
    // therefore replace the current overlays in a copy of the state, and that copy is measured.
    QJsonObject state = toJson();
    state.insert(videoEditState::OverlaysKey, videoOverlaysToJson(overlays));
    if (!videoEditState::fitsMaxBytes(state))
        return fail(error,
            tr("Die eingefügten Bilder überschreiten das Speicherbudget des Videoprojekts (4 MiB). Bitte kleinere "
               "Bilder verwenden."));
    return true;
}

} // namespace orvanthelix
