// The gaming ring's history in a real folder: the segment list ffmpeg keeps
// rewriting, how far complete history reaches, what falls out of it, and
// the storage limit of a run.

#include "support/TestMain.h"

#include "platform/windows/GamingRingHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace orvanthelix;
using windows::RingHistory;
using windows::RingHistoryError;
using windows::RingSegment;

namespace {

// Session start in microseconds. Segment times are seconds counted from this point, so 5033333
// microseconds later is 5.033333 s.
constexpr qint64 kStart = 1798761600000000;
constexpr int kLinked = -1; // a segment file that is a symbolic link

// Pads the number to nine digits, the form "ring-%09d.mp4" produces: 7 becomes ring-000000007.mp4.
QString segmentName(int number)
{
    return QStringLiteral("ring-%1.mp4").arg(number, 9, 10, QLatin1Char('0'));
}

// The times are passed as text so that a row controls their exact spelling. The newline at the end
// matters: the reader takes a line only once it is there.
QByteArray listLine(int number, const char* start, const char* end)
{
    return segmentName(number).toUtf8() + ',' + start + ',' + end + '\n';
}

// Opening with WriteOnly empties an existing file first, so a second call replaces the size
// instead of adding to it. The content is filler and no playable video.
bool writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'v')) == size;
}

// Stretches of two seconds each, one file apiece.
QList<RingSegment> stretches(const QString& folder, const QString& pattern, int count)
{
    QList<RingSegment> list;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QLatin1Char('/') + pattern.arg(i, 9, 10, QLatin1Char('0'));
        // A failed write returns an empty list, which callers can detect by its size instead of
        // working with only some of the files.
        if (!writeFile(path, 200))
            return {};
        list.append({path, 2.0 * i, 2.0 * i + 2});
    }
    return list;
}

} // namespace

// Lets the error type be used as a column of test data, which QTest stores in a QVariant.
Q_DECLARE_METATYPE(RingHistoryError)

class GamingRingHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void segmentList_data();
    void segmentList();
    void aBrokenListIsReadAgainWhole();
    void theListFileIsBounded();
    void soundChunksCountFromTheSessionStart();

    void availableEnd_data();
    void availableEnd();
    void pruneCutoff_data();
    void pruneCutoff();
    void pruneDeletesOnlyWhatEndedBeforeTheCutoff();
    void aFileThatStaysStopsItsList();

    void storageBudget();

private:
    // Feeds a history the segments of stretches ending at the given times.
    RingHistory historyEnding(const QList<double>& videoEnds, const QList<double>& audioEnds);

    // Held by pointer so that init() can replace the folder; destroying the old one removes its
    // files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test calls this before each test function and also before each data row, so no segment file
