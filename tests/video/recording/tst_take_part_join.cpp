/*
 * Checks how the parts of a take become one video with one cursor sidecar. Most tests give
 * joinTakeParts() two short clips with sidecars in a temporary take directory and examine what it
 * leaves there: the list parts.ffconcat, joined.mp4 and the merged sidecar. An empty result means
 * that the join failed or was cancelled. The limits of the merge are tested on PartSidecarMerge
 * alone, with sidecars written as text and no video. Slow or odd tools are imitated by a script
 * put first in PATH and by a pipe in place of a part.
 */
#include "support/FixtureVideo.h"
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/model/CursorSidecar.h"
#include "video/recording/PartSidecarMerge.h"
#include "video/recording/RecordingMetadata.h"
#include "video/recording/RecordingOptionsComment.h"
#include "video/recording/TakePartJoin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orvanthelix;

namespace {

// A file that is missing or holds no JSON object gives an empty object, so the caller's comparison
// fails on the absent value.
QJsonObject jsonFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// A short write counts as failure. The file is closed on return, so the bytes are there for the
// next reader.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A sidecar of durationMs with samples at 0, 1, 2 … and key events at 0, 1, 2 …
QByteArray sidecarText(qint64 durationMs, int samples, int events, int width = 320, bool defaultVisible = true)
{
    // The version follows the events: 2 with them, 1 without. Times may run past durationMs, as
    // 108,000 samples in a part of 1000 ms reach 107,999 ms, and addPart() still takes them.
    QByteArray text = R"({"version":)" + QByteArray(events > 0 ? "2" : "1") + R"(,"sourceWidth":)"
        + QByteArray::number(width) + R"(,"sourceHeight":240,"durationMs":)" + QByteArray::number(durationMs)
        + R"(,"defaultVisible":)" + (defaultVisible ? "true" : "false") + R"(,"sourceSha256":"0","samples":[)";
    for (int i = 0; i < samples; ++i)
        text += QByteArray(i ? "," : "") + R"({"timeMs":)" + QByteArray::number(i) + R"(,"x":1,"y":1,"visible":true})";
    text += "]";
    // Without events the field is left out altogether, not written as an empty array.
    if (events > 0) {
        text += R"(,"inputEvents":[)";
        for (int i = 0; i < events; ++i)
            text += QByteArray(i ? "," : "") + R"({"timeMs":)" + QByteArray::number(i)
                + R"(,"key":16777268,"modifiers":0})";
        text += "]";
    }
    return text + "}";
}

test::FixtureCursorData cursorData(QSize size, qint64 durationMs, const QJsonArray& events = {})
{
    test::FixtureCursorData data;
    data.sourceSize = size;
    data.durationMs = durationMs;
    data.inputEvents = events;
    return data;
}

// The defaults describe a part that the merge accepts. Rows fill the fields by position, so {1000,
// 1, 0, 322} changes only the width; keep the order when adding a field.
struct SidecarSpec {
    qint64 durationMs = 1000;
    int samples = 1;
    int events = 0;
    int width = 320;
    bool defaultVisible = true;
};

} // namespace

// Lets a table column carry the list through QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<SidecarSpec>)

class TakePartJoinTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void joinsPartsWithoutReencoding();
    void mergesPartsWithoutEventsAsVersion1();
    void mergeKeepsTheSidecarLimits_data();
    void mergeKeepsTheSidecarLimits();
    void acceptsAProbedDurationNearTheSum_data();
    void acceptsAProbedDurationNearTheSum();
    void stopsFfmpegAtItsTimeLimit();
    void readsNoPartOnceCancelled();

private:
    // Two parts of a second each with their sidecars in folder.
    QStringList secondParts(const QString& folder);

    QTemporaryDir m_fixtures;
    // Tests work on copies of this clip, so one of them can replace a part without touching the
    // others' source.
    QString m_second;
};

void TakePartJoinTest::initTestCase()
{
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    m_second = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("second.mp4")), spec);
    QVERIFY(!m_second.isEmpty());
}

QStringList TakePartJoinTest::secondParts(const QString& folder)
{
    QStringList parts;
    for (int i = 0; i < 2; ++i) {
        const QString part = QDir(folder).filePath(QStringLiteral("part-%1.mp4").arg(i));
        // A part that could not be copied or given its sidecar is left out, so a result shorter
        // than two shows the failure.
        if (QFile::copy(m_second, part) && test::writeCursorSidecarFor(part, cursorData(QSize(320, 240), 1000)))
            parts << part;
    }
    return parts;
}

