/*
 * Checks a finished export against what was asked for, using ffprobe's JSON answer. For a GIF the
 * arguments are built here and the answer is compared field by field; for an MP4
 * parseVideoMediaInfo reads it first. Missing or malformed values count as a mismatch.
 */
#include "video/export/ExportVerification.h"

#include "foundation/ErrorText.h"
#include "video/export/VideoMediaInfo.h"
#include "video/recording/FfmpegSpellings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvanthelix {

// Loops are ignored so that the file is measured for one pass. Counting packets makes ffprobe read
// the file through and supply nb_read_packets.
QStringList gifProbeArguments(const QString& path)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-min_delay"),
               QStringLiteral("0"), QStringLiteral("-ignore_loop"), QStringLiteral("1"),
               QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
               QStringLiteral("format=format_name,duration:stream=codec_name,codec_type,width,height,nb_read_packets"),
               QStringLiteral("-of"), QStringLiteral("json")}
        + ffprobeFileInput(path, FfmpegFileFormat::Gif);
}

bool verifyGifProbe(const QByteArray& answer, QSize expectedSize, const VideoGifOptions& options)
{
    const QJsonObject root = QJsonDocument::fromJson(answer).object();
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    const QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    // An answer that is not JSON gives empty objects and fails here.
    if (format.value(QLatin1String("format_name")).toString() != QLatin1String("gif") || streams.size() != 1)
        return false;

    const qint64 lengthMs = options.endMs - options.startMs;
    bool ok = false;
    const double seconds = format.value(QLatin1String("duration")).toString().toDouble(&ok);
    // For an expected 3000 ms, 3.01 seconds pass and 3.03 do not.
    if (!ok || !std::isfinite(seconds) || !(seconds > 0) || std::abs(seconds * 1000 - double(lengthMs)) > 20)
        return false;

    const QJsonObject stream = streams.at(0).toObject();
    // ffprobe writes this count and the duration as strings, but width and height as numbers,
    // hence the different reading.
    const qint64 packets = stream.value(QLatin1String("nb_read_packets")).toString().toLongLong(&ok);
    if (!ok || packets != gifFrameCount(options))
        return false;
    const QJsonValue width = stream.value(QLatin1String("width"));
    const QJsonValue height = stream.value(QLatin1String("height"));
    return stream.value(QLatin1String("codec_type")).toString() == QLatin1String("video")
        && stream.value(QLatin1String("codec_name")).toString() == QLatin1String("gif") && width.isDouble()
        && height.isDouble() && width.toDouble() == expectedSize.width()
        && height.toDouble() == expectedSize.height();
}

qint64 mp4DurationToleranceMs(double sourceFps, qsizetype segmentCount)
{
    // One frame per segment plus two, and 100 ms on top: one segment at 30 fps allows 200 ms.
    return std::llround(1000 / sourceFps * double(segmentCount + 2)) + 100;
}

// Returns false without a message of its own when the file parses but differs; a text can only
// come from the parser.
bool verifyMp4Probe(const QByteArray& answer, const Mp4Expectation& expected, QString* parserMessage)
{
    clearError(parserMessage);
    VideoMediaInfo probed;
    if (!parseVideoMediaInfo(answer, &probed, parserMessage))
        return false;
    return probed.hasAudio == expected.audio && probed.size == expected.size
        && std::abs(probed.durationMs - expected.durationMs)
        <= mp4DurationToleranceMs(expected.sourceFps, expected.segmentCount);
}

} // namespace orvanthelix
