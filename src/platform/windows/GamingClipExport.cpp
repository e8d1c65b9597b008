/*
 * Prepares and checks the cutting of a clip from the recorded ring history, without starting a
 * process itself. A frame range is worked out, the segments covering the requested seconds are
 * written to concat lists, and the start of each list becomes the offset from which the ffmpeg
 * arguments cut. The streams ffprobe then reports are measured against the same options and times.
 * Both the arguments and the check round seconds to frames in the same way, so they agree on the
 * expected frame count.
 */
#include "platform/windows/GamingClipExport.h"

#include "foundation/SaveFileCommit.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

constexpr double kTouchSeconds = 0.000001; // an entry that only touches the range is not needed
constexpr double kEdgeSeconds = 0.04;      // how far the first and last entries may fall short
constexpr double kJoinSeconds = 0.08;      // the gap allowed between neighbours
constexpr double kCheckSeconds = 0.04;     // the clip's start and duration as ffprobe reads them
const char kWebcamHandler[] = "Orvanthelix Webcam";

QString sixDecimals(double value)
{
    return QString::number(value, 'f', 6);
}

qint64 roundedFrames(double seconds, int fps)
{
    // Rounds to the nearest frame: whole frame times held as doubles can give a product such as
    // 28.999999, which truncation would turn into 28.
    return std::llround(seconds * fps);
}

bool isHistoryFileName(const QString& name)
{
    // These names hold no quote, so writeConcatList can put them between quotes without escaping.
    static const QRegularExpression pattern(QStringLiteral("^(ring-[0-9]{9}\\.mp4|audio-[0-9]{9}\\.wav)$"));
    return pattern.match(name).hasMatch();
}

bool isUsableEntry(const RingSegment& entry)
{
    const QFileInfo file(entry.path);
    // isFile() follows links and would accept one, so links are refused separately.
    return isHistoryFileName(file.fileName()) && !file.isSymLink() && file.isFile();
}

// One picture branch of the filter graph: frames s to s + frames of the
// concatenated input, forced to the run's rate and padded by one frame's
// length so that exactly frames come out.
QString pictureBranch(const QString& input, const QString& output, qint64 firstFrame, qint64 frames, int fps)
{
    // For firstFrame 60 and 300 frames the first trim keeps 60 to 359, as end_frame is exclusive.
    // trim leaves the time stamps alone, so setpts moves them back to zero. The cloned frame makes
    // up for one lost in the rate conversion, and the last trim removes it when it was not needed.
    return QStringLiteral("[%1]trim=start_frame=%2:end_frame=%3,setpts=PTS-STARTPTS,fps=%4,"
                          "tpad=stop_mode=clone:stop_duration=%5,trim=end_frame=%6[%7]")
        .arg(input)
        .arg(firstFrame)
        .arg(firstFrame + frames)
        .arg(fps)
        .arg(sixDecimals(1.0 / fps))
        .arg(frames)
        .arg(output);
}

// One sound branch: cut by time, resampled and padded or cut to the duration.
QString soundBranch(const QString& input, const QString& output, double offset, double duration)
{
    // apad adds silence without end, so the atrim behind it is what finishes the stream.
    return QStringLiteral("[%1]atrim=start=%2,asetpts=PTS-STARTPTS,aresample=48000,apad,atrim=duration=%3[%4]")
        .arg(input, sixDecimals(offset), sixDecimals(duration), output);
}

double numberOf(const QJsonValue& value, bool* ok)
{
    // ffprobe writes these values as JSON strings. A missing value reads as an empty string, which
    // clears ok.
    return value.toString().toDouble(ok);
}

} // namespace

ClipFrameRange clipFrameRange(qint64 firstUs, qint64 sessionStartUs, qint64 availableEndUs, int fps,
    int historySeconds)
{
    ClipFrameRange range;
    // Adding 999999 before the division rounds up: at 30 fps a first stamp 33334 us after the
    // start gives frame 2, since frame 1 begins just before it. A stamp before the session start
    // counts as 0.
    range.startFrame = (std::max<qint64>(0, firstUs - sessionStartUs) * fps + 999999) / 1000000;
    range.endFrame = std::max<qint64>(0, (availableEndUs - sessionStartUs) * fps / 1000000);
    // Keeps only the newest part: with 30 fps, 20 seconds and end frame 900, the start is at least
    // 300. A shorter history keeps its own start, and a start at or past the end makes the range
    // empty.
    range.startFrame = std::max(range.startFrame, range.endFrame - qint64(fps) * historySeconds);
    return range;
}

