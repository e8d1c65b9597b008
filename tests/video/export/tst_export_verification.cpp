/*
 * Checks the functions that decide from ffprobe's JSON whether an exported GIF or MP4 is what was
 * asked for. A real GIF is made with ffmpeg and probed once; its answer stays in the test object,
 * and the table rows verify edited copies of it, so that a refused row differs from a fitting
 * answer in one point. MP4 answers are built from size, length and sound, or written by hand. Both
 * tools have to be runnable, since Qt Test skips the other tests when initTestCase() fails.
 */
#include "support/TestMain.h"

#include "ProbeAnswers.h"
#include "video/recording/FfmpegRun.h"

#include "video/export/ExportVerification.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orvanthelix;

namespace {

using JsonEdit = std::function<void(QJsonObject& format, QJsonObject& stream, QJsonArray& streams)>;

// Hands the parts of the answer to edit and joins them again. Qt's JSON classes are values, so
// format and stream are copies, and changes to them would be lost without the assignments after
// the call. stream replaces entry 0, whatever edit put there.
QByteArray edited(const QByteArray& answer, const JsonEdit& edit)
{
    QJsonObject root = QJsonDocument::fromJson(answer).object();
    QJsonObject format = root.value(QLatin1String("format")).toObject();
    QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    QJsonObject stream = streams.at(0).toObject();
    edit(format, stream, streams);
    // The "no stream" row empties the array, and then there is no entry 0 to write to.
    if (!streams.isEmpty())
        streams[0] = stream;
    root[QLatin1String("format")] = format;
    root[QLatin1String("streams")] = streams;
    return QJsonDocument(root).toJson();
}

} // namespace

Q_DECLARE_METATYPE(JsonEdit)

class ExportVerificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void gifMadeByFfmpegPasses();
    void gifAnswers_data();
    void gifAnswers();
    void mp4Tolerance();
    void mp4Answers_data();
    void mp4Answers();

private:
    // Lives as long as the test object, so the GIF is still there when gifMadeByFfmpegPasses()
    // probes it again.
    QTemporaryDir m_folder;
    QByteArray m_gifAnswer;
};

void ExportVerificationTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString gif = m_folder.filePath(QStringLiteral("range.gif"));
    // 15 frames per second for 2 s make the 30 frames that the GIF checks count on.
    const test::ToolRun made = test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=15", "-t", "2", "-f", "gif", gif});
    QVERIFY2(made.exitedCleanly, made.standardError.constData());
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), gifProbeArguments(gif));
    QVERIFY2(probe.exitedCleanly, probe.standardError.constData());
    // edited() works on a parsed copy, so the rows don't influence each other.
    m_gifAnswer = probe.standardOutput;
}

void ExportVerificationTest::gifMadeByFfmpegPasses()
{
    // 0..2000 ms at 15 frames per second: 30 packets, 1.980..2.020 s.
    QVERIFY2(verifyGifProbe(m_gifAnswer, QSize(320, 180), VideoGifOptions{0, 2000, 320, 15, true}),
        m_gifAnswer.constData());
    QVERIFY(!verifyGifProbe(m_gifAnswer, QSize(320, 181), VideoGifOptions{0, 2000, 320, 15, true}));
    // 14 frames per second would promise 28 packets, but the file has 30.
    QVERIFY(!verifyGifProbe(m_gifAnswer, QSize(320, 180), VideoGifOptions{0, 2000, 320, 14, true}));

    // Only a GIF is read as one: the same file as an MP4 is refused by ffprobe.
    const test::ToolRun asMp4 = test::runTool(QStringLiteral("ffprobe"),
        QStringList{"-v", "error", "-protocol_whitelist", "file", "-f", "mp4",
            m_folder.filePath(QStringLiteral("range.gif"))});
    QVERIFY(!asMp4.exitedCleanly);
}

