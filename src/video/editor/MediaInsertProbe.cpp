/*
 * Builds the ffprobe command line and turns its JSON answer into the streams a track takes. The
 * reader walks the streams once, sorts pictures and sounds into two lists with their times in
 * milliseconds, and then picks from the lists by the kind of track. A time out of range ends the
 * walk at once with a problem and no streams.
 */
#include "video/editor/MediaInsertProbe.h"

#include "video/recording/FfmpegSpellings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvanthelix {
namespace {

// ffprobe writes times as strings of seconds; anything unreadable is 0.
double seconds(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? number : 0;
}

qint64 milliseconds(double seconds)
{
    return std::llround(seconds * 1000); // halves away from zero
}

} // namespace

QStringList mediaInsertProbeArguments(const QString& absolutePath)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("stream=codec_type,start_time,duration:stream_disposition=attached_pic:"
                              "format=start_time,duration"),
               QStringLiteral("-of"), QStringLiteral("json")}
        + ffprobeFileInput(absolutePath, FfmpegFileFormat::UserMedia);
}

MediaInsertStreams readMediaInsertProbe(const QByteArray& answer, bool audioTrack)
{
    MediaInsertStreams result;
    // An unreadable answer parses to a null document with an empty object, so it ends as
    // NoStreamOfKind, like a file without streams.
    const QJsonObject root = QJsonDocument::fromJson(answer).object();
    const QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    if (streams.isEmpty()) {
        result.problem = MediaInsertProblem::NoStreamOfKind;
        return result;
    }
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    const double formatStart = seconds(format.value(QLatin1String("start_time")));
    const double formatDuration = seconds(format.value(QLatin1String("duration")));

    QList<MediaFileStream> video;
    QList<MediaFileStream> audio;
    int videoOrdinal = 0;
    int audioOrdinal = 0;
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QLatin1String("codec_type")).toString();
        const bool isAudio = type == QLatin1String("audio");
        if (!isAudio && type != QLatin1String("video"))
            continue;
        // Counted before the cover test: with a cover picture first and a film second, the film
        // gets ordinal 1.
        const int ordinal = isAudio ? audioOrdinal++ : videoOrdinal++;
        const QJsonObject disposition = stream.value(QLatin1String("disposition")).toObject();
        if (disposition.value(QLatin1String("attached_pic")).toInt() != 0)
            continue; // cover art
        // A stream at 1.5 s in a format that starts at 1.4 s begins at 0.1 s; one before the
        // format's start is moved to 0.
        const double start = std::max(seconds(stream.value(QLatin1String("start_time"))) - formatStart, 0.0);
        const double own = seconds(stream.value(QLatin1String("duration")));
        // Without a usable duration of its own a stream lasts to the format's end: 10 s of format
        // and a start of 2 s give 8 s.
        const double duration = std::isfinite(own) && own > 0 ? own : formatDuration - start;
        if (!std::isfinite(start) || !std::isfinite(duration) || duration <= 0
            || start + duration > kMaxMediaInsertSeconds) {
            result.problem = MediaInsertProblem::InvalidDuration;
            return result;
        }
        (isAudio ? audio : video).append({ordinal, milliseconds(start), milliseconds(duration)});
    }

    if (audioTrack) {
        if (!audio.isEmpty())
            result.streams = {audio.constFirst()};
    } else if (!video.isEmpty()) {
        result.streams = QList<MediaFileStream>{video.constFirst()} + audio;
    }
    if (result.streams.isEmpty())
        result.problem = MediaInsertProblem::NoStreamOfKind;
    return result;
}

} // namespace orvanthelix