QString clipPartialPath(const QString& targetPath)
{
    // The random part keeps attempts for one target apart. The ending must stay .mp4 because the
    // export arguments name no output format and ffmpeg picks it from the name.
    return targetPath + QStringLiteral(".partial-") + QUuid::createUuid().toString(QUuid::Id128)
        + QStringLiteral(".mp4");
}

bool isFreeClipTarget(const QString& path)
{
    const QFileInfo target(path);
    // exists() follows links and is false for a dangling one, so without the link test such a path
    // would pass as free.
    return !path.isEmpty() && target.isAbsolute() && !target.isSymLink() && !target.exists()
        && QFileInfo(target.absolutePath()).isDir();
}

ConcatListResult writeConcatList(const QList<RingSegment>& entries, double start, double end,
    const QString& listPath, double* firstStart)
{
    // Collected in memory first, so a range that cannot be covered leaves listPath untouched.
    QByteArray text;
    const RingSegment* last = nullptr;
    // Tells a hole from history still to come: for the range 10 to 20 with the last entry ending
    // at 18, a next entry starting at 21 gives Never, while no next entry gives NotYet.
    bool reachedEnd = false;
    for (const RingSegment& entry : entries) {
        if (entry.endSeconds <= start + kTouchSeconds)
            continue;
        // Entries must be in time order, because the first one past the range ends the search.
        if (entry.startSeconds >= end - kTouchSeconds) {
            reachedEnd = true;
            break;
        }
        if (!last) {
            // Later entries start later still, so waiting cannot help. For a start of 10, a first
            // entry at 10.03 passes and one at 10.05 does not.
            if (entry.startSeconds > start + kEdgeSeconds)
                return ConcatListResult::Never;
            // Set before the outcome is known, so the value counts only together with Written.
            if (firstStart)
                *firstStart = entry.startSeconds;
        } else if (std::abs(entry.startSeconds - last->endSeconds) > kJoinSeconds) {
            // The absolute difference refuses overlaps as well as gaps: after an end at 12.00, a
            // start at 12.07 passes, 12.10 and 11.90 fail.
            return ConcatListResult::Never;
        }
        if (!isUsableEntry(entry))
            return ConcatListResult::Never;
        // ffmpeg looks up a bare name in the list's own folder, so listPath must lie beside the
        // segments.
        text += "file '" + QFileInfo(entry.path).fileName().toUtf8() + "'\n";
        text += "duration " + sixDecimals(entry.endSeconds - entry.startSeconds).toUtf8() + '\n';
        last = &entry;
    }
    // Short of the end: an entry past the end says the gap stays; at the
    // list's end, more may still come.
    if (!last || last->endSeconds < end - kEdgeSeconds)
        return reachedEnd ? ConcatListResult::Never : ConcatListResult::NotYet;

    QSaveFile list(listPath);
    if (!list.open(QIODevice::WriteOnly) || list.write(text) != text.size() || !commitSaveFile(list))
        return ConcatListResult::WriteFailed;
    return ConcatListResult::Written;
}

