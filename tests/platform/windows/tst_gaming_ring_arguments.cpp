// The gaming ring's command line over the real screen-recording line: the
// picture size it records, the segment muxer it writes with, the one time
// axis of its streams, and the blackbox's raw frames in place of x11grab.

#include "support/TestMain.h"

#include "platform/windows/GamingOutputSize.h"
#include "platform/windows/GamingRingArguments.h"

#include <QTest>

using namespace orvanthelix;

namespace {

// The same instant as kSessionStart below, here in microseconds and there as the decimal seconds
// the filter graph subtracts. Change one and the other has to follow, digit for digit. The
// fraction .123456 is not zero, so a conversion that dropped or rounded the microseconds would
// show up in each compared graph.
constexpr qint64 kSessionStartUs = 1798761600123456;
const QString kSessionStart = QStringLiteral("1798761600.123456");
const QString kFolder = QStringLiteral("/cache/windows-gaming/session-a1b2c3");
const QString kPipe = QStringLiteral("unix:/run/user/1000/Orvanthelix-Blackbox-0123456789abcdef0123456789abcdef");
// The left edge at 1920 makes the monitor's offset visible in the arguments: the x11grab input
// must read ":0.0+1920,0". With a monitor at the origin, a lost offset would go unnoticed.
const QRect kMonitor(1920, 0, 2560, 1440);

// A fixed display name keeps the expected lines independent of the machine the tests run on.
RecordingTools tools()
{
    return {QStringLiteral(":0.0"), false};
}

// Both devices are named here, but the microphone and webcam switches keep their defaults. A
// device name alone adds no input, as buildsTheRingLine shows with its single "-i" and its "-an";
// tests that want the streams set the switches themselves.
GamingRecordingOptions gaming(int fps = 30)
{
    GamingRecordingOptions options;
    options.fps = fps;
    options.microphoneDevice = QStringLiteral("alsa_input.usb-mic");
    options.webcamDevice = QStringLiteral("/dev/video0");
    return options;
}

// The pipe may stay empty as long as the blackbox is off. With it on, an empty pipe gives an empty
// argument list, which theBlackboxReadsRawFramesFromItsPipe checks.
QStringList ring(const GamingRecordingOptions& options, const QString& pipe = QString(),
    const QString& folder = kFolder)
{
    return windows::buildRingArguments(options, kMonitor, kSessionStartUs, folder, pipe, tools());
}

// Gives the element behind the first occurrence of an option. An option that is absent, or that
// ends the list, yields "<missing>", so a comparison fails with a readable value instead of
// reading past the end. For an option that occurs twice, such as "-g", this finds the earlier
// value.
QString after(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("<missing>");
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data". The class lives in
// a .cpp file, so its moc output has to be included at the end of that file.
class GamingRingArgumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outputSizes_data();
    void outputSizes();

    void buildsTheRingLine();
    void keyFramesFollowTheFrameRate_data();
    void keyFramesFollowTheFrameRate();
    void editsThePicture_data();
    void editsThePicture();
    void everyStreamStartsAtTheSessionStart();
    void theBlackboxReadsRawFramesFromItsPipe();
    void findsEveryPlaceItEditsInTheRecordingLine_data();
    void findsEveryPlaceItEditsInTheRecordingLine();
    void aPercentSignInTheFolderStaysAName();
};

void GamingRingArgumentsTest::outputSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("maxVideoHeight");
    QTest::addColumn<QSize>("expected");

