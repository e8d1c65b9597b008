/*
 * Turns a list of recorded parts into one checked file in stages: a concat list is written while
 * the parts' sidecars are merged, ffmpeg copies the streams, ffprobe reads the result back, and
 * the merged sidecar is written and then loaded as a test. The merge object runs through the
 * stages, giving first the list entries, then the expected duration, then the sidecar. The order
 * is fixed, since later stages read what earlier ones wrote. The first failure ends the work with
 * an empty string, and files already written stay in the take directory.
 */
#include "video/recording/TakePartJoin.h"

#include "foundation/CompactJson.h"
#include "ocr/ExecutableLookup.h"
#include "platform/os/ChildProcess.h"
#include "platform/os/Clock.h"
#include "video/model/CursorSidecar.h"
#include "video/recording/FfmpegSpellings.h"
#include "video/recording/PartSidecarMerge.h"
#include "video/recording/RecordingMetadata.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

namespace orvanthelix {
namespace {

// The limit is inclusive: for merged parts of 10000 ms, a probed 10200 ms passes and 10201 ms is
// refused.
constexpr qint64 kDurationToleranceMs = 200;

QStringList concatArguments(const QString& listPath, const QString& joinedPath, const VideoRecordingOptions& options)
{
    // The list is read through the file protocol alone, and so is every part
    // it names; "-safe" 1 takes only plain relative names beside the list.
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")};
    arguments += fileInputArguments(listPath, QStringLiteral("concat"), QStringLiteral("file"),
        {QStringLiteral("-safe"), QStringLiteral("1")});
    // 0:v takes every video stream, so a webcam track comes along. The question mark lets a take
    // without sound through, where a plain 0:a would make ffmpeg fail.
    arguments += {QStringLiteral("-copyts"), QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
        QStringLiteral("0:a?"), QStringLiteral("-c"), QStringLiteral("copy")};
    if (options.webcam)
        arguments +=
            {QStringLiteral("-metadata:s:v:1"), QStringLiteral("handler_name=") + recordingWebcamHandlerName()};
    if (!options.metadata.isEmpty())
        arguments += recordingMetadataArguments(options.metadata, options.systemAudio, options.microphone);
    // With -n an existing joined file makes ffmpeg fail instead of being overwritten.
    arguments += {QStringLiteral("-n"), joinedPath};
    return arguments;
}

// A started child of program, its output discarded, or false.
bool startTool(QProcess& process, const QString& name, const QStringList& arguments)
{
    const QString program = locateExecutable(name);
    if (program.isEmpty())
        return false;
    os::endChildWithProgram(process);
    process.setStandardInputFile(QProcess::nullDevice());
    // Standard output is left to the caller: runFfmpeg() discards it, while ffprobe's must stay a
    // pipe because its JSON is read from there.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForStarted();
}

bool endedCleanly(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Waits in steps of pollMs, so a raised cancel flag is noticed after about 250 ms at the default
// rather than when the copy ends.
bool runFfmpeg(const QStringList& arguments, const std::atomic<bool>& cancelled, const TakeJoinTimings& timings)
{
    QProcess ffmpeg;
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    if (!startTool(ffmpeg, QStringLiteral("ffmpeg"), arguments))
        return false;
    const qint64 startMs = os::steadyClockMs();
    while (!ffmpeg.waitForFinished(timings.pollMs)) {
        // waitForFinished() also returns false for a child that is no longer running; its exit
        // status then decides, not the time limit.
        if (ffmpeg.state() == QProcess::NotRunning)
            break;
        if (cancelled.load() || os::steadyClockMs() - startMs >= timings.ffmpegLimitMs) {
            ffmpeg.kill();
            ffmpeg.waitForFinished(timings.killWaitMs);
            return false;
        }
    }
    // The flag is read once more, as it may have been raised during the last step.
    return !cancelled.load() && endedCleanly(ffmpeg);
}

QStringList probeArguments(const QString& joinedPath)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
               QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json")}
        + ffprobeFileInput(joinedPath, FfmpegFileFormat::Mp4);
}

// The JSON of a started ffprobe, or an empty object.
QJsonObject probeResult(QProcess& ffprobe, const TakeJoinTimings& timings)
{
    // The limit counts from here, after the hashing, not from ffprobe's start.
    if (!ffprobe.waitForFinished(timings.ffprobeLimitMs)) {
        ffprobe.kill();
        ffprobe.waitForFinished(timings.killWaitMs);
        return {};
    }
    if (!endedCleanly(ffprobe))
        return {};
    // Unparsable output gives an empty object, which joinTakeParts() refuses for having no
    // streams.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// The first stream's duration in milliseconds, rounded half away from zero; -1 when unreadable.
qint64 probedDurationMs(const QJsonObject& probe)
{
    bool ok = false;
    // The duration is read as text: "12.3456" becomes 12346 ms. Without a stream or the field, the
    // chain ends in an empty string, which does not parse.
    const double seconds = probe.value(QStringLiteral("streams"))
                               .toArray()
                               .first()
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return -1;
    return std::llround(seconds * 1000);
}

bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The error is looked at after close(), since closing can fail too.
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

QString joinTakeParts(const QStringList& parts, const VideoRecordingOptions& options, const QDir& takeDirectory,
    const std::atomic<bool>& cancelled, const TakeJoinTimings& timings)
{
    const QString listPath = takeDirectory.filePath(QStringLiteral("parts.ffconcat"));
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    PartSidecarMerge merge;
    for (const QString& part : parts) {
        if (cancelled.load() || !merge.addPart(part))
            return {};
        // The entry belongs to the part just added, so it must be fetched before the next
        // addPart().
        const QByteArray entry = merge.lastConcatEntry();
        if (list.write(entry) != entry.size())
            return {};
    }
    // Flushed by hand because close() returns no result, and ffmpeg must not read a list cut short
    // by a failed write.
    if (!list.flush())
        return {};
    list.close();

    const QString joinedPath = takeDirectory.filePath(QStringLiteral("joined.mp4"));
    if (!runFfmpeg(concatArguments(listPath, joinedPath, options), cancelled, timings))
        return {};

    QProcess ffprobe;
    if (!startTool(ffprobe, QStringLiteral("ffprobe"), probeArguments(joinedPath)))
        return {};
    // Hashed while ffprobe reads the file: both only read it, and the
    // probe's start-up is most of its time.
    const QByteArray hash = sha256HexOfFile(joinedPath);
    const QJsonObject probe = probeResult(ffprobe, timings);
    if (probe.value(QStringLiteral("streams")).toArray().isEmpty()
        || !matchesRecordingMetadata(probe, options.metadata, options.systemAudio, options.microphone))
        return {};
    const qint64 probeMs = probedDurationMs(probe);
    if (probeMs < 0 || std::abs(probeMs - merge.durationMs()) > kDurationToleranceMs)
        return {};

    if (hash.isEmpty())
        return {};
    const QByteArray sidecar = compactJson(merge.mergedSidecar(hash));
    if (sidecar.size() > kCursorSidecarMaxBytes || !writeNewFile(cursorSidecarPath(joinedPath), sidecar))
        return {};

    // Only the reader's verdict counts; the loaded track is dropped.
    VideoCursorTrack track;
    bool defaultVisible = true;
    if (!loadCursorTrack(joinedPath, QSize(), probeMs, &track, &defaultVisible, nullptr))
        return {};
    return joinedPath;
}

} // namespace orvanthelix
