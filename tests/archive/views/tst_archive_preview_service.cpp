#include "support/TestMain.h"

#include "PreviewFixture.h"
#include "archive/ArchiveFixture.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchivePreviewService.h"
#include "archive/views/ArchiveVideoFrame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Only paint events that arrive after this call are counted, so call it once the widget's
    // first paints are over.
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    // Gives 0 for a widget that has not been painted, as QHash::value() does for a missing key.
    int count(QWidget* widget) const { return m_counts.value(widget); }
    void reset() { m_counts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        // Returning false passes the event on, so the watched widget still paints as usual.
        return false;
    }

private:
    QHash<QObject*, int> m_counts;
};

// Handles events while it polls, so work posted to the main thread goes on during the wait. Gives
// false if loads are still running after 30 seconds.
bool allLoadsFinished()
{
    return QTest::qWaitFor([] { return archive_preview::loadsInFlight() == 0; }, 30000);
}

} // namespace

class ArchivePreviewServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void keepsAboutSixtyFourMebibytesOfPictures();
    void keepsAFailedLoad();
    void seventeenthMissWaitsForARepaint();
    void finishedLoadRepaintsEveryLivingTarget();
    void removalEndsAFrameExtractionAndIsNotKept();
    void keyFollowsTheFiles();

private:
    CaptureArchiveEntry videoEntry();
    CaptureArchiveEntry thumbnailEntry(QSize size);

    QTemporaryDir m_dir;
    QString m_folder;
    FakeFfmpeg m_ffmpeg;
    // The repaint target for the tests that do not look at repaints themselves.
    QWidget m_view;
    int m_serial = 0;
};

void ArchivePreviewServiceTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The entries need paths without links. A link above a thumbnail would make the loader treat
    // it as missing, and runs() is compared with the media paths as they are written here.
    m_folder = QFileInfo(m_dir.path()).canonicalFilePath();
    QVERIFY(m_ffmpeg.install());
    m_view.resize(200, 100);
    m_view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_view));
}

void ArchivePreviewServiceTest::init()
{
    // Loads started by an earlier test may still be running, as
    // keepsAboutSixtyFourMebibytesOfPictures() ends with one. They must be over before a test
    // counts loads in flight.
    m_ffmpeg.answer("frame");
    QVERIFY(allLoadsFinished());
}

// A video entry of its own media file, without thumbnail or saved edit.
CaptureArchiveEntry ArchivePreviewServiceTest::videoEntry()
{
    CaptureArchiveEntry entry;
    entry.id = QStringLiteral("video-%1").arg(++m_serial);
    entry.kind = CaptureArchiveEntryKind::Video;
    entry.mediaPath = entry.filePath = m_folder + QStringLiteral("/clip-%1.mp4").arg(m_serial);
    writeFile(entry.mediaPath, "not really a video");
    return entry;
}

// An image entry whose thumbnail of this size is shown as it is.
CaptureArchiveEntry ArchivePreviewServiceTest::thumbnailEntry(QSize size)
{
    CaptureArchiveEntry entry;
    entry.id = QStringLiteral("image-%1").arg(++m_serial);
    entry.thumbnailPath = m_folder + QStringLiteral("/thumbnail-%1.png").arg(m_serial);
    // The modulo keeps the red part within 0 to 255 however many entries have been made.
    writePng(entry.thumbnailPath, size, QColor(m_serial % 256, 90, 120));
    return entry;
}

void ArchivePreviewServiceTest::keepsAboutSixtyFourMebibytesOfPictures()
{
    // 28 pictures of 2400 each are more than 65536: one of them must go.
    QList<CaptureArchiveEntry> entries;
    // A 960 x 640 picture with 4 bytes per pixel takes 2457600 bytes, or 2400 KiB. 27 of them cost
    // 64800 and fit into 65536, while 28 would cost 67200.
    QStringList keys;
    for (int i = 0; i < 28; ++i) {
        entries.append(thumbnailEntry(QSize(960, 640)));
        keys.append(previewKey(entries.last()));
    }
    // Misses that all start a load, then the wait for them.
    const auto load = [&](int from, int to) {
        // A picture here means that the entry was already cached, so the caller's assumption of a
        // fresh key is wrong.
        for (int i = from; i < to; ++i) {
            if (!archive_preview::cached(entries[i], keys[i], &m_view).isNull())
                return false;
        }
        // Each request must have started its load. Since no more than 16 run at once, callers must
        // keep their ranges at 16 entries or fewer.
        return archive_preview::loadsInFlight() == to - from && allLoadsFinished();
    };

    const int before = archive_preview::cacheCost();
    // Without room for one more picture, the next insertion would push others out and the cost
    // would not rise by exactly 2400.
    QVERIFY(before <= archive_preview::kCacheCostLimit - 2400);
    QVERIFY(load(0, 1));
    QCOMPARE(archive_preview::cacheCost(), before + 2400);
    QVERIFY(load(1, 16));
    QVERIFY(load(16, 27));
    // Reading a picture also marks it as used. That makes entry 1 the oldest of this test,
    // although entry 0 was loaded before it.
    QCOMPARE(archive_preview::cached(entries[0], keys[0], &m_view).size(), QSize(960, 640)); // now the newest
    QVERIFY(load(27, 28));

    QVERIFY(archive_preview::cacheCost() <= archive_preview::kCacheCostLimit);
    // The three hits come first because they start no load. The miss for entry 1 does, and it must
    // be the only one counted at the end.
    QVERIFY(!archive_preview::cached(entries[27], keys[27], &m_view).isNull());
    QVERIFY(!archive_preview::cached(entries[0], keys[0], &m_view).isNull());
    QVERIFY(!archive_preview::cached(entries[2], keys[2], &m_view).isNull());
    QVERIFY(archive_preview::cached(entries[1], keys[1], &m_view).isNull()); // the least recently used
    QCOMPARE(archive_preview::loadsInFlight(), 1);
}

