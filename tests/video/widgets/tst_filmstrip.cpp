/*
 * Drives a VideoFilmstrip with synthetic mouse, wheel and key events and checks what it asks for
 * through its signals. The strip stands on a timeline from the fixtures, at a width where 10 px
 * are 100 ms, so times convert directly to pointer positions. Presses on the handle row scrub the
 * playhead; presses on the clip band trim a segment, or click or drag an inserted clip. Other
 * tests read the ruler's labels, the owner of a cut and the painted cut handles. A strip has to be
 * resized before events are sent, since positions depend on its width.
 */
#include "support/TestMain.h"

#include "LaneEvents.h"
#include "VideoModelFixtures.h"

#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QSignalSpy>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The clip band's middle and the ruler's handle row, with the ruler shown.
constexpr double kBandY = VideoFilmstrip::kRulerHeight + 27;
// Low enough in the ruler to take hold of the playhead's handle; a y of 10, used in the last test,
// is ruler as well.
constexpr double kHandleY = 28;

// The x of a time: 16 px of margin, then 10 ms per pixel, so 4000 ms lies at x 416. This holds
// only for a strip kLaneWidth wide showing 12 s.
double xOf(qint64 ms)
{
    return 16 + ms / 10.0;
}

// A file that exists, for clips of inserted media.
QString mediaFile()
{
    return writeTemporaryFile(QStringLiteral("clip.mp4"), "not decoded here");
}

} // namespace

// Each test builds its own timeline and strip, so nothing carries over from one row to the next.
class FilmstripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rulerLabels_data();
    void rulerLabels();
    void handlePressSeeksWithoutMoving();
    void scrubSnapsOnlyWhenMovedWithoutAlt_data();
    void scrubSnapsOnlyWhenMovedWithoutAlt();
    void trimKeepsAFrameAndStaysBetweenNeighbours_data();
    void trimKeepsAFrameAndStaysBetweenNeighbours();
    void clipDragWithinStartDistanceIsAClick();
    void clipDragSnapsOnlyWhereTheMoveIsPermitted();
    void wheelTurnsNotches_data();
    void wheelTurnsNotches();
    void cutOwners_data();
    void cutOwners();
    void crowdedCutHandlesAreSkipped();
    void disabledStripIgnoresMouseAndKeys();
};

void FilmstripTest::rulerLabels_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QStringList>("firstLabels");

    // Milliseconds appear when the step between labels is not a whole number of seconds.
    QTest::newRow("a 250 ms step shows milliseconds")
        << qint64(2000) << QStringList{"00:00.000", "00:00.250", "00:00.500"};
    QTest::newRow("a 1 s step shows none") << qint64(9000) << QStringList{"00:00", "00:01", "00:02"};
    // 3 h 20 min in steps of 30 min. The hours field depends on the time of the label itself: the
    // first two labels go without it though the timeline is longer than an hour.
    QTest::newRow("from one hour on an hours field")
        << qint64(12000000) << QStringList{"00:00", "30:00", "1:00:00"};
}

void FilmstripTest::rulerLabels()
{
    QFETCH(qint64, durationMs);
    QFETCH(QStringList, firstLabels);
    auto timeline = loadedTimeline({}, durationMs);
    QVERIFY(timeline);
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    QStringList labels;
    for (const VideoFilmstrip::RulerTick& tick : strip.rulerTicks(0, kLaneWidth))
        labels << tick.text;
    // Only the first three labels are compared; they already show both the step and the format.
    QCOMPARE(labels.mid(0, 3), firstLabels);
}

void FilmstripTest::handlePressSeeksWithoutMoving()
{
    auto timeline = loadedTimeline();
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    strip.setPlayhead(4000);
    QSignalSpy scrubbing(&strip, &VideoFilmstrip::scrubbingChanged);
    QSignalSpy seeks(&strip, &VideoFilmstrip::seekRequested);

    // 2 px right of the handle's middle would be 4020 ms. The press takes hold of the handle
    // without moving it, so the seek goes to 4000 ms.
    press(strip, {xOf(4000) + 2, kHandleY});
    QCOMPARE(scrubbing.count(), 1);
    QCOMPARE(scrubbing.at(0).at(0).toBool(), true);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toLongLong(), 4000);

    release(strip, {xOf(4000) + 2, kHandleY});
    QCOMPARE(scrubbing.count(), 2);
    QCOMPARE(scrubbing.at(1).at(0).toBool(), false);
    // The release only ends the scrubbing; the press has already asked for this time.
    QCOMPARE(seeks.count(), 1);
    QVERIFY(!strip.isScrubbing());
}

