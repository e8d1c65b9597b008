/*
 * Turns ffprobe's JSON answer about a video into a VideoMediaInfo, and tells whether an export
 * will have sound. mediaInfoProbeArguments() asks for the fields that parseVideoMediaInfo() then
 * reads, so the two must change together. The parser walks the streams once in file order: the
 * first video stream becomes the main picture, a later one marked by its handler name the camera,
 * and each sound stream gets an entry. The limits are checked after the walk, and the caller's
 * info is filled only when all of them hold.
 */
#include "video/export/VideoMediaInfo.h"

#include "foundation/ErrorText.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoTime.h"
#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingMetadata.h"
#include "video/recording/RecordingOptionsComment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanthelix {

namespace {

// How far a camera stream may start from 0 and still line up with the picture.
constexpr double kWebcamStartToleranceSeconds = 0.001;

// ffprobe writes its numbers as texts; a number is taken as it is.
double numberOf(const QJsonValue& value)
{
    // A missing field or a text that is no number, such as "N/A", comes out as 0.
    return value.isDouble() ? value.toDouble() : value.toString().toDouble();
}

// Seconds as whole milliseconds, half away from zero; 0 for anything not
// above 0 and up to 24 hours.
qint64 millisecondsOf(const QJsonValue& seconds)
{
    const double value = numberOf(seconds);
    // The finite check comes first because a text such as "nan" converts to a double and would
    // slip through both comparisons.
    if (!std::isfinite(value) || value <= 0 || value > double(kMaxVideoTimeMs) / 1000)
        return 0;
    // "12.3456" becomes 12346.
    return std::llround(value * 1000);
}

// "numerator/denominator" with a denominator above 0; NaN otherwise.
double frameRateOf(const QJsonValue& value)
{
    const QString text = value.toString();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Exactly one slash is accepted: "30000/1001" gives about 29.97, while a plain "30" gives NaN.
    if (slash < 0 || text.indexOf(QLatin1Char('/'), slash + 1) >= 0)
        return std::numeric_limits<double>::quiet_NaN();
    bool numeratorOk = false;
    bool denominatorOk = false;
    const double numerator = QStringView(text).first(slash).toDouble(&numeratorOk);
    const double denominator = QStringView(text).sliced(slash + 1).toDouble(&denominatorOk);
    // "0/0" ends here, and so does a NaN denominator, because the comparison is negated.
    if (!numeratorOk || !denominatorOk || !(denominator > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return numerator / denominator;
}

// The size of a stream as shown: a quarter turn, from the side data first and
// the "rotate" tag otherwise, swaps width and height.
QSize rotatedStreamSize(const QJsonObject& stream)
{
    const QSize stored(stream.value(QLatin1String("width")).toInt(), stream.value(QLatin1String("height")).toInt());
    QJsonValue rotation = stream.value(QLatin1String("tags")).toObject().value(QLatin1String("rotate"));
    // The first entry with a rotation wins, even if its value is no quarter turn; the tag is then
    // ignored.
    for (const QJsonValue entry : stream.value(QLatin1String("side_data_list")).toArray()) {
        const QJsonObject data = entry.toObject();
        if (data.contains(QLatin1String("rotation"))) {
            rotation = data.value(QLatin1String("rotation"));
            break;
        }
    }
    const double degrees = numberOf(rotation);
    // The remainder lies in -90..90: 90 and 270 degrees both give a magnitude of 90 and swap the
    // sides, while 180 gives 0 and does not. Anything within one degree of a quarter turn counts
    // as one.
    if (std::isfinite(degrees) && std::abs(std::remainder(degrees, 180.0)) > 89)
        return stored.transposed();
    return stored;
}

QString handlerNameOf(const QJsonObject& stream)
{
    return stream.value(QLatin1String("tags")).toObject().value(QLatin1String("handler_name")).toString();
}

// The names of sound streams, translated once per answer.
class AudioStreamNames {
public:
    // The count includes the streams with recognised names, so an unknown stream after system
    // sound and microphone is called "Audio 3". The very first one goes without a number.
    QString nameOf(const QString& handlerName, qsizetype soundStreamsBefore)
    {
        if (handlerName == recordingSystemAudioHandlerName())
            return QObject::tr("Systemton");
        if (handlerName == recordingMicrophoneHandlerName())
            return QObject::tr("Mikrofon");
        if (soundStreamsBefore == 0)
            return QObject::tr("Audio");
        // Fetched when a numbered name is first needed, then reused for the rest of the answer.
        if (m_numbered.isEmpty())
            m_numbered = QObject::tr("Audio %1");
        return m_numbered.arg(QString::number(soundStreamsBefore + 1));
    }

private:
    QString m_numbered;
};

// Takes the camera stream into info when it can stand beside the main picture.
bool takeWebcam(const QJsonObject& stream, int videoOrdinal, VideoMediaInfo& info)
{
    // A missing index becomes -1 and is refused below.
    const int index = stream.value(QLatin1String("index")).toInt(-1);
    const QSize size = rotatedStreamSize(stream);
    const double fps = frameRateOf(stream.value(QLatin1String("avg_frame_rate")));
    const double start = numberOf(stream.value(QLatin1String("start_time")));
    const qint64 durationMs = millisecondsOf(stream.value(QLatin1String("duration")));
    // An ordinal of 0 means that no video stream came before, so the camera can never be the main
    // picture. An index that is already set means a second marked camera, which is refused as
    // ambiguous. Nothing is written to info until every check has passed.
    if (videoOrdinal < 1 || info.webcamStreamIndex >= 0 || index < 1 || !isValidVideoSize(size)
        || !isValidVideoFps(fps) || durationMs <= 0 || !std::isfinite(start)
        || std::abs(start) > kWebcamStartToleranceSeconds)
        return false;
    info.webcamStreamIndex = index;
    info.webcamVideoOrdinal = videoOrdinal;
    info.webcamSize = size;
    info.webcamFps = fps;
    // parseVideoMediaInfo() later compares this with the picture's length. For 10,000 ms at 30
    // frames/s the tolerance is 34 ms, so a camera of 9966 ms passes and one of 9965 ms does not.
    info.webcamDurationMs = durationMs;
    return true;
}

void takeMainPicture(const QJsonObject& stream, VideoMediaInfo& info)
{
    info.size = rotatedStreamSize(stream);
    const QJsonValue duration = stream.value(QLatin1String("duration"));
    // The stream's own duration replaces the container's when it is above 0. One over 24 hours
    // then turns into 0, and the parser refuses the file.
    if (numberOf(duration) > 0)
        info.durationMs = millisecondsOf(duration);
    const double fps = frameRateOf(stream.value(QLatin1String("avg_frame_rate")));
    // An unreadable rate leaves the value info already had; the range check at the end of the
    // parser still applies to it.
    if (!std::isnan(fps))
        info.fps = fps;
}

} // namespace

bool VideoMediaInfo::hasWebcam() const
{
    return webcamStreamIndex >= 0 && webcamVideoOrdinal > 0 && webcamSize.isValid();
}

QStringList mediaInfoProbeArguments(const QString& path)
{
    // startVerification() runs the same query on a finished MP4, so a change here also alters the
    // answer that verifyMp4Probe() gets.
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("format=duration:format_tags=comment:stream=index,codec_type,width,height,"
                              "avg_frame_rate,r_frame_rate,start_time,duration:stream_tags=handler_name,rotate:"
                              "stream_side_data=rotation"),
               QStringLiteral("-of"), QStringLiteral("json")}
           + ffprobeFileInput(path, FfmpegFileFormat::UserMedia);
}

// info may be null when only the verdict counts. On failure it keeps its old content, because the
// result is gathered in a local value first.
bool parseVideoMediaInfo(const QByteArray& answer, VideoMediaInfo* info, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    // A broken answer has no streams, so it ends as a file without a video.
    const QJsonObject root = parseError.error == QJsonParseError::NoError ? document.object() : QJsonObject();
    const QJsonObject format = root.value(QLatin1String("format")).toObject();

    VideoMediaInfo probed;
    probed.recordingOptions = recordingOptionsFromComment(
        format.value(QLatin1String("tags")).toObject().value(QLatin1String("comment")).toString());
    // The container's duration is the fallback for a main picture without one of its own.
    probed.durationMs = millisecondsOf(format.value(QLatin1String("duration")));

    AudioStreamNames names;
    bool mainPictureFound = false;
    bool webcamInvalid = false;
    int videoOrdinal = 0;
    const QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    // The cap limits only the memory reserved up front; more streams are still appended and
    // counted by the track limit below.
    probed.audioStreams.reserve(std::min(streams.size(), kMaxMediaTracks));
    for (const QJsonValue entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString type = stream.value(QLatin1String("codec_type")).toString();
        if (type == QLatin1String("audio")) {
            probed.hasAudio = true;
            const QString handler = handlerNameOf(stream);
            const qsizetype before = probed.audioStreams.size();
            // The number stored is the position among the sound streams, not the stream's index in
            // the file.
            probed.audioStreams.append({names.nameOf(handler, before), int(before), handler});
        } else if (type == QLatin1String("video")) {
            // The camera check runs before the ordinal is raised, so a marked stream that is the
            // first video stream still has ordinal 0 and makes the file invalid.
            if (handlerNameOf(stream) == recordingWebcamHandlerName() && !takeWebcam(stream, videoOrdinal, probed))
                webcamInvalid = true;
            if (!mainPictureFound) {
                takeMainPicture(stream, probed);
                mainPictureFound = true;
            }
            // Counts video streams only, so the camera's ordinal can differ from its stream index
            // when sound streams lie between.
            ++videoOrdinal;
        }
    }

    // The camera must cover the picture to within one frame.
    if (webcamInvalid
        || (probed.webcamStreamIndex >= 0
            && double(probed.webcamDurationMs) + std::ceil(1000 / probed.fps) < double(probed.durationMs)))
        return fail(error, QObject::tr("Die markierte Webcamspur ist ungültig oder nicht eindeutig."));
    // Each stream becomes a track of the edit.
    if (1 + (probed.hasWebcam() ? 1 : 0) + probed.audioStreams.size() > kMaxMediaTracks)
        return fail(error, QObject::tr("Dieses Video enthält mehr als 64 Medienspuren."));
    // Coming last, this check lets a camera or track-count problem be reported under its own
    // message. A broken answer also ends here, as it has no main picture.
    if (!mainPictureFound || !isValidVideoSize(probed.size) || probed.durationMs < 1
        || probed.durationMs > kMaxVideoTimeMs || !isValidVideoFps(probed.fps))
        return fail(error, QObject::tr("Die Datei enthält kein unterstütztes Video (maximal 24 Stunden, 1–240 "
                                       "Bilder/s)."));
    if (info)
        *info = probed;
    return true;
}

// Without tracks the source's own sound decides. With tracks info is not consulted: one enabled
// sound track holding a clip is enough, and a source with sound but no such track exports
// silently.
bool hasExportAudio(const QList<MediaTrack>& tracks, const VideoMediaInfo& info)
{
    if (tracks.isEmpty())
        return info.hasAudio;
    for (const MediaTrack& track : tracks) {
        if (track.kind == MediaTrackAudio && track.enabled && !track.clips.isEmpty())
            return true;
    }
    return false;
}

} // namespace orvanthelix