// of one row can satisfy the next.
void GamingRingHistoryTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void GamingRingHistoryTest::segmentList_data()
{
    QTest::addColumn<QByteArrayList>("takes"); // list texts as ffmpeg rewrites them
    QTest::addColumn<QList<int>>("fileSizes"); // of segment 0, 1, …
    QTest::addColumn<RingHistoryError>("error"); // of the last take
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("lastIndex");

    QByteArray upToSix;
    for (int i = 0; i < 6; ++i)
        upToSix += listLine(i, QByteArray::number(2 * i).constData(), QByteArray::number(2 * i + 2).constData());
    const QList<int> eightFiles(8, 200);

    // The start may differ a little from the previous end: 14.0 against 14.05 is off by 0.05 s and
    // accepted. The second text repeats the first seven entries, which must not be added again.
    QTest::addRow("segment 7 from 14.0 after 6 ended at 14.05")
        << QByteArrayList{upToSix + listLine(6, "12.0", "14.05"),
               upToSix + listLine(6, "12.0", "14.05") + listLine(7, "14.0", "16.0")}
        << eightFiles << RingHistoryError::None << 8 << 7;
    // Here the gap is 0.1 s, from 13.90 to 14.0, and that breaks the history. The seven segments
    // before the break are kept, so the last index stays at 6.
    QTest::addRow("after 6 ended at 13.90")
        << QByteArrayList{upToSix + listLine(6, "12.0", "13.90") + listLine(7, "14.0", "16.0")} << eightFiles
        << RingHistoryError::NotContiguous << 7 << 6;
    // Only the file name in the list counts. The segment is looked up in the folder handed to
    // takeSegmentList, and segmentList() compares the resulting path with that folder.
    QTest::addRow("a quoted full path with backslashes")
        << QByteArrayList{"\"C:\\Users\\Spieler\\AppData\\Local\\Temp\\ring-000000000.mp4\",0.000000,2.016667\n"}
        << QList<int>{200} << RingHistoryError::None << 1 << 0;
    QTest::addRow("a quoted path with slashes and blanks around")
        << QByteArrayList{"  \"/tmp/ring-a/ring-000000000.mp4\",0.05,2.0  \n"} << QList<int>{200}
        << RingHistoryError::None << 1 << 0;
    // History must begin with segment 0 even if the file for number 1 exists, otherwise its start
    // would be missing without notice.
    QTest::addRow("a first number above 0") << QByteArrayList{listLine(1, "0", "2")} << QList<int>{200, 200}
                                            << RingHistoryError::NotContiguous << 0 << -1;
    QTest::addRow("a number skipped") << QByteArrayList{listLine(0, "0", "2") + listLine(2, "2", "4")}
                                      << QList<int>(3, 200) << RingHistoryError::NotContiguous << 1 << 0;
    // ffmpeg may be caught in the middle of writing. A last line without its newline is neither an
    // error nor a segment, because "4" could still become "4.05"; the next row shows it taken on a
    // later read.
    QTest::addRow("an unfinished line waits")
        << QByteArrayList{listLine(0, "0", "2") + "ring-000000001.mp4,2,4"} << QList<int>{200, 200}
        << RingHistoryError::None << 1 << 0;
    QTest::addRow("and is taken once complete")
        << QByteArrayList{listLine(0, "0", "2") + "ring-000000001.mp4,2,4", listLine(0, "0", "2") + listLine(1, "2", "4")}
        << QList<int>{200, 200} << RingHistoryError::None << 2 << 1;
    // The list has a limited length, so old entries vanish from it. The history keeps what it has
    // already taken: entry 1 is recognised, entry 2 is added, and segment 0 remains.
    QTest::addRow("older entries fall out of the list")
        << QByteArrayList{listLine(0, "0", "2") + listLine(1, "2", "4"), listLine(1, "2", "4") + listLine(2, "4", "6")}
        << QList<int>(3, 200) << RingHistoryError::None << 3 << 2;
    // A file must be larger than 128 bytes to count as a segment. This row and the next sit on
    // both sides of that limit.
    QTest::addRow("128 bytes") << QByteArrayList{listLine(0, "0", "2")} << QList<int>{128}
                               << RingHistoryError::SegmentUnavailable << 0 << -1;
    QTest::addRow("129 bytes") << QByteArrayList{listLine(0, "0", "2")} << QList<int>{129} << RingHistoryError::None
                               << 1 << 0;
    QTest::addRow("a missing file") << QByteArrayList{listLine(0, "0", "2")} << QList<int>{}
                                    << RingHistoryError::SegmentUnavailable << 0 << -1;
    // The link is refused although the file it points to has 200 bytes, enough for an ordinary
    // segment.
    QTest::addRow("a linked file") << QByteArrayList{listLine(0, "0", "2")} << QList<int>{kLinked}
                                   << RingHistoryError::SegmentUnavailable << 0 << -1;
    QTest::addRow("a reversed range") << QByteArrayList{listLine(0, "2", "1.5")} << QList<int>{200}
                                      << RingHistoryError::NotContiguous << 0 << -1;
    // A segment with equal start and end adds nothing to the history, yet its number is used up:
    // one segment, last index 1. It must still be next in turn, which the following row checks by
    // leaving out number 1.
    QTest::addRow("ffmpeg's empty last segment") << QByteArrayList{listLine(0, "0", "2") + listLine(1, "2", "2")}
                                                 << QList<int>{200, 200} << RingHistoryError::None << 1 << 1;
    QTest::addRow("an empty segment out of turn") << QByteArrayList{listLine(0, "0", "2") + listLine(2, "2", "2")}
                                                  << QList<int>(3, 200) << RingHistoryError::NotContiguous << 1 << 0;
    // A segment may not last longer than 5 s, although the ring cuts every 2 s.
    QTest::addRow("longer than 5 s") << QByteArrayList{listLine(0, "0", "5.01")} << QList<int>{200}
                                     << RingHistoryError::NotContiguous << 0 << -1;
    // Each line misses the expected form in its own way: no entry at all, eight digits instead of
    // nine, a fourth field, a time with two dots, and a sound file's name. Such lines are skipped
    // without an error, unlike a well-formed entry that breaks the order.
    QTest::addRow("other lines are ignored")
        << QByteArrayList{"ffconcat version 1.0\nring-00000000.mp4,0,2\nring-000000000.mp4,0,2,3\n"
                          "ring-000000000.mp4,1.2.3,2\naudio-000000000.wav,0,2\n"}
        << QList<int>{200} << RingHistoryError::None << 0 << -1;
}

