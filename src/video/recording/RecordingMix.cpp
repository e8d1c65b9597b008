/*
 * Builds the ffmpeg command that brings separately started screen, camera and sound streams onto
 * one time line. The capture times give a common start on the screen's frame grid and an end set
 * by the picture stream that stops first; from these come one frame count and one duration, which
 * the filters share. Filter labels then connect to the -map options, whose order fixes the stream
 * numbers that the metadata options address. Impossible times or arithmetic overflow return an
 * invalid result with no arguments.
 */
#include "video/recording/RecordingMix.h"

#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingMetadata.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

constexpr qint64 kMicrosecondsPerSecond = 1000000;
constexpr qint64 kMixSampleRate = 48000;

QString seconds6(qint64 microseconds)
{
    return QString::number(double(microseconds) / kMicrosecondsPerSecond, 'f', 6);
}

// a * b / c rounded half away from zero, for a >= 0 and b, c > 0; false when
// it does not fit.
bool scaleRounded(qint64 a, qint64 b, qint64 c, qint64* result)
{
    // Adding c / 2 makes the integer division round: 2 * 1000000 / 30 becomes 2000015 / 30, so
    // 66667 instead of 66666.
    qint64 product = 0;
    if (qMulOverflow(a, b, &product) || qAddOverflow(product, c / 2, &product))
        return false;
    *result = product / c;
    return true;
}

// The first trim aligns the start and setpts restarts time at 0. Frames are counted after fps has
// evened out the rate, so that the picture streams end after the same number.
QString trimFilter(int stream, qint64 trimStart, int fps, qint64 frames, const QString& label)
{
    return QStringLiteral("[0:v:%1]trim=start=%2,setpts=PTS-STARTPTS,fps=%3,trim=end_frame=%4[%5]")
        .arg(stream)
        .arg(seconds6(trimStart))
        .arg(fps)
        .arg(frames)
        .arg(label);
}

// At most one of cut and delay is above zero. A sound that starts 20000 µs late gets 20000 * 48000
// / 1000000 = 960 samples of silence, a count that holds only after resampling to 48000 Hz. apad
// never ends by itself; the last atrim stops it.
bool soundFilter(const QString& input, qint64 soundStart, qint64 videoStart, const QString& duration,
    const QString& label, QString* filter)
{
    qint64 delaySamples = 0;
    if (!scaleRounded(std::max<qint64>(0, soundStart - videoStart), kMixSampleRate, kMicrosecondsPerSecond,
            &delaySamples))
        return false;
    *filter = QStringLiteral("[%1]atrim=start=%2,asetpts=PTS-STARTPTS,aresample=48000,adelay=%3S:all=1,apad,"
                             "atrim=duration=%4[%5]")
                  .arg(input)
                  .arg(seconds6(std::max<qint64>(0, videoStart - soundStart)))
                  .arg(delaySamples)
                  .arg(duration)
                  .arg(label);
    return true;
}

} // namespace

