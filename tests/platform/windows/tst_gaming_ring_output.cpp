// What the gaming ring prints while it records: the showinfo frame lines on
// standard error with their wall-clock stamps, and its progress on standard
// output, in any pieces.

#include "support/TestMain.h"

#include "platform/windows/GamingRingOutput.h"

#include <QTest>

using namespace orvanthelix;
using windows::RingOutputError;
using windows::RingOutputReader;

namespace {

// Both stamps are in microseconds: kNow lies 3,000,000 after kStart, the same three seconds that
// kSessionMs gives in milliseconds.
constexpr qint64 kStart = 1798761600000000;
constexpr qint64 kNow = kStart + 3000000;
constexpr qint64 kSessionMs = 3000;

// With the default time base one pts unit is one microsecond, so a pts can be compared with kStart
// and kNow without conversion.
QByteArray configLine(const char* instance, const char* timeBase = "1/1000000")
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] config in time_base: " + timeBase
        + ", frame_rate: 30/1\n";
}

// pts and pts_time carry the same moment, once in microseconds and once in seconds: kStart + 50000
// is printed as 1798761600.050000. The number n is padded to four places, so blanks follow its
// colon as in "n:   0".
QByteArray frameLine(const char* instance, qint64 pts, int n = 0)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] n:" + QByteArray::number(n).rightJustified(4, ' ')
        + " pts:" + QByteArray::number(pts) + " pts_time:" + QByteArray::number(double(pts) / 1e6, 'f', 6)
        + " duration:1 fmt:bgr0 sar:1/1 s:1920x1080 i:P iskey:1 type:I checksum:00000000\n";
}

// The instance name after the @ is what tells the streams apart. The microphone has the audio
// filter ashowinfo, so its prefix differs from that of the two picture streams.
const char kCursor[] = "showinfo@cursor";
const char kCamera[] = "showinfo@camera";
const char kMicrophone[] = "ashowinfo@microphone";

// Feeds text whole, byte by byte, or in pieces of seven bytes.
RingOutputError feed(RingOutputReader& reader, const QByteArray& text, int pieceSize)
{
    // Feeding stops at the first piece that fails, so the caller sees that error and the times as
    // they stood then. mid() shortens the last piece when the text does not divide evenly.
    RingOutputError error = RingOutputError::None;
    for (qsizetype at = 0; at < text.size() && error == RingOutputError::None; at += pieceSize)
        error = reader.readDiagnostics(text.mid(at, pieceSize), kStart, kNow, kSessionMs);
    return error;
}

} // namespace

// QTest keeps the values of a data column by their metatype, which the enum needs to serve as the
// "error" column.
Q_DECLARE_METATYPE(RingOutputError)

class GamingRingOutputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diagnostics_data();
    void diagnostics();
    void anUnfinishedLineIsBounded();
    void keepsTheNewestErrorOutput();
    void progress_data();
    void progress();
    void historyStartsWithEveryWantedStream();
};

