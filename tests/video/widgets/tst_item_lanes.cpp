/*
 * Sends simulated presses, drags and keys to the zoom lane and the overlay lane and checks the
 * signals, selection and pixels that come back. A test builds a model with timelineWith, wraps it
 * in the matching widget with laneOf, attaches signal spies and then sends input at points
 * computed by xOf and barY. The drag and key tests read from a spy what the lane requests; they do
 * not look at the model afterwards. A bool in each lane row picks the twin, so a shared rule is
 * written once and a difference is just another value in the row.
 */
#include "support/TestMain.h"

#include "LaneEvents.h"
#include "VideoModelFixtures.h"

#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoTimelinePalette.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QSignalSpy>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

// The zoom lane and the overlay lane are twins: every test here runs over
// both, with their differences as data.

namespace {

// An item in a neutral form, from which timelineWith makes either a zoom section or an overlay.
// The defaults let a test leave out the lane: {"a", 3000, 6000} lands in lane 0.
struct Item {
    QString id;
    qint64 inMs = 0;
    qint64 outMs = 0;
    int lane = 0;
};

// Turns a time into an x in the lane, at 10 ms per pixel after an inset of 16 px: 3000 ms gives
// 316. This holds only for the 12-second timeline in a lane of the width laneOf sets; with another
// length or width the presses would miss their bars.
double xOf(qint64 ms)
{
    return 16 + ms / 10.0;
}

// Gives a y that hits the bars of a lane: 19 is half of the 38 px a single lane takes, and each
// further lane adds one pitch.
double barY(int lane)
{
    return TimelineItemLane::kLanePitch * lane + 19;
}

// A 12-second timeline holding the items as zoom sections or as overlays,
// in the stored lanes given.
std::unique_ptr<EditableTimeline> timelineWith(bool zoom, const QList<Item>& items)
{
    auto timeline = loadedTimeline();
    QList<QStringList> lanes;
    for (const Item& item : items) {
        // Lanes are filled up to the item's index, so an item in lane 1 with none in lane 0 leaves
        // lane 0 stored empty. The index must not be negative.
        while (lanes.size() <= item.lane)
            lanes.append(QStringList());
        lanes[item.lane] << item.id;
    }
    if (zoom) {
        // Sections and lanes are put into a copy and reach the model in one call, so no lane names
        // a section the model does not have yet.
        VideoPresentation presentation = timeline->presentation();
        for (const Item& item : items)
            presentation.zooms << zoomSection(item.id, item.inMs, item.outMs);
        presentation.zoomLanes = lanes;
        // Without items the model is left as loaded, which is how the tests get a timeline with no
        // lanes. A refused change gives null, so that a test can stop at QVERIFY instead of
        // working on a half-built model.
        if (!items.isEmpty() && !timeline->setPresentation(presentation))
            return nullptr;
    } else {
        QList<VideoOverlay> overlays;
        for (const Item& item : items) {
            VideoOverlay overlay = videoOverlay(filledRectangle(item.id, QRectF(10, 10, 40, 30)), item.inMs,
                item.outMs);
            // Both fades are cleared so that the fixture's own fade times play no part, not even
            // for the item of 20 ms further down.
            overlay.fadeInMs = overlay.fadeOutMs = 0;
            overlays << overlay;
        }
        if (!items.isEmpty() && !timeline->setOverlays(overlays, QString(), lanes))
            return nullptr;
    }
    return timeline;
}

// Builds the twin's widget behind the shared base type. The lane works on the timeline it is
// given, so callers declare the timeline first; locals go in reverse order and the lane is
// destroyed before its model.
std::unique_ptr<TimelineItemLane> laneOf(bool zoom, VideoTimeline& timeline)
{
    std::unique_ptr<TimelineItemLane> lane;
    if (zoom)
        lane = std::make_unique<VideoZoomTrack>(timeline);
    else
        lane = std::make_unique<VideoOverlayTrack>(timeline);
    // Only the width is forced, because xOf depends on it. The height stays the lane's own, since
    // it follows from the number of lanes.
    lane->resize(kLaneWidth, lane->height());
    return lane;
}

// The twins name their selection signal differently and the tests hold them by their base type, so
// the signal is given as text, which QSignalSpy looks up in the actual object at run time.
const char* selectionSignal(bool zoom)
{
    return zoom ? SIGNAL(zoomSelected(QString)) : SIGNAL(overlaySelected(QString));
}

// Must come before the other columns: addTwinRows streams the bool first, and QTest takes the
// values in column order.
void addTwinColumn()
{
    QTest::addColumn<bool>("zoom");
}

// One row per twin for each case; the case name follows the twin's.
void addTwinRows(const char* name, const std::function<void(QTestData&)>& values)
{
    for (const bool zoom : {true, false}) {
        // The callback adds the remaining values to the same row. Their types must match the
        // columns exactly, which is why the callers write qint64(6000) and not a bare 6000.
        QTestData& row = QTest::addRow("%s: %s", zoom ? "zoom" : "overlay", name) << zoom;
        values(row);
    }
}

} // namespace