MixArguments buildMixArguments(const QString& videoFile, const QString& audioFile, const QString& outputFile,
    int fps, bool webcam, bool microphone, bool systemAudio, const RecordingTimes& times,
    const QJsonObject& metadata)
{
    MixArguments refused;
    if (fps < 1 || fps > 60 || times.screenFirst < 1 || times.screenLast < times.screenFirst)
        return refused;
    if ((webcam && (times.cameraFirst < 1 || times.cameraLast <= times.cameraFirst))
        || (microphone && times.microphoneFirst < 1) || (systemAudio && times.systemAudioStart < 1))
        return refused;

    // The start: the first whole screen frame at or after the wanted start.
    const qint64 wanted = webcam ? std::max(times.screenFirst, times.cameraFirst) : times.screenFirst;
    // Rounds up to whole frames by adding one less than the divisor. A camera 50000 µs late at 30
    // fps gives 1500000, then 2499999, then 2 frames, and so a gap of 66667 µs.
    qint64 gapFrames = 0;
    if (qMulOverflow(wanted - times.screenFirst, qint64(fps), &gapFrames)
        || qAddOverflow(gapFrames, kMicrosecondsPerSecond - 1, &gapFrames))
        return refused;
    gapFrames /= kMicrosecondsPerSecond;
    qint64 gap = 0;
    qint64 videoStart = 0;
    if (!scaleRounded(gapFrames, kMicrosecondsPerSecond, fps, &gap)
        || qAddOverflow(times.screenFirst, gap, &videoStart))
        return refused;

    // The end: one frame after the last frame every video stream has.
    const qint64 lastFrame = webcam ? std::min(times.screenLast, times.cameraLast) : times.screenLast;
    qint64 end = 0;
    if (qAddOverflow(lastFrame, kMicrosecondsPerSecond / fps, &end))
        return refused;
    const double exactFrames = double(end - videoStart) * fps / kMicrosecondsPerSecond;
    // The tolerance makes up for the truncated frame length: at 30 fps a last frame 933333 µs
    // after the start ends at 966666, which is 28.99998 frames and must count as 29.
    const qint64 frames = qint64(std::floor(exactFrames + 0.001));
    if (frames < 2 || (microphone && end <= times.microphoneFirst) || (systemAudio && end <= times.systemAudioStart))
        return refused;
    const QString duration = QString::number(double(frames) / fps, 'f', 9);

    QStringList filters{trimFilter(0, videoStart - times.screenFirst, fps, frames, QStringLiteral("v"))};
    if (webcam)
        filters << trimFilter(1, videoStart - times.cameraFirst, fps, frames, QStringLiteral("c"));
    QString filter;
    if (microphone) {
        if (!soundFilter(QStringLiteral("0:a:0"), times.microphoneFirst, videoStart, duration, QStringLiteral("mic"),
                &filter))
            return refused;
        filters << filter;
    }
    if (systemAudio) {
        if (!soundFilter(QStringLiteral("1:a:0"), times.systemAudioStart, videoStart, duration,
                QStringLiteral("sys"), &filter))
            return refused;
        filters << filter;
    }
    // amix with normalize=0 adds both sounds at full level, and the limiter holds down the peaks
    // of the sum; a single sound needs neither.
    const bool mixed = metadata.isEmpty();
    if (mixed && microphone && systemAudio)
        filters << QStringLiteral(
            "[mic][sys]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95:latency=1[a]");

    MixArguments mix;
    mix.arguments = QStringList{
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-n")};
    // Input order matters: the filters above read the video file as 0 and the WAV file as 1.
    mix.arguments << ffmpegFileInput(videoFile, FfmpegFileFormat::Mp4);
    if (systemAudio)
        mix.arguments << ffmpegFileInput(audioFile, FfmpegFileFormat::Wav);
    mix.arguments << QStringLiteral("-filter_complex") << filters.join(QLatin1Char(';')) << QStringLiteral("-map")
                  << QStringLiteral("[v]");
    // The camera is mapped second among the pictures, so its handler name goes to s:v:1.
    if (webcam)
        mix.arguments << QStringLiteral("-map") << QStringLiteral("[c]") << QStringLiteral("-metadata:s:v:1")
                      << QStringLiteral("handler_name=") + recordingWebcamHandlerName();
    if (!mixed) {
        // With both sounds these names address a:0 and a:1, so system sound has to be mapped
        // before the microphone below.
        mix.arguments << recordingMetadataArguments(metadata, systemAudio, microphone);
        if (systemAudio)
            mix.arguments << QStringLiteral("-map") << QStringLiteral("[sys]");
        if (microphone)
            mix.arguments << QStringLiteral("-map") << QStringLiteral("[mic]");
    } else if (microphone || systemAudio) {
        const QString track = microphone && systemAudio ? QStringLiteral("[a]")
                              : microphone              ? QStringLiteral("[mic]")
                                                        : QStringLiteral("[sys]");
        mix.arguments << QStringLiteral("-map") << track;
    }
    if (microphone || systemAudio)
        mix.arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    // ffmpeg applies output options to the file that follows them, so outputFile comes last.
    mix.arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                  << QStringLiteral("ultrafast") << QStringLiteral("-crf") << QStringLiteral("20")
                  << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-t") << duration
                  << QStringLiteral("-movflags") << QStringLiteral("+faststart") << outputFile;
    mix.videoStart = videoStart;
    mix.valid = true;
    return mix;
}

} // namespace orvanthelix
