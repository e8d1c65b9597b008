/*
 * Pins the whole ffmpeg argument list that buildRecordingArguments makes for a screen recording,
 * item by item and in order. Each row gives the options, whether hybrid fragments may be used, and
 * the expected list, joined from shared pieces for the inputs, graph, encoder, fragment flags and
 * output. Nothing is run, so no display, microphone or camera is needed. A wanted change to the
 * built list has to be made in these pieces too.
 */
#include "support/TestMain.h"

#include "video/recording/RecordingArguments.h"

#include <QJsonObject>
#include <QTest>

using namespace orvanthelix;

namespace {

// Ends in the label [screen], which the rows either pass on to [v] or map directly beside the
// camera. The pad rounds odd sizes up, because yuv420p needs even ones: 1001x601 becomes 1002x602,
// as ceil(1001/2)*2 = 501*2.
const QString kScreenGraph =
    QStringLiteral("[0:v]showinfo@cursor=checksum=0,setpts=PTS-STARTPTS,pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];");
// The order matters: ashowinfo has to log the captured times, in microseconds, before asetpts
// moves the sound to start at zero.
const QString kMicrophoneFilter =
    QStringLiteral("asettb=1/1000000,ashowinfo@microphone,asetpts=PTS-STARTPTS,aresample=async=1:first_pts=0");
// Starts without an input label, since the camera's input number differs between rows. The scale
// fits the picture into 1280x720 and keeps both sides even: 640x480 becomes 960x720.
const QString kCameraGraph =
    QStringLiteral("settb=1/1000000,showinfo@camera=checksum=0,setpts=PTS-STARTPTS,"
                   "scale=w=1280:h=720:force_original_aspect_ratio=decrease:force_divisible_by=2[cam]");

// QJsonObject keeps its keys sorted, so the expected comment starts with clickHighlight, not with
// cursor as here.
QJsonObject metadata()
{
    return {{"cursor", true}, {"webcam", false}, {"systemAudio", false}, {"microphone", true},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
}

// Both devices are named even when their source is off, so the rows also show that a name alone
// adds no input.
VideoRecordingOptions options(bool microphone, bool webcam, int fps = 30)
{
    VideoRecordingOptions options;
    options.fps = fps;
    options.microphone = microphone;
    options.microphoneDevice = QStringLiteral("testmic");
    options.webcam = webcam;
    options.webcamDevice = QStringLiteral("/dev/video0");
    return options;
}

} // namespace

class RecordingArgumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsTheLiveLine_data();
    void buildsTheLiveLine();
};

