// The parts the editor wires, each on its own: the notice bar, the lane
// layout scheduler and the clip fields' arithmetic.

#include "support/TestMain.h"

#include "video/editor/LaneLayoutScheduler.h"
#include "video/editor/TimeFields.h"
#include "video/editor/VideoNoticeBar.h"

#include <QSignalSpy>
#include <QTimer>

#include <optional>

using namespace orvanthelix;

// Tests the notice bar, the lane layout scheduler and the conversions behind the clip fields
// without an editor or a video. The bar and the scheduler are called directly, and signal spies
// count what they report. Their delayed work runs only while the event loop does, so a check right
// after a call sees the state before it and a waiting check sees the result. The clip field rows
// carry an optional range, which QTest can store only as a declared metatype.
Q_DECLARE_METATYPE(std::optional<ClipFieldRanges>)

class VideoEditorPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noticeClearsOnlyItsOwnKind();
    void noticeReportsWhatGoes();
    void layoutRunsOncePerTurnAndNeverUnderAPress();
    void escapeEndsOnlyTheSameInteraction();
    void clipFieldRanges_data();
    void clipFieldRanges();
    void secondsRoundToWholeMilliseconds_data();
    void secondsRoundToWholeMilliseconds();
};

void VideoEditorPartsTest::noticeClearsOnlyItsOwnKind()
{
    QWidget parent;
    auto* bar = new VideoNoticeBar(&parent);
    // A child widget counts as visible only when its parent is shown, and the checks below read
    // isVisible().
    parent.show();
    QSignalSpy cleared(bar, &VideoNoticeBar::noticeCleared);
    bar->showNotice(QStringLiteral("Export fehlgeschlagen."), NoticeKind::Export);
    // What an empty archive message does: the export failure stays.
    bar->clearNoticeOfKind(NoticeKind::Archive);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->kind(), NoticeKind::Export);
    // Clearing another kind neither hides the notice nor reports it as gone.
    QCOMPARE(cleared.count(), 0);
    bar->clearNoticeOfKind(NoticeKind::Export);
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->kind(), NoticeKind::None);
    QCOMPARE(cleared.count(), 1);
}

void VideoEditorPartsTest::noticeReportsWhatGoes()
{
    VideoNoticeBar bar;
    QSignalSpy cleared(&bar, &VideoNoticeBar::noticeCleared);
    // With no notice up there is nothing to report.
    bar.clearNotice();
    QCOMPARE(cleared.count(), 0);

    // File names arrive in messages: they stay text.
    bar.showNotice(QStringLiteral("<b>a.mp4</b> fehlt"), NoticeKind::Open);
    QCOMPARE(bar.textFormat(), Qt::PlainText);
    // The same text again replaces nothing, so the count stays at 0.
    bar.showNotice(QStringLiteral("<b>a.mp4</b> fehlt"), NoticeKind::Open);
    QCOMPARE(cleared.count(), 0);
    // A different text replaces it, and the old one is reported, even of
    // another kind.
    bar.showNotice(QStringLiteral("Vorschau fehlt"), NoticeKind::Preview);
    QCOMPARE(cleared.count(), 1);
    // The signal carries the text that went, not the one that took its place.
    QCOMPARE(cleared.at(0).at(0).toString(), QStringLiteral("<b>a.mp4</b> fehlt"));
    QCOMPARE(bar.kind(), NoticeKind::Preview);

    // Each message restarts the display time.
    auto* timer = bar.findChild<QTimer*>(QStringLiteral("videoNoticeTimer"));
    QCOMPARE(timer->interval(), 6000);
    // Shorter, so the test need not wait 6 s. showNotice has to restart the timer with the
    // interval it finds.
    timer->setInterval(1000);
    bar.showNotice(QStringLiteral("Vorschau fehlt"), NoticeKind::Preview);
    // Close to the full 1000 ms, with 100 ms of slack for a slow machine.
    QVERIFY(timer->remainingTime() > 900);
    timer->setInterval(10);
    bar.showNotice(QStringLiteral("Vorschau fehlt"), NoticeKind::Preview);
    QTRY_COMPARE(bar.kind(), NoticeKind::None);
    // One more than before: running out is reported like a replacement, while the repeated
    // messages added nothing.
    QCOMPARE(cleared.count(), 2);
    QVERIFY(bar.text().isEmpty());
}