void FilmstripTest::scrubSnapsOnlyWhenMovedWithoutAlt_data()
{
    QTest::addColumn<double>("moveBy");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<qint64>("playhead");

    // The playhead starts 30 ms right of a cut at 4000 ms.
    QTest::newRow("moved: snaps to the cut") << 1.0 << false << qint64(4000);
    // 1 px is 10 ms, so the pointer stands at 4040 ms. Without Alt the cut, 4 px away, draws the
    // playhead back to 4000 ms.
    QTest::newRow("moved with Alt: follows the pointer") << 1.0 << true << qint64(4040);
    // A press must not move the playhead to a cut nearby; snapping begins with the first movement.
    QTest::newRow("not moved: stays, however near the cut") << 0.0 << false << qint64(4030);
}

void FilmstripTest::scrubSnapsOnlyWhenMovedWithoutAlt()
{
    QFETCH(double, moveBy);
    QFETCH(bool, alt);
    QFETCH(qint64, playhead);
    auto timeline = loadedTimeline();
    QVERIFY(timeline->splitAt(4000));
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    strip.setPlayhead(4030);
    QSignalSpy seeks(&strip, &VideoFilmstrip::seekRequested);

    const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
    drag(strip, {xOf(4030), kHandleY}, {xOf(4030) + moveBy, kHandleY}, modifiers);
    QCOMPARE(strip.playheadMs(), playhead);
    QCOMPARE(seeks.last().at(0).toLongLong(), playhead);
    // The press seeks once to 4030 ms, and a movement adds a second seek.
    QCOMPARE(seeks.count(), playhead == 4030 ? 1 : 2);
}

void FilmstripTest::trimKeepsAFrameAndStaysBetweenNeighbours_data()
{
    QTest::addColumn<qint64>("pressMs");
    QTest::addColumn<double>("moveBy");
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("endMs");

    // Segment 1 is [3000, 6000) between neighbours that touch it; with Alt.
    QTest::newRow("start edge past the end keeps one frame") << qint64(3000) << 600.0 << qint64(5967)
                                                             << qint64(6000);
    // Moving by -600 px would put the end at 0 ms. It stops one frame after the start instead:
    // 3000 + 33 ms, a frame at 30 per second being 33.3 ms long.
    QTest::newRow("end edge past the start keeps one frame") << qint64(6000) << -600.0 << qint64(3000)
                                                             << qint64(3033);
    // The neighbour leaves no room, so the edge stays where it was. The -1 stands for "no signal
    // expected".
    QTest::newRow("start edge stops at the neighbour") << qint64(3000) << -100.0 << qint64(-1) << qint64(-1);
    QTest::newRow("end edge stops at the neighbour") << qint64(6000) << 100.0 << qint64(-1) << qint64(-1);
    // 10.4 px give 3104 ms. The nearest frame is number 93, at 3100 ms; the next would be at 3133
    // ms. Alt does not switch this off.
    QTest::newRow("inner move snaps to frames") << qint64(3000) << 10.4 << qint64(3100) << qint64(6000);
}

void FilmstripTest::trimKeepsAFrameAndStaysBetweenNeighbours()
{
    QFETCH(qint64, pressMs);
    QFETCH(double, moveBy);
    QFETCH(qint64, startMs);
    QFETCH(qint64, endMs);
    auto timeline = loadedTimeline();
    QVERIFY(timeline->splitAt(3000));
    QVERIFY(timeline->splitAt(6000));
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    // The cut at 3000 ms is both the end of segment 0 and the start of segment 1. With segment 1
    // selected, the press takes the edge of that one.
    strip.setSelectedSegment(1);
    QSignalSpy trims(&strip, &VideoFilmstrip::trimRequested);

    drag(strip, {xOf(pressMs), kBandY}, {xOf(pressMs) + moveBy, kBandY}, Qt::AltModifier);
    // An edge that ends where it began asks for no trim at all.
    if (startMs < 0) {
        QCOMPARE(trims.count(), 0);
        return;
    }
    QCOMPARE(trims.count(), 1);
    QCOMPARE(trims.at(0).at(0).toInt(), 1);
    QCOMPARE(trims.at(0).at(1).toLongLong(), startMs);
    QCOMPARE(trims.at(0).at(2).toLongLong(), endMs);
}

