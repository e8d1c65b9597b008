// The webcam frames the editor keeps: how many, which go, which one belongs
// to a source time, and the sizes and drift it accepts.

#include "support/TestMain.h"

#include "video/editor/WebcamFrameCache.h"

#include <QVideoFrameFormat>

using namespace orvanthelix;

namespace {

// Each call allocates a new frame. QVideoFrame compares by its shared data, so two calls of the
// same size give unequal frames while copies of one result stay equal; the replacement test rests
// on this.
QVideoFrame frameOf(QSize size = QSize(4, 4))
{
    return QVideoFrame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
}

// The default argument is evaluated at each call, so entries made without a frame do not share
// one. The picture is null, as in an entry still to be converted.
WebcamFrameEntry entryAt(qint64 startUs, qint64 endUs, const QVideoFrame& frame = frameOf())
{
    return {frame, startUs, endUs, QImage()};
}

QList<qint64> starts(const WebcamFrameCache& cache)
{
    QList<qint64> list;
    for (const WebcamFrameEntry& entry : cache.entries())
        list << entry.startUs;
    return list;
}

} // namespace

class WebcamFrameCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitKeepsA32MiBBudget_data();
    void limitKeepsA32MiBBudget();
    void driftTolerance_data();
    void driftTolerance();
    void frameSize_data();
    void frameSize();
    void lookupOnTheFrameGrid_data();
    void lookupOnTheFrameGrid();
    void insertKeepsStartOrderAndReplacesTheSameStart();
    void trimmingDropsTheOldestWhilePlayingElseTheFarthest_data();
    void trimmingDropsTheOldestWhilePlayingElseTheFarthest();
};

// At four bytes a pixel, 1920 × 1080 takes 8,294,400 bytes, so the budget of 33,554,432 holds
// four; 2560 × 1440 takes 14,745,600 and fits twice. 4096 × 2160 takes 35,389,440, just over the
// budget, yet one frame must remain allowed.
void WebcamFrameCacheTest::limitKeepsA32MiBBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("limit");
    QTest::addRow("1920 × 1080") << QSize(1920, 1080) << 4;
    QTest::addRow("2560 × 1440") << QSize(2560, 1440) << 2;
    QTest::addRow("4096 × 2160") << QSize(4096, 2160) << 1;
    QTest::addRow("larger than the budget") << QSize(8192, 8192) << 1;
    QTest::addRow("no size") << QSize() << 4;
}

void WebcamFrameCacheTest::limitKeepsA32MiBBudget()
{
    QFETCH(QSize, size);
    QFETCH(int, limit);
    QCOMPARE(webcamCacheLimit(size), limit);
}

// Two frames' time, but at least 80 ms: at 30 fps two frames last only 66.7 ms, so the minimum
// holds; at 20 fps they last 100 ms, and at 15 fps 133.3 ms, expected as 133.
void WebcamFrameCacheTest::driftTolerance_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<qint64>("toleranceMs");
    QTest::addRow("30 fps: the minimum") << 30.0 << qint64(80);
    QTest::addRow("20 fps: two frames") << 20.0 << qint64(100);
    QTest::addRow("15 fps") << 15.0 << qint64(133);
}

void WebcamFrameCacheTest::driftTolerance()
{
    QFETCH(double, fps);
    QFETCH(qint64, toleranceMs);
    QCOMPARE(webcamDriftToleranceMs(fps), toleranceMs);
}

// The size is the one before the rotation is applied: a 320 × 180 camera turned by 90° or 270°
// must deliver 180 × 320, while at 0° and 180° the sides keep their order.
void WebcamFrameCacheTest::frameSize_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QVideoFrame::RotationAngle>("rotation");
    QTest::addColumn<bool>("accepted");
    const QSize webcam(320, 180);
    QTest::addRow("upright") << webcam << QVideoFrame::Rotation0 << true;
    QTest::addRow("90°, transposed") << webcam.transposed() << QVideoFrame::Rotation90 << true;
    QTest::addRow("270°, transposed") << webcam.transposed() << QVideoFrame::Rotation270 << true;
    QTest::addRow("180°, as it is") << webcam << QVideoFrame::Rotation180 << true;
    QTest::addRow("90°, not transposed") << webcam << QVideoFrame::Rotation90 << false;
    QTest::addRow("upright, transposed") << webcam.transposed() << QVideoFrame::Rotation0 << false;
    QTest::addRow("another size") << QSize(320, 240) << QVideoFrame::Rotation0 << false;
}

void WebcamFrameCacheTest::frameSize()
{
    QFETCH(QSize, frame);
    QFETCH(QVideoFrame::RotationAngle, rotation);
    QFETCH(bool, accepted);
    QCOMPARE(hasWebcamFrameSize(frame, rotation, QSize(320, 180)), accepted);
}