void GamingRingOutputTest::diagnostics_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<RingOutputError>("error");
    // A 0 means that no stamp of that stream was accepted.
    QTest::addColumn<QList<qint64>>("times"); // first/last picture, first/last camera, first microphone

    const QByteArray cursor = configLine(kCursor);
    const QByteArray camera = configLine(kCamera);
    QTest::addRow("picture frames")
        << cursor + frameLine(kCursor, kStart + 50000) + frameLine(kCursor, kStart + 83333, 1)
        << RingOutputError::None << QList<qint64>{kStart + 50000, kStart + 83333, 0, 0, 0};
    // The second frame is older than the first. The first time stays at the frame that arrived
    // first, and the last time does not go back from 90000 to 60000.
    QTest::addRow("the newest stamp is the largest")
        << cursor + frameLine(kCursor, kStart + 90000) + frameLine(kCursor, kStart + 60000, 1)
        << RingOutputError::None << QList<qint64>{kStart + 90000, kStart + 90000, 0, 0, 0};
    // The microphone lines are accepted without a config line, while the camera has its own. The
    // camera's stamp also comes before any picture, so the order among the streams does not
    // matter.
    QTest::addRow("camera and microphone")
        << cursor + camera + frameLine(kCamera, kStart + 70000) + frameLine(kMicrophone, kStart + 20000)
            + frameLine(kMicrophone, kStart + 40000, 1) + frameLine(kCursor, kStart + 10000)
        << RingOutputError::None << QList<qint64>{kStart + 10000, kStart + 10000, kStart + 70000, kStart + 70000,
                                                  kStart + 20000};
    // The time base of one instance does not vouch for another, and the camera's config line comes
    // too late to help. The picture stamp accepted before the error stays in the times.
    QTest::addRow("a camera stamp before its time base")
        << cursor + frameLine(kCursor, kStart) + frameLine(kCamera, kStart + 10000) + camera
        << RingOutputError::TimeBaseUnconfirmed << QList<qint64>{kStart, kStart, 0, 0, 0};
    QTest::addRow("a picture stamp before any time base")
        << frameLine(kCursor, kStart) << RingOutputError::TimeBaseUnconfirmed << QList<qint64>{0, 0, 0, 0, 0};
    // "1/1000000" is a prefix of "1/10000000", so comparing just the beginning would accept units
    // of a tenth of a microsecond as microseconds.
    QTest::addRow("another time base that begins alike")
        << configLine(kCursor, "1/10000000") + frameLine(kCursor, kStart) << RingOutputError::TimeBaseUnconfirmed
        << QList<qint64>{0, 0, 0, 0, 0};
    // This row and the next place the limit for stamps in the future between 1.5 s and 2.5 s after
    // kNow, without fixing it more closely.
    QTest::addRow("1.5 s ahead") << cursor + frameLine(kCursor, kNow + 1500000) << RingOutputError::None
                                 << QList<qint64>{kNow + 1500000, kNow + 1500000, 0, 0, 0};
    QTest::addRow("2.5 s ahead") << cursor + frameLine(kCursor, kNow + 2500000)
                                 << RingOutputError::SourceTimeAmbiguous << QList<qint64>{0, 0, 0, 0, 0};
    // The limit into the past is exact and inclusive: 10,000,000 microseconds before kStart still
    // pass, and one more in the next row but one does not.
    QTest::addRow("10 s before the start") << cursor + frameLine(kCursor, kStart - 10000000) << RingOutputError::None
                                           << QList<qint64>{kStart - 10000000, kStart - 10000000, 0, 0, 0};
    QTest::addRow("just over 10 s before") << cursor + frameLine(kCursor, kStart - 10000001)
                                           << RingOutputError::SourceTimeAmbiguous << QList<qint64>{0, 0, 0, 0, 0};
    // No config line is needed here to get past the time base check, so the error comes from the
    // stamp itself.
    QTest::addRow("the microphone ahead too") << frameLine(kMicrophone, kNow + 2500000)
                                              << RingOutputError::SourceTimeAmbiguous << QList<qint64>{0, 0, 0, 0, 0};
    // The number is larger than a signed 64-bit integer holds (about 9.2e18). It has to end in an
    // error, neither wrapping round to some plausible time nor being skipped like the NOPTS line
    // in the next row.
    QTest::addRow("a stamp beyond 64 bits")
        << cursor + "[showinfo@cursor @ 0x1] n:   0 pts:99999999999999999999999 pts_time:1\n"
        << RingOutputError::SourceTimeAmbiguous << QList<qint64>{0, 0, 0, 0, 0};
    // None of the three lines may set a time or raise an error: a pts from a filter that is not
    // followed, a followed filter without a number, and a status line.
    QTest::addRow("other filters and lines without a stamp")
        << cursor + "[mjpeg @ 0x1] pts: 5\n[showinfo@cursor @ 0x1] pts:NOPTS\nframe=12 fps=30\n"
        << RingOutputError::None << QList<qint64>{0, 0, 0, 0, 0};
}

void GamingRingOutputTest::diagnostics()
{
    QFETCH(QByteArray, text);
    QFETCH(RingOutputError, error);
    QFETCH(QList<qint64>, times);

    // The result may not depend on where the pieces are cut. Each size gets a new reader, because
    // time bases, times and a half-read line would otherwise carry over from the previous pass.
    for (const int pieceSize : {int(text.size()), 1, 7}) {
        RingOutputReader reader;
        QCOMPARE(feed(reader, text, pieceSize), error);
        const windows::RingStreamTimes& read = reader.times();
        QCOMPARE((QList<qint64>{read.firstVideoUs, read.lastVideoUs, read.firstCameraUs, read.lastCameraUs,
                     read.firstMicrophoneUs}),
            times);
        // The reader notes the session time handed in along with the newest picture. feed() passes
        // the same kSessionMs with every piece, so that is the value to expect, and it is checked
        // just for rows with a picture.
        if (read.lastVideoUs != 0)
            QCOMPARE(read.lastVideoAtMs, kSessionMs);
    }
}