void VideoEditorPartsTest::layoutRunsOncePerTurnAndNeverUnderAPress()
{
    // Both are captured by reference: the test switches the callback between failing and
    // succeeding, and counts its calls.
    bool ready = false;
    int layouts = 0;
    QObject owner;
    LaneLayoutScheduler scheduler([&] {
        ++layouts;
        return ready;
    }, &owner);
    QSignalSpy laidOut(&scheduler, &LaneLayoutScheduler::laidOut);

    // A layout whose widgets are missing did not happen.
    scheduler.layoutNow();
    QCOMPARE(layouts, 1);
    QCOMPARE(laidOut.count(), 0);

    ready = true;
    // A hundred requests before the event loop runs must end in a single layout.
    for (int i = 0; i < 100; ++i)
        scheduler.schedule();
    QVERIFY(scheduler.isPending());
    QTRY_COMPARE(laidOut.count(), 1);
    QVERIFY(!scheduler.isPending());
    QCOMPARE(layouts, 2);

    QWidget lane;
    scheduler.beginInteraction(&lane);
    // Neither the immediate nor the scheduled layout may run while the lane is pressed, since
    // moving it would disturb the drag.
    scheduler.layoutNow();
    scheduler.schedule();
    // Gives a wrongly queued layout time to run, so the unchanged count means something.
    QTest::qWait(10);
    QCOMPARE(layouts, 2);
    // Its end lays out what it held back.
    scheduler.endInteraction();
    QTRY_COMPARE(laidOut.count(), 2);
    // A second end finds nothing held back and must not lay out again.
    scheduler.endInteraction();
    QTest::qWait(10);
    QCOMPARE(laidOut.count(), 2);
}

void VideoEditorPartsTest::escapeEndsOnlyTheSameInteraction()
{
    QObject owner;
    LaneLayoutScheduler scheduler([] { return true; }, &owner);
    QWidget first;
    QWidget second;
    scheduler.beginInteraction(&first);
    // The end is only noted here and is decided on a later turn, for this widget alone.
    scheduler.endInteractionLaterFor(&first);
    // A new press before the check runs binds another lane.
    scheduler.beginInteraction(&second);
    QTest::qWait(10);
    // The late check was for the first lane, so the second lane's press goes on.
    QVERIFY(scheduler.isInteractionActive());
    QCOMPARE(scheduler.interactionWidget(), &second);

    scheduler.endInteractionLaterFor(&second);
    // Still active directly after the call, because the check has not run yet.
    QVERIFY(scheduler.isInteractionActive());
    QTRY_VERIFY(!scheduler.isInteractionActive());
    QCOMPARE(scheduler.interactionWidget(), nullptr);
}