void TakePartJoinTest::joinsPartsWithoutReencoding()
{
    QTemporaryDir take;
    const QJsonObject metadata = test::fixtureRecordingOptions({{"webcam", false}});
    const QList<test::FixtureSound> sounds{{test::kFixtureSystemAudio}, {test::kFixtureMicrophone}};
    // Unequal lengths and one event of a different kind in each part, so that swapped parts or a
    // wrong offset show in the merged times.
    const QList<QPair<int, QJsonArray>> specs{
        {1500, QJsonArray{QJsonObject{{"timeMs", 100}, {"button", 1}, {"x", 10}, {"y", 20}}}},
        {2000, QJsonArray{QJsonObject{{"timeMs", 200}, {"key", 16777268}, {"modifiers", 0}}}}};
    QStringList parts;
    for (const auto& [milliseconds, events] : specs) {
        test::FixtureVideoSpec spec;
        spec.milliseconds = milliseconds;
        spec.sounds = sounds;
        spec.recordingOptions = metadata;
        // The count of parts so far is the next index: part-0.mp4, then part-1.mp4.
        const QString part = take.filePath(QStringLiteral("part-%1.mp4").arg(parts.size()));
        QCOMPARE(test::makeFixtureVideo(part, spec), part);
        QVERIFY(test::writeCursorSidecarFor(part, cursorData(QSize(320, 240), milliseconds, events)));
        parts << part;
    }
    // Taken before the join and compared at the end, to show that joining does not change its
    // source.
    const QByteArray partHash = sha256HexOfFile(parts.at(1));

    VideoRecordingOptions options;
    // Both sounds are switched on to match the two sound streams in the fixture parts.
    options.systemAudio = true;
    options.microphone = true;
    options.metadata = metadata;
    const std::atomic<bool> cancelled = false;
    const QString joined = joinTakeParts(parts, options, QDir(take.path()), cancelled);
    QCOMPARE(joined, take.filePath(QStringLiteral("joined.mp4")));

    QFile list(take.filePath(QStringLiteral("parts.ffconcat")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    // The list names the parts relative to the take directory and gives their lengths in seconds
    // with three decimals: 1500 ms becomes 1.500.
    QCOMPARE(list.readAll(), QByteArray("file part-0.mp4\nduration 1.500\nfile part-1.mp4\nduration 2.000\n"));

    VideoCursorTrack track;
    bool visible = false;
    // The merged track must fit the sum of both parts, 1500 + 2000 = 3500 ms.
    QVERIFY(loadCursorTrack(joined, QSize(320, 240), 3500, &track, &visible, nullptr));
    QCOMPARE(track.samples.size(), 2);
    QCOMPARE(track.samples.at(0).timeMs, 0);
    QCOMPARE(track.samples.at(1).timeMs, 1500);
    QCOMPARE(track.inputEvents.size(), 2);
    QCOMPARE(track.inputEvents.at(0).timeMs, 100);
    QCOMPARE(track.inputEvents.at(0).button, 1);
    // The second part's event lies at 200 ms in its own time and moves by the first part's length:
    // 1500 + 200 = 1700. The first part's event keeps its 100.
    QCOMPARE(track.inputEvents.at(1).timeMs, 1700);
    QCOMPARE(track.inputEvents.at(1).key, 16777268);
    const QJsonObject sidecar = jsonFile(cursorSidecarPath(joined));
    QCOMPARE(sidecar.value("version").toInt(), 2);
    QCOMPARE(sidecar.value("durationMs").toInteger(), 3500);

    // The streams were copied: every frame of both parts, in their codecs,
    // with the options in the comment and the sound streams named.
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"),
        {"-v", "error", "-count_packets", "-show_streams", "-show_format", "-of", "json", joined});
    QVERIFY2(probe.exitedCleanly, probe.standardError.constData());
    const QJsonObject facts = QJsonDocument::fromJson(probe.standardOutput).object();
    const QJsonArray streams = facts.value("streams").toArray();
    // One video stream and the two sounds.
    QCOMPARE(streams.size(), 3);
    QCOMPARE(streams.at(0)["codec_name"].toString(), QStringLiteral("h264"));
    // 105 packets in 3.5 seconds are 30 a second, 45 from the first part and 60 from the second. A
    // frame lost or doubled at the seam would change the count.
    QCOMPARE(streams.at(0)["nb_read_packets"].toString(), QStringLiteral("105"));
    QCOMPARE(streams.at(1)["tags"]["handler_name"].toString(), test::kFixtureSystemAudio);
    QCOMPARE(streams.at(2)["tags"]["handler_name"].toString(), test::kFixtureMicrophone);
    QCOMPARE(facts["format"]["tags"]["comment"].toString(), recordingOptionsComment(metadata));
    QCOMPARE(sha256HexOfFile(parts.at(1)), partHash);
}

void TakePartJoinTest::mergesPartsWithoutEventsAsVersion1()
{
    QTemporaryDir take;
    const QStringList parts = secondParts(take.path());
    QCOMPARE(parts.size(), 2);
    const std::atomic<bool> cancelled = false;
    const QString joined = joinTakeParts(parts, {}, QDir(take.path()), cancelled);
    QVERIFY(!joined.isEmpty());

    const QJsonObject sidecar = jsonFile(cursorSidecarPath(joined));
    QCOMPARE(sidecar.value("version").toInt(), 1);
    QVERIFY(!sidecar.contains("inputEvents"));
    // The same seven fields that sidecarText() writes for a part without events.
    QCOMPARE(sidecar.size(), 7);
    // The hash has to be that of the joined file; one taken over from a part would not match it.
    QCOMPARE(sidecar.value("sourceSha256").toString().toLatin1(), sha256HexOfFile(joined));
    QCOMPARE(sidecar.value("samples").toArray().at(1)["timeMs"].toInteger(), 1000);
}

void TakePartJoinTest::mergeKeepsTheSidecarLimits_data()
{
    QTest::addColumn<QList<SidecarSpec>>("sidecars");
    QTest::addColumn<bool>("accepted");

    // 86,399,000 + 1000 = 86,400,000 ms, exactly 24 hours. The limits apply to the sum, and the
    // exact value is still allowed.
    QTest::addRow("24 hours in all") << QList<SidecarSpec>{{86'399'000}, {1000}} << true;
    QTest::addRow("a millisecond more") << QList<SidecarSpec>{{86'399'000}, {1001}} << false;
    QTest::addRow("216,000 samples") << QList<SidecarSpec>{{1000, 108'000}, {1000, 108'000}} << true;
    // Neither part exceeds 216,000 samples by itself; only the total of 216,001 does.
    QTest::addRow("one sample more") << QList<SidecarSpec>{{1000, 108'000}, {1000, 108'001}} << false;
    QTest::addRow("100,000 events") << QList<SidecarSpec>{{1000, 1, 50'000}, {1000, 1, 50'000}} << true;
    QTest::addRow("one event more") << QList<SidecarSpec>{{1000, 1, 50'000}, {1000, 1, 50'001}} << false;
    // The empty braces stand for a default part of width 320, which the second part then
    // contradicts.
    QTest::addRow("another sourceWidth") << QList<SidecarSpec>{{}, {1000, 1, 0, 322}} << false;
    QTest::addRow("another defaultVisible") << QList<SidecarSpec>{{}, {1000, 1, 0, 320, false}} << false;
}

void TakePartJoinTest::mergeKeepsTheSidecarLimits()
{
    QFETCH(QList<SidecarSpec>, sidecars);
    QFETCH(bool, accepted);

    QTemporaryDir take;
    PartSidecarMerge merge;
    qsizetype samples = 0;
    qsizetype events = 0;
    for (int i = 0; i < sidecars.size(); ++i) {
        const SidecarSpec& spec = sidecars.at(i);
        const QString part = take.filePath(QStringLiteral("part-%1.mp4").arg(i));
        // Only the sidecar is written. addPart() gets the video's path, but the merge works
        // without the video being there.
        QVERIFY(writeFile(cursorSidecarPath(part),
            sidecarText(spec.durationMs, spec.samples, spec.events, spec.width, spec.defaultVisible)));
        const bool last = i + 1 == sidecars.size();
        // Each part but the last must be accepted in every row, so a refusal can only come from
        // what the last one adds to the total.
        QCOMPARE(merge.addPart(part), !last || accepted);
        samples += spec.samples;
        events += spec.events;
    }
    if (accepted) {
        // A made-up hash with the 64 digits of a SHA-256 in hex, as there is no joined video to
        // take one from.
        const QJsonObject merged = merge.mergedSidecar(QByteArray(64, 'a'));
        QCOMPARE(merged.value("samples").toArray().size(), samples);
        // In rows without events the field may be absent; it then reads as an empty array and
        // matches the count of 0.
        QCOMPARE(merged.value("inputEvents").toArray().size(), events);
        QCOMPARE(merged.value("durationMs").toInteger(), merge.durationMs());
    }
}

void TakePartJoinTest::acceptsAProbedDurationNearTheSum_data()
{
    QTest::addColumn<int>("offsetMs");
    QTest::addColumn<bool>("accepted");

    // The tolerance is the same in both directions and includes its edge: 200 ms off passes, 201
    // ms does not.
    QTest::addRow("200 ms longer") << 200 << true;
    QTest::addRow("201 ms longer") << 201 << false;
    QTest::addRow("200 ms shorter") << -200 << true;
    QTest::addRow("201 ms shorter") << -201 << false;
}

void TakePartJoinTest::acceptsAProbedDurationNearTheSum()
{
    QFETCH(int, offsetMs);
    QFETCH(bool, accepted);

    // An ffprobe that reports the joined file offsetMs away from the parts' 2000 ms.
    QTemporaryDir tools;
    const QString standIn = tools.filePath(QStringLiteral("ffprobe"));
    // For an offset of 201 this gives "2.201", for -201 it gives "1.799". Three decimals keep the
    // single millisecond that separates the rows.
    const QByteArray duration = QByteArray::number((2000 + offsetMs) / 1000.0, 'f', 3);
    // The script ignores its arguments and prints the same answer for any file, so the real length
    // of the joined video plays no part.
    QVERIFY(writeFile(standIn,
        "#!/bin/sh\necho '{\"streams\":[{\"codec_type\":\"video\",\"duration\":\"" + duration
            + "\"}],\"format\":{}}'\n"));
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, so that this ffprobe is found first while ffmpeg still comes
    // from its usual place.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    QTemporaryDir take;
    const QStringList parts = secondParts(take.path());
    QCOMPARE(parts.size(), 2);
    const std::atomic<bool> cancelled = false;
    const QString joined = joinTakeParts(parts, {}, QDir(take.path()), cancelled);
    QCOMPARE(!joined.isEmpty(), accepted);
}

void TakePartJoinTest::stopsFfmpegAtItsTimeLimit()
{
    // ffmpeg waits for ever on a part that is a pipe nobody writes.
    QTemporaryDir take;
    QStringList parts = secondParts(take.path());
    QCOMPARE(parts.size(), 2);
    // Only the video is replaced. Its sidecar stays, so the merge finds what it needs and the join
    // gets as far as ffmpeg.
    QVERIFY(QFile::remove(parts.at(0)));
    QCOMPARE(::mkfifo(QFile::encodeName(parts.at(0)).constData(), 0600), 0);

    const std::atomic<bool> cancelled = false;
    TakeJoinTimings timings;
    timings.pollMs = 10;
    // Far below the default a real join needs to be given, so the test sees the limit act within
    // moments.
    timings.ffmpegLimitMs = 100;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(joinTakeParts(parts, {}, QDir(take.path()), cancelled, timings).isEmpty());
    // A wide margin over the 100 ms for slow machines, yet it still fails a join that goes on
    // waiting for the pipe.
    QVERIFY(elapsed.elapsed() < 10000);
    // A join that was stopped must not leave a sidecar for a video that was not completed.
    QVERIFY(!QFileInfo::exists(cursorSidecarPath(take.filePath(QStringLiteral("joined.mp4")))));
}

void TakePartJoinTest::readsNoPartOnceCancelled()
{
    QTemporaryDir take;
    const QStringList parts = secondParts(take.path());
    // Set before the call, so the join has to notice it before its first part and not only while
    // ffmpeg runs.
    const std::atomic<bool> cancelled = true;
    QVERIFY(joinTakeParts(parts, {}, QDir(take.path()), cancelled).isEmpty());
    QVERIFY(!QFileInfo::exists(take.filePath(QStringLiteral("joined.mp4"))));
    // QFileInfo::size() is 0 for a missing file too, so the list may be absent or empty, but no
    // part may have been entered.
    QCOMPARE(QFileInfo(take.filePath(QStringLiteral("parts.ffconcat"))).size(), 0);
}

ORVANTHELIX_TEST_MAIN(TakePartJoinTest)
#include "tst_take_part_join.moc"