void ArchivePreviewServiceTest::keepsAFailedLoad()
{
    // Neither id nor kind is set: a thumbnail path without a file is enough to make the load fail.
    CaptureArchiveEntry entry;
    entry.thumbnailPath = m_folder + QStringLiteral("/missing.png");
    const QString key = previewKey(entry);
    QVERIFY(archive_preview::cached(entry, key, &m_view).isNull());
    QCOMPARE(archive_preview::loadsInFlight(), 1);
    QVERIFY(allLoadsFinished());
    // Null again, but this time it is the remembered failure. Only the count of 0 loads tells it
    // from a new miss, and without it every repaint would try the broken entry again.
    QVERIFY(archive_preview::cached(entry, key, &m_view).isNull());
    QCOMPARE(archive_preview::loadsInFlight(), 0); // answered from the cache
}

void ArchivePreviewServiceTest::seventeenthMissWaitsForARepaint()
{
    // The runs stay blocked until release(), so none of the loads can finish while they are
    // counted.
    m_ffmpeg.answer("wait");
    QList<CaptureArchiveEntry> entries;
    for (int i = 0; i < 17; ++i)
        entries.append(videoEntry());
    for (const CaptureArchiveEntry& entry : std::as_const(entries))
        QVERIFY(archive_preview::cached(entry, previewKey(entry), &m_view).isNull());
    // The seventeenth request also got a null image, but it was turned away and not queued.
    QCOMPARE(archive_preview::loadsInFlight(), 16);
    // Asking again while its load waits starts no second one.
    QVERIFY(archive_preview::cached(entries[3], previewKey(entries[3]), &m_view).isNull());
    QCOMPARE(archive_preview::loadsInFlight(), 16);

    m_ffmpeg.release();
    QVERIFY(allLoadsFinished());
    QStringList firstSixteen;
    for (int i = 0; i < 16; ++i) {
        firstSixteen.append(entries[i].mediaPath);
        QCOMPARE(archive_preview::cached(entries[i], previewKey(entries[i]), &m_view).size(), FakeFfmpeg::frameSize());
    }
    // Equal lists mean that the extractions ran in the order of the requests, one for each entry,
    // and that the seventeenth was not among them.
    QCOMPARE(m_ffmpeg.runs(), firstSixteen);

    // The repaint asks again: now the seventeenth loads.
    QVERIFY(archive_preview::cached(entries[16], previewKey(entries[16]), &m_view).isNull());
    // The load can only start now because the sixteen before it have made room.
    QCOMPARE(archive_preview::loadsInFlight(), 1);
    QVERIFY(allLoadsFinished());
    QCOMPARE(archive_preview::cached(entries[16], previewKey(entries[16]), &m_view).size(), FakeFfmpeg::frameSize());
    QCOMPARE(m_ffmpeg.runs().size(), 17);
    QVERIFY2(!m_ffmpeg.overlapped(), "two frame extractions ran at the same time");
}