// QTest runs each slot ending in _data first and then the slot of the same name once per row. A
// renamed test therefore needs its data slot renamed with it, or QFETCH finds no values.
class ItemLanesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twinsDiffer_data();
    void twinsDiffer();
    void withoutLanesOneEmptyLaneIsPaintedAndPressesFindNoLane_data();
    void withoutLanesOneEmptyLaneIsPaintedAndPressesFindNoLane();
    void pressBesideABar_data();
    void pressBesideABar();
    void dragStopsAtTheRoomOfTheItem_data();
    void dragStopsAtTheRoomOfTheItem();
    void itemsKeepTheirShortestLength_data();
    void itemsKeepTheirShortestLength();
    void dragEndingWhereItBegan_data();
    void dragEndingWhereItBegan();
    void removeKeys_data();
    void removeKeys();
    void playheadLineOutsideTheEdit_data();
    void playheadLineOutsideTheEdit();
    void overlayKindNames_data();
    void overlayKindNames();
};

void ItemLanesTest::twinsDiffer_data()
{
    addTwinColumn();
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("tipStart");
    // How many pixels before its start a bar can still be pressed.
    QTest::addColumn<double>("widening");

    QTest::newRow("zoom") << true << "videoZoomTrack" << "Zoomspur" << "Einen Zoombereich anklicken." << 4.0;
    QTest::newRow("overlay") << false << "videoOverlayTrack" << "Einblendungsspuren"
                             << "Eine Einblendung anklicken." << 5.0;
}

void ItemLanesTest::twinsDiffer()
{
    QFETCH(bool, zoom);
    QFETCH(QString, objectName);
    QFETCH(QString, accessibleName);
    QFETCH(QString, tipStart);
    QFETCH(double, widening);
    auto timeline = timelineWith(zoom, {{"a", 3000, 6000}});
    QVERIFY(timeline);
    auto lane = laneOf(zoom, *timeline);
    QCOMPARE(lane->objectName(), objectName);
    QCOMPARE(lane->accessibleName(), accessibleName);
    QVERIFY(lane->toolTip().startsWith(tipStart));
    QVERIFY(lane->toolTip().endsWith(
        QStringLiteral("\nZiehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten.")));
    QCOMPARE(lane->focusPolicy(), Qt::StrongFocus);

    QSignalSpy selected(lane.get(), selectionSignal(zoom));
    // Half a pixel on either side of the widened edge. The bar starts at x 316, so in the zoom
    // lane 311.5 misses and 312.5 hits; in the overlay lane it is 310.5 and 311.5.
    press(*lane, {xOf(3000) - widening - 0.5, barY(0)});
    release(*lane, {xOf(3000) - widening - 0.5, barY(0)});
    QVERIFY(lane->selectedId().isEmpty());
    press(*lane, {xOf(3000) - widening + 0.5, barY(0)});
    release(*lane, {xOf(3000) - widening + 0.5, barY(0)});
    QCOMPARE(lane->selectedId(), QStringLiteral("a"));
    // The last signal counts, not the first, because the miss before may have announced an empty
    // selection.
    QCOMPARE(selected.last().at(0).toString(), QStringLiteral("a"));
}