    // The cap describes a 16:9 box, here 1280x720, and the picture keeps its shape inside it. For
    // an upright source the box is turned: a cap of 1080 allows 1080x1920, so the cap limits the
    // shorter side.
    QTest::addRow("2560x1440 into 720") << QSize(2560, 1440) << 720 << QSize(1280, 720);
    QTest::addRow("upright 1440x2560 into 1080") << QSize(1440, 2560) << 1080 << QSize(1080, 1920);
    QTest::addRow("4:3 1600x1200 into 720") << QSize(1600, 1200) << 720 << QSize(960, 720);
    // A picture wider than 16:9 is held by the width of the box: 1920/2560 is 0.75, and 1080 *
    // 0.75 gives 810 lines, fewer than the cap allows.
    QTest::addRow("2560x1080 into 1080") << QSize(2560, 1080) << 1080 << QSize(1920, 810);
    // 1440 * 1280/3440 is about 535.8, cut to 535 and then lowered to the even 534. Rounding to
    // the nearest number would give 536 and fail here.
    QTest::addRow("3440x1440 into 720, 535 made even") << QSize(3440, 1440) << 720 << QSize(1280, 534);
    QTest::addRow("1366x768 kept") << QSize(1366, 768) << 0 << QSize(1366, 768);
    // A cap never enlarges: 1000x700 already fits into 1920x1080 and stays as it is. A cap of 0,
    // as in the rows around this one, means no limit at all.
    QTest::addRow("1000x700 fits 1080") << QSize(1000, 700) << 1080 << QSize(1000, 700);
    QTest::addRow("odd sides rounded down") << QSize(1001, 601) << 0 << QSize(1000, 600);
    // Caps other than the known heights are refused with an invalid QSize instead of being scaled
    // to. The ring line depends on this: the blackbox test expects an empty argument list for 480.
    QTest::addRow("any other cap") << QSize(1920, 1080) << 480 << QSize();
    // Rounding a width of 1 down to an even number leaves 0, so there is no usable picture and the
    // result is the invalid size. The next row differs: there the source side is 2, scaling by 1/3
    // brings it below one pixel, and it is raised to 2 again.
    QTest::addRow("one pixel wide") << QSize(1, 1080) << 0 << QSize();
    QTest::addRow("a sliver still two pixels") << QSize(3840, 2) << 720 << QSize(1280, 2);
}

void GamingRingArgumentsTest::outputSizes()
{
    QFETCH(QSize, source);
    QFETCH(int, maxVideoHeight);
    QFETCH(QSize, expected);
    QCOMPARE(windows::outputVideoSize(source, maxVideoHeight), expected);
}

void GamingRingArgumentsTest::buildsTheRingLine()
{
    // The whole line is compared because order carries meaning to ffmpeg: options in front of "-i"
    // belong to the input, those behind it to the output. The ring's "-g 60" comes after the
    // recording line's "-g 30" and so takes effect, and the segment options must stand before the
    // output pattern they apply to.
    const QStringList expected{"-hide_banner", "-nostats", "-loglevel", "info", "-copyts", "-y",
        "-thread_queue_size", "2", "-f", "x11grab", "-framerate", "30", "-draw_mouse", "1", "-video_size",
        "2560x1440", "-i", ":0.0+1920,0", "-filter_complex",
        "[0:v]showinfo@cursor=checksum=0,setpts=PTS-" + kSessionStart
            + "/TB,pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];[screen]null[v]",
        "-map", "[v]", "-an", "-r", "30", "-fps_mode", "cfr", "-c:v", "libx264", "-preset", "ultrafast", "-crf",
        "20", "-pix_fmt", "yuv420p", "-g", "30", "-flush_packets", "1", "-progress", "pipe:1", "-stats_period",
        "0.2", "-filter_complex_threads", "2", "-threads", "2", "-g", "60", "-keyint_min", "60", "-sc_threshold",
        "0", "-force_key_frames", "expr:gte(t,n_forced*2)", "-f", "segment", "-segment_time", "2",
        "-segment_time_delta", "0.016667", "-segment_list", kFolder + "/segments.csv", "-segment_list_type", "csv",
        "-segment_list_size", "1024", "-reset_timestamps", "1", "-segment_format", "mp4",
        kFolder + "/ring-%09d.mp4"};
    QCOMPARE(ring(gaming()), expected);
}