void GamingRingHistoryTest::segmentList()
{
    QFETCH(QByteArrayList, takes);
    QFETCH(QList<int>, fileSizes);
    QFETCH(RingHistoryError, error);
    QFETCH(int, segments);
    QFETCH(int, lastIndex);

    const QString folder = m_folder->path();
    for (int i = 0; i < fileSizes.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + segmentName(i);
        // Checked before writing because -1 is a marker and not a size. The real file gets another
        // name, so the segment's own name is nothing but a link.
        if (fileSizes.at(i) == kLinked) {
            QVERIFY(writeFile(path + QStringLiteral(".real"), 200));
            QVERIFY(QFile::link(path + QStringLiteral(".real"), path));
        } else {
            QVERIFY(writeFile(path, fileSizes.at(i)));
        }
    }
    RingHistory history;
    RingHistoryError last = RingHistoryError::None;
    // One history takes all the texts in turn, as it would while ffmpeg rewrites the list. Only
    // the last result is kept for the comparison.
    for (const QByteArray& text : takes)
        last = history.takeSegmentList(text, folder);
    QCOMPARE(last, error);
    QCOMPARE(history.videoSegments().size(), segments);
    QCOMPARE(history.lastSegmentIndex(), qint64(lastIndex));
    for (int i = 0; i < segments; ++i) {
        const RingSegment& segment = history.videoSegments().at(i);
        QCOMPARE(segment.path, folder + QLatin1Char('/') + segmentName(i));
        QVERIFY(segment.startSeconds < segment.endSeconds);
    }
}

void GamingRingHistoryTest::aBrokenListIsReadAgainWhole()
{
    const QString folder = m_folder->path();
    // 100 bytes is below the least size a segment must have, so the entry is well formed but its
    // file is not ready yet.
    QVERIFY(writeFile(folder + QLatin1Char('/') + segmentName(0), 100));
    RingHistory history;
    const QByteArray list = listLine(0, "0", "2");
    QCOMPARE(history.takeSegmentList(list, folder), RingHistoryError::SegmentUnavailable);
    // The same text is not taken for known: it fails again until the file is complete.
    QCOMPARE(history.takeSegmentList(list, folder), RingHistoryError::SegmentUnavailable);
    QVERIFY(writeFile(folder + QLatin1Char('/') + segmentName(0), 300));
    QCOMPARE(history.takeSegmentList(list, folder), RingHistoryError::None);
    QCOMPARE(history.videoSegments().size(), 1);
}

