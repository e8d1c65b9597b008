/*
 * Feeds RecordingOutputReader with ffmpeg output and checks what it learns from it. Log text goes
 * to readDiagnostics(), which collects frame times and time bases per source and keeps the end of
 * the log for error reports; progress text goes to readProgress(), which reports the start of the
 * recording once. With a camera the two depend on each other, as the start also needs a camera
 * frame time from the log. Most tests use hand-made lines in chunks of various sizes, and the last
 * one reads a real ffmpeg run.
 */
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/RecordingArguments.h"
#include "video/recording/RecordingOutputReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

namespace {

// Lines as ffmpeg 5.1 prints them for the filters of the live recording.
const QByteArray kScreenConfig =
    "[showinfo@cursor @ 0x55c2479e8340] config in time_base: 1/1000000, frame_rate: 30/1\n"
    "[showinfo@cursor @ 0x55c2479e8340] config out time_base: 0/0, frame_rate: 0/0\n";
// The "config in" line alone is enough to confirm the time base. The screen's sample also has a
// "config out" line with 0/0, which must not undo that.
const QByteArray kCameraConfig
    = "[showinfo@camera @ 0x55c2479e9000] config in time_base: 1/1000000, frame_rate: 30/1\n";

// Gives the two log lines of one frame. The number is padded to four places, "n:   0", so the
// reader has to cope with blanks after the colon. The second line names the same filter but has no
// pts and must not count as a frame.
QByteArray screenFrame(int n, qint64 pts)
{
    return "[showinfo@cursor @ 0x55c2479e8340] n:" + QByteArray::number(n).rightJustified(4, ' ') + " pts:"
        + QByteArray::number(pts) + " pts_time:1.79835e+09 pos:       -1 fmt:bgr0 sar:1/1 s:1001x601 i:P iskey:1 "
                                    "type:I \n"
                                    "[showinfo@cursor @ 0x55c2479e8340] color_range:unknown color_space:unknown "
                                    "color_primaries:unknown color_trc:unknown\n";
}

QByteArray cameraFrame(int n, qint64 pts)
{
    return "[showinfo@camera @ 0x55c2479e9000] n:" + QByteArray::number(n).rightJustified(4, ' ') + " pts:"
        + QByteArray::number(pts) + " pts_time:1.79835e+09 pos:       -1 fmt:yuyv422 s:640x480 i:P iskey:1 type:I \n";
}

// The line has the same n: and pts: fields as a video frame, so the filter name in front has to
// decide which source the time belongs to.
QByteArray microphoneBlock(int n, qint64 pts)
{
    return "[ashowinfo@microphone @ 0x55c247bc8a40] n:" + QByteArray::number(n) + " pts:" + QByteArray::number(pts)
        + " pts_time:1.79835e+09 pos:-1 fmt:s16 channels:2 chlayout:stereo rate:48000 nb_samples:2400 "
          "checksum:0AE4E6AB plane_checksums: [ 0AE4E6AB ]\n";
}

// ffmpeg's statistics end in a carriage return, so the next line is glued to them.
const QByteArray kStatistics =
    "frame=   12 fps=0.0 q=29.0 size=       0kB time=00:00:00.33 bitrate=N/A speed=0.66x    \r";

// Passes the output on in pieces of the given size, all with the same clock value. The reader has
// to join lines across calls by itself.
void feed(RecordingOutputReader& reader, const QByteArray& output, qsizetype chunk, qint64 clockMs = 0)
{
    for (const QByteArrayView piece : test::chunksOf(output, chunk))
        reader.readDiagnostics(piece, clockMs);
}

} // namespace

class RecordingOutputReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsFrameTimes_data();
    void readsFrameTimes();
    void cutsAnEndlessLine();
    void keepsTheTailWithNotes();
    void startsOnTheFirstWrittenFrame();
    void readsARealRecording();
};