void GamingRingArgumentsTest::keyFramesFollowTheFrameRate_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("keyFrames");
    QTest::addColumn<QString>("delta");

    // A segment can begin only at a key frame, so there is one every two seconds: 2 * 30 = 60
    // frames. The delta is half a frame, 1 / (2 * 30) = 0.016667 s, which lets a key frame stamped
    // slightly early still open its segment.
    QTest::addRow("30 fps") << 30 << "60" << "0.016667";
    QTest::addRow("60 fps") << 60 << "120" << "0.008333";
    QTest::addRow("1 fps") << 1 << "2" << "0.500000";
}

void GamingRingArgumentsTest::keyFramesFollowTheFrameRate()
{
    QFETCH(int, fps);
    QFETCH(QString, keyFrames);
    QFETCH(QString, delta);

    const QStringList arguments = ring(gaming(fps));
    // The recording line's own "-g" stays in front of the ring's.
    QCOMPARE(arguments.count(QStringLiteral("-g")), 2);
    // Searched from the back because the later "-g" is the one ffmpeg applies; after() would
    // return the recording line's value.
    QCOMPARE(arguments.at(arguments.lastIndexOf(QStringLiteral("-g")) + 1), keyFrames);
    QCOMPARE(after(arguments, QStringLiteral("-keyint_min")), keyFrames);
    QCOMPARE(after(arguments, QStringLiteral("-segment_time_delta")), delta);
    QCOMPARE(after(arguments, QStringLiteral("-framerate")), QString::number(fps));
}

void GamingRingArgumentsTest::editsThePicture_data()
{
    QTest::addColumn<int>("maxVideoHeight");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<QString>("pictureEnd");
    QTest::addColumn<QString>("drawMouse");

    // Without a cap the picture is only padded to even sides, which yuv420p needs. With a cap the
    // scale step takes the pad's place, since the computed target is already even.
    QTest::addRow("full size keeps the even pad") << 0 << true << "pad=ceil(iw/2)*2:ceil(ih/2)*2[screen]" << "1";
    QTest::addRow("720 scales into 1280x720")
        << 720 << true << "scale=w=1280:h=720:flags=fast_bilinear,setsar=1[screen]" << "1";
    QTest::addRow("1080 scales into 1920x1080")
        << 1080 << false << "scale=w=1920:h=1080:flags=fast_bilinear,setsar=1[screen]" << "0";
}

void GamingRingArgumentsTest::editsThePicture()
{
    QFETCH(int, maxVideoHeight);
    QFETCH(bool, cursor);
    QFETCH(QString, pictureEnd);
    QFETCH(QString, drawMouse);

    GamingRecordingOptions options = gaming();
    options.maxVideoHeight = maxVideoHeight;
    options.cursor = cursor;
    const QStringList arguments = ring(options);
    // Only the end of the screen chain varies between the rows. The showinfo and setpts steps stay
    // in front of it, so the frames are reported with their original stamps before the session
    // start is subtracted.
    QCOMPARE(after(arguments, QStringLiteral("-filter_complex")),
        "[0:v]showinfo@cursor=checksum=0,setpts=PTS-" + kSessionStart + "/TB," + pictureEnd + ";[screen]null[v]");
    QCOMPARE(after(arguments, QStringLiteral("-draw_mouse")), drawMouse);
}

