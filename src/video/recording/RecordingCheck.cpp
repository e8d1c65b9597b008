/*
 * Builds the ffprobe call for a finished recording and judges its JSON answer. checkRecording
 * gathers the video streams and counts the sound streams, then runs through the conditions and
 * returns at the first one that fails. The result starts as not passed and is set just once, at
 * the end, so an early return means failure. Values that cannot be read become NaN or 0, which the
 * later comparisons refuse. The live recording's own frame times are the last condition, since the
 * probe output does not hold them.
 */
#include "video/recording/RecordingCheck.h"

#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingArguments.h"
#include "video/recording/RecordingMetadata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace orvanthelix {

namespace {

constexpr double kMaximumDurationSeconds = 86400;

// ffprobe writes its numbers as strings; anything else reads as NaN.
double numberOf(const QJsonValue& value)
{
    // A JSON number, unlike a string, gives an empty text here and so NaN as well.
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? number : qQNaN();
}

// The rate comes as a fraction: "30/1" gives 30 and "30000/1001" about 29.97. A malformed text or
// a zero denominator, as in "0/0", gives 0.
double frameRateOf(const QJsonValue& value)
{
    const QStringList parts = value.toString().split(QLatin1Char('/'));
    if (parts.size() != 2)
        return 0;
    bool numeratorOk = false;
    bool denominatorOk = false;
    const double numerator = parts.at(0).toDouble(&numeratorOk);
    const double denominator = parts.at(1).toDouble(&denominatorOk);
    return numeratorOk && denominatorOk && denominator > 0 ? numerator / denominator : 0;
}

// Must round as the pad filter of the recording does: 1365 becomes 1366, 1080 stays.
int evenUp(int side)
{
    return side + (side & 1);
}

struct VideoStream {
    double duration;
    double startTime;
    qint64 frames;
    qint64 width;
    qint64 height;
    double frameRate;
    QString handler;
};

VideoStream videoStreamOf(const QJsonObject& stream)
{
    bool framesOk = false;
    // A missing or unreadable frame count becomes 0, which hasGoodTiming refuses. A plainly
    // fragmented file ends up here, which is why it has to be remuxed before the check.
    const qint64 frames = stream.value(QLatin1StringView("nb_frames")).toString().toLongLong(&framesOk);
    return {numberOf(stream.value(QLatin1StringView("duration"))),
        numberOf(stream.value(QLatin1StringView("start_time"))), framesOk ? frames : 0,
        stream.value(QLatin1StringView("width")).toInteger(), stream.value(QLatin1StringView("height")).toInteger(),
        frameRateOf(stream.value(QLatin1StringView("avg_frame_rate"))),
        stream.value(QLatin1StringView("tags")).toObject().value(QLatin1StringView("handler_name")).toString()};
}

// The tolerance of 0.01 tells 29.97 from 30, and the start may be off by less than a millisecond.
// The finite checks turn away NaN.
bool hasGoodTiming(const VideoStream& stream, int fps)
{
    return std::isfinite(stream.frameRate) && std::abs(stream.frameRate - fps) < 0.01
        && std::isfinite(stream.duration) && stream.duration > 0 && stream.duration <= kMaximumDurationSeconds
        && stream.frames >= 1 && std::isfinite(stream.startTime) && std::abs(stream.startTime) < 0.001;
}

} // namespace

QStringList recordingCheckArguments(const QString& file)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
        QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json")};
    arguments << ffprobeFileInput(file, FfmpegFileFormat::Mp4);
    return arguments;
}

RecordingCheckResult checkRecording(const QByteArray& probeOutput, bool exitedCleanly,
    const VideoRecordingOptions& options, const QRect& captureRect, const RecordingFrameTimes& times)
{
    RecordingCheckResult result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(probeOutput, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject probe = document.object();

    QList<VideoStream> videos;
    int audioStreams = 0;
    for (const QJsonValue& value : probe.value(QLatin1StringView("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QLatin1StringView("codec_type")).toString();
        if (type == QLatin1StringView("video"))
            videos << videoStreamOf(stream);
        else if (type == QLatin1StringView("audio"))
            ++audioStreams;
    }
    // Set before the remaining conditions, so the caller gets a length even for a recording that
    // fails them. For example, 12.3456 seconds give 12346 ms.
    if (!videos.isEmpty() && std::isfinite(videos.first().duration))
        result.durationMs = qRound64(videos.first().duration * 1000);

    if (!exitedCleanly)
        return result;
    const double duration = numberOf(probe.value(QLatin1StringView("format")).toObject().value(
        QLatin1StringView("duration")));
    // Written as a negation because NaN fails every ordering comparison: "duration <= 0" would let
    // an unreadable duration through.
    if (!(duration > 0))
        return result;
    if (!matchesRecordingMetadata(probe, options.metadata, options.systemAudio, options.microphone))
        return result;

    const QString webcamName = recordingWebcamHandlerName();
    for (qsizetype i = 0; i < videos.size(); ++i) {
        const VideoStream& stream = videos.at(i);
        if (!hasGoodTiming(stream, options.fps))
            return result;
        // Position decides the role: the first video must be the screen, without the webcam's
        // handler name, and later ones must carry that name. The camera may differ in length by
        // one frame plus 2 ms, about 35 ms at 30 fps; that test is negated to refuse NaN too.
        if (i == 0) {
            if (stream.handler == webcamName || stream.width != evenUp(captureRect.width())
                || stream.height != evenUp(captureRect.height()))
                return result;
        } else if (stream.handler != webcamName || stream.width < 1 || stream.width > kRecordingWebcamMaxWidth
            || stream.height < 1 || stream.height > kRecordingWebcamMaxHeight
            || !(std::abs(stream.duration - videos.first().duration) <= 1.0 / options.fps + 0.002)) {
            return result;
        }
    }

    const int wantedVideos = options.webcam ? 2 : 1;
    // With metadata, system sound and microphone count as separate streams, so both together want
    // two. Without metadata a single stream is expected, whether one or both are on.
    const int wantedAudio = !options.metadata.isEmpty() ? int(options.systemAudio) + int(options.microphone)
                            : options.systemAudio || options.microphone ? 1
                                                                        : 0;
    if (videos.size() != wantedVideos || audioStreams != wantedAudio)
        return result;
    // Reached when the file itself has met every condition above; the first screen timestamp must
    // also be positive.
    result.passed = times.screenTimeBaseOk && times.screenFirstPts >= 1;
    return result;
}

} // namespace orvanthelix
