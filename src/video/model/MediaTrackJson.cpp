/*
 * Converts media tracks to and from the JSON of the saved edit state. Writing maps each track and
 * clip to an object without checking it. Reading first tests the JSON types, builds a local list,
 * and then leaves ids, ranges, order and overlaps to validateMediaTracks. The caller's list is
 * replaced only after both stages pass, so a damaged array cannot leave it half filled.
 */
#include "video/model/MediaTrackJson.h"

#include "document/ProjectJson.h"
#include "video/model/VideoEditState.h"
#include "video/model/VideoTime.h"

#include <QJsonObject>
#include <QJsonValue>

namespace orvanthelix {
namespace {

const QLatin1String kIdKey("id");
const QLatin1String kNameKey("name");
const QLatin1String kKindKey("kind");
const QLatin1String kEnabledKey("enabled");
const QLatin1String kStreamKey("stream");
const QLatin1String kStartKey("startMs");
const QLatin1String kInKey("inMs");
const QLatin1String kOutKey("outMs");
const QLatin1String kGainKey("gain");
const QLatin1String kDisplayNameKey("displayName");

const QLatin1String kVideoKindName("video");
const QLatin1String kAudioKindName("audio");

// A whole number of 0..24 h; anything else reads as -1, which the
// validation refuses.
qint64 wholeTime(const QJsonValue& value)
{
    // A missing key fails the range test too, so an absent time is refused instead of being read
    // as 0.
    return isIntegerInRange(value, 0, double(kMaxVideoTimeMs)) ? qint64(value.toDouble()) : -1;
}

QJsonObject clipToJson(const MediaClip& clip)
{
    QJsonObject object{
        {kIdKey, clip.id},
        {videoEditState::ClipPathKey, clip.path},
        {kStreamKey, clip.stream},
        {kStartKey, clip.startMs},
        {kInKey, clip.inMs},
        {kOutKey, clip.outMs},
        {kGainKey, clip.gain},
    };
    // Reading accepts the missing key as an empty name, so leaving it out loses nothing.
    if (!clip.displayName.isEmpty())
        object.insert(kDisplayNameKey, clip.displayName);
    return object;
}

bool clipFromJson(const QJsonObject& object, MediaClip& clip)
{
    const QJsonValue path = object.value(videoEditState::ClipPathKey);
    const QJsonValue gain = object.value(kGainKey);
    const QJsonValue displayName = object.value(kDisplayNameKey);
    // These types are tested here because their defaults would pass validation: a missing path
    // would turn into an empty one, meaning the recording itself, and a missing gain into 0. A
    // missing id needs no test, as it becomes an empty string, which validation refuses.
    if (!path.isString() || !gain.isDouble() || (object.contains(kDisplayNameKey) && !displayName.isString()))
        return false;
    clip.id = object.value(kIdKey).toString();
    clip.path = path.toString();
    // The time limit bounds the value before the cast, so it fits an int. An index such as 500
    // gets through here and is refused by the kMaxClipStream check; -1 fails there as well.
    clip.stream = int(wholeTime(object.value(kStreamKey)));
    clip.startMs = wholeTime(object.value(kStartKey));
    clip.inMs = wholeTime(object.value(kInKey));
    clip.outMs = wholeTime(object.value(kOutKey));
    clip.gain = gain.toDouble();
    clip.displayName = displayName.toString();
    return true;
}

bool trackFromJson(const QJsonObject& object, MediaTrack& track)
{
    const QString kind = object.value(kKindKey).toString();
    const QJsonValue enabled = object.value(kEnabledKey);
    const QJsonValue clips = object.value(videoEditState::ClipsKey);
    const QJsonValue name = object.value(kNameKey);
    // A missing or non-string kind reads as an empty string and matches neither name.
    if ((kind != kVideoKindName && kind != kAudioKindName) || !enabled.isBool() || !clips.isArray()
        || !name.isString())
        return false;
    track.id = object.value(kIdKey).toString();
    track.name = name.toString();
    track.kind = kind == kVideoKindName ? MediaTrackVideo : MediaTrackAudio;
    track.enabled = enabled.toBool();
    for (const QJsonValue& value : clips.toArray()) {
        MediaClip clip;
        // An element that is no object becomes an empty one and fails on its missing path. The
        // track may be partly filled by then; the caller drops it.
        if (!clipFromJson(value.toObject(), clip))
            return false;
        track.clips.append(clip);
    }
    return true;
}

} // namespace

QJsonArray mediaTracksToJson(const QList<MediaTrack>& tracks)
{
    QJsonArray array;
    for (const MediaTrack& track : tracks) {
        QJsonArray clips;
        for (const MediaClip& clip : track.clips)
            clips.append(clipToJson(clip));
        // Every kind other than MediaTrackVideo is written as audio.
        array.append(QJsonObject{
            {kIdKey, track.id},
            {kNameKey, track.name},
            {kKindKey, track.kind == MediaTrackVideo ? kVideoKindName : kAudioKindName},
            {kEnabledKey, track.enabled},
            {videoEditState::ClipsKey, clips},
        });
    }
    return array;
}

bool mediaTracksFromJson(const QJsonArray& array, QList<MediaTrack>* tracks)
{
    if (!tracks)
        return false;
    QList<MediaTrack> read;
    for (const QJsonValue& value : array) {
        MediaTrack track;
        if (!trackFromJson(value.toObject(), track))
            return false;
        read.append(track);
        // Further elements cannot make a list of more than 64 tracks valid.
        if (read.size() > kMaxMediaTracks)
            return false;
    }
    // Runs on the complete list, because unique ids, the total clip count and the main video track
    // can only be judged across all tracks.
    if (!validateMediaTracks(read))
        return false;
    *tracks = std::move(read);
    return true;
}

} // namespace orvanthelix