void ItemLanesTest::withoutLanesOneEmptyLaneIsPaintedAndPressesFindNoLane_data()
{
    addTwinColumn();
    QTest::addColumn<int>("clearingSelections");
    QTest::newRow("zoom: a press announces an empty selection") << true << 1;
    QTest::newRow("overlay: a press does nothing") << false << 0;
}

void ItemLanesTest::withoutLanesOneEmptyLaneIsPaintedAndPressesFindNoLane()
{
    QFETCH(bool, zoom);
    QFETCH(int, clearingSelections);
    auto timeline = timelineWith(zoom, {});
    auto lane = laneOf(zoom, *timeline);
    QVERIFY(lane->lanes().isEmpty());
    QCOMPARE(lane->height(), 38);

    const QImage picture = lane->grab().toImage();
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(lane->palette());
    // The point lies near the top edge and far from the playhead, so it shows the bare lane
    // colour.
    QCOMPARE(picture.pixelColor(600, 5), colours.base);

    QSignalSpy empty(lane.get(), &TimelineItemLane::emptyLanePressed);
    QSignalSpy selected(lane.get(), selectionSignal(zoom));
    // x 600 stands for 5840 ms and y 19 for the middle of the painted lane. The press is well
    // inside the picture, yet no lane exists that emptyLanePressed could name.
    press(*lane, {600, 19});
    QCOMPARE(empty.count(), 0);
    QCOMPARE(selected.count(), clearingSelections);
    if (clearingSelections > 0)
        QVERIFY(selected.at(0).at(0).toString().isEmpty());
}

void ItemLanesTest::pressBesideABar_data()
{
    addTwinColumn();
    QTest::addColumn<QString>("selectionAfter");
    QTest::newRow("zoom: deselects") << true << QString();
    QTest::newRow("overlay: keeps its selection") << false << QStringLiteral("a");
}

void ItemLanesTest::pressBesideABar()
{
    QFETCH(bool, zoom);
    QFETCH(QString, selectionAfter);
    // Lane 1 is stored empty: a press there is a press into an empty lane.
    auto timeline = timelineWith(zoom, {{"a", 3000, 6000}});
    VideoPresentation presentation = timeline->presentation();
    if (zoom) {
        // Lane 0 with "a" is already stored by timelineWith, so appending is enough here. The
        // overlay branch has to pass the whole list of lanes again.
        presentation.zoomLanes << QStringList();
        QVERIFY(timeline->setPresentation(presentation));
    } else {
        QVERIFY(timeline->setOverlays(timeline->overlays(), QString(), QList<QStringList>{{"a"}, {}}));
    }
    auto lane = laneOf(zoom, *timeline);
    QCOMPARE(lane->lanes().size(), 2);
    QSignalSpy empty(lane.get(), &TimelineItemLane::emptyLanePressed);

    press(*lane, {xOf(4000), barY(0)});
    release(*lane, {xOf(4000), barY(0)});
    // Beside the bar but in a lane that holds an item: this may change the selection but does not
    // count as a press into an empty lane.
    press(*lane, {xOf(9000), barY(0)});
    QCOMPARE(empty.count(), 0);
    QCOMPARE(lane->selectedId(), selectionAfter);

    press(*lane, {xOf(9000), barY(1)});
    QCOMPARE(empty.count(), 1);
    // The signal carries the lane index and the time under the pointer: x 916 is (916 - 16) * 10 =
    // 9000 ms.
    QCOMPARE(empty.at(0).at(0).toInt(), 1);
    QCOMPARE(empty.at(0).at(1).toLongLong(), 9000);
}

void ItemLanesTest::dragStopsAtTheRoomOfTheItem_data()
{
    addTwinColumn();
    QTest::addColumn<qint64>("inMs");
    QTest::newRow("zoom: at the neighbour's end, though it lies in another lane") << true << qint64(2000);
    QTest::newRow("overlay: at the start of the edit") << false << qint64(0);
}

