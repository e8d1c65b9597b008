// The frame-time normaliser: the offset it learns from a player's first
// paused frame after loading, and what it does to later frame times.

#include "support/TestMain.h"

#include "video/editor/FrameTimeNormalizer.h"

using namespace orvanthelix;

// Each test drives a fresh normaliser through the same sequence: begin() for a new source,
// expectFirstFrame() with the position asked for in milliseconds, observe() with frame start times
// in microseconds, then normalize() on later times.
class FrameTimeNormalizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the next slot by the _data suffix and runs that slot once per row.
    void learnsTheOffsetFromTheFirstFrame_data();
    void learnsTheOffsetFromTheFirstFrame();
    void onlyTheFirstFrameAfterLoadingCounts();
    void aPlayingLoadMeasuresNothing();
    void aNewSourceForgetsTheOffset();
    void switchedOffTheOffsetIsMeasuredButNotApplied();
};

void FrameTimeNormalizerTest::learnsTheOffsetFromTheFirstFrame_data()
{
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("firstStartUs");
    QTest::addColumn<qint64>("offsetUs");
    QTest::addColumn<qint64>("laterUs");
    QTest::addColumn<qint64>("normalizedUs");
    // Position 0 ms but a first start of 66'666 µs gives that offset; later, 1'567'666 - 66'666 =
    // 1'501'000.
    QTest::addRow("B-frames at 30 fps") << qint64(0) << qint64(66'666) << qint64(66'666) << qint64(1'567'666)
                                        << qint64(1'501'000);
    QTest::addRow("exact times") << qint64(1500) << qint64(1'500'000) << qint64(0) << qint64(2'000'000)
                                 << qint64(2'000'000);
    QTest::addRow("1 µs late") << qint64(0) << qint64(1) << qint64(1) << qint64(100) << qint64(99);
    // The largest lateness still taken as an offset; one microsecond more, in the next row, yields
    // 0.
    QTest::addRow("250 ms late") << qint64(0) << qint64(250'000) << qint64(250'000) << qint64(300'000)
                                 << qint64(50'000);
    QTest::addRow("more than 250 ms: another frame") << qint64(0) << qint64(250'001) << qint64(0)
                                                     << qint64(300'000) << qint64(300'000);
    // 1500 ms is 1'500'000 µs, so this frame starts 33'334 µs early. A negative difference is not
    // learnt, and later times pass unchanged.
    QTest::addRow("earlier than asked: a key frame") << qint64(1500) << qint64(1'466'666) << qint64(0)
                                                     << qint64(1'466'666) << qint64(1'466'666);
    // 10'000 - 66'666 would be negative, so the result is held at 0.
    QTest::addRow("no time below 0") << qint64(0) << qint64(66'666) << qint64(66'666) << qint64(10'000)
                                     << qint64(0);
    // -1 marks a missing time and must come back as -1, not be raised to 0 like the row above.
    QTest::addRow("no frame time stays none") << qint64(0) << qint64(66'666) << qint64(66'666) << qint64(-1)
                                              << qint64(-1);
}

void FrameTimeNormalizerTest::learnsTheOffsetFromTheFirstFrame()
{
    QFETCH(qint64, positionMs);
    QFETCH(qint64, firstStartUs);
    QFETCH(qint64, offsetUs);
    QFETCH(qint64, laterUs);
    QFETCH(qint64, normalizedUs);
    FrameTimeNormalizer times;
    times.begin();
    QVERIFY(!times.isSettled());
    times.expectFirstFrame(positionMs);
    QVERIFY(times.awaitsFirstFrame());
    // True means that this frame settled the measurement, even where the offset learnt is 0.
    QVERIFY(times.observe(firstStartUs));
    QVERIFY(times.isSettled());
    QCOMPARE(times.offsetUs(), offsetUs);
    QCOMPARE(times.normalize(laterUs), normalizedUs);
}

void FrameTimeNormalizerTest::onlyTheFirstFrameAfterLoadingCounts()
{
    FrameTimeNormalizer times;
    times.begin();
    // Frames before loading tell nothing; nor does a frame without a time.
    QVERIFY(!times.observe(66'666));
    times.expectFirstFrame(0);
    // A frame without a time must not use up the measurement: the next one still has to settle it.
    QVERIFY(!times.observe(-1));
    QVERIFY(times.observe(66'666));
    // Later frames, and a second report of the same load, change nothing.
    QVERIFY(!times.observe(100'000));
    // Were this to start a new measurement, isSettled() would turn false; only begin() does that.
    times.expectFirstFrame(500);
    QVERIFY(times.isSettled());
    QCOMPARE(times.offsetUs(), 66'666);
}

void FrameTimeNormalizerTest::aPlayingLoadMeasuresNothing()
{
    FrameTimeNormalizer times;
    times.begin();
    times.settleWithoutMeasuring();
    QVERIFY(times.isSettled());
    QVERIFY(!times.observe(66'666));
    // Settled without an offset, so times pass through unchanged.
    QCOMPARE(times.normalize(66'666), 66'666);
}

void FrameTimeNormalizerTest::aNewSourceForgetsTheOffset()
{
    FrameTimeNormalizer times;
    times.begin();
    times.expectFirstFrame(0);
    QVERIFY(times.observe(66'666));
    // No offset may carry over from the previous source: it drops to 0 at once, before the new
    // first frame arrives.
    times.begin();
    QVERIFY(!times.isSettled());
    QCOMPARE(times.offsetUs(), 0);
    times.expectFirstFrame(1000);
    // 1000 ms is exactly 1'000'000 µs, so the new offset is 0 and the old 66'666 would show in the
    // next check.
    QVERIFY(times.observe(1'000'000));
    QCOMPARE(times.normalize(1'500'000), 1'500'000);
}

void FrameTimeNormalizerTest::switchedOffTheOffsetIsMeasuredButNotApplied()
{
    FrameTimeNormalizer times;
    times.setEnabled(false);
    times.begin();
    times.expectFirstFrame(0);
    QVERIFY(times.observe(66'666));
    // While switched off, offsetUs() reports 0 although a measurement was made.
    QCOMPARE(times.offsetUs(), 0);
    QCOMPARE(times.normalize(1'567'666), 1'567'666);
    times.setEnabled(true);
    // Switching on applies the offset kept from before, without another load: 1'567'666 - 66'666 =
    // 1'501'000.
    QCOMPARE(times.normalize(1'567'666), 1'501'000);
}

ORVANTHELIX_TEST_MAIN(FrameTimeNormalizerTest)
#include "tst_frame_time_normalizer.moc"