void FilmstripTest::clipDragWithinStartDistanceIsAClick()
{
    const QString file = mediaFile();
    auto timeline = trackModeTimeline({mediaTrack("video-0", MediaTrackVideo, {mediaClip("main", 0, 0, 12000)}),
        mediaTrack("v2", MediaTrackVideo, {mediaClip("inserted", 5000, 0, 1000, file)})});
    QVERIFY(timeline);
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    strip.setTrack(timeline->mediaTracks().at(1), true, true);
    QSignalSpy moves(&strip, &VideoFilmstrip::clipMoveRequested);
    QSignalSpy pressed(&strip, &VideoFilmstrip::mediaPressed);

    // One pixel less than Qt's drag distance, the longest movement that still counts as a click
    // here.
    const double within = QApplication::startDragDistance() - 1;
    press(strip, {xOf(5500), kBandY});
    moveHeld(strip, {xOf(5500) + within, kBandY});
    // The press alone reports nothing, because it may still become a drag; the click is decided at
    // the release.
    QCOMPARE(pressed.count(), 0);
    release(strip, {xOf(5500) + within, kBandY}, Qt::ShiftModifier);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toString(), QStringLiteral("inserted"));
    // The press had no modifier. The click reports those held at the release, but the time of the
    // press, 5500 ms, not that of the release.
    QCOMPARE(pressed.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    QCOMPARE(pressed.at(0).at(2).toLongLong(), 5500);
}

void FilmstripTest::clipDragSnapsOnlyWhereTheMoveIsPermitted()
{
    // Dragging "b" left: its start would meet the cut of the main track at
    // 1980 ms (a delta of -3020) nearest, but "a" ends at 2000 ms, so that
    // move is refused; meeting "a" (-3000) is the snap that is permitted.
    const QString file = mediaFile();
    // On the main track the cut is at 1980 ms. On the second track "a" fills 1000 to 2000 ms and
    // "b" 5000 to 6000 ms, so "b" can move left by 3000 ms at most.
    auto timeline = trackModeTimeline(
        {mediaTrack("video-0", MediaTrackVideo, {mediaClip("m1", 0, 0, 1980), mediaClip("m2", 1980, 1980, 12000)}),
            mediaTrack("v2", MediaTrackVideo,
                {mediaClip("a", 1000, 0, 1000, file), mediaClip("b", 5000, 0, 1000, file)})});
    QVERIFY(timeline);
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    strip.setTrack(timeline->mediaTracks().at(1), true, true);
    QSignalSpy moves(&strip, &VideoFilmstrip::clipMoveRequested);
    QSignalSpy previews(&strip, &VideoFilmstrip::clipMovePreviewChanged);

    press(strip, {xOf(5500), kBandY});
    // 302 px are 3020 ms, which puts the start of "b" exactly on the cut at 1980 ms and 20 ms into
    // "a".
    moveHeld(strip, {xOf(5500) - 302, kBandY});
    QCOMPARE(previews.count(), 1);
    QCOMPARE(previews.at(0).at(0).value<detail::MediaClipMovePreview>().deltaMs, -3000);
    release(strip, {xOf(5500) - 302, kBandY});
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.at(0).at(0).toString(), QStringLiteral("b"));
    // The move asked for is the one last previewed, not the 3020 ms the pointer covered.
    QCOMPARE(moves.at(0).at(1).toLongLong(), -3000);
    // The drag's end withdraws its preview from every lane.
    QVERIFY(previews.last().at(0).value<detail::MediaClipMovePreview>().clipIds.isEmpty());
}

void FilmstripTest::wheelTurnsNotches_data()
{
    QTest::addColumn<QList<int>>("pixelDeltas");
    QTest::addColumn<QList<int>>("angleDeltas");
    QTest::addColumn<QList<int>>("steps");

    QTest::newRow("40 px of pixel delta is one notch") << QList<int>{40} << QList<int>{0} << QList<int>{1};
    // Less than a notch is kept until the next event: the first 20 px emit nothing, the second
    // complete the 40 px.
    QTest::newRow("parts of a notch add up") << QList<int>{20, 20} << QList<int>{0, 0} << QList<int>{1};
    // An angle delta of 120 is one notch, Qt's unit for common mouse wheels. It counts here
    // because the pixel delta is zero.
    QTest::newRow("angle delta without pixels") << QList<int>{0, 0} << QList<int>{60, 60} << QList<int>{1};
    // Two notches in one event give a single signal carrying -2, not two signals.
    QTest::newRow("two notches down at once") << QList<int>{0} << QList<int>{-240} << QList<int>{-2};
}

void FilmstripTest::wheelTurnsNotches()
{
    QFETCH(QList<int>, pixelDeltas);
    QFETCH(QList<int>, angleDeltas);
    QFETCH(QList<int>, steps);
    auto timeline = loadedTimeline();
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    QSignalSpy zooms(&strip, &VideoFilmstrip::timelineZoomRequested);
    for (qsizetype i = 0; i < pixelDeltas.size(); ++i) {
        // The pixel delta comes before the angle delta in this constructor, and both use y for
        // vertical turning.
        QWheelEvent wheel({100, kBandY}, strip.mapToGlobal(QPointF(100, kBandY)), QPoint(0, pixelDeltas[i]),
            QPoint(0, angleDeltas[i]), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&strip, &wheel);
    }
    QList<int> emitted;
    for (const QList<QVariant>& signal : zooms)
        emitted << signal.at(0).toInt();
    QCOMPARE(emitted, steps);
}