void GamingRingHistoryTest::theListFileIsBounded()
{
    const QString folder = m_folder->path();
    QVERIFY(writeFile(folder + QLatin1Char('/') + segmentName(0), 200));
    QFile list(folder + QStringLiteral("/segments.csv"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    QByteArray text = listLine(0, "0", "2");
    // Blank lines fill the text up to exactly the cap without adding entries. Written with one
    // more newline the file is over it by a single byte, and the resize further down cuts that
    // byte off again.
    text += QByteArray(RingHistory::kMaxSegmentListBytes - text.size(), '\n');
    QCOMPARE(list.write(text + '\n'), text.size() + 1);
    list.close();

    RingHistory history;
    QCOMPARE(history.readSegmentList(folder), RingHistoryError::None);
    QVERIFY(history.videoSegments().isEmpty()); // one byte over the cap: left for later
    QVERIFY(list.resize(text.size()));
    QCOMPARE(history.readSegmentList(folder), RingHistoryError::None);
    QCOMPARE(history.videoSegments().size(), 1);
    // A list that does not exist is no error, just as one that is too large is none; the history
    // simply stays as it was.
    QCOMPARE(history.readSegmentList(QStringLiteral("/nonexistent")), RingHistoryError::None);
}

void GamingRingHistoryTest::soundChunksCountFromTheSessionStart()
{
    RingHistory history;
    // Chunk times arrive in microseconds of absolute time and are stored as seconds from the
    // session start. The first chunk began 250000 microseconds early and so gets -0.25, which must
    // not be cut to 0, or its sound would shift.
    history.addAudioChunks({{QStringLiteral("/s/audio-000000000.wav"), kStart - 250000, kStart + 1750000},
                               {QStringLiteral("/s/audio-000000001.wav"), kStart + 1750000, kStart + 3750000}},
        kStart);
    QCOMPARE(history.audioChunks().size(), 2);
    QCOMPARE(history.audioChunks().at(0).startSeconds, -0.25);
    QCOMPARE(history.audioChunks().at(1).startSeconds, 1.75);
    QCOMPARE(history.audioChunks().at(1).endSeconds, 3.75);
}

void GamingRingHistoryTest::availableEnd_data()
{
    QTest::addColumn<qint64>("lastVideo");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<qint64>("lastCamera");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("expected");

    const qint64 now = kStart + 10000000;
    // A last frame time of 0 means none has arrived yet. Nothing is available then and the end
    // falls back to the session start, for a missing camera frame as much as for a missing
    // picture.
    QTest::addRow("no picture yet") << qint64(0) << false << qint64(0) << 30 << now << kStart;
    QTest::addRow("no camera frame yet") << kStart + 5000000 << true << qint64(0) << 30 << now << kStart;
    // The newest frame is shown for one frame's length: 1000000 / 30 is 33333 whole microseconds,
    // added to 5000000.
    QTest::addRow("one frame past the newest") << kStart + 5000000 << false << qint64(0) << 30 << now
                                               << kStart + 5033333;
    // The slower stream decides. The camera at 4000000 plus 1000000 / 60 = 16666 gives 4016666,
    // although the picture already reaches 5 s.
    QTest::addRow("the camera behind") << kStart + 5000000 << true << kStart + 4000000 << 60 << now
                                       << kStart + 4016666;
    // A frame stamped ahead of the clock would put the end in the future, so the result is held at
    // the current time.
    QTest::addRow("never past now") << now + 400000 << false << qint64(0) << 30 << now << now;
}

void GamingRingHistoryTest::availableEnd()
{
    QFETCH(qint64, lastVideo);
    QFETCH(bool, camera);
    QFETCH(qint64, lastCamera);
    QFETCH(int, fps);
    QFETCH(qint64, now);
    QFETCH(qint64, expected);
    QCOMPARE(windows::availableEndUs(kStart, lastVideo, camera, lastCamera, fps, now), expected);
}

// Builds segments and chunks two seconds long, each starting at its end minus 2. QVERIFY cannot be
// used in a function that returns a value, so failures go unreported here and the caller compares
// the number of segments.
RingHistory GamingRingHistoryTest::historyEnding(const QList<double>& videoEnds, const QList<double>& audioEnds)
{
    // Chunks come by arrival; the list reader is fed for the picture.
    RingHistory history;
    QList<windows::SystemAudioSegment> chunks;
    for (const double end : audioEnds)
        chunks.append({QStringLiteral("/s/audio.wav"), kStart + qint64((end - 2) * 1e6), kStart + qint64(end * 1e6)});
    history.addAudioChunks(chunks, kStart);
    QByteArray list;
    for (int i = 0; i < videoEnds.size(); ++i) {
        writeFile(m_folder->filePath(segmentName(i)), 200);
        list += listLine(i, QByteArray::number(videoEnds.at(i) - 2).constData(),
            QByteArray::number(videoEnds.at(i)).constData());
    }
    history.takeSegmentList(list, m_folder->path());
    return history;
}

void GamingRingHistoryTest::pruneCutoff_data()
{
    QTest::addColumn<int>("videoSegments"); // ending at 2, 4, …
    QTest::addColumn<int>("audioChunks");   // likewise
    QTest::addColumn<bool>("systemAudio");
    QTest::addColumn<double>("available");
    QTest::addColumn<bool>("ringFinished");
    QTest::addColumn<QList<double>>("pending");
    QTest::addColumn<double>("expected");

    const double infinity = std::numeric_limits<double>::infinity();
    // The segments reach 100 s, less than the 100.5 s available, so 100 counts. From it go the 60
    // s to keep and another 4 s: 100 - 64 = 36.
    QTest::addRow("60 s kept of 100 s") << 50 << 0 << false << 100.5 << false << QList<double>{} << 36.0;
    // A clip still waiting to be saved holds back the cutoff: the smaller of 36 and 20 applies.
    QTest::addRow("a clip pending at 20 s") << 50 << 0 << false << 100.5 << false << QList<double>{20.0} << 20.0;
    // The available end of 90 s is below the segments' 100 s and takes over: 90 - 64 = 26.
    QTest::addRow("the picture ahead of its segments") << 50 << 0 << false << 90.0 << false << QList<double>{}
                                                       << 26.0;
    // With system sound on, the chunks must reach as far too. Forty of them end at 80 s, so the
    // cutoff is 80 - 64 = 16.
    QTest::addRow("sound further behind") << 50 << 40 << true << 100.5 << false << QList<double>{} << 16.0;
    // System sound is expected but none has arrived, so nothing may be dropped yet; the same holds
    // with no picture segment at all.
    QTest::addRow("system sound without a chunk") << 50 << 0 << true << 100.5 << false << QList<double>{} << 0.0;
    QTest::addRow("no segment yet") << 0 << 0 << false << 3.0 << false << QList<double>{} << 0.0;
    // After the ring has ended no new clip can need the history, so everything may go. Clips still
    // pending set the limit instead, and the earliest counts: 30.0 out of 42.5 and 30.0, whatever
    // their order.
    QTest::addRow("the ring has ended") << 50 << 0 << false << 100.5 << true << QList<double>{} << infinity;
    QTest::addRow("ended, a clip waiting") << 50 << 0 << false << 100.5 << true << QList<double>{42.5, 30.0}
                                           << 30.0;
}

void GamingRingHistoryTest::pruneCutoff()
{
    QFETCH(int, videoSegments);
    QFETCH(int, audioChunks);
    QFETCH(bool, systemAudio);
    QFETCH(double, available);
    QFETCH(bool, ringFinished);
    QFETCH(QList<double>, pending);
    QFETCH(double, expected);

    QList<double> videoEnds;
    for (int i = 1; i <= videoSegments; ++i)
        videoEnds.append(2.0 * i);
    QList<double> audioEnds;
    for (int i = 1; i <= audioChunks; ++i)
        audioEnds.append(2.0 * i);
    const RingHistory history = historyEnding(videoEnds, audioEnds);
    // Makes sure the helper really delivered the segments before the cutoff is judged.
    QCOMPARE(history.videoSegments().size(), videoSegments);
    QCOMPARE(history.pruneCutoff(available, systemAudio, 60, ringFinished, pending), expected);
}

void GamingRingHistoryTest::pruneDeletesOnlyWhatEndedBeforeTheCutoff()
{
    RingHistory history;
    const QString folder = m_folder->path();
    QByteArray list;
    // The files come from here, the history's entries from the list text below. Their times must
    // agree, because the paths in made are used to check which files are gone.
    const QList<RingSegment> made = stretches(folder, QStringLiteral("ring-%1.mp4"), 50);
    QCOMPARE(made.size(), 50);
    for (int i = 0; i < 50; ++i)
        list += listLine(i, QByteArray::number(2 * i).constData(), QByteArray::number(2 * i + 2).constData());
    QCOMPARE(history.takeSegmentList(list, folder), RingHistoryError::None);

    // The cutoff is 20, the smaller of 100 - 64 = 36 and the pending clip. The segments ending at
    // 2 to 18 s go, which are numbers 0 to 8; number 9 ends at 20 s.
    history.prune(history.pruneCutoff(100, false, 60, false, {20.0}));
    // The segment ending at 20 s, within a millisecond of the clip, stays.
    QCOMPARE(history.videoSegments().first().endSeconds, 20.0);
    QVERIFY(!QFile::exists(made.at(8).path));
    QVERIFY(QFile::exists(made.at(9).path));

    // With no clip pending the cutoff moves up to 36. The segments ending at 2 to 34 s are then
    // gone, 17 of 50, and the one ending exactly at 36 s stays first.
    history.prune(history.pruneCutoff(100, false, 60, false, {}));
    QCOMPARE(history.videoSegments().first().endSeconds, 36.0);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 50 - 17);

    history.prune(history.pruneCutoff(100, false, 60, true, {}));
    QVERIFY(history.videoSegments().isEmpty());
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void GamingRingHistoryTest::aFileThatStaysStopsItsList()
{
    const QString folder = m_folder->path();
    const QList<RingSegment> made = stretches(folder, QStringLiteral("ring-%1.mp4"), 3);
    RingHistory history;
    QCOMPARE(history.takeSegmentList(listLine(0, "0", "2") + listLine(1, "2", "4") + listLine(2, "4", "6"), folder),
        RingHistoryError::None);
    // A folder in the oldest segment's place cannot be deleted as a file.
    QVERIFY(QFile::remove(made.at(0).path));
    // The folder is given content so that it cannot be removed as an empty directory either.
    QVERIFY(QDir().mkpath(made.at(0).path + QStringLiteral("/inside")));
    history.prune(std::numeric_limits<double>::infinity());
    // Pruning goes from the oldest entry on and stops at the first file it cannot delete. The
    // later segments stay on disk and in the list, so the history never has a hole in its middle.
    QCOMPARE(history.videoSegments().size(), 3);
    QVERIFY(QFile::exists(made.at(1).path));

    // The oldest segment now has nothing at its path at all. A file that is already missing counts
    // as deleted, so the next prune gets past it and clears the rest.
    QVERIFY(QDir(made.at(0).path).removeRecursively());
    history.prune(std::numeric_limits<double>::infinity());
    QVERIFY(history.videoSegments().isEmpty());
    QVERIFY(!QFile::exists(made.at(2).path));
}

void GamingRingHistoryTest::storageBudget()
{
    const QString folder = m_folder->path();
    RingHistory history;
    QVERIFY(history.withinStorageBudget(folder));
    QVERIFY(history.withinStorageBudget(QString()));

    // Sizes as the files say, read from a sparse file.
    QFile big(folder + QStringLiteral("/.hidden/ring-000000000.mp4"));
    // The file sits in a hidden subfolder, so the count has to look into subfolders and include
    // hidden names.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/.hidden")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing the data, which keeps the test quick. The limit
    // itself is already too much: one byte below it passes, exactly the limit does not.
    QVERIFY(big.resize(RingHistory::kStorageLimitBytes - 1));
    QVERIFY(history.withinStorageBudget(folder));
    QVERIFY(big.resize(RingHistory::kStorageLimitBytes));
    QVERIFY(!history.withinStorageBudget(folder));
    QVERIFY(big.resize(0));

    // Saved clips count while they exist, wherever they are.
    QTemporaryDir clips;
    QVERIFY(clips.isValid());
    QFile clip(clips.filePath(QStringLiteral("clip.mp4")));
    QVERIFY(clip.open(QIODevice::WriteOnly) && clip.resize(RingHistory::kStorageLimitBytes - 1));
    // The second path does not exist and must add nothing, neither to the sum nor as an error.
    const QStringList saved{clip.fileName(), clips.filePath(QStringLiteral("gone.mp4"))};
    QVERIFY(history.withinStorageBudget(folder, saved));
    // One byte in the folder and the limit less one in the clip add up to exactly the limit.
    // Without the list of clips just the single byte counts, so the same folder passes again.
    QVERIFY(big.resize(1));
    QVERIFY(!history.withinStorageBudget(folder, saved));
    QVERIFY(history.withinStorageBudget(folder));
    QVERIFY(big.resize(0));

    // A link to nowhere has no size that could be added, and the budget then answers no instead of
    // leaving it out of the sum. Removing the link is enough to pass again.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent"), folder + QStringLiteral("/.hidden/dangling")));
    QVERIFY(!history.withinStorageBudget(folder));
    QVERIFY(QFile::remove(folder + QStringLiteral("/.hidden/dangling")));
    QVERIFY(history.withinStorageBudget(folder));

    // The number of entries is limited as well, whatever their size. One less than kMaxEntries
    // passes and the next chunk reaches the limit; the chunks' paths lie outside the folder being
    // measured.
    QList<windows::SystemAudioSegment> chunks(RingHistory::kMaxEntries - 1, {QStringLiteral("/s/a.wav"), kStart, kStart + 1});
    history.addAudioChunks(chunks, kStart);
    QVERIFY(history.withinStorageBudget(folder));
    history.addAudioChunks({{QStringLiteral("/s/a.wav"), kStart, kStart + 1}}, kStart);
    QVERIFY(!history.withinStorageBudget(folder));

    // A second history without any sound, so that the picture segments reach the limit by
    // themselves.
    RingHistory pictures;
    QByteArray list;
    QVERIFY(!stretches(folder, QStringLiteral("ring-%1.mp4"), int(RingHistory::kMaxEntries)).isEmpty());
    for (int i = 0; i < RingHistory::kMaxEntries; ++i)
        list += listLine(i, QByteArray::number(2 * i).constData(), QByteArray::number(2 * i + 2).constData());
    QCOMPARE(pictures.takeSegmentList(list, folder), RingHistoryError::None);
    QVERIFY(!pictures.withinStorageBudget(folder));
}

ORVANTHELIX_TEST_MAIN(GamingRingHistoryTest)

#include "tst_gaming_ring_history.moc"
