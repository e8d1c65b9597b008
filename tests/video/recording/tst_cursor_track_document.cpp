// The cursor-track document a recording publishes: which samples it keeps,
// its shape, and that the sidecar reader takes it for a real video.

#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/model/CursorSidecar.h"
#include "video/recording/CursorTrackDocument.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// Microseconds on the same clock as the samples' unixUs. It must not be 0, which counts as no
// known start.
constexpr qint64 kVideoStartUs = 1798761600000000;
// Both sides are odd on purpose of the size check: the document has to report them rounded up to
// 1002 x 602.
const QRect kCaptureRect(40, 30, 1001, 601);
// As long as a SHA-256 in hex. The builder copies it into the document, so no file has to match it
// except in the test that reads a real video back.
const QByteArray kDigest(64, 'a');

// A sample offsetUs from the video start.
CursorSample at(qint64 offsetUs, int x, int y, bool visible = true)
{
    // Filled by position, so the order has to follow the fields of CursorSample: time, x, y,
    // visibility.
    return {kVideoStartUs + offsetUs, x, y, visible};
}

// Text that does not parse gives an empty object, so a broken document shows up as missing keys in
// the checks.
QJsonObject documentOf(const CursorTrackDocument& document)
{
    return QJsonDocument::fromJson(document.json).object();
}

// A typing error in a literal gives an empty array without any message; the tests that expect
// samples check for that first.
QJsonArray arrayOf(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

// Lets QTest carry a whole vector of samples in a data column.
Q_DECLARE_METATYPE(std::vector<CursorSample>)

class CursorTrackDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheSamplesThatChangeSomething_data();
    void keepsTheSamplesThatChangeSomething();
    void placesNoSamplesItCannotAlign_data();
    void placesNoSamplesItCannotAlign();
    void describesTheRecording();
    void takesTheDefaultVisibilityFromTheMetadata_data();
    void takesTheDefaultVisibilityFromTheMetadata();
    void readsBackBesideARealVideo_data();
    void readsBackBesideARealVideo();
};

// Each row lists raw samples, the video's length and the samples that should be left. Times in the
// document are whole milliseconds from the video start, cut off and not rounded.
void CursorTrackDocumentTest::keepsTheSamplesThatChangeSomething_data()
{
    QTest::addColumn<std::vector<CursorSample>>("samples");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QJsonArray>("expected");

    // The sample before the start gives the state at time 0; the three later ones repeat it and
    // are dropped.
    QTest::newRow("a pointer that never moves")
        << std::vector{at(-20000, 10, 20), at(13334, 10, 20), at(46668, 10, 20), at(80002, 10, 20)} << qint64(1000)
        << arrayOf(R"([{"timeMs":0,"x":10,"y":20,"visible":true}])");
    // Of the two samples before the start the later one counts, and its time becomes 0. The one at
    // 26668 us lands on 26 ms.
    QTest::newRow("the state in force at the start comes first")
        << std::vector{at(-40000, 5, 5), at(-6666, 7, 7), at(26668, 8, 8)} << qint64(1000)
        << arrayOf(R"([{"timeMs":0,"x":7,"y":7,"visible":true},{"timeMs":26,"x":8,"y":8,"visible":true}])");
    // A sample at offset 0 is already in force at the start, so it replaces the earlier one
    // instead of following it.
    QTest::newRow("a sample right at the start")
        << std::vector{at(-33334, 5, 5), at(0, 6, 6)} << qint64(1000)
        << arrayOf(R"([{"timeMs":0,"x":6,"y":6,"visible":true}])");
    // 1200 and 1900 us both fall on 1 ms, where the first one wins, so (3, 3) is never seen. 2100
    // us falls on 2 ms and is kept, which leaves one sample for each time.
    QTest::newRow("a second change within one millisecond")
        << std::vector{at(-100, 1, 1), at(1200, 2, 2), at(1900, 3, 3), at(2100, 4, 4)} << qint64(1000)
        << arrayOf(R"([{"timeMs":0,"x":1,"y":1,"visible":true},{"timeMs":1,"x":2,"y":2,"visible":true},)"
                   R"({"timeMs":2,"x":4,"y":4,"visible":true}])");
    // The end is exclusive: with 100 ms, the sample at 99999 us is kept as 99 and the one at
    // 100000 us is left out.
    QTest::newRow("samples at or after the end")
        << std::vector{at(-1, 1, 1), at(99999, 2, 2), at(100000, 3, 3), at(133334, 4, 4)} << qint64(100)
        << arrayOf(R"([{"timeMs":0,"x":1,"y":1,"visible":true},{"timeMs":99,"x":2,"y":2,"visible":true}])");
    // The second hidden sample changes nothing and is dropped, so the pointer stays hidden from 33
    // ms until it is back at 100 ms.
    QTest::newRow("leaving the rectangle and coming back")
        << std::vector{at(0, 9, 9), at(33334, 0, 0, false), at(66668, 0, 0, false), at(100002, 3, 4)}
        << qint64(1000)
        << arrayOf(R"([{"timeMs":0,"x":9,"y":9,"visible":true},{"timeMs":33,"x":0,"y":0,"visible":false},)"
                   R"({"timeMs":100,"x":3,"y":4,"visible":true}])");
    // A change of visibility alone is enough to keep a sample, even at the same position.
    QTest::newRow("hidden in place") << std::vector{at(0, 9, 9), at(33334, 9, 9, false)} << qint64(1000)
                                     << arrayOf(R"([{"timeMs":0,"x":9,"y":9,"visible":true},)"
                                                R"({"timeMs":33,"x":9,"y":9,"visible":false}])");
}

