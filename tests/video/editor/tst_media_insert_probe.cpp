// Reading ffprobe's answer about a file to be inserted: which streams a
// track takes, with which ordinals, starts and durations, and what is
// refused.

#include "support/TestMain.h"

#include "video/editor/MediaInsertProbe.h"

using namespace orvanthelix;

namespace {

using Streams = QList<MediaFileStream>;

// Builds an ffprobe-like reply by pasting text, so a caller joining several streams has to supply
// the commas between them, and empty text yields an empty stream array. The default format has a
// duration of 3 s but no start_time, so a row that wants starts shifted passes a format of its
// own.
QByteArray answer(const QByteArray& streams, const QByteArray& format = R"({"duration": "3.000000"})")
{
    return R"({"streams": [)" + streams + R"(], "format": )" + format + "}";
}

// Joined with kCover below, which is a video stream too, this shows that attached_pic alone
// separates a picture from a cover.
const QByteArray kVideo = R"({"codec_type": "video", "start_time": "0.000000", "duration": "3.000000",
    "disposition": {"attached_pic": 0}})";
const QByteArray kCover = R"({"codec_type": "video", "start_time": "0.000000", "duration": "0.040000",
    "disposition": {"attached_pic": 1}})";
// Its 2.5 s differ from the format's 3 s on purpose: an expected 2500 proves that a stream's own
// duration goes before the format's.
const QByteArray kAudio = R"({"codec_type": "audio", "start_time": "0.000000", "duration": "2.500000",
    "disposition": {"attached_pic": 0}})";

} // namespace

namespace orvanthelix {
// QCOMPARE finds this overload through the argument's namespace, which is why it stands in
// orvanthelix. A failing row then prints ordinal, start and duration, such as "1 @0 +2500". QTest
// frees the text with delete[], hence qstrdup.
char* toString(const MediaFileStream& stream)
{
    return qstrdup(QByteArray::number(stream.streamIndex) + " @" + QByteArray::number(stream.startMs) + " +"
        + QByteArray::number(stream.durationMs));
}
} // namespace orvanthelix

// The macro has to stand at global scope, and the type needs it to travel through a test column.
Q_DECLARE_METATYPE(MediaInsertProblem)

class MediaInsertProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theArgumentsOpenAUsersFile();
    void reads_data();
    void reads();
};

void MediaInsertProbeTest::theArgumentsOpenAUsersFile()
{
    const QStringList arguments = mediaInsertProbeArguments(QStringLiteral("/media/a.mp4"));
    QCOMPARE(arguments.constLast(), QStringLiteral("/media/a.mp4"));
    const qsizetype protocols = arguments.indexOf(QStringLiteral("-protocol_whitelist"));
    // This has to come before the next line: a missing option gives -1, and at(-1 + 1) would
    // quietly look at the first argument instead.
    QVERIFY(protocols >= 0);
    QCOMPARE(arguments.at(protocols + 1), QStringLiteral("file"));
    QVERIFY(arguments.contains(QStringLiteral("-format_whitelist")));
    QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-of")) + 1), QStringLiteral("json"));
}

