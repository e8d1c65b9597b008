// The time mapping over playback segments: a planned list, and the
// timeline's kept segments when the list is empty.

#include "support/TestMain.h"

#include "video/editor/PlaybackSegments.h"
#include "video/model/VideoTimeline.h"

using namespace orvanthelix;

namespace {

// Names the map's method a row asks for, so that one table can cover planned and kept segments
// alike. Rows fill in an index or a time even when their question does not use it.
enum class Question { Count, SegmentAt, Start, SourceStart, SourceEnd, SourceTimeAt, TimelineTimeAt };

// A recording of 12 s whose seconds 5 to 8 are cut out: kept [0, 5000) and
// [8000, 12000), the second shown from 5000 on.
void cutTimeline(VideoTimeline& timeline)
{
    // QVERIFY returns without a value when it fails, so this helper has to be void.
    QVERIFY(timeline.reset(12000, 30, {}));
    QVERIFY(timeline.splitAt(5000));
    // After the split, index 1 is the half from 5000 to 12000. Moving its source start to 8000
    // drops three seconds, and what is left closes up to 5000 on the timeline.
    QVERIFY(timeline.trimSegment(1, 8000, 12000));
    // Splitting and trimming must leave the timeline without edited tracks, so that its kept
    // segments still describe it.
    QVERIFY(!timeline.editedTracks());
    // The parentheses around the list keep the preprocessor from taking its commas as separators
    // of macro arguments.
    QCOMPARE(timeline.segments(), (QList<VideoSegment>{{0, 5000}, {8000, 12000}}));
}

// Counts and indices are widened to qint64 so that they share one expected column with the times.
qint64 ask(const PlaybackSegmentMap& map, Question question, int index, qint64 time)
{
    switch (question) {
    case Question::Count:
        return map.count();
    case Question::SegmentAt:
        return map.segmentAt(time);
    case Question::Start:
        return map.startMs(index);
    case Question::SourceStart:
        return map.source(index).startMs;
    case Question::SourceEnd:
        return map.source(index).endMs;
    case Question::SourceTimeAt:
        // The two mapping methods take their arguments in opposite order: time first here, index
        // first below.
        return map.sourceTimeAt(time, index);
    case Question::TimelineTimeAt:
        return map.timelineTimeAt(index, time);
    }
    // Reached only by a value outside the enum; -99 is no expected answer in the table, so such a
    // row would fail.
    return -99;
}

} // namespace

Q_DECLARE_METATYPE(Question)

class PlaybackSegmentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void theGapPictureShowsOnlyWhilePlannedSegmentsPlay();
};