QStringList buildClipExportArguments(const GamingRecordingOptions& options, const ClipSaveRequest& request,
    const QString& videoList, double videoListStart, const QString& audioList, double audioListStart)
{
    const double duration = request.endSeconds - request.startSeconds;
    const qint64 frames = roundedFrames(duration, options.fps);
    // Counted from the first listed segment, not from the session start: a request at 12 s with a
    // list starting at 10 s begins at frame 60 at 30 fps.
    const qint64 firstFrame = roundedFrames(request.startSeconds - videoListStart, options.fps);

    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-n"), QStringLiteral("-threads"), QStringLiteral("2"), QStringLiteral("-f"),
        QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("1"), QStringLiteral("-i"), videoList};
    if (options.systemAudio)
        arguments << QStringLiteral("-f") << QStringLiteral("concat") << QStringLiteral("-safe") << QStringLiteral("1")
                  << QStringLiteral("-i") << audioList;

    QStringList graph{pictureBranch(QStringLiteral("0:v:0"), QStringLiteral("v"), firstFrame, frames, options.fps)};
    if (options.webcam)
        graph << pictureBranch(QStringLiteral("0:v:1"), QStringLiteral("c"), firstFrame, frames, options.fps);
    // The microphone is recorded inside the ring segments, so its offset uses the video list's
    // start. System sound below has its own chunks and therefore its own list start.
    if (options.microphone)
        graph << soundBranch(QStringLiteral("0:a:0"), QStringLiteral("mic"), request.startSeconds - videoListStart,
            duration);
    if (options.systemAudio)
        graph << soundBranch(QStringLiteral("1:a:0"), QStringLiteral("sys"), request.startSeconds - audioListStart,
            duration);
    // normalize=0 keeps both sources at their own level, so their sum can grow too loud and the
    // limiter caps it. latency=1 makes up for the limiter's delay, keeping sound and picture
    // together.
    if (options.microphone && options.systemAudio)
        graph << QStringLiteral("[mic][sys]amix=inputs=2:normalize=0,alimiter=limit=0.95:latency=1[a]");

    // The screen is mapped before the camera, since "v:1" below and clipStreamsPass both tell the
    // two apart by order.
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-filter_complex")
              << graph.join(QLatin1Char(';')) << QStringLiteral("-map") << QStringLiteral("[v]");
    if (options.webcam)
        arguments << QStringLiteral("-map") << QStringLiteral("[c]") << QStringLiteral("-metadata:s:v:1")
                  << QStringLiteral("handler_name=") + QLatin1String(kWebcamHandler)
                  << QStringLiteral("-disposition:v:1") << QStringLiteral("0");
    if (options.microphone || options.systemAudio) {
        // amix consumes [mic] and [sys], so with both sources only [a] is left to map; a single
        // source is mapped directly.
        const QString sound = options.microphone && options.systemAudio ? QStringLiteral("[a]")
            : options.microphone                                         ? QStringLiteral("[mic]")
                                                                         : QStringLiteral("[sys]");
        arguments << QStringLiteral("-map") << sound << QStringLiteral("-c:a") << QStringLiteral("aac");
    }
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-threads") << QStringLiteral("2")
              << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-crf")
              << QStringLiteral("20") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-t")
              << sixDecimals(duration) << QStringLiteral("-movflags") << QStringLiteral("+faststart")
              << request.partialPath;
    return arguments;
}

QStringList clipCheckArguments(const QString& partialPath)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
        QStringLiteral("json"), partialPath};
}

bool clipStreamsPass(const QByteArray& probeJson, const GamingRecordingOptions& options, const QSize& outputSize,
    double startSeconds, double endSeconds)
{
    // Unreadable JSON ends up as an empty array and fails at the final count of pictures.
    const QJsonArray streams = QJsonDocument::fromJson(probeJson).object().value(QStringLiteral("streams")).toArray();
    const qint64 expected = roundedFrames(endSeconds - startSeconds, options.fps);
    bool ok = true;
    int video = 0;
    int audio = 0;
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QStringLiteral("audio")) {
            ++audio;
            continue;
        }
        if (type != QStringLiteral("video"))
            continue;
        if (ok) {
            if (video == 0)
                ok = stream.value(QStringLiteral("width")).toInt() == outputSize.width()
                    && stream.value(QStringLiteral("height")).toInt() == outputSize.height();
            else
                ok = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("handler_name")).toString()
                    == QLatin1String(kWebcamHandler);
            bool framesRead = false;
            bool startRead = false;
            bool durationRead = false;
            const qint64 frames = stream.value(QStringLiteral("nb_frames")).toString().toLongLong(&framesRead);
            const double start = numberOf(stream.value(QStringLiteral("start_time")), &startRead);
            const double duration = numberOf(stream.value(QStringLiteral("duration")), &durationRead);
            // At 30 fps a clip of 300 frames should last 10 s: 9.97 passes, 9.95 fails, and so
            // does a count of 299. A value that could not be read fails too.
            ok = ok && framesRead && startRead && durationRead && frames == expected
                && std::abs(start) < kCheckSeconds && std::abs(duration - double(expected) / options.fps) < kCheckSeconds;
        }
        ++video;
    }
    // Microphone and system sound are mixed, so both together still make one stream.
    const int wantedAudio = options.microphone || options.systemAudio ? 1 : 0;
    return ok && video == 1 + (options.webcam ? 1 : 0) && audio == wantedAudio;
}

} // namespace orvanthelix::windows