void ItemLanesTest::dragStopsAtTheRoomOfTheItem()
{
    QFETCH(bool, zoom);
    QFETCH(qint64, inMs);
    auto timeline = timelineWith(zoom, {{"a", 1000, 2000, 0}, {"b", 4000, 5000, 1}});
    QVERIFY(timeline);
    auto lane = laneOf(zoom, *timeline);
    QCOMPARE(lane->lanes().size(), 2);
    QSignalSpy timing(lane.get(), &TimelineItemLane::timingRequested);

    // 450 px to the left are 4500 ms, which would put "b" at -500. The zoom section stops at 2000,
    // where "a" ends, the overlay at 0, since overlays may overlap in time. Alt keeps snapping
    // from deciding the result.
    drag(*lane, {xOf(4500), barY(1)}, {xOf(4500) - 450, barY(1)}, Qt::AltModifier);
    QCOMPARE(timing.count(), 1);
    QCOMPARE(timing.at(0).at(0).toString(), QStringLiteral("b"));
    QCOMPARE(timing.at(0).at(1).toLongLong(), inMs);
    // The whole item moves, so its length of 1000 ms must survive the stop.
    QCOMPARE(timing.at(0).at(2).toLongLong(), inMs + 1000);
}

void ItemLanesTest::itemsKeepTheirShortestLength_data()
{
    addTwinColumn();
    QTest::addColumn<qint64>("outMs");
    QTest::addColumn<qint64>("expectedInMs"); // -1: nothing requested

    // The start edge is dragged far past the end, with Alt.
    addTwinRows("a long item keeps one frame", [](QTestData& row) { row << qint64(6000) << qint64(5967); });
    // At 20 ms the item is already shorter than the 33 ms kept in the row above (6000 - 5967), so
    // its start cannot move right at all and no change is requested.
    addTwinRows("a shorter item keeps its own length", [](QTestData& row) { row << qint64(3020) << qint64(-1); });
}

void ItemLanesTest::itemsKeepTheirShortestLength()
{
    QFETCH(bool, zoom);
    QFETCH(qint64, outMs);
    QFETCH(qint64, expectedInMs);
    auto timeline = timelineWith(zoom, {{"a", 3000, outMs}});
    QVERIFY(timeline);
    auto lane = laneOf(zoom, *timeline);
    QSignalSpy timing(lane.get(), &TimelineItemLane::timingRequested);

    // 500 px are 5000 ms, so the start would land at 8000, beyond both ends used in the rows.
    drag(*lane, {xOf(3000), barY(0)}, {xOf(3000) + 500, barY(0)}, Qt::AltModifier);
    if (expectedInMs < 0) {
        QCOMPARE(timing.count(), 0);
        return;
    }
    QCOMPARE(timing.count(), 1);
    QCOMPARE(timing.at(0).at(1).toLongLong(), expectedInMs);
    QCOMPARE(timing.at(0).at(2).toLongLong(), outMs);
}

void ItemLanesTest::dragEndingWhereItBegan_data()
{
    addTwinColumn();
    QTest::addColumn<qint64>("playheadMs");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<qint64>("expectedInMs"); // -1: nothing requested

    // A press on the start edge at 3000 ms and a release on the same spot.
    addTwinRows("no edge near", [](QTestData& row) { row << qint64(8000) << false << qint64(-1); });
    // 2950 lies 50 ms, or 5 px, before the start. The item's own start must not be a candidate
    // here: at distance 0 it would beat the playhead.
    addTwinRows("the playhead within 8 px snaps", [](QTestData& row) { row << qint64(2950) << false << qint64(2950); });
    addTwinRows("with Alt nothing snaps", [](QTestData& row) { row << qint64(2950) << true << qint64(-1); });
    // 90 ms are 9 px, just past the 80 ms that 8 px cover at this scale.
    addTwinRows("the playhead 9 px off does not snap", [](QTestData& row) { row << qint64(2910) << false << qint64(-1); });
}

