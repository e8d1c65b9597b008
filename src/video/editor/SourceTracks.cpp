/*
 * Turns the probe result of a recording into the editor's first track list. The main video comes
 * first, then the sound, then the webcam, each built from its stream number and the full duration.
 * The recording options decide only whether a track starts switched on; a track that is off still
 * gets its clip.
 */
#include "video/editor/SourceTracks.h"

#include "video/recording/RecordingMetadata.h"

#include <QCoreApplication>

namespace orvanthelix {
namespace {

// The names are the editor's texts.
QString trackName(const char* text)
{
    return QCoreApplication::translate("orvanthelix::VideoEditor", text);
}

// These are only marked for translation here and looked up in trackName at run time. Both places
// must name the same context, or the lookup finds nothing and the English text shows.
constexpr const char* kVideoName = QT_TRANSLATE_NOOP("orvanthelix::VideoEditor", "Video");
constexpr const char* kAudioName = QT_TRANSLATE_NOOP("orvanthelix::VideoEditor", "Audio");
constexpr const char* kWebcamName = QT_TRANSLATE_NOOP("orvanthelix::VideoEditor", "Webcam");

MediaClip wholeRecording(const QString& trackId, int stream, qint64 durationMs)
{
    // The clip id is derived from the track's, for example "audio-1:0", so it differs between
    // tracks.
    MediaClip clip;
    clip.id = trackId + QStringLiteral(":0");
    clip.stream = stream;
    clip.outMs = durationMs;
    return clip;
}

// A stream the recorder marked as microphone or system sound follows its
// option; any other sound stream plays.
bool isAudioStreamEnabled(const VideoAudioStream& stream, const QJsonObject& options)
{
    // The true passed to toBool also covers an option that is present but not a boolean.
    if (stream.handlerName == recordingMicrophoneHandlerName())
        return options.value(QLatin1String("microphone")).toBool(true);
    if (stream.handlerName == recordingSystemAudioHandlerName())
        return options.value(QLatin1String("systemAudio")).toBool(true);
    return true;
}

} // namespace

QList<MediaTrack> buildSourceTracks(const VideoMediaInfo& info)
{
    QList<MediaTrack> tracks;
    // Three extra places suffice for a silent file too: video, the empty audio track and webcam.
    tracks.reserve(info.audioStreams.size() + 3);
    tracks.append({kMainVideoTrackId, trackName(kVideoName), MediaTrackVideo, true,
        {wholeRecording(kMainVideoTrackId, 0, info.durationMs)}});

    for (const VideoAudioStream& stream : info.audioStreams) {
        const QString id = QStringLiteral("audio-%1").arg(stream.audioIndex);
        tracks.append({id, stream.displayName, MediaTrackAudio, isAudioStreamEnabled(stream, info.recordingOptions),
            {wholeRecording(id, stream.audioIndex, info.durationMs)}});
    }
    if (info.audioStreams.isEmpty())
        tracks.append({QStringLiteral("audio-0"), trackName(kAudioName), MediaTrackAudio, true, {}});

    if (info.hasWebcam()) {
        tracks.append({kWebcamTrackId, trackName(kWebcamName), MediaTrackVideo,
            info.recordingOptions.value(QLatin1String("webcam")).toBool(true),
            {wholeRecording(kWebcamTrackId, info.webcamVideoOrdinal, info.durationMs)}});
    }
    return tracks;
}

} // namespace orvanthelix