// A source time goes to the nearest frame: 1510 ms is 45.3, so frame 45, and 1532 ms is 45.96, so
// frame 46. Frames 0 to 89 fill 3000 ms, so 2990 ms means the last one, 89. A webcam of 2967 ms
// has 89 frames and answers with its last, 88; one of 2933 ms has 88 frames, and nothing is found.
void WebcamFrameCacheTest::lookupOnTheFrameGrid_data()
{
    QTest::addColumn<qint64>("webcamDurationMs");
    QTest::addColumn<qint64>("sourceMs");
    QTest::addColumn<qint64>("foundStartUs"); // -1: none
    // Cached: frames 44, 45 and 88 (the webcam's last when it is one frame
    // shorter than the 3 s video at 30 fps).
    QTest::addRow("inside a frame") << qint64(3000) << qint64(1510) << qint64(1'500'000);
    QTest::addRow("its start") << qint64(3000) << qint64(1500) << qint64(1'500'000);
    QTest::addRow("rounds to the next frame") << qint64(3000) << qint64(1532) << qint64(1'533'333);
    QTest::addRow("the frame before") << qint64(3000) << qint64(1480) << qint64(1'466'666);
    QTest::addRow("not cached") << qint64(3000) << qint64(1000) << qint64(-1);
    QTest::addRow("a webcam one frame shorter serves the last frame")
        << qint64(2967) << qint64(2990) << qint64(2'933'333);
    QTest::addRow("past the end is the last frame") << qint64(2967) << qint64(5000) << qint64(2'933'333);
    QTest::addRow("a webcam of the same length does not")
        << qint64(3000) << qint64(2990) << qint64(-1);
    QTest::addRow("two frames shorter does not") << qint64(2933) << qint64(2990) << qint64(-1);
}

void WebcamFrameCacheTest::lookupOnTheFrameGrid()
{
    QFETCH(qint64, webcamDurationMs);
    QFETCH(qint64, sourceMs);
    QFETCH(qint64, foundStartUs);
    WebcamFrameCache cache;
    // These starts are frames 44, 45, 46 and 88. The limit of four equals their number, so nothing
    // is trimmed and a miss comes from the lookup alone.
    for (const qint64 start : {1'466'666, 1'500'000, 1'533'333, 2'933'333})
        cache.insert(entryAt(start, start + 33'333), 4, 1'500'000, false);
    const WebcamFrameEntry* found = cache.find(sourceMs, {30.0, 3000, webcamDurationMs});
    QCOMPARE(found ? found->startUs : qint64(-1), foundStartUs);
}

void WebcamFrameCacheTest::insertKeepsStartOrderAndReplacesTheSameStart()
{
    WebcamFrameCache cache;
    const QVideoFrame first = frameOf();
    // Inserted last, first, middle, so the order checked below cannot come from the order of the
    // calls.
    cache.insert(entryAt(66'666, 100'000), 4, 0, false);
    cache.insert(entryAt(0, 33'333, first), 4, 0, false);
    cache.insert(entryAt(33'333, 66'666), 4, 0, false);
    QCOMPARE(starts(cache), (QList<qint64>{0, 33'333, 66'666}));

    // The same frame again keeps its converted picture; another frame of
    // that start replaces it and needs converting again.
    const_cast<WebcamFrameEntry&>(cache.entries().constFirst()).image = QImage(4, 4, QImage::Format_RGB32);
    // The stored frame shares its data with this one, so it counts as the same frame although the
    // entry passed in has no picture; overwriting the entry would lose the conversion.
    cache.insert(entryAt(0, 33'333, first), 4, 0, false);
    QVERIFY(!cache.entries().constFirst().image.isNull());
    const QVideoFrame other = frameOf();
    WebcamFrameEntry replacement = entryAt(0, 40'000, other);
    // A picture handed in with another frame must go too: the entry ends up with the new frame and
    // end, but a null picture.
    replacement.image = QImage(4, 4, QImage::Format_RGB32);
    cache.insert(replacement, 4, 0, false);
    QCOMPARE(cache.entries().size(), 3);
    QVERIFY(cache.entries().constFirst().frame == other);
    QCOMPARE(cache.entries().constFirst().endUs, 40'000);
    QVERIFY(cache.entries().constFirst().image.isNull());
}

// While playing, inserting 2 s drops 0 and inserting 3 s drops 1 s, although 0 is displayed.
// Paused at 0, each of these two frames is itself the farthest and goes at once. Paused at 3 s,
// the distances on inserting 2 s are 3, 2 and 1 s, so 0 goes, and then 1 s.
void WebcamFrameCacheTest::trimmingDropsTheOldestWhilePlayingElseTheFarthest_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<qint64>("displayedUs");
    QTest::addColumn<QList<qint64>>("kept");
    // Frames at 0, 1, 2 s are cached with room for two; then one at 3 s.
    QTest::addRow("playing: the oldest go") << true << qint64(0) << QList<qint64>{2'000'000, 3'000'000};
    QTest::addRow("paused near the start: the newest go")
        << false << qint64(0) << QList<qint64>{0, 1'000'000};
    QTest::addRow("paused near the end: the oldest go")
        << false << qint64(3'000'000) << QList<qint64>{2'000'000, 3'000'000};
}

void WebcamFrameCacheTest::trimmingDropsTheOldestWhilePlayingElseTheFarthest()
{
    QFETCH(bool, playing);
    QFETCH(qint64, displayedUs);
    QFETCH(QList<qint64>, kept);
    WebcamFrameCache cache;
    for (const qint64 start : {0, 1'000'000})
        cache.insert(entryAt(start, start + 33'333), 2, displayedUs, playing);
    for (const qint64 start : {2'000'000, 3'000'000})
        cache.insert(entryAt(start, start + 33'333), 2, displayedUs, playing);
    QCOMPARE(starts(cache), kept);
}

ORVANTHELIX_TEST_MAIN(WebcamFrameCacheTest)
#include "tst_webcam_frame_cache.moc"