void CursorTrackDocumentTest::keepsTheSamplesThatChangeSomething()
{
    QFETCH(std::vector<CursorSample>, samples);
    QFETCH(qint64, durationMs);
    QFETCH(QJsonArray, expected);
    // Guards against a literal that failed to parse, which would otherwise match a document
    // without samples.
    QVERIFY(!expected.isEmpty());

    const CursorTrackDocument document = buildCursorTrackDocument(samples, kVideoStartUs, durationMs, kCaptureRect,
        VideoRecordingOptions(), false, kDigest, QJsonArray());
    QCOMPARE(documentOf(document).value(QLatin1StringView("samples")).toArray(), expected);
    QCOMPARE(document.sampleCount, expected.size());
}

// Samples can be placed only if they reach from before the video start to after it, and if start
// and duration are known. Each row breaks one of these conditions or reports a failed sampler.
void CursorTrackDocumentTest::placesNoSamplesItCannotAlign_data()
{
    QTest::addColumn<std::vector<CursorSample>>("samples");
    QTest::addColumn<qint64>("videoStartUs");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<bool>("cursorFailed");

    // Good input by itself, with one sample on each side of the start, so the rows that use it
    // fail only for the value they change.
    const std::vector<CursorSample> spanning{at(-10, 1, 1), at(10, 2, 2)};
    QTest::newRow("the sampler gave up") << spanning << kVideoStartUs << qint64(1000) << true;
    QTest::newRow("no samples") << std::vector<CursorSample>() << kVideoStartUs << qint64(1000) << false;
    // Nothing tells where the pointer was at time 0.
    QTest::newRow("first sample after the start") << std::vector{at(10, 1, 1)} << kVideoStartUs << qint64(1000)
                                                  << false;
    // The track ends before the video begins, so the state at the start is not carried on through
    // the video.
    QTest::newRow("last sample before the start") << std::vector{at(-10, 1, 1)} << kVideoStartUs << qint64(1000)
                                                  << false;
    QTest::newRow("no video start") << spanning << qint64(0) << qint64(1000) << false;
    QTest::newRow("no duration") << spanning << kVideoStartUs << qint64(0) << false;
}