void ExportVerificationTest::gifAnswers_data()
{
    QTest::addColumn<JsonEdit>("edit");
    QTest::addColumn<bool>("passes");

    // The edit keeps only the pointer and runs later, in gifAnswers(). That works because the rows
    // pass string literals; the data of a temporary would be gone by then.
    const auto duration = [](const char* seconds) {
        return JsonEdit([seconds](QJsonObject& format, QJsonObject&, QJsonArray&) {
            format[QLatin1String("duration")] = QString::fromLatin1(seconds);
        });
    };
    // Both ends of 2000 ± 20 ms still pass, and one millisecond further is refused.
    QTest::addRow("2.020 s") << duration("2.020000") << true;
    QTest::addRow("1.980 s") << duration("1.980000") << true;
    QTest::addRow("2.021 s") << duration("2.021000") << false;
    QTest::addRow("1.979 s") << duration("1.979000") << false;
    QTest::addRow("no number") << duration("N/A") << false;
    QTest::addRow("infinite") << duration("inf") << false;
    // ffprobe writes the duration as a JSON string and the width as a number. The type counts too,
    // here and in "width as a text".
    QTest::addRow("duration as a number") << JsonEdit([](QJsonObject& format, QJsonObject&, QJsonArray&) {
        format[QLatin1String("duration")] = 2.0;
    }) << false;
    QTest::addRow("another format") << JsonEdit([](QJsonObject& format, QJsonObject&, QJsonArray&) {
        format[QLatin1String("format_name")] = QStringLiteral("apng");
    }) << false;
    // Appends a copy of the first stream, so two fitting streams are refused as well.
    QTest::addRow("a second stream") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray& streams) {
        streams.append(stream);
    }) << false;
    QTest::addRow("no stream") << JsonEdit([](QJsonObject&, QJsonObject&, QJsonArray& streams) {
        streams = QJsonArray();
    }) << false;
    // Unlike the length, the packet count has no tolerance: one more than 30 fails.
    QTest::addRow("31 packets") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray&) {
        stream[QLatin1String("nb_read_packets")] = QStringLiteral("31");
    }) << false;
    // ffprobe gives this key only when told to count packets; its absence must not pass as a
    // match.
    QTest::addRow("packets not counted") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray&) {
        stream.remove(QLatin1String("nb_read_packets"));
    }) << false;
    QTest::addRow("another codec") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray&) {
        stream[QLatin1String("codec_name")] = QStringLiteral("png");
    }) << false;
    QTest::addRow("no picture") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray&) {
        stream[QLatin1String("codec_type")] = QStringLiteral("data");
    }) << false;
    QTest::addRow("width as a text") << JsonEdit([](QJsonObject&, QJsonObject& stream, QJsonArray&) {
        stream[QLatin1String("width")] = QStringLiteral("320");
    }) << false;
}

void ExportVerificationTest::gifAnswers()
{
    QFETCH(JsonEdit, edit);
    QFETCH(bool, passes);
    QCOMPARE(verifyGifProbe(edited(m_gifAnswer, edit), QSize(320, 180), VideoGifOptions{0, 2000, 320, 15, true}),
        passes);
}

void ExportVerificationTest::mp4Tolerance()
{
    // Three segments at 30 frames per second: round(1000 / 30 × 5) + 100.
    QCOMPARE(mp4DurationToleranceMs(30, 3), 267);
    // The number of frame lengths is the segment count plus two: 4 × 33.3 = 133.3, so 133 + 100.
    QCOMPARE(mp4DurationToleranceMs(30, 2), 233);
    QCOMPARE(mp4DurationToleranceMs(24, 1), 225); // 125 exactly
    QCOMPARE(mp4DurationToleranceMs(8, 1), 475);  // 375 exactly
    // 3 × 62.5 = 187.5 becomes 188, plus 100.
    QCOMPARE(mp4DurationToleranceMs(16, 1), 288); // 187.5 rounds away from zero
}

void ExportVerificationTest::mp4Answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("passes");
    // Separates an answer that could not be used at all from one that was read but does not match.
    QTest::addColumn<bool>("parserMessage");

    // Promised: 3 segments of 3000 ms in all, 1920 × 1080 with sound, 30 fps.
    QTest::addRow("as promised") << test::mp4ProbeAnswer(QSize(1920, 1080), 3.0, true) << true << false;
    // 267 ms is the tolerance for three segments at 30 fps from mp4Tolerance(); it holds in both
    // directions and includes its limit.
    QTest::addRow("267 ms longer") << test::mp4ProbeAnswer(QSize(1920, 1080), 3.267, true) << true << false;
    QTest::addRow("268 ms longer") << test::mp4ProbeAnswer(QSize(1920, 1080), 3.268, true) << false << false;
    QTest::addRow("267 ms shorter") << test::mp4ProbeAnswer(QSize(1920, 1080), 2.733, true) << true << false;
    // 1088 is 1080 rounded up to whole blocks of 16 pixels, a near miss that still has to fail.
    QTest::addRow("1920 × 1088") << test::mp4ProbeAnswer(QSize(1920, 1088), 3.0, true) << false << false;
    QTest::addRow("no sound") << test::mp4ProbeAnswer(QSize(1920, 1080), 3.0, false) << false << false;
    // Valid JSON without a video stream sets the message just like text that is no JSON.
    QTest::addRow("no video at all") << QByteArray("{\"streams\": [], \"format\": {}}") << false << true;
    QTest::addRow("no JSON") << QByteArray("Invalid data found when processing input") << false << true;
}

void ExportVerificationTest::mp4Answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, passes);
    QFETCH(bool, parserMessage);

    // Filled beforehand, so the check below also shows that the message is cleared when the answer
    // could be read.
    QString message = QStringLiteral("stale");
    QCOMPARE(verifyMp4Probe(answer, Mp4Expectation{3000, QSize(1920, 1080), true, 30, 3}, &message), passes);
    QCOMPARE(!message.isEmpty(), parserMessage);

    // Sound where none was promised fails as well.
    if (passes)
        QVERIFY(!verifyMp4Probe(answer, Mp4Expectation{3000, QSize(1920, 1080), false, 30, 3}));
}

ORVANTHELIX_TEST_MAIN(ExportVerificationTest)
#include "tst_export_verification.moc"
