// The parts between the timeline's rows: the cut-marker row with its drag by
// a cut, the row handles' move arithmetic and keys, and the clip selection
// across rows.

#include "support/TestMain.h"

#include "../widgets/LaneEvents.h"
#include "VideoModelFixtures.h"

#include "video/editor/ClipSelection.h"
#include "video/editor/CutMarkers.h"
#include "video/editor/TrackHandle.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QApplication>
#include <QSignalSpy>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Each test builds its own timeline and widgets, so nothing carries over between them. Mouse and
// key events are sent straight to the widget under test.
class TimelineRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markersOfCloseCuts_data();
    void markersOfCloseCuts();
    void dragByACut();
    void handleMoveSteps_data();
    void handleMoveSteps();
    void handleGestures();
    void clipSelection_data();
    void clipSelection();
};

void TimelineRowsTest::markersOfCloseCuts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("markers");
    // Over 3000 ms: 5 ms are 0.5 px at width 332 and 16.7 px at 10,032.
    QTest::addRow("low zoom: one square") << 332 << 1;
    // The lanes lose 32 px to their margins, which leaves 300 px and 10,000 px for the 3000 ms. A
    // square is 16 px wide: at 0.5 px apart two would cover each other and become one, at 16.7 px
    // both fit.
    QTest::addRow("high zoom: both") << 10032 << 2;
}

void TimelineRowsTest::markersOfCloseCuts()
{
    QFETCH(int, width);
    QFETCH(int, markers);
    auto timeline = loadedTimeline({}, 3000);
    QVERIFY(timeline);
    CutMarkers row(*timeline, nullptr);
    row.resize(width, CutMarkers::kHeight);
    const QList<CutMarkers::Marker> squares = row.markerRects({1000, 1005});
    QCOMPARE(squares.size(), markers);
    // The square is centred on the lanes' position of its time.
    const int x = int(std::llround((width - 32) * 1000.0 / 3000));
    // At width 332 the cut at 1000 ms lies 100 px into the lanes, which begin at 16, so its centre
    // is 116 and the square starts at 108 = 100 + 8. Where two cuts share a square, the earlier
    // one gives the position.
    QCOMPARE(squares.first().square, QRect(x + 8, 1, 16, 16));
}