void CursorTrackDocumentTest::placesNoSamplesItCannotAlign()
{
    QFETCH(std::vector<CursorSample>, samples);
    QFETCH(qint64, videoStartUs);
    QFETCH(qint64, durationMs);
    QFETCH(bool, cursorFailed);

    const CursorTrackDocument document = buildCursorTrackDocument(samples, videoStartUs, durationMs, kCaptureRect,
        VideoRecordingOptions(), cursorFailed, kDigest, QJsonArray());
    QCOMPARE(document.sampleCount, 0);
    // The key has to be there with an empty array; a missing key would give an undefined value and
    // fail the comparison.
    QCOMPARE(documentOf(document).value(QLatin1StringView("samples")), QJsonValue(QJsonArray()));
}

void CursorTrackDocumentTest::describesTheRecording()
{
    // This single sample cannot be aligned, so the test also shows that the other keys are written
    // when there are no samples to place.
    const std::vector samples{at(-10, 1, 1)};
    const auto build = [&](const QJsonArray& events) {
        return documentOf(buildCursorTrackDocument(samples, kVideoStartUs, 4321, kCaptureRect,
            VideoRecordingOptions(), false, kDigest, events));
    };

    const QJsonObject plain = build(QJsonArray());
    // QJsonObject returns its keys sorted, so this list is in alphabetical order and a new key has
    // to be put in at its place.
    QCOMPARE(plain.keys(),
        (QStringList{QStringLiteral("defaultVisible"), QStringLiteral("durationMs"), QStringLiteral("samples"),
            QStringLiteral("sourceHeight"), QStringLiteral("sourceSha256"), QStringLiteral("sourceWidth"),
            QStringLiteral("version")}));
    QCOMPARE(plain.value(QLatin1StringView("version")), QJsonValue(1));
    QCOMPARE(plain.value(QLatin1StringView("sourceWidth")), QJsonValue(1002));
    QCOMPARE(plain.value(QLatin1StringView("sourceHeight")), QJsonValue(602));
    QCOMPARE(plain.value(QLatin1StringView("durationMs")), QJsonValue(4321));
    QCOMPARE(plain.value(QLatin1StringView("sourceSha256")), QJsonValue(QString::fromLatin1(kDigest)));

    const QJsonArray events = arrayOf(R"([{"timeMs":5,"key":16777268,"modifiers":0}])");
    const QJsonObject withEvents = build(events);
    // The seven keys from above and inputEvents. A document without events leaves that key out and
    // stays at version 1; events raise it to 2.
    QCOMPARE(withEvents.size(), 8);
    QCOMPARE(withEvents.value(QLatin1StringView("version")), QJsonValue(2));
    QCOMPARE(withEvents.value(QLatin1StringView("inputEvents")), QJsonValue(events));

    // Compact, as the recorder writes it.
    const QByteArray json =
        buildCursorTrackDocument(samples, kVideoStartUs, 4321, kCaptureRect, {}, false, kDigest, {}).json;
    // None of the values holds a space, so a blank or a line break could come only from indented
    // output.
    QVERIFY(!json.contains(' ') && !json.contains('\n'));
}

// In the first two rows the metadata and the cursor option disagree, which shows that a boolean in
// the metadata wins. Without one the option decides.
void CursorTrackDocumentTest::takesTheDefaultVisibilityFromTheMetadata_data()
{
    QTest::addColumn<QJsonObject>("metadata");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<bool>("defaultVisible");

    QTest::newRow("metadata hides") << QJsonObject{{QStringLiteral("cursor"), false}} << true << false;
    QTest::newRow("metadata shows") << QJsonObject{{QStringLiteral("cursor"), true}} << false << true;
    QTest::newRow("no metadata, cursor on") << QJsonObject() << true << true;
    QTest::newRow("no metadata, cursor off") << QJsonObject() << false << false;
    // The number 1 is not taken for true.
    QTest::newRow("not a boolean") << QJsonObject{{QStringLiteral("cursor"), 1}} << false << false;
}