void GamingRingOutputTest::anUnfinishedLineIsBounded()
{
    RingOutputReader reader;
    // The bound concerns the unfinished line alone: the complete config line before it does not
    // count, and exactly kMaxLineBytes without a line feed are still accepted.
    QCOMPARE(reader.readDiagnostics(configLine(kCursor) + QByteArray(RingOutputReader::kMaxLineBytes, 'x'), kStart,
                 kNow, kSessionMs),
        RingOutputError::None);
    // The line feed ends the long line, which is then dropped without harm. The frame after it is
    // read normally, and the time base from the first call still holds.
    QCOMPARE(reader.readDiagnostics("\n" + frameLine(kCursor, kStart), kStart, kNow, kSessionMs),
        RingOutputError::None);
    QCOMPARE(reader.times().firstVideoUs, kStart);

    // One byte over the bound fails at once, although no line feed has arrived; waiting for one
    // would let the buffer grow without limit.
    RingOutputReader flooded;
    QCOMPARE(flooded.readDiagnostics(QByteArray(RingOutputReader::kMaxLineBytes + 1, 'x'), kStart, kNow, kSessionMs),
        RingOutputError::InvalidMetadata);
}

void GamingRingOutputTest::keepsTheNewestErrorOutput()
{
    RingOutputReader reader;
    // The two calls bring 20,001 and 19 bytes. The tail is cut to kTailBytes from its old end, so
    // the last message stays whole, and the final check spans the joint between the two calls.
    reader.readDiagnostics(QByteArray(20000, 'a') + "\n", kStart, kNow, kSessionMs);
    reader.readDiagnostics("Conversion failed!\n", kStart, kNow, kSessionMs);
    QCOMPARE(reader.stderrTail().size(), RingOutputReader::kTailBytes);
    QVERIFY(reader.stderrTail().endsWith("a\nConversion failed!\n"));
}

void GamingRingOutputTest::progress_data()
{
    // Each chunk becomes a readProgress() call of its own, in this order.
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("flowing");

    QTest::addRow("frame 0 does not count") << QByteArrayList{"frame=0\nfps=0.00\nprogress=continue\n"} << false;
    QTest::addRow("a later frame counts") << QByteArrayList{"frame=0\nprogress=continue\n", "frame=12\n"} << true;
    QTest::addRow("blanks and a carriage return") << QByteArrayList{"frame=  7\r\n"} << true;
    QTest::addRow("split across chunks") << QByteArrayList{"fr", "ame=", "3", "\n"} << true;
    // Until the line feed comes the value may still go on, as in "3x" two rows below, so a number
    // at the end of a chunk proves nothing yet.
    QTest::addRow("an unfinished line waits") << QByteArrayList{"frame=3"} << false;
    // Both lines contain "frame=" with a positive number, but not as the line's first characters.
    QTest::addRow("only at the start of a line") << QByteArrayList{"dropframe=3\n", "x frame=4\n"} << false;
    QTest::addRow("not a number") << QByteArrayList{"frame=N/A\n", "frame=3x\n"} << false;
}

void GamingRingOutputTest::progress()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, flowing);

    RingOutputReader reader;
    for (const QByteArray& chunk : chunks)
        reader.readProgress(chunk);
    QCOMPARE(reader.framesFlowing(), flowing);
    // Once flowing it stays so: later zeros are not read any more.
    reader.readProgress("frame=0\n");
    // Rows that are not flowing must not start on a zero either. After "an unfinished line waits"
    // the pieces join to "frame=3frame=0", which is no number, so that row stays false too.
    QCOMPARE(reader.framesFlowing(), flowing);
}

void GamingRingOutputTest::historyStartsWithEveryWantedStream()
{
    RingOutputReader reader;
    // The first argument of historyStarted() asks for the camera and the second for the
    // microphone, as the steps below show. Each step adds one missing stream and checks that just
    // the matching combinations turn true.
    reader.readDiagnostics(configLine(kCursor) + frameLine(kCursor, kStart), kStart, kNow, kSessionMs);
    // A picture stamp on standard error is not enough; the progress on standard output must have
    // counted a frame as well.
    QVERIFY(!reader.historyStarted(false, false)); // no frame counted yet
    reader.readProgress("frame=1\n");
    QVERIFY(reader.historyStarted(false, false));
    QVERIFY(!reader.historyStarted(false, true));
    QVERIFY(!reader.historyStarted(true, false));
    reader.readDiagnostics(frameLine(kMicrophone, kStart + 5000), kStart, kNow, kSessionMs);
    QVERIFY(reader.historyStarted(false, true));
    // The microphone has started by now, so it is the camera alone that holds this back.
    QVERIFY(!reader.historyStarted(true, true));
    reader.readDiagnostics(configLine(kCamera) + frameLine(kCamera, kStart + 9000), kStart, kNow, kSessionMs);
    QVERIFY(reader.historyStarted(true, true));
}

ORVANTHELIX_TEST_MAIN(GamingRingOutputTest)

#include "tst_gaming_ring_output.moc"