void GamingRingArgumentsTest::everyStreamStartsAtTheSessionStart()
{
    GamingRecordingOptions options = gaming();
    options.webcam = true;
    options.microphone = true;
    const QStringList arguments = ring(options);

    // Inputs are numbered in the order they appear: screen 0, microphone 1, camera 2, hence
    // "[2:v]". Screen, camera and sound all subtract the same session start, so a stream that
    // begins late keeps its delay against the others.
    QCOMPARE(after(arguments, QStringLiteral("-filter_complex")),
        "[0:v]showinfo@cursor=checksum=0,setpts=PTS-" + kSessionStart
            + "/TB,pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];"
              "[2:v]settb=1/1000000,showinfo@camera=checksum=0,setpts=PTS-"
            + kSessionStart
            + "/TB,scale=w=1280:h=720:force_original_aspect_ratio=decrease:force_divisible_by=2[cam]");
    QCOMPARE(after(arguments, QStringLiteral("-af")),
        "asettb=1/1000000,ashowinfo@microphone,asetpts=PTS-" + kSessionStart + "/TB,aresample=async=1");
    // STARTPTS would set each stream's own first frame to zero and so lose the offsets between the
    // streams.
    QVERIFY(!arguments.join(QLatin1Char(' ')).contains(QStringLiteral("STARTPTS")));
    // The sources keep their wall-clock stamps; the camera is the second picture.
    QCOMPARE(after(arguments, QStringLiteral("-fragment_size")), QStringLiteral("9600"));
    QVERIFY(arguments.contains(QStringLiteral("alsa_input.usb-mic")));
    QCOMPARE(after(arguments, QStringLiteral("-use_wallclock_as_timestamps")), QStringLiteral("1"));
    QCOMPARE(after(arguments, QStringLiteral("-metadata:s:v:1")), QStringLiteral("handler_name=Orvanthelix Webcam"));
    // One map each for the screen, the camera and the microphone.
    QCOMPARE(arguments.count(QStringLiteral("-map")), 3);
    // contains() compares whole elements, so the per-stream "-metadata:s:v:1" above does not count
    // as "-metadata".
    QVERIFY(!arguments.contains(QStringLiteral("-movflags")));
    QVERIFY(!arguments.contains(QStringLiteral("-metadata")));
}

void GamingRingArgumentsTest::theBlackboxReadsRawFramesFromItsPipe()
{
    GamingRecordingOptions options = gaming();
    options.blackbox = true;
    options.maxVideoHeight = 720;
    const QStringList arguments = ring(options, kPipe);

    // Raw frames carry no header, so pixel format, size and rate must be stated before "-i". The
    // size is the output size, 2560x1440 under a cap of 720 giving 1280x720, which is why the
    // graph below has no scale step although a cap is set.
    const QStringList head{"-hide_banner", "-nostats", "-loglevel", "info", "-copyts", "-y", "-thread_queue_size",
        "2", "-f", "rawvideo", "-pixel_format", "bgra", "-video_size", "1280x720", "-framerate", "30",
        "-use_wallclock_as_timestamps", "1", "-i", kPipe, "-filter_complex"};
    QCOMPARE(arguments.mid(0, head.size()), head);
    QCOMPARE(arguments.at(head.size()),
        "[0:v]settb=1/1000000,showinfo@cursor=checksum=0,setpts=PTS-" + kSessionStart
            + "/TB,pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];[screen]null[v]");
    QVERIFY(!arguments.contains(QStringLiteral("x11grab")));
    QVERIFY(!arguments.contains(QStringLiteral("-draw_mouse")));

    // Both refusals give an empty list, not a partial line: first the blackbox without a pipe,
    // then a cap that has no output size.
    QVERIFY(ring(options, QString()).isEmpty());
    options.maxVideoHeight = 480;
    QVERIFY(ring(options, kPipe).isEmpty());
}

void GamingRingArgumentsTest::findsEveryPlaceItEditsInTheRecordingLine_data()
{
    QTest::addColumn<bool>("blackbox");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("webcam");

    // Two values for each of three switches make eight rows, since every input that is added
    // shifts the positions the ring has to find.
    for (const bool blackbox : {false, true})
        for (const bool microphone : {false, true})
            for (const bool webcam : {false, true})
                QTest::addRow("%s%s%s", blackbox ? "blackbox" : "gaming", microphone ? ", microphone" : "",
                    webcam ? ", camera" : "")
                    << blackbox << microphone << webcam;
}

