/*
 * Takes one still picture from a video by running ffmpeg as a child process and reading a PNG from
 * its standard output. previewSeekSeconds() turns a saved edit into a position, previewDemuxer()
 * picks the container format and videoFrameArguments() builds the command line;
 * extractVideoFrame() runs it and polls until the process ends, a limit is met or the caller asks
 * to stop. The two time limits are the shared state, atomic so that one thread can set them while
 * another extracts.
 */
#include "archive/views/ArchiveVideoFrame.h"

#include "archive/ArchiveFiles.h"
#include "archive/views/ArchivePreviewLoader.h"
#include "ocr/ExecutableLookup.h"
#include "video/recording/FfmpegSpellings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <atomic>

namespace orvanthelix {
namespace {

std::atomic<std::chrono::milliseconds::rep> startWaitMs{VideoFrameDurations().startWait.count()};
std::atomic<std::chrono::milliseconds::rep> runLimitMs{VideoFrameDurations().runLimit.count()};

// How often the wait for output looks at the stop flag: a removal waits for
// at most this long before the extraction gives way.
constexpr int kPollMs = 20;
constexpr int kKillWaitMs = 1000;

} // namespace

VideoFrameDurations videoFrameDurations()
{
    return {std::chrono::milliseconds(startWaitMs.load()), std::chrono::milliseconds(runLimitMs.load())};
}

void setVideoFrameDurations(VideoFrameDurations durations)
{
    startWaitMs = durations.startWait.count();
    runLimitMs = durations.runLimit.count();
}

std::optional<double> previewSeekSeconds(const QByteArray& savedEdit)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(savedEdit, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject edit = document.object();
    // A missing "overlays" value reads as an empty array and passes.
    if (!edit.value(QLatin1String("overlays")).toArray().isEmpty())
        return std::nullopt;
    const QJsonArray segments = edit.value(QLatin1String("segments")).toArray();
    if (segments.isEmpty())
        return 0.0;
    const QJsonValue first = segments.first();
    if (!first.isArray() || first.toArray().size() != 2 || !first.toArray().first().isDouble())
        return std::nullopt;
    // The edit counts in milliseconds: segments [[1500, 4000]] give 1.5, and a first section
    // starting at -200 gives 0.0. The section's second value is not looked at.
    const double seconds = first.toArray().first().toDouble() / 1000;
    return seconds > 0 ? seconds : 0.0;
}

QString previewDemuxer(const QString& mediaPath)
{
    // The comparison is case-sensitive. An empty answer makes extractVideoFrame() return before
    // any process is started.
    const QString suffix = QFileInfo(mediaPath).suffix();
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("mov") || suffix == QLatin1String("m4v"))
        return QStringLiteral("mov");
    if (suffix == QLatin1String("mkv") || suffix == QLatin1String("webm"))
        return QStringLiteral("matroska");
    if (suffix == QLatin1String("avi"))
        return QStringLiteral("avi");
    return {};
}

QStringList videoFrameArguments(const QString& canonicalMediaPath, const QString& demuxer, double seekSeconds)
{
    // Seeking before the input opens it at the nearest key frame instead of
    // decoding everything up to the position.
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
        QStringLiteral("-threads"), QStringLiteral("1")};
    arguments += fileInputArguments(canonicalMediaPath, demuxer, QStringLiteral("file,pipe"),
        {QStringLiteral("-ss"), QString::number(seekSeconds, 'f', 3)});
    // min() keeps a small video at its own size instead of enlarging it, and the aspect ratio
    // option shrinks the other side to match. The single quotes stop ffmpeg from reading the
    // commas as separators between filters.
    arguments += {QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
        QStringLiteral("scale=w='min(%1,iw)':h='min(%2,ih)':force_original_aspect_ratio=decrease")
            .arg(kArchivePictureBound.width())
            .arg(kArchivePictureBound.height()),
        QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2pipe"),
        QStringLiteral("-vcodec"), QStringLiteral("png"), QStringLiteral("pipe:1")};
    return arguments;
}

QImage extractVideoFrame(const QString& mediaPath, double seekSeconds, const std::function<bool()>& stopRequested)
{
    const QString demuxer = previewDemuxer(mediaPath);
    const QString canonical = QFileInfo(mediaPath).canonicalFilePath();
    if (demuxer.isEmpty() || canonical.isEmpty())
        return {};

    // Read once, so a change of the limits during a run counts from the next extraction on.
    const VideoFrameDurations durations = videoFrameDurations();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    // Started before the process, so the time spent on starting counts against the run limit as
    // well.
    timer.start();
    process.start(locateExecutable(QStringLiteral("ffmpeg")), videoFrameArguments(canonical, demuxer, seekSeconds),
        QIODevice::ReadOnly);
    if (!process.waitForStarted(int(durations.startWait.count())))
        return {};

    QByteArray output;
    while (process.state() == QProcess::Running && !stopRequested() && timer.elapsed() < durations.runLimit.count()
        && output.size() <= kMaxPreviewPngBytes) {
        // Besides waiting for data, this call notices the end of the process, which is how state()
        // changes in a loop that runs no event loop.
        process.waitForReadyRead(kPollMs);
        output += process.readAllStandardOutput();
    }
    // Picks up output that arrived together with the end of the process; without it the PNG could
    // lack its tail.
    output += process.readAllStandardOutput();

    // Still running means that the loop gave up because of the stop flag, the time or the size. A
    // process that ended by itself goes on to the exit check, even if a stop was requested
    // meanwhile.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return decodePreviewPng(output);
}

} // namespace orvanthelix