void TimelineRowsTest::dragByACut()
{
    // Two clips of the main video, cut at 4000 ms.
    auto timeline = trackModeTimeline(
        {mediaTrack(QStringLiteral("video-0"), MediaTrackVideo,
             {mediaClip(QStringLiteral("a"), 0, 0, 4000), mediaClip(QStringLiteral("b"), 6000, 4000, 8000)}),
            mediaTrack(QStringLiteral("audio-0"), MediaTrackAudio, {})});
    QVERIFY(timeline);
    // Declared before its children so that it is destroyed after them. Built on the stack, they
    // have to leave their parent before it would delete them itself.
    QWidget host;
    VideoFilmstrip strip(*timeline, &host);
    strip.resize(kLaneWidth, VideoFilmstrip::kFullHeight);
    strip.setTrack(timeline->mediaTracks().first(), true, false);
    CutMarkers row(*timeline, &host);
    row.resize(kLaneWidth, CutMarkers::kHeight);
    // Clip b starts at 6000 ms, after a gap from 4000, so both edges of the gap are cuts. The row
    // needs the strips as well, since a drag by a cut is carried out on a strip's clip.
    row.setCuts({4000, 6000}, {&strip});
    QSignalSpy moves(&strip, &VideoFilmstrip::clipMoveRequested);
    QSignalSpy previews(&strip, &VideoFilmstrip::clipMovePreviewChanged);
    const QPointF atCut(row.markerRects({6000}).first().square.center());

    // A hit is a pair of the strip and the clip id. The cut at 6000 belongs to b, which starts
    // there; a point beside the squares gives a null strip.
    QCOMPARE(row.hitTest(atCut.toPoint()).second, QStringLiteral("b"));
    QCOMPARE(row.hitTest(QPoint(2, 2)).first, nullptr);

    // Ctrl never starts a drag.
    press(row, atCut, Qt::ControlModifier);
    QVERIFY(!row.isDragging());
    release(row, atCut, Qt::ControlModifier);

    // Escape withdraws a shown move: no edit, no undo step.
    const int steps = timeline->undoStack()->count();
    press(row, atCut);
    QVERIFY(row.isDragging());
    moveHeld(row, atCut + QPointF(60, 0));
    QVERIFY(!strip.previewClips().isEmpty());
    sendKey(row, Qt::Key_Escape);
    QVERIFY(!row.isDragging());
    QVERIFY(strip.previewClips().isEmpty());
    // The last preview has to report a shift of 0, so that whoever followed the drag puts the clip
    // back where it was.
    QCOMPARE(previews.last().at(0).value<detail::MediaClipMovePreview>().deltaMs, 0);
    // The button is still down after Escape. Letting it go 60 px away must not turn the withdrawn
    // drag into a move.
    release(row, atCut + QPointF(60, 0));
    QCOMPARE(moves.count(), 0);
    QCOMPARE(timeline->undoStack()->count(), steps);

    // A finished drag asks the filmstrip's clip to move by the drag.
    press(row, atCut);
    moveHeld(row, atCut + QPointF(50, 0), Qt::AltModifier);
    release(row, atCut + QPointF(50, 0), Qt::AltModifier);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.at(0).at(0).toString(), QStringLiteral("b"));
    // The 50 px of the drag are 500 ms, so one pixel is 10 ms at this width. The request carries
    // the shift, not the new start of the clip.
    QCOMPARE(moves.at(0).at(1).toLongLong(), 500);

    // New cuts end a running drag.
    press(row, atCut);
    QVERIFY(row.isDragging());
    // The cut at 6000, by which b is being dragged, is missing from the new list, so the drag has
    // lost its hold and must not go on.
    row.setCuts({4000}, {&strip});
    QVERIFY(!row.isDragging());
}

void TimelineRowsTest::handleMoveSteps_data()
{
    QTest::addColumn<QList<int>>("centres");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("steps");
    // The centres are 58 px apart. The own centre plus the delta is matched to the nearest row: 63
    // + 120 = 183 is closest to 179, which is two steps down.
    const QList<int> rows{63, 121, 179};
    QTest::addRow("a few pixels stay") << rows << 0 << 10 << 0;
    QTest::addRow("one pitch down") << rows << 0 << 58 << 1;
    QTest::addRow("two pitches down") << rows << 0 << 120 << 2;
    QTest::addRow("up from the last") << rows << 2 << -60 << -1;
    // 63 + 29 = 92 is 29 px from both 63 and 121. The tie goes to the own row, so a handle does
    // not move until it is past the middle.
    QTest::addRow("exactly halfway keeps the own slot") << rows << 0 << 29 << 0;
    // 63 + 87 = 150 is 29 px from both 121 and 179, neither of them the own row, and the smaller
    // index wins.
    QTest::addRow("halfway between two others keeps the earlier") << rows << 0 << 87 << 1;
    // By distance alone, 121 + 1 = 122 would stay in its row. A delta of 1 is what the handle
    // reports for the Down key, so it counts as a whole place.
    QTest::addRow("a key press moves one place") << rows << 1 << 1 << 1;
    QTest::addRow("an unknown own row moves nothing") << rows << -1 << 58 << 0;
}

void TimelineRowsTest::handleMoveSteps()
{
    QFETCH(QList<int>, centres);
    QFETCH(int, own);
    QFETCH(int, delta);
    QFETCH(int, steps);
    QCOMPARE(trackMoveSteps(centres, own, delta), steps);
}