void RecordingOutputReaderTest::readsFrameTimes_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qint64>("screenFirst");
    QTest::addColumn<qint64>("screenLast");
    QTest::addColumn<qint64>("cameraFirst");
    QTest::addColumn<qint64>("microphoneFirst");
    QTest::addColumn<bool>("screenTimeBaseOk");
    QTest::addColumn<bool>("cameraTimeBaseOk");
    QTest::addColumn<bool>("broken");

    QTest::addRow("first screen frame")
        << kScreenConfig + screenFrame(0, 1798347976078884) << qint64(1798347976078884) << qint64(1798347976078884)
        << qint64(0) << qint64(0) << true << false << false;
    QTest::addRow("rising screen frames")
        << kScreenConfig + screenFrame(0, 1000) + screenFrame(1, 34333) + screenFrame(2, 67667) << qint64(1000)
        << qint64(67667) << qint64(0) << qint64(0) << true << false << false;
    // An equal time already counts as broken. The last time still moves on to 67667 afterwards, so
    // the mark does not stop the reading.
    QTest::addRow("screen time that does not rise")
        << kScreenConfig + screenFrame(0, 1000) + screenFrame(1, 1000) + screenFrame(2, 67667) << qint64(1000)
        << qint64(67667) << qint64(0) << qint64(0) << true << false << true;
    QTest::addRow("camera time that goes back")
        << kCameraConfig + cameraFrame(0, 5000) + cameraFrame(1, 4000) << qint64(0) << qint64(0) << qint64(5000)
        << qint64(0) << false << true << true;
    // A wrong time base concerns its own source alone: the camera is still confirmed, and the
    // timestamps do not count as broken.
    QTest::addRow("millisecond time base")
        << QByteArray("[showinfo@cursor @ 0x1] config in time_base: 1/1000, frame_rate: 30/1\n") + kCameraConfig
        << qint64(0) << qint64(0) << qint64(0) << qint64(0) << false << true << false;
    // "1/10000000" begins with "1/1000000", so comparing the beginning of the text would wrongly
    // accept it.
    QTest::addRow("ten-millionths are not microseconds")
        << QByteArray("[showinfo@cursor @ 0x1] config in time_base: 1/10000000, frame_rate: 30/1\n") << qint64(0)
        << qint64(0) << qint64(0) << qint64(0) << false << false << false;
    QTest::addRow("microphone glued behind the statistics")
        << kStatistics + microphoneBlock(0, 1798347976100000) + microphoneBlock(1, 1798347976150000) << qint64(0)
        << qint64(0) << qint64(0) << qint64(1798347976100000) << false << false << false;
    // The first time comes from the first frame seen, even if its number is 1 and not 0.
    QTest::addRow("screen frame glued behind the statistics")
        << kScreenConfig + kStatistics + screenFrame(1, 1798347976112217) << qint64(1798347976112217)
        << qint64(1798347976112217) << qint64(0) << qint64(0) << true << false << false;
    QTest::addRow("sound blocks are no frames")
        << kScreenConfig + microphoneBlock(0, 900) + screenFrame(0, 1000) << qint64(1000) << qint64(1000)
        << qint64(0) << qint64(900) << true << false << false;
    // Both lines look like frames, but neither the plain showinfo name nor the label "other"
    // belongs to a known source.
    QTest::addRow("other filters are not read")
        << QByteArray("[Parsed_showinfo_1 @ 0x1] n:   0 pts:1000 pts_time:0.001\n"
                      "[showinfo@other @ 0x1] n:   0 pts:2000 pts_time:0.002\n")
        << qint64(0) << qint64(0) << qint64(0) << qint64(0) << false << false << false;
    QTest::addRow("all three sources")
        << kScreenConfig + kCameraConfig + screenFrame(0, 1000) + microphoneBlock(0, 1200) + cameraFrame(0, 1500)
            + screenFrame(1, 34333) + cameraFrame(1, 34833)
        << qint64(1000) << qint64(34333) << qint64(1500) << qint64(1200) << true << true << false;
}

void RecordingOutputReaderTest::readsFrameTimes()
{
    QFETCH(QByteArray, output);
    QFETCH(qint64, screenFirst);
    QFETCH(qint64, screenLast);
    QFETCH(qint64, cameraFirst);
    QFETCH(qint64, microphoneFirst);
    QFETCH(bool, screenTimeBaseOk);
    QFETCH(bool, cameraTimeBaseOk);
    QFETCH(bool, broken);

    // Chunks may end anywhere, even inside a number.
    for (const qsizetype chunk : {output.size(), qsizetype(1), qsizetype(7)}) {
        // A fresh reader for each chunk size, because the first times would otherwise remain from
        // the round before.
        RecordingOutputReader reader;
        feed(reader, output, chunk, 42);
        const RecordingFrameTimes& times = reader.times();
        QCOMPARE(times.screenFirstPts, screenFirst);
        QCOMPARE(times.screenLastPts, screenLast);
        QCOMPARE(times.cameraFirstPts, cameraFirst);
        QCOMPARE(times.microphoneFirstPts, microphoneFirst);
        QCOMPARE(times.screenTimeBaseOk, screenTimeBaseOk);
        QCOMPARE(times.cameraTimeBaseOk, cameraTimeBaseOk);
        QCOMPARE(times.timestampsBroken, broken);
        // 42 is the clock value passed to feed(). A source without frames keeps 0, so the arrival
        // time shows whether one has been seen.
        QCOMPARE(times.lastScreenFrameMs, screenFirst != 0 ? 42 : 0);
        QCOMPARE(times.lastCameraFrameMs, cameraFirst != 0 ? 42 : 0);
    }
}

void RecordingOutputReaderTest::cutsAnEndlessLine()
{
    // A line that never ends is cut to its last 16,384 bytes: its beginning
    // is lost, what comes within that size of its end is still read.
    const QByteArray filler(20000, 'x');
    RecordingOutputReader reader;
    // The filler alone is longer than the 16,384 bytes kept, so the filter name and the pts in
    // front of it are gone when the line break arrives.
    feed(reader, kScreenConfig + "[showinfo@cursor @ 0x1] n:   0 pts:1000 " + filler, 4096);
    feed(reader, "\n", 1);
    QCOMPARE(reader.times().screenFirstPts, 0);

    // The same reader goes on after the cut. The frame now stands at the end of the long line,
    // well within the bytes kept, and is read.
    feed(reader, filler + screenFrame(1, 2000), 4096);
    QCOMPARE(reader.times().screenFirstPts, 2000);
}