void FilmstripTest::cutOwners_data()
{
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<QString>("owner");

    // recorded [0, 2000), gap, inserted [3000, 4000), gap, recorded [5000, 9000), gap to 12000.
    QTest::newRow("end of a recorded clip before a gap: the next clip") << qint64(2000) << QStringLiteral("inserted");
    // A recorded clip is one without a file of its own. At its end before a gap the following clip
    // owns the cut, while an inserted clip keeps its own end.
    QTest::newRow("start after a gap: that clip") << qint64(3000) << QStringLiteral("inserted");
    QTest::newRow("end of an inserted clip before a gap: that clip") << qint64(4000) << QStringLiteral("inserted");
    // No clip follows, so the last one owns its end although it is a recorded clip.
    QTest::newRow("end of the last clip before the end") << qint64(9000) << QStringLiteral("late");
    // 2500 ms lies in the gap between two clips, where nothing starts or ends, so the id is empty.
    QTest::newRow("no cut there") << qint64(2500) << QString();
}

void FilmstripTest::cutOwners()
{
    QFETCH(qint64, timeMs);
    QFETCH(QString, owner);
    auto timeline = loadedTimeline();
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    // The track goes straight to the strip; the timeline does not contain it.
    strip.setTrack(mediaTrack("v2", MediaTrackVideo,
                       {mediaClip("early", 0, 0, 2000), mediaClip("inserted", 3000, 0, 1000, mediaFile()),
                           mediaClip("late", 5000, 5000, 9000)}),
        true, true);
    QCOMPARE(strip.clipIdAtCut(timeMs), owner);
}

void FilmstripTest::crowdedCutHandlesAreSkipped()
{
    auto timeline = loadedTimeline();
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    // Handles at 208, 218 (10 px on: skipped) and 234 (26 px on: drawn).
    strip.setTrack(mediaTrack("v2", MediaTrackVideo,
                       {mediaClip("c1", 0, 0, 2000), mediaClip("c2", 2000, 2000, 2100), mediaClip("c3", 2100, 2100, 2260),
                           mediaClip("c4", 2260, 2260, 12000)}),
        false, true);
    const QImage picture = strip.grab().toImage();
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(strip.palette());
    const int handleMiddle = 57 + 8;
    // The cut at 2000 ms is at x 216. Its handle starts 8 px to the left, at 208, so x 209 is just
    // inside.
    QCOMPARE(picture.pixelColor(209, handleMiddle), colours.raised);
    // x 228 is right of the first handle, which ends at 224, and inside the one that would start
    // at 218. The base colour shows that it was not drawn.
    QCOMPARE(picture.pixelColor(228, handleMiddle), colours.base);
    // Just inside the handle that starts at 234. It is measured against the last handle drawn, 26
    // px back, not against the skipped one.
    QCOMPARE(picture.pixelColor(235, handleMiddle), colours.raised);
}

void FilmstripTest::disabledStripIgnoresMouseAndKeys()
{
    auto timeline = loadedTimeline();
    VideoFilmstrip strip(*timeline);
    strip.resize(kLaneWidth, strip.height());
    QSignalSpy seeks(&strip, &VideoFilmstrip::seekRequested);
    QSignalSpy selected(&strip, &VideoFilmstrip::selectedSegmentChanged);

    sendKey(strip, Qt::Key_Right);
    QCOMPARE(seeks.count(), 1);
    // One frame to the right of 0 ms. This shows that the key works while the strip is enabled, so
    // the silence below comes from disabling it.
    QCOMPARE(seeks.at(0).at(0).toLongLong(), 33);

    strip.setEnabled(false);
    // Drops the seek from the enabled strip, so the count below covers only the disabled one.
    seeks.clear();
    // A press in the ruler, where an enabled strip would seek; the next press is on the clip band,
    // where it could select a segment.
    press(strip, {xOf(6000), 10});
    release(strip, {xOf(6000), 10});
    press(strip, {xOf(6000), kBandY});
    sendKey(strip, Qt::Key_Right);
    QCOMPARE(seeks.count(), 0);
    QCOMPARE(selected.count(), 0);
    // The playhead keeps the position it had when the strip was disabled.
    QCOMPARE(strip.playheadMs(), 33);
}

ORVANTHELIX_TEST_MAIN(FilmstripTest)
#include "tst_filmstrip.moc"