void TimelineRowsTest::handleGestures()
{
    QWidget window;
    TrackHandle handle(&window);
    handle.setGeometry(0, 0, 24, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<int> moves;
    handle.onMove = [&moves](int delta) { moves << delta; };
    const int distance = QApplication::startDragDistance();
    const QPoint centre(12, 10);

    // Sends no move event between press and release, so the delta has to come from the release
    // position.
    const auto dragBy = [&](int dy) {
        QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, dy));
    };
    dragBy(distance - 1);
    QCOMPARE(moves, QList<int>());
    dragBy(distance);
    dragBy(-distance - 20);
    QTest::keyClick(&handle, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&handle, Qt::Key_Up);
    // The start distance itself already counts as a drag, one pixel less does not. Drags are
    // reported in full pixels without subtracting that distance, and the keys give 1 and -1 with
    // or without Shift.
    QCOMPARE(moves, (QList<int>{distance, -distance - 20, 1, -1}));
}

void TimelineRowsTest::clipSelection_data()
{
    QTest::addColumn<QStringList>("presses"); // "id" with a "+shift" or "+ctrl" suffix
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("selected");
    QTest::addRow("a plain press") << QStringList{"a2", "b1"} << QStringList{"b1"} << "b1";
    // The range covers the rows from a to c and the time from a1's start to c2's end at 6000. That
    // takes in c1 although it was not pressed, and leaves out c3, which starts at 8000.
    QTest::addRow("a range over three rows") << QStringList{"a1", "c2+shift"} << QStringList{"a1", "a2", "b1", "c1", "c2"}
                                              << "c2";
    QTest::addRow("Ctrl adds one") << QStringList{"a1", "c1+ctrl"} << QStringList{"a1", "c1"} << "c1";
    QTest::addRow("Ctrl on a mark takes it away") << QStringList{"a1", "c1+ctrl", "a1+ctrl"} << QStringList{"c1"}
                                                  << "c1";
    // The Ctrl press on a1 moved the anchor there, so the range runs from a1 to b1 and not from
    // c3. Clips c1 and c2 overlap it in time, but their row lies outside.
    QTest::addRow("Ctrl+Shift adds a range to the marks")
        << QStringList{"c3", "a1+ctrl", "b1+ctrl+shift"} << QStringList{"c3", "a1", "a2", "b1"} << "b1";
    QTest::addRow("Shift without an anchor is a plain press") << QStringList{"b1+shift"} << QStringList{"b1"} << "b1";
    QTest::addRow("an unknown clip empties the marks") << QStringList{"a1", "zz"} << QStringList() << "";
}

void TimelineRowsTest::clipSelection()
{
    QFETCH(QStringList, presses);
    QFETCH(QStringList, marked);
    QFETCH(QString, selected);
    // Row a: 0..2000, 2000..4000; row b: 1000..5000; row c: 3000..3500,
    // 3500..6000, 8000..9000.
    const QList<QList<MediaClip>> rows{
        {mediaClip(QStringLiteral("a1"), 0, 0, 2000), mediaClip(QStringLiteral("a2"), 2000, 2000, 4000)},
        {mediaClip(QStringLiteral("b1"), 1000, 0, 4000)},
        {mediaClip(QStringLiteral("c1"), 3000, 0, 500), mediaClip(QStringLiteral("c2"), 3500, 0, 2500),
            mediaClip(QStringLiteral("c3"), 8000, 0, 1000)},
    };
    // One selection takes the whole sequence of presses, because a Shift press depends on the
    // anchor an earlier press has set.
    ClipSelection selection;
    for (const QString& press : presses) {
        Qt::KeyboardModifiers modifiers;
        if (press.contains(QLatin1String("+shift")))
            modifiers |= Qt::ShiftModifier;
        if (press.contains(QLatin1String("+ctrl")))
            modifiers |= Qt::ControlModifier;
        // The id is the text before the first plus sign, so "b1+ctrl+shift" gives b1 with both
        // modifiers set.
        selection.press(rows, press.section(QLatin1Char('+'), 0, 0), modifiers);
    }
    // The order is compared too: marks that Ctrl+Shift keeps come before the range it adds.
    QCOMPARE(selection.marked, marked);
    QCOMPARE(selection.selected, selected);
}

ORVANTHELIX_TEST_MAIN(TimelineRowsTest)
#include "tst_timeline_rows.moc"