void ArchivePreviewServiceTest::finishedLoadRepaintsEveryLivingTarget()
{
    m_ffmpeg.answer("wait");
    QWidget first;
    QWidget second;
    QWidget bystander; // asks for nothing
    for (QWidget* widget : {&first, &second, &bystander}) {
        widget->resize(100, 100);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
    }
    // This target is destroyed while the load still waits. The finished load must then skip it
    // instead of calling into a deleted widget.
    auto gone = std::make_unique<QWidget>();
    QTest::qWait(100); // activation changes repaint the windows once more

    const CaptureArchiveEntry entry = videoEntry();
    const QString key = previewKey(entry);
    // The requests share one key and so one load, which has to remember each target. The second
    // widget asks twice but must still be repainted only once.
    QVERIFY(archive_preview::cached(entry, key, &first).isNull());
    QVERIFY(archive_preview::cached(entry, key, &second).isNull());
    QVERIFY(archive_preview::cached(entry, key, &second).isNull());
    QVERIFY(archive_preview::cached(entry, key, gone.get()).isNull());
    gone.reset();
    QCoreApplication::processEvents();

    // Watching begins after the windows have settled, so the counts hold just the repaints caused
    // by the finished load.
    PaintCounter paints;
    for (QWidget* widget : {&first, &second, &bystander})
        paints.watch(widget);
    m_ffmpeg.release();
    QVERIFY(allLoadsFinished());
    QVERIFY(QTest::qWaitFor([&] { return paints.count(&first) > 0 && paints.count(&second) > 0; }));
    // Gives a surplus repaint time to arrive. Without the pause, the exact counts below could pass
    // too early.
    QTest::qWait(50);
    QCOMPARE(paints.count(&first), 1);
    QCOMPARE(paints.count(&second), 1);
    QCOMPARE(paints.count(&bystander), 0);
}

void ArchivePreviewServiceTest::removalEndsAFrameExtractionAndIsNotKept()
{
    // The removal needs a real archive with an entry to remove. That entry has nothing to do with
    // the video whose frame is being extracted.
    ArchiveRoot base;
    QVERIFY(base.isValid());
    CaptureArchive archive(base.root());
    DocumentState state;
    state.id = QStringLiteral("removed");
    state.baseImage = QImage(QSize(80, 60), QImage::Format_ARGB32);
    state.baseImage.fill(Qt::gray);
    const QString removed = archive.addImage(state, 1, QString(), QString());
    QVERIFY(waitUntilIdle(archive));

    m_ffmpeg.answer("hang");
    const CaptureArchiveEntry video = videoEntry();
    const QString key = previewKey(video);
    QVERIFY(archive_preview::cached(video, key, &m_view).isNull());
    // The extraction must really be running, otherwise the removal would have nothing to interrupt
    // and the test would prove nothing.
    QVERIFY(QTest::qWaitFor([&] { return m_ffmpeg.isRunning(); }));

    QElapsedTimer timer;
    timer.start();
    QString error;
    QVERIFY2(archive.remove(removed, &error), qPrintable(error));
    // The extraction gives way at its next poll instead of running into its limit; a quarter of that limit
    // leaves room for a loaded machine.
    const qint64 runLimitMs = videoFrameDurations().runLimit.count();
    QVERIFY2(timer.elapsed() < runLimitMs / 4, qPrintable(QString::number(timer.elapsed())));
    // When remove() returns, the process must be gone and not just have been told to stop.
    QVERIFY(!m_ffmpeg.isRunning());

    // The interrupted load is not kept: the next paint loads the entry again.
    m_ffmpeg.answer("frame");
    // The interrupted load has to end first, or it would be counted together with the new one. One
    // load in flight afterwards shows that the null image was not served from the cache, unlike
    // the real failure in keepsAFailedLoad().
    QVERIFY(allLoadsFinished());
    QVERIFY(archive_preview::cached(video, key, &m_view).isNull());
    QCOMPARE(archive_preview::loadsInFlight(), 1);
    QVERIFY(allLoadsFinished());
    QCOMPARE(archive_preview::cached(video, key, &m_view).size(), FakeFfmpeg::frameSize());
}

void ArchivePreviewServiceTest::keyFollowsTheFiles()
{
    CaptureArchiveEntry entry = thumbnailEntry(QSize(300, 200));
    const QString key = previewKey(entry);
    QCOMPARE(previewKey(entry), key);
    // The key starts with the kind as a number and a line break, followed by the thumbnail's path
    // and a colon.
    QVERIFY(key.startsWith("0\n" + entry.thumbnailPath + ":"));

    // The path stays the same and only the file changes. If the key did not follow, the cache
    // would keep serving the old picture.
    writePng(entry.thumbnailPath, QSize(300, 201), Qt::black); // another size
    const QString changed = previewKey(entry);
    QVERIFY(changed != key);
    entry.kind = CaptureArchiveEntryKind::Video;
    QVERIFY(previewKey(entry) != changed);
    // Back to the earlier kind, so that the next comparison differs from it by the project path
    // alone.
    entry.kind = CaptureArchiveEntryKind::Image;
    entry.projectPath = m_folder + QStringLiteral("/elsewhere.json"); // missing, still its own segment
    QVERIFY(previewKey(entry) != changed);
    // A missing file must also give a stable key, or each paint would miss the cache and load
    // again.
    QCOMPARE(previewKey(entry), previewKey(entry));
}

ORVANTHELIX_TEST_MAIN(ArchivePreviewServiceTest)
#include "tst_archive_preview_service.moc"
