/*
 * Builds the ffmpeg argument list for a live recording, in the order ffmpeg reads it: global
 * options, the inputs, the filter graph, the stream maps, then encoder and output options with the
 * file last. Options before an "-i" belong to that input, so the blocks cannot be reordered
 * freely. Input numbers are handed out as inputs are added and used again in the graph and the
 * maps. The filters log each original time before moving the stream to start at zero.
 */
#include "video/recording/RecordingArguments.h"

#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingMetadata.h"
#include "video/recording/RecordingOptionsComment.h"

namespace orvanthelix {

namespace {

// 9600 bytes are 50 ms of 48 kHz stereo 16-bit sound: PulseAudio's default
// blocks of two seconds would lose their tail when ffmpeg is told to stop.
constexpr int kMicrophoneFragmentBytes = 9600;

QString filterGraph(bool webcam, int cameraInput)
{
    // showinfo must stand before setpts, or it would log the rebased time instead of the captured
    // one. The padding rounds odd sides up, 1365 to 1366, because yuv420p halves the colour planes
    // in both directions.
    QString graph = QStringLiteral(
        "[0:v]showinfo@cursor=checksum=0,setpts=PTS-STARTPTS,pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];");
    // The null filter passes frames through unchanged; it just gives the output the label [v] that
    // the map without a webcam expects.
    if (!webcam)
        return graph + QStringLiteral("[screen]null[v]");
    // settb makes the logged camera times count microseconds. Scaling keeps the aspect ratio
    // inside the box and both sides even.
    return graph
        + QStringLiteral("[%1:v]settb=1/1000000,showinfo@camera=checksum=0,setpts=PTS-STARTPTS,"
                         "scale=w=%2:h=%3:force_original_aspect_ratio=decrease:force_divisible_by=2[cam]")
              .arg(cameraInput)
              .arg(kRecordingWebcamMaxWidth)
              .arg(kRecordingWebcamMaxHeight);
}

} // namespace

QStringList buildRecordingArguments(const VideoRecordingOptions& options, const QRect& captureRect,
    const QString& outputFile, const RecordingTools& tools)
{
    const QString fps = QString::number(options.fps);
    // The showinfo filters log at level info, so a quieter level would silence the frame times.
    // "-copyts" keeps the input timestamps from being shifted before the filters see them.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("info"),
        QStringLiteral("-copyts"), QStringLiteral("-y")};

    arguments << QStringLiteral("-thread_queue_size") << QStringLiteral("2") << QStringLiteral("-f")
              << QStringLiteral("x11grab") << QStringLiteral("-framerate") << fps << QStringLiteral("-draw_mouse")
              << QStringLiteral("0") << QStringLiteral("-video_size")
              << QStringLiteral("%1x%2").arg(captureRect.width()).arg(captureRect.height()) << QStringLiteral("-i")
              << QStringLiteral("%1+%2,%3").arg(tools.display).arg(captureRect.x()).arg(captureRect.y());

    // These numbers must follow the order of the "-i" options: with both devices the microphone is
    // 1 and the camera 2, with the camera alone it is 1.
    int nextInput = 1;
    const int microphoneInput = options.microphone ? nextInput++ : -1;
    if (options.microphone)
        arguments << QStringLiteral("-thread_queue_size") << QStringLiteral("8") << QStringLiteral("-f")
                  << QStringLiteral("pulse") << QStringLiteral("-fragment_size")
                  << QString::number(kMicrophoneFragmentBytes) << QStringLiteral("-i") << options.microphoneDevice;
    const int cameraInput = options.webcam ? nextInput++ : -1;
    if (options.webcam)
        arguments << QStringLiteral("-thread_queue_size") << QStringLiteral("8") << QStringLiteral("-f")
                  << QStringLiteral("v4l2") << QStringLiteral("-use_wallclock_as_timestamps") << QStringLiteral("1")
                  << QStringLiteral("-i") << options.webcamDevice;

    arguments << QStringLiteral("-filter_complex") << filterGraph(options.webcam, cameraInput);
    // The order of the maps makes the camera the second video stream, which "s:v:1" then names.
    if (options.webcam)
        arguments << QStringLiteral("-map") << QStringLiteral("[screen]") << QStringLiteral("-map")
                  << QStringLiteral("[cam]") << QStringLiteral("-metadata:s:v:1")
                  << QStringLiteral("handler_name=") + recordingWebcamHandlerName();
    else
        arguments << QStringLiteral("-map") << QStringLiteral("[v]");

    // The resampler fills gaps in the sound with silence and makes it start at 0, so that it keeps
    // step with the picture.
    if (options.microphone)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:a:0").arg(microphoneInput) << QStringLiteral("-af")
                  << QStringLiteral("asettb=1/1000000,ashowinfo@microphone,asetpts=PTS-STARTPTS,"
                                    "aresample=async=1:first_pts=0")
                  << QStringLiteral("-c:a") << QStringLiteral("aac");
    else
        arguments << QStringLiteral("-an");

    if (!options.metadata.isEmpty())
        arguments << QStringLiteral("-metadata")
                  << QStringLiteral("comment=") + recordingOptionsComment(options.metadata);

    // A keyframe interval equal to the frame rate gives at least one keyframe per second of video.
    arguments << QStringLiteral("-r") << fps << QStringLiteral("-fps_mode") << QStringLiteral("cfr")
              << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-crf") << QStringLiteral("20")
              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-g") << fps;

    // Progress goes to standard output, apart from the filter log on standard error, and is
    // reported every 0.2 seconds.
    arguments << QStringLiteral("-movflags") << fragmentedRecordingMovflags(tools.hybridFragmented)
              << QStringLiteral("-flush_packets") << QStringLiteral("1") << QStringLiteral("-progress")
              << QStringLiteral("pipe:1") << QStringLiteral("-stats_period") << QStringLiteral("0.2") << outputFile;
    return arguments;
}

} // namespace orvanthelix