void GamingRingArgumentsTest::findsEveryPlaceItEditsInTheRecordingLine()
{
    QFETCH(bool, blackbox);
    QFETCH(bool, microphone);
    QFETCH(bool, webcam);

    GamingRecordingOptions options = gaming();
    options.blackbox = blackbox;
    options.microphone = microphone;
    options.webcam = webcam;
    options.maxVideoHeight = 720;
    VideoRecordingOptions recording;
    recording.microphone = microphone;
    recording.microphoneDevice = options.microphoneDevice;
    recording.webcam = webcam;
    recording.webcamDevice = options.webcamDevice;
    // The unedited recording line, built from matching switches, serves as the reference. If its
    // layout changes, this test shows which assumption of the ring no longer holds.
    const QStringList line = buildRecordingArguments(recording, kMonitor, QString(), tools());
    // The pipe is passed in the rows without the blackbox too, where it must have no effect: the
    // input stays ":0.0+1920,0".
    const QStringList arguments = ring(options, kPipe);
    QVERIFY(!arguments.isEmpty());

    // The screen input the blackbox replaces: from the first "-f" to the
    // element after the next "-i", the display with the monitor's offset.
    const qsizetype screen = line.indexOf(QStringLiteral("-f"));
    const qsizetype input = line.indexOf(QStringLiteral("-i"), screen);
    QCOMPARE(line.at(screen + 1), QStringLiteral("x11grab"));
    QCOMPARE(line.at(input + 1), QStringLiteral(":0.0+1920,0"));
    // Everything after it is the recording line's, edited in place.
    const qsizetype ringInput = arguments.indexOf(QStringLiteral("-i"), arguments.indexOf(QStringLiteral("-f")));
    QCOMPARE(arguments.at(ringInput + 1), blackbox ? kPipe : QStringLiteral(":0.0+1920,0"));
    QCOMPARE(arguments.at(ringInput + 2), line.at(input + 2));
    // The blackbox swaps one input for another. An extra or a lost input would renumber the
    // streams that labels such as "[2:v]" refer to.
    QCOMPARE(arguments.count(QStringLiteral("-i")), line.count(QStringLiteral("-i")));
    QCOMPARE(arguments.count(QStringLiteral("-filter_complex")), 1);
    const QString graph = after(arguments, QStringLiteral("-filter_complex"));
    QVERIFY2(graph.contains(QStringLiteral("showinfo@cursor")), qPrintable(graph));
    QVERIFY2(graph.contains(blackbox ? QStringLiteral("[0:v]settb=1/1000000,showinfo@cursor")
                                     : QStringLiteral("scale=w=1280:h=720:flags=fast_bilinear,setsar=1[screen]")),
        qPrintable(graph));
    QCOMPARE(graph.contains(QStringLiteral("showinfo@camera")), webcam);
    QCOMPARE(arguments.contains(QStringLiteral("-af")), microphone);
    QCOMPARE(arguments.indexOf(QStringLiteral("-nostats")), 1);
    QCOMPARE(arguments.last(), kFolder + QStringLiteral("/ring-%09d.mp4"));
}

void GamingRingArgumentsTest::aPercentSignInTheFolderStaysAName()
{
    // ffmpeg reads the last argument as a pattern, so a "%d" in the folder would be taken for the
    // segment number; doubling the percent sign makes it literal. The segment list is an ordinary
    // path and must not be doubled, or the list would land in another folder.
    const QString folder = QStringLiteral("/home/100%d/cache/session-a1b2c3");
    const QStringList arguments = ring(gaming(), QString(), folder);
    QCOMPARE(arguments.last(), QStringLiteral("/home/100%%d/cache/session-a1b2c3/ring-%09d.mp4"));
    QCOMPARE(after(arguments, QStringLiteral("-segment_list")), folder + QStringLiteral("/segments.csv"));
}

ORVANTHELIX_TEST_MAIN(GamingRingArgumentsTest)

#include "tst_gaming_ring_arguments.moc"