void VideoEditorPartsTest::clipFieldRanges_data()
{
    QTest::addColumn<QList<VideoSegment>>("segments");
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<ClipFieldRanges>>("expected");

    // Leaves gaps from 4 to 6 s and from 9 to 9.5 s. A clip may grow into the gap beside it but
    // not over its neighbour.
    const QList<VideoSegment> cut{{0, 4000}, {6000, 9000}, {9500, 10000}};
    const double frame = 1.0 / 25;
    QTest::newRow("first: from 0 s") << cut << 0
                                     << std::optional(ClipFieldRanges{0, 4 - frame, frame, 6, frame, 0, 4});
    // The clip runs from 6 to 9 s. Its start may go from 4, the previous end, to 9 - 0.04 = 8.96;
    // its end from 6.04 to 9.5, the next start.
    QTest::newRow("middle: between its neighbours")
        << cut << 1 << std::optional(ClipFieldRanges{4, 9 - frame, 6 + frame, 9.5, frame, 6, 9});
    // With no clip after it, the end may go up to 12 s, the length passed in by the test.
    QTest::newRow("last: to the recording's end")
        << cut << 2 << std::optional(ClipFieldRanges{9, 10 - frame, 9.5 + frame, 12, frame, 9.5, 10});
    // One frame long: the start's range does not turn round.
    QTest::newRow("one frame") << QList<VideoSegment>{{2000, 2040}} << 0
                               << std::optional(ClipFieldRanges{0, 2, 2 + frame, 12, frame, 2, 2.04});
    // One frame long and without a gap on either side: both fields have a single possible value.
    QTest::newRow("glued to both neighbours")
        << QList<VideoSegment>{{0, 1000}, {1000, 1040}, {1040, 12000}} << 1
        << std::optional(ClipFieldRanges{1, 1, 1.04, 1.04, frame, 1, 1.04});
    // An index outside the list, -1 here and 3 of three clips below, gives no ranges at all.
    QTest::newRow("no selection") << cut << -1 << std::optional<ClipFieldRanges>();
    QTest::newRow("past the end") << cut << 3 << std::optional<ClipFieldRanges>();
}

void VideoEditorPartsTest::clipFieldRanges()
{
    QFETCH(QList<VideoSegment>, segments);
    QFETCH(int, index);
    QFETCH(std::optional<ClipFieldRanges>, expected);
    // Needs the namespace, since this test method has the same name and would hide the function.
    const std::optional<ClipFieldRanges> ranges = orvanthelix::clipFieldRanges(segments, index, 12000, 25);
    QCOMPARE(ranges.has_value(), expected.has_value());
    if (!ranges)
        return;
    const QList<double> actual{ranges->startMinimum, ranges->startMaximum, ranges->endMinimum, ranges->endMaximum,
        ranges->step, ranges->start, ranges->end};
    const QList<double> wanted{expected->startMinimum, expected->startMaximum, expected->endMinimum,
        expected->endMaximum, expected->step, expected->start, expected->end};
    // Compared singly because QCOMPARE allows doubles a tiny difference, which values such as 4 -
    // 1/25 may need.
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(actual[i], wanted[i]);
    QVERIFY(ranges->startMinimum <= ranges->startMaximum);
    QVERIFY(ranges->endMinimum <= ranges->endMaximum);
}

void VideoEditorPartsTest::secondsRoundToWholeMilliseconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("milliseconds");
    QTest::newRow("whole") << 4.5 << qint64(4500);
    // 0.5 ms goes to 1, and in the next row -0.5 ms to -1: halves are rounded away from zero.
    QTest::newRow("a half rounds up") << 0.0005 << qint64(1);
    QTest::newRow("a negative half rounds down") << -0.0005 << qint64(-1);
    QTest::newRow("below a half") << 1.2344 << qint64(1234);
    QTest::newRow("0.2505 s") << 0.2505 << qint64(251);
    QTest::newRow("0.2504 s") << 0.2504 << qint64(250);
    // 0.5005 s is 500.49999… ms as a double.
    QTest::newRow("0.5005 s, a half below as a double") << 0.5005 << qint64(501);
    QTest::newRow("a day") << 86400.0 << qint64(86'400'000);
}

void VideoEditorPartsTest::secondsRoundToWholeMilliseconds()
{
    QFETCH(double, seconds);
    QFETCH(qint64, milliseconds);
    QCOMPARE(millisecondsFromSeconds(seconds), milliseconds);
}

// The class with Q_OBJECT stands in a source file, so the moc output has to be included below it.
ORVANTHELIX_TEST_MAIN(VideoEditorPartsTest)
#include "tst_video_editor_parts.moc"