void CursorTrackDocumentTest::takesTheDefaultVisibilityFromTheMetadata()
{
    QFETCH(QJsonObject, metadata);
    QFETCH(bool, cursor);
    QFETCH(bool, defaultVisible);
    VideoRecordingOptions options;
    options.metadata = metadata;
    options.cursor = cursor;
    const QJsonObject document = documentOf(
        buildCursorTrackDocument({at(0, 1, 1)}, kVideoStartUs, 1000, kCaptureRect, options, false, kDigest, {}));
    QCOMPARE(document.value(QLatin1StringView("defaultVisible")), QJsonValue(defaultVisible));
}

void CursorTrackDocumentTest::readsBackBesideARealVideo_data()
{
    QTest::addColumn<QJsonArray>("inputEvents");
    QTest::newRow("version 1") << QJsonArray();
    QTest::newRow("version 2") << arrayOf(R"([{"timeMs":500,"button":1,"x":10,"y":12}])");
}

// Goes the whole way once: encode a video, build the document for it, write it to the sidecar path
// and read it back. It needs a working ffmpeg with libx264.
void CursorTrackDocumentTest::readsBackBesideARealVideo()
{
    QFETCH(QJsonArray, inputEvents);
    // Removes the video and the sidecar when the test ends, also after a failed check.
    const QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("take.mp4"));
    // The recorded rectangle is 321 x 241; the encoder pads it to even sides.
    const test::ToolRun encoded = test::runTool(QStringLiteral("ffmpeg"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=322x242:rate=30"), QStringLiteral("-t"), QStringLiteral("1"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            video});
    // Stops here with ffmpeg's own messages, or with the note that it was not found, before a
    // missing video can confuse the later checks.
    QVERIFY2(encoded.exitedCleanly, encoded.standardError.constData());

    // Three of the four are left: -5000 becomes 0, 28334 repeats it and is dropped, 61668 becomes
    // 61, and 95002 hides the pointer. The point (320, 240) is the last pixel of the 321 x 241
    // rectangle.
    const std::vector samples{at(-5000, 3, 4), at(28334, 3, 4), at(61668, 320, 240), at(95002, 0, 0, false)};
    // The digest is taken from the finished file, so this has to come after the encoder has
    // exited.
    const CursorTrackDocument document = buildCursorTrackDocument(samples, kVideoStartUs, 1000,
        QRect(0, 0, 321, 241), VideoRecordingOptions(), false, sha256HexOfFile(video), inputEvents);
    QCOMPARE(document.sampleCount, 3);
    QFile sidecar(cursorSidecarPath(video));
    QVERIFY(sidecar.open(QIODevice::WriteOnly) && sidecar.write(document.json) == document.json.size());
    // Closing writes out what QFile still buffers; the reader opens the file by its path and could
    // otherwise find it incomplete.
    sidecar.close();

    VideoCursorTrack track;
    bool defaultVisible = false;
    QString error;
    // The size passed is that of the encoded video, 322 x 242, which the document reaches by
    // rounding 321 x 241 up to even sides.
    QVERIFY2(readCursorSidecar(video, QSize(322, 242), 1000, &track, &defaultVisible, nullptr, &error),
        qPrintable(error));
    // Starts out false above, so true can only have come from the document.
    QVERIFY(defaultVisible);
    QCOMPARE(track.sourceSize, QSize(322, 242));
    QCOMPARE(track.samples.size(), 3);
    QCOMPARE(track.samples.at(1).timeMs, 61);
    QCOMPARE(track.samples.at(1).position, QPointF(320, 240));
    QVERIFY(!track.samples.at(2).visible);
    // None for version 1 and one for version 2, so the reader has to accept both forms.
    QCOMPARE(track.inputEvents.size(), inputEvents.size());
}

ORVANTHELIX_TEST_MAIN(CursorTrackDocumentTest)
#include "tst_cursor_track_document.moc"