// Column names and types must match the QFETCH calls in reads(). Expected streams are written as
// ordinal, start and duration, both times in milliseconds.
void MediaInsertProbeTest::reads_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("audioTrack");
    QTest::addColumn<Streams>("expected");
    QTest::addColumn<MediaInsertProblem>("problem");

    const auto none = MediaInsertProblem::None;
    const auto noStream = MediaInsertProblem::NoStreamOfKind;
    const auto invalid = MediaInsertProblem::InvalidDuration;

    // A video track takes the picture together with its sounds. Ordinals count within each kind,
    // so the first sound is 0 again although it is the third stream of the file.
    QTest::newRow("a picture, a cover and two sounds into a video track")
        << answer(kVideo + "," + kCover + "," + kAudio + "," + kAudio) << false
        << Streams{{0, 0, 3000}, {0, 0, 2500}, {1, 0, 2500}} << none;
    // An audio track takes just the first sound, even where the file has two.
    QTest::newRow("the same into an audio track")
        << answer(kVideo + "," + kCover + "," + kAudio + "," + kAudio) << true << Streams{{0, 0, 2500}} << none;
    // The cover is not taken but still uses up video ordinal 0, so the real picture behind it is
    // 1. Skipping it in the count would point at the wrong stream.
    QTest::newRow("a cover first counts") << answer(kCover + "," + kVideo) << false << Streams{{1, 0, 3000}}
                                          << none;
    QTest::newRow("a cover alone is no picture") << answer(kCover) << false << Streams{} << noStream;
    QTest::newRow("streams of other types are not counted")
        << answer(R"({"codec_type": "data"},{"codec_type": "subtitle"},)" + kAudio) << true
        << Streams{{0, 0, 2500}} << none;
    // Starts are relative to the format's start: 2.0 s - 1.5 s gives 500 ms.
    QTest::newRow("a start after the format's")
        << answer(R"({"codec_type": "audio", "start_time": "2.0", "duration": "1.0"})",
               R"({"start_time": "1.5", "duration": "4.0"})")
        << true << Streams{{0, 500, 1000}} << none;
    // 1.0 s - 1.5 s would be -500 ms, which is raised to 0; the duration is not shortened for it.
    QTest::newRow("a start before the format's counts as 0")
        << answer(R"({"codec_type": "audio", "start_time": "1.0", "duration": "1.0"})",
               R"({"start_time": "1.5", "duration": "4.0"})")
        << true << Streams{{0, 0, 1000}} << none;
    // The format's end stands in for the missing duration: 4.0 s less the start of 1.0 s leaves
    // 3000 ms.
    QTest::newRow("without a duration of its own")
        << answer(R"({"codec_type": "audio", "start_time": "1.0"})", R"({"duration": "4.0"})") << true
        << Streams{{0, 1000, 3000}} << none;
    QTest::newRow("an unreadable start") << answer(R"({"codec_type": "audio", "start_time": "N/A",
        "duration": "1.0"})") << true << Streams{{0, 0, 1000}} << none;
    // 1.5 ms goes up to 2 and 1000.4 ms goes down to 1000, so cutting off the fraction would fail
    // on the start.
    QTest::newRow("rounded to the nearest millisecond")
        << answer(R"({"codec_type": "audio", "start_time": "0.0015", "duration": "1.0004"})",
               R"({"duration": "2.0"})")
        << true << Streams{{0, 2, 1000}} << none;
    // The limit of 24 hours is inclusive: 86400000 ms passes, and the next row with one
    // millisecond more is refused.
    QTest::newRow("a whole day") << answer(R"({"codec_type": "audio", "duration": "86400.000"})") << true
                                 << Streams{{0, 0, 86400000}} << none;
    QTest::newRow("a day and a millisecond") << answer(R"({"codec_type": "audio", "duration": "86400.001"})")
                                             << true << Streams{} << invalid;
    QTest::newRow("no duration anywhere") << answer(R"({"codec_type": "audio"})", "{}") << true << Streams{}
                                          << invalid;
    // The first sound is fine, but 90000 s exceeds the day's 86400 s, and one such stream refuses
    // the file even for an audio track, which would take just the first sound.
    QTest::newRow("a later sound too long refuses the file")
        << answer(kAudio + R"(,{"codec_type": "audio", "duration": "90000"})") << true << Streams{{0, 0, 2500}}
        << invalid;
    QTest::newRow("no sound for an audio track") << answer(kVideo) << true << Streams{} << noStream;
    QTest::newRow("no picture for a video track") << answer(kAudio) << false << Streams{} << noStream;
    QTest::newRow("no streams") << answer("") << false << Streams{} << noStream;
    // Valid JSON whose root is an array, and below text that is no JSON at all, end as a file
    // without a fitting stream rather than as an error of their own.
    QTest::newRow("no object") << QByteArray("[1, 2]") << false << Streams{} << noStream;
    QTest::newRow("no JSON") << QByteArray("Invalid data found") << true << Streams{} << noStream;
}

// The streams are compared only when nothing was refused, so the list in a refused row has no
// effect on the result.
void MediaInsertProbeTest::reads()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, audioTrack);
    QFETCH(Streams, expected);
    QFETCH(MediaInsertProblem, problem);
    const MediaInsertStreams read = readMediaInsertProbe(answer, audioTrack);
    QCOMPARE(read.problem, problem);
    if (problem == MediaInsertProblem::None)
        QCOMPARE(read.streams, expected);
}

ORVANTHELIX_TEST_MAIN(MediaInsertProbeTest)
#include "tst_media_insert_probe.moc"