void PlaybackSegmentsTest::answers_data()
{
    QTest::addColumn<QList<PlaybackSegment>>("planned");
    QTest::addColumn<Question>("question");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("expected");

    // Planned: seconds 2..4 of the recording, then 10..11, then 0..0.5.
    const QList<PlaybackSegment> planned{{0, 2000, 4000}, {2000, 10000, 11000}, {3000, 0, 500}};
    // Starts at 1000 rather than 0, which leaves a time before the first segment to ask about.
    const QList<PlaybackSegment> late{{1000, 0, 1000}, {2000, 5000, 6000}};
    // An empty plan makes the map fall back on the timeline's kept segments.
    const QList<PlaybackSegment> kept;

    QTest::addRow("planned: count") << planned << Question::Count << 0 << qint64(0) << qint64(3);
    QTest::addRow("planned: at 0") << planned << Question::SegmentAt << 0 << qint64(0) << qint64(0);
    // A start belongs to the segment it opens: 1999 is still in segment 0, and 2000 is in segment
    // 1.
    QTest::addRow("planned: just before a start") << planned << Question::SegmentAt << 0 << qint64(1999) << qint64(0);
    QTest::addRow("planned: at a start") << planned << Question::SegmentAt << 0 << qint64(2000) << qint64(1);
    // Times outside the segments give the nearest one, here the last, instead of -1. A caller can
    // therefore use the answer as an index without checking it first.
    QTest::addRow("planned: past the end") << planned << Question::SegmentAt << 0 << qint64(99000) << qint64(2);
    QTest::addRow("planned: before the first start") << late << Question::SegmentAt << 0 << qint64(500) << qint64(0);
    QTest::addRow("planned: negative time") << planned << Question::SegmentAt << 0 << qint64(-40) << qint64(0);
    QTest::addRow("planned: start") << planned << Question::Start << 2 << qint64(0) << qint64(3000);
    QTest::addRow("planned: source start") << planned << Question::SourceStart << 1 << qint64(0) << qint64(10000);
    QTest::addRow("planned: source end") << planned << Question::SourceEnd << 1 << qint64(0) << qint64(11000);
    // 2400 is 400 ms into a segment that starts at 2000, so the source time is 10000 + 400.
    QTest::addRow("planned: source time inside")
        << planned << Question::SourceTimeAt << 1 << qint64(2400) << qint64(10400);
    QTest::addRow("planned: source time before the segment")
        << planned << Question::SourceTimeAt << 1 << qint64(100) << qint64(10000);
    // 3500 would be 1500 ms into a segment of 1000 ms, so the answer stops at its source end,
    // 11000.
    QTest::addRow("planned: source time beyond the segment")
        << planned << Question::SourceTimeAt << 1 << qint64(3500) << qint64(11000);
    // The way back: source time 3500 is 1500 ms after the segment's source start of 2000, and the
    // segment begins at 0 on the timeline.
    QTest::addRow("planned: timeline time inside")
        << planned << Question::TimelineTimeAt << 0 << qint64(3500) << qint64(1500);
    QTest::addRow("planned: timeline time before the segment")
        << planned << Question::TimelineTimeAt << 2 << qint64(-300) << qint64(3000);
    // The source time is first held to the segment's 0 to 500, then added to its start: 3000 +
    // 500.
    QTest::addRow("planned: timeline time beyond the segment")
        << planned << Question::TimelineTimeAt << 2 << qint64(9000) << qint64(3500);
    // Three segments have the indices 0 to 2. Index 3 is answered with 0 and not with a read past
    // the list.
    QTest::addRow("planned: no such segment") << planned << Question::SourceStart << 3 << qint64(0) << qint64(0);

    QTest::addRow("kept: count") << kept << Question::Count << 0 << qint64(0) << qint64(2);
    QTest::addRow("kept: at 4999") << kept << Question::SegmentAt << 0 << qint64(4999) << qint64(0);
    QTest::addRow("kept: at 5000") << kept << Question::SegmentAt << 0 << qint64(5000) << qint64(1);
    QTest::addRow("kept: past the end") << kept << Question::SegmentAt << 0 << qint64(50000) << qint64(1);
    QTest::addRow("kept: negative time") << kept << Question::SegmentAt << 0 << qint64(-1) << qint64(0);
    QTest::addRow("kept: start") << kept << Question::Start << 1 << qint64(0) << qint64(5000);
    QTest::addRow("kept: source start") << kept << Question::SourceStart << 1 << qint64(0) << qint64(8000);
    QTest::addRow("kept: source end") << kept << Question::SourceEnd << 1 << qint64(0) << qint64(12000);
    // The kept second half starts at 5000 on the timeline and at 8000 in the source, so 6000 maps
    // to 8000 + 1000.
    QTest::addRow("kept: source time inside") << kept << Question::SourceTimeAt << 1 << qint64(6000) << qint64(9000);
    QTest::addRow("kept: source time before the segment")
        << kept << Question::SourceTimeAt << 1 << qint64(4000) << qint64(8000);
    QTest::addRow("kept: source time beyond the segment")
        << kept << Question::SourceTimeAt << 1 << qint64(20000) << qint64(12000);
    QTest::addRow("kept: timeline time inside") << kept << Question::TimelineTimeAt << 1 << qint64(9000) << qint64(6000);
    // Source time 6000 was cut out. For segment 1 it counts as the segment's beginning, which is
    // 5000 on the timeline.
    QTest::addRow("kept: timeline time in the cut")
        << kept << Question::TimelineTimeAt << 1 << qint64(6000) << qint64(5000);
    // Held to the source end of 12000, that is 4000 ms into the segment: 5000 + 4000.
    QTest::addRow("kept: timeline time beyond the end")
        << kept << Question::TimelineTimeAt << 1 << qint64(99999) << qint64(9000);
}

// The cut timeline is built for the planned rows as well, which shows that a plan that is not
// empty takes precedence over the kept segments.
void PlaybackSegmentsTest::answers()
{
    QFETCH(QList<PlaybackSegment>, planned);
    QFETCH(Question, question);
    QFETCH(int, index);
    QFETCH(qint64, time);
    QFETCH(qint64, expected);
    VideoTimeline timeline;
    cutTimeline(timeline);
    const PlaybackSegmentMap map(planned, timeline);
    QCOMPARE(map.usesPlannedSegments(), !planned.isEmpty());
    QCOMPARE(ask(map, question, index, time), expected);
}

void PlaybackSegmentsTest::theGapPictureShowsOnlyWhilePlannedSegmentsPlay()
{
    // The second half moved 2 s later leaves the main video empty at 5..7 s.
    VideoTimeline timeline;
    QVERIFY(timeline.reset(10000, 30, {}));
    QVERIFY(timeline.splitAt(5000));
    // The second argument is a distance, not a position: the clip goes from 5000 to 7000 and then
    // ends at 12000.
    QVERIFY(timeline.moveClip(timeline.mediaTracks().first().clips.at(1).id, 2000));
    // -1 marks a time at which the main video shows nothing.
    QCOMPARE(timeline.sourceTimeAt(6000), -1);

    // One planned segment covers the whole 12 s, so a gap reported below can come only from the
    // timeline's main video and not from a hole in the plan.
    const QList<PlaybackSegment> planned{{0, 0, 12000}};
    const QList<PlaybackSegment> none;
    QVERIFY(PlaybackSegmentMap(planned, timeline).showsGapAt(6000));
    // 4000 lies in the first half and 8000 in the moved second half, so there is a picture on both
    // sides of the gap.
    QVERIFY(!PlaybackSegmentMap(planned, timeline).showsGapAt(4000));
    QVERIFY(!PlaybackSegmentMap(planned, timeline).showsGapAt(8000));
    // The kept segments play the recording everywhere.
    QVERIFY(!PlaybackSegmentMap(none, timeline).showsGapAt(6000));
}

ORVANTHELIX_TEST_MAIN(PlaybackSegmentsTest)
#include "tst_playback_segments.moc"