void ItemLanesTest::dragEndingWhereItBegan()
{
    QFETCH(bool, zoom);
    QFETCH(qint64, playheadMs);
    QFETCH(bool, alt);
    QFETCH(qint64, expectedInMs);
    auto timeline = timelineWith(zoom, {{"a", 3000, 6000}});
    auto lane = laneOf(zoom, *timeline);
    lane->setPlayhead(playheadMs);
    QSignalSpy timing(lane.get(), &TimelineItemLane::timingRequested);

    const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
    // The press is 1 px, or 10 ms, right of the edge. That offset must not leak into the result:
    // without a snap the start stays at 3000 and nothing is requested, rather than 3010.
    press(*lane, {xOf(3000) + 1, barY(0)}, modifiers);
    release(*lane, {xOf(3000) + 1, barY(0)}, modifiers);
    if (expectedInMs < 0) {
        QCOMPARE(timing.count(), 0);
        return;
    }
    QCOMPARE(timing.count(), 1);
    QCOMPARE(timing.at(0).at(1).toLongLong(), expectedInMs);
    QCOMPARE(timing.at(0).at(2).toLongLong(), 6000);
}

void ItemLanesTest::removeKeys_data()
{
    addTwinColumn();
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selectFirst");
    QTest::addColumn<int>("removals");

    addTwinRows("Entf", [](QTestData& row) { row << int(Qt::Key_Delete) << true << 1; });
    addTwinRows("Backspace", [](QTestData& row) { row << int(Qt::Key_Backspace) << true << 1; });
    addTwinRows("nothing selected", [](QTestData& row) { row << int(Qt::Key_Delete) << false << 0; });
}

void ItemLanesTest::removeKeys()
{
    QFETCH(bool, zoom);
    QFETCH(int, key);
    QFETCH(bool, selectFirst);
    QFETCH(int, removals);
    auto timeline = timelineWith(zoom, {{"a", 3000, 6000}});
    auto lane = laneOf(zoom, *timeline);
    if (selectFirst) {
        // A full click, so that no drag is still open when the key arrives.
        press(*lane, {xOf(4000), barY(0)});
        release(*lane, {xOf(4000), barY(0)});
    }
    QSignalSpy removed(lane.get(), &TimelineItemLane::removeRequested);
    sendKey(*lane, key);
    QCOMPARE(removed.count(), removals);
    if (removals > 0)
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("a"));
}

void ItemLanesTest::playheadLineOutsideTheEdit_data()
{
    addTwinColumn();
    QTest::addColumn<qint64>("playheadMs");
    QTest::addColumn<int>("x");

    // The line is not held inside the edit: -100 ms gives x 16 - 10 = 6, and 12100 ms gives 1226,
    // 10 px past the end at 1216.
    addTwinRows("before the start", [](QTestData& row) { row << qint64(-100) << 6; });
    addTwinRows("after the end", [](QTestData& row) { row << qint64(12100) << 1226; });
}

void ItemLanesTest::playheadLineOutsideTheEdit()
{
    QFETCH(bool, zoom);
    QFETCH(qint64, playheadMs);
    QFETCH(int, x);
    auto timeline = timelineWith(zoom, {});
    auto lane = laneOf(zoom, *timeline);
    lane->setPlayhead(playheadMs);
    const QImage picture = lane->grab().toImage();
    // Pixels are read at widget coordinates, which fits only a device pixel ratio of 1. The second
    // probe, 2 px further right, makes sure the line is thin and not a filled area.
    QCOMPARE(picture.pixelColor(x, 30), detail::videoTimelinePalette(lane->palette()).accent);
    QCOMPARE(picture.pixelColor(x + 2, 30), detail::videoTimelinePalette(lane->palette()).base);
}

void ItemLanesTest::overlayKindNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    // The position in the list is the kind's number, so the order matters and a new kind goes
    // where its number puts it.
    const QStringList names{"Pfeil", "Linie", "Rechteck", "Ellipse", "Text", "Marker", "Schwärzung", "Verpixelung",
        "Schritt", "Blur", "Blur (smooth)", "Bild", "Spotlight", "Einblendung"};
    for (int kind = 0; kind < names.size(); ++kind)
        QTest::addRow("kind %d", kind) << kind << names.at(kind);
    // An unknown number falls back to the same text that kind 13 has.
    QTest::newRow("an unknown kind") << 99 << QStringLiteral("Einblendung");
}

void ItemLanesTest::overlayKindNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QCOMPARE(videoOverlayKindName(kind), name);
}

// The Q_OBJECT class is defined in a .cpp, so its moc code has to be included here, after the
// class.
ORVANTHELIX_TEST_MAIN(ItemLanesTest)
#include "tst_item_lanes.moc"