void RecordingArgumentsTest::buildsTheLiveLine_data()
{
    QTest::addColumn<VideoRecordingOptions>("options");
    QTest::addColumn<bool>("hybrid");
    QTest::addColumn<QStringList>("expected");

    // "-copyts" keeps the captured timestamps, and showinfo logs at level info, so a quieter level
    // would drop the frame times.
    const QStringList head{"-hide_banner", "-loglevel", "info", "-copyts", "-y"};
    const QStringList screen30{"-thread_queue_size", "2", "-f", "x11grab", "-framerate", "30", "-draw_mouse", "0",
        "-video_size", "1001x601", "-i", ":0.0+10,20"};
    const QStringList microphone{"-thread_queue_size", "8", "-f", "pulse", "-fragment_size", "9600", "-i", "testmic"};
    const QStringList camera{
        "-thread_queue_size", "8", "-f", "v4l2", "-use_wallclock_as_timestamps", "1", "-i", "/dev/video0"};
    // The keyframe distance equals the frame rate, which gives at least one keyframe a second. As
    // fragments are cut at keyframes, it bounds their length too.
    const QStringList encode30{"-r", "30", "-fps_mode", "cfr", "-c:v", "libx264", "-preset", "ultrafast", "-crf",
        "20", "-pix_fmt", "yuv420p", "-g", "30"};
    const QStringList tail{"-flush_packets", "1", "-progress", "pipe:1", "-stats_period", "0.2", "/tmp/out.mp4"};
    const QStringList fragmented{"-movflags", "+frag_keyframe+empty_moov"};
    const QStringList hybrid{"-movflags", "+hybrid_fragmented+frag_keyframe"};
    // "s:v:1" is the second video stream of the output, so [cam] has to be mapped after [screen]
    // to get the name.
    const QStringList webcamMaps{
        "-map", "[screen]", "-map", "[cam]", "-metadata:s:v:1", "handler_name=Orvanthelix Webcam"};

    QTest::addRow("screen") << options(false, false) << false
                            << head + screen30 + QStringList{"-filter_complex", kScreenGraph + "[screen]null[v]",
                                   "-map", "[v]", "-an"} + encode30 + fragmented + tail;
    QTest::addRow("microphone at 25 fps")
        << options(true, false, 25) << false
        << head
            + QStringList{"-thread_queue_size", "2", "-f", "x11grab", "-framerate", "25", "-draw_mouse", "0",
                "-video_size", "1001x601", "-i", ":0.0+10,20"}
            + microphone
            + QStringList{"-filter_complex", kScreenGraph + "[screen]null[v]", "-map", "[v]", "-map", "1:a:0", "-af",
                kMicrophoneFilter, "-c:a", "aac", "-r", "25", "-fps_mode", "cfr", "-c:v", "libx264", "-preset",
                "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", "-g", "25"}
            + fragmented + tail;
    QTest::addRow("camera") << options(false, true) << false
                            << head + screen30 + camera
            + QStringList{"-filter_complex", kScreenGraph + "[1:v]" + kCameraGraph} + webcamMaps
            + QStringList{"-an"} + encode30 + fragmented + tail;
    // The microphone is input 1 and pushes the camera to input 2; in the row above, the camera
    // itself is input 1.
    QTest::addRow("camera and microphone")
        << options(true, true) << false
        << head + screen30 + microphone + camera
            + QStringList{"-filter_complex", kScreenGraph + "[2:v]" + kCameraGraph} + webcamMaps
            + QStringList{"-map", "1:a:0", "-af", kMicrophoneFilter, "-c:a", "aac"} + encode30 + fragmented + tail;

    // The metadata is written as given: it says systemAudio false while the option is true, and
    // the expected comment keeps the false.
    VideoRecordingOptions tagged = options(true, false);
    tagged.metadata = metadata();
    tagged.systemAudio = true; // recorded beside ffmpeg: no input of its own
    tagged.systemAudioDevice = QStringLiteral("default");
    QTest::addRow("metadata, with system sound")
        << tagged << false
        << head + screen30 + microphone
            + QStringList{"-filter_complex", kScreenGraph + "[screen]null[v]", "-map", "[v]", "-map", "1:a:0", "-af",
                kMicrophoneFilter, "-c:a", "aac", "-metadata",
                "comment=Orvanthelix recording options {\"clickHighlight\":false,\"cursor\":true,"
                "\"microphone\":true,\"shortcutOverlay\":false,\"systemAudio\":false,\"webcam\":false}"}
            + encode30 + fragmented + tail;
    QTest::addRow("hybrid fragments") << options(false, false) << true
                                      << head + screen30
            + QStringList{"-filter_complex", kScreenGraph + "[screen]null[v]", "-map", "[v]", "-an"} + encode30
            + hybrid + tail;
}

void RecordingArgumentsTest::buildsTheLiveLine()
{
    QFETCH(VideoRecordingOptions, options);
    QFETCH(bool, hybrid);
    QFETCH(QStringList, expected);

    // The rectangle's corner becomes the "+10,20" behind the display name, and its size the
    // "1001x601", still unpadded at the input.
    QCOMPARE(
        buildRecordingArguments(options, QRect(10, 20, 1001, 601), QStringLiteral("/tmp/out.mp4"), { ":0.0", hybrid }),
        expected);
}

ORVANTHELIX_TEST_MAIN(RecordingArgumentsTest)
#include "tst_recording_arguments.moc"
