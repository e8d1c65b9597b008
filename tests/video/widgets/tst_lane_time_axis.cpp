/*
 * Checks the arithmetic shared by the lanes without any widget: snapping a time to candidates,
 * collecting those candidates from a timeline, writing times as text and mapping time to pixels.
 * The pieces build on each other, since snapTimeCandidates sets the order of the list and snapTime
 * settles ties by that order. Most tests are tables of plain values; only the candidate test needs
 * a loaded timeline.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"

#include "video/widgets/LaneTimeAxis.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

class LaneTimeAxisTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapTakesTheEarliestNearestCandidate_data();
    void snapTakesTheEarliestNearestCandidate();
    void candidatesComeInTieOrder();
    void timeTexts_data();
    void timeTexts();
    void axisMapsNarrowLanesAndEmptyVideos_data();
    void axisMapsNarrowLanesAndEmptyVideos();
};

void LaneTimeAxisTest::snapTakesTheEarliestNearestCandidate_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("minMs");
    QTest::addColumn<qint64>("maxMs");
    QTest::addColumn<QList<qint64>>("candidates");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("nearest within tolerance") << qint64(1000) << qint64(0) << qint64(5000)
                                              << QList<qint64>{1200, 1030, 900} << 50.0 << false << qint64(1030);
    // Earlier means earlier in the list, not in time: both are 20 ms away and 1020 wins because it
    // comes first.
    QTest::newRow("a tie goes to the earlier candidate")
        << qint64(1000) << qint64(0) << qint64(5000) << QList<qint64>{1020, 980} << 50.0 << false << qint64(1020);
    QTest::newRow("exactly at the tolerance still snaps")
        << qint64(1000) << qint64(0) << qint64(5000) << QList<qint64>{1050} << 50.0 << false << qint64(1050);
    QTest::newRow("just beyond the tolerance does not")
        << qint64(1000) << qint64(0) << qint64(5000) << QList<qint64>{1051} << 50.0 << false << qint64(1000);
    // 5001 is only 11 ms away but beyond the maximum, so 4900 at 90 ms is taken.
    QTest::newRow("a candidate out of bounds is never taken")
        << qint64(4990) << qint64(0) << qint64(5000) << QList<qint64>{5001, 4900} << 200.0 << false << qint64(4900);
    // Distance is measured after clamping: 7000 becomes 5000, and 4990 is then 10 ms away.
    // Measured from 7000 it would be far outside the tolerance.
    QTest::newRow("above the bound clamps, then snaps")
        << qint64(7000) << qint64(0) << qint64(5000) << QList<qint64>{4990} << 20.0 << false << qint64(4990);
    QTest::newRow("below the bound clamps")
        << qint64(-300) << qint64(100) << qint64(5000) << QList<qint64>{} << 20.0 << false << qint64(100);
    // The same input as two rows above, so the only difference is the flag: the bounds still hold
    // while 4990 is ignored.
    QTest::newRow("disabled only clamps")
        << qint64(7000) << qint64(0) << qint64(5000) << QList<qint64>{4990} << 20.0 << true << qint64(5000);
    QTest::newRow("disabled keeps the pointer's time")
        << qint64(1010) << qint64(0) << qint64(5000) << QList<qint64>{1000} << 50.0 << true << qint64(1010);
}

void LaneTimeAxisTest::snapTakesTheEarliestNearestCandidate()
{
    QFETCH(qint64, value);
    QFETCH(qint64, minMs);
    QFETCH(qint64, maxMs);
    QFETCH(QList<qint64>, candidates);
    QFETCH(double, tolerance);
    QFETCH(bool, disabled);
    QFETCH(qint64, expected);
    QCOMPARE(snapTime(value, minMs, maxMs, candidates, tolerance, disabled), expected);
}

void LaneTimeAxisTest::candidatesComeInTieOrder()
{
    auto timeline = loadedTimeline({}, 12000);
    QVERIFY(timeline);
    QVERIFY(timeline->splitAt(4000));
    // The split makes segments [0, 4000) and [4000, 12000); the trim then moves the start of the
    // second to 6000. In the edit it follows directly on the first, at 4000, and ends at 4000 +
    // 6000 = 10000.
    QVERIFY(timeline->trimSegment(1, 6000, 12000));
    // Kept: [0, 4000) and [6000, 12000) of the recording, 0..10000 edited.
    VideoPresentation presentation = timeline->presentation();
    // The zooms and overlays lie before the cut at 4000, where recorded and edited time are the
    // same, so their times appear unchanged in the lists below.
    presentation.zooms = {zoomSection(QStringLiteral("z"), 1000, 2000), zoomSection(QStringLiteral("skip"), 3000, 3500)};
    QVERIFY(timeline->setPresentation(presentation));
    QVERIFY(timeline->setOverlays({videoOverlay(filledRectangle(QStringLiteral("o"), QRectF(0, 0, 4, 4)), 500, 700),
        videoOverlay(filledRectangle(QStringLiteral("hide"), QRectF(0, 0, 4, 4)), 600, 900)}));

    // The order is playhead, start and end of the edit, segment edges, zoom edges, overlay edges.
    // The two ids leave out one item each, and -1 leaves out no segment. Repeated times stay in
    // the list, as they do no harm to the search for the nearest.
    QCOMPARE(snapTimeCandidates(*timeline, 1234, QStringLiteral("skip"), QStringLiteral("hide"), -1),
        (QList<qint64>{1234, 0, 10000, 0, 4000, 4000, 10000, 1000, 2000, 500, 700}));
    // Leaving out segment 0 removes its edges 0 and 4000; the 0 and 4000 that remain come from the
    // start of the edit and from segment 1.
    QCOMPARE(snapTimeCandidates(*timeline, 1234, QString(), QString(), 0),
        (QList<qint64>{1234, 0, 10000, 4000, 10000, 1000, 2000, 3000, 3500, 500, 700, 600, 900}));
    // So the playhead beats an edge at the same distance.
    QCOMPARE(snapTime(1100, 0, 10000, snapTimeCandidates(*timeline, 1200, QString(), QString(), -1), 100, false),
        qint64(1200));
}

void LaneTimeAxisTest::timeTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("withMilliseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative reads as 0") << qint64(-5) << true << QStringLiteral("00:00.000");
    QTest::newRow("zero") << qint64(0) << false << QStringLiteral("00:00");
    QTest::newRow("with milliseconds") << qint64(65432) << true << QStringLiteral("01:05.432");
    // Hours appear only from 3600000 ms on and are not padded, while minutes then keep two digits:
    // 3725 s are 1 h, 2 min and 5 s.
    QTest::newRow("one hour on") << qint64(3725000) << false << QStringLiteral("1:02:05");
    QTest::newRow("just below an hour") << qint64(3599999) << true << QStringLiteral("59:59.999");
    QTest::newRow("ten hours") << qint64(36000007) << true << QStringLiteral("10:00:00.007");
}

void LaneTimeAxisTest::timeTexts()
{
    QFETCH(qint64, ms);
    QFETCH(bool, withMilliseconds);
    QFETCH(QString, expected);
    QCOMPARE(videoTimeText(ms, withMilliseconds), expected);
}

void LaneTimeAxisTest::axisMapsNarrowLanesAndEmptyVideos_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("distanceOf10px");
    QTest::addColumn<double>("toleranceMs");
    // 16 px are taken off at each side, so 1000 px carry 10000 ms: 2500 ms sit at 16 + 250, and
    // the snap distance of 8 px is 80 ms.
    QTest::newRow("ordinary lane") << 1032 << qint64(10000) << qint64(2500) << 266.0 << 100.0 << 80.0;
    // Nothing is left between the insets, so the axis counts as 1 px wide, which avoids a division
    // by zero: half the time gives 16 + 0.5, and 10 px stand for ten times the duration.
    QTest::newRow("32 px wide") << 32 << qint64(10000) << qint64(5000) << 16.5 << 100000.0 << 80000.0;
    QTest::newRow("narrower than the insets") << 10 << qint64(1000) << qint64(1000) << 17.0 << 10000.0 << 8000.0;
    // With no duration each time falls on the left inset and distances are 0.
    QTest::newRow("empty video") << 400 << qint64(0) << qint64(0) << 16.0 << 0.0 << 0.0;
}

void LaneTimeAxisTest::axisMapsNarrowLanesAndEmptyVideos()
{
    QFETCH(int, width);
    QFETCH(qint64, durationMs);
    QFETCH(qint64, timeMs);
    QFETCH(double, x);
    QFETCH(double, distanceOf10px);
    QFETCH(double, toleranceMs);
    QCOMPARE(laneXForTime(timeMs, width, durationMs), x);
    QCOMPARE(double(laneTimeForDistance(10, width, durationMs)), distanceOf10px);
    QCOMPARE(laneSnapToleranceMs(width, durationMs), toleranceMs);
}

ORVANTHELIX_TEST_MAIN(LaneTimeAxisTest)
#include "tst_lane_time_axis.moc"