void RecordingOutputReaderTest::keepsTheTailWithNotes()
{
    RecordingOutputReader early;
    early.readDiagnostics("Input #0, x11grab, from ':0.0+10,20':\n", 1);
    // A note is appended as it is, including its own line break. Below the size limit nothing is
    // dropped, so the log stays complete.
    early.appendToTail("\nCapture source stopped or changed");
    QCOMPARE(early.diagnosticsTail(), QByteArray("Input #0, x11grab, from ':0.0+10,20':\n\nCapture source stopped or changed"));

    RecordingOutputReader reader;
    QByteArray output;
    for (int n = 0; n < 200; ++n)
        output += screenFrame(n, 1000 + n);
    feed(reader, output, 4096);
    reader.appendToTail("\nRecording timeout");
    const QByteArray tail = reader.diagnosticsTail();
    // The note counts towards the limit: older output gives way to it, and the tail stays at
    // exactly the permitted size.
    QCOMPARE(tail.size(), RecordingOutputReader::kDiagnosticsTailBytes);
    QVERIFY(tail.endsWith(screenFrame(199, 1199) + "\nRecording timeout"));
}

void RecordingOutputReaderTest::startsOnTheFirstWrittenFrame()
{
    RecordingOutputReader screen;
    // A count of 0 means that ffmpeg is running but has not written a picture yet, so the
    // recording has not started.
    QVERIFY(!screen.readProgress("frame=0\nfps=0.00\nprogress=continue\n"));
    QVERIFY(!screen.started());
    // The key is split between two calls, "fr" and "ame=3", so an unfinished line has to be kept
    // for the next call.
    QVERIFY(!screen.readProgress("out_time_us=0\nfr"));
    QVERIFY(screen.readProgress("ame=3\nfps=0.00\n"));
    QVERIFY(screen.started());
    // The start is reported once. Later counts return false, while started() stays true.
    QVERIFY(!screen.readProgress("frame=9\n"));

    // "frame=" only counts at the start of a line.
    RecordingOutputReader misread;
    QVERIFY(!misread.readProgress("drop_frame=4\nframe=0\n"));

    // With a camera the recording starts only once a camera frame time is known.
    RecordingOutputReader withCamera(true);
    QVERIFY(!withCamera.readProgress("frame=5\nprogress=continue\n"));
    // The camera time arrives through the log, but the start is reported by the next progress
    // text. The earlier frame=5 did not count, and frame=11 does.
    withCamera.readDiagnostics(kCameraConfig + cameraFrame(0, 1500), 10);
    QVERIFY(withCamera.readProgress("frame=11\n"));
}

void RecordingOutputReaderTest::readsARealRecording()
{
    // The live line with lavfi in place of the screen, microphone and camera,
    // read in 4 KiB chunks as the pipes deliver it.
    VideoRecordingOptions options;
    options.microphone = true;
    options.microphoneDevice = QStringLiteral("testmic");
    options.webcam = true;
    options.webcamDevice = QStringLiteral("/dev/video0");
    // The folder is deleted together with this object, so it has to outlive the recording made in
    // it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const test::LavfiRecording recording =
        test::recordWithLavfi(options, QRect(10, 20, 161, 121), folder.filePath(QStringLiteral("live.mp4")));
    // On failure the last 2000 bytes of ffmpeg's error output are printed, where the cause is
    // usually found.
    QVERIFY2(recording.run.exitedCleanly, recording.run.standardError.right(2000).constData());
    const RecordingFrameTimes& times = recording.reader.times();
    QVERIFY(recording.reader.started());
    QVERIFY(times.screenTimeBaseOk);
    QVERIFY(times.cameraTimeBaseOk);
    QVERIFY(!times.timestampsBroken);
    // The lavfi sources start at known times, so the first time of each source can be compared
    // exactly.
    QCOMPARE(times.screenFirstPts, test::kLavfiScreenStart);
    QCOMPARE(times.cameraFirstPts, test::kLavfiCameraStart);
    QCOMPARE(times.microphoneFirstPts, test::kLavfiMicrophoneStart);
    // One second of 30 frames, a frame every 33,333 microseconds.
    QVERIFY(times.screenLastPts - times.screenFirstPts >= 29 * 33333);
    QVERIFY(times.cameraLastPts > times.cameraFirstPts);
    // The arrival time is only checked for being set, since it depends on how fast the machine
    // runs.
    QVERIFY(times.lastScreenFrameMs > 0);
}

ORVANTHELIX_TEST_MAIN(RecordingOutputReaderTest)
#include "tst_recording_output_reader.moc"
