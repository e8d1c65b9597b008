/*
 * Checks how items are spread over lanes and how a clip drag is previewed. withOverlays and
 * withZooms put items and stored lanes into a model, and assignTimelineLanes turns them into the
 * lanes to show: stored places first, then the rest where they fit. One test keeps both widgets
 * attached to a timeline while it changes and watches lanes, height and selection follow. The
 * preview tests need no model, since applyClipMovePreview works on a plain list of clips.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"

#include "video/widgets/MediaClipMovePreview.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The id is a plain pointer, so the rows must use string literals, which live as long as the
// program; the data slot has long returned when the test reads them.
struct Item {
    const char* id;
    qint64 inMs;
    qint64 outMs;
};

using Lanes = QList<QStringList>;

// A 12-second recording with these overlays and stored overlay lanes.
std::unique_ptr<EditableTimeline> withOverlays(const QList<Item>& items, const Lanes& stored)
{
    auto timeline = loadedTimeline();
    QList<VideoOverlay> overlays;
    for (const Item& item : items) {
        const QString id = QString::fromLatin1(item.id);
        overlays.append(videoOverlay(filledRectangle(id, QRectF(10, 10, 20, 20)), item.inMs, item.outMs));
    }
    // The lanes go in together with the overlays. A refused change gives null, which the test
    // reports through QVERIFY.
    if (!timeline || !timeline->setOverlays(overlays, QString(), stored))
        return nullptr;
    return timeline;
}

std::unique_ptr<EditableTimeline> withZooms(const QList<Item>& items, const Lanes& stored)
{
    auto timeline = loadedTimeline();
    VideoPresentation presentation = timeline->presentation();
    for (const Item& item : items)
        presentation.zooms.append(zoomSection(QString::fromLatin1(item.id), item.inMs, item.outMs));
    presentation.zoomLanes = stored;
    if (!timeline->setPresentation(presentation))
        return nullptr;
    return timeline;
}

// One "startMs:inMs-outMs id" per clip.
QStringList shown(const QList<MediaClip>& clips)
{
    // Comparing texts makes a failure readable and limits the check to start, in, out and id;
    // other fields of a clip are not compared.
    QStringList texts;
    for (const MediaClip& clip : clips)
        texts.append(QStringLiteral("%1:%2-%3 %4").arg(clip.startMs).arg(clip.inMs).arg(clip.outMs).arg(clip.id));
    return texts;
}

} // namespace

// QTest keeps column values as metatypes, so the list of items has to be declared as one. The
// macro must stand outside any namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(QList<Item>)

class TimelineLanesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overlaysShareLanesWhereTheyFit_data();
    void overlaysShareLanesWhereTheyFit();
    void zoomSectionsKeepTheirStoredLanes_data();
    void zoomSectionsKeepTheirStoredLanes();
    void lanesFollowTheModel();
    void movePreviewShiftsTheDraggedClips_data();
    void movePreviewShiftsTheDraggedClips();
};

void TimelineLanesTest::overlaysShareLanesWhereTheyFit_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<Lanes>("stored");
    QTest::addColumn<Lanes>("expected");
    QTest::newRow("three overlapping, nothing stored")
        << QList<Item>{{"a", 0, 3000}, {"b", 1000, 4000}, {"c", 2000, 5000}} << Lanes{}
        << Lanes{{"a"}, {"b"}, {"c"}};
    // The end is exclusive: "a" ends at 2000 and "b" may start there.
    QTest::newRow("touching items share a lane")
        << QList<Item>{{"a", 0, 2000}, {"b", 2000, 4000}} << Lanes{} << Lanes{{"a", "b"}};
    // Stored places are settled for all lanes before refused items are placed. "b" overlaps "a" in
    // lane 0 and then fits beside "c" in lane 1, behind it in the list although it starts earlier:
    // a lane's list is not sorted by time.
    QTest::newRow("a stored lane keeps the first of two overlapping")
        << QList<Item>{{"a", 0, 3000}, {"b", 1000, 4000}, {"c", 5000, 6000}} << Lanes{{"a", "b"}, {"c"}}
        << Lanes{{"a"}, {"c", "b"}};
    // "b" finds no free lane and opens lane 1; "c" overlaps both "a" and "b" and opens lane 2.
    QTest::newRow("the refused item takes the lowest free lane, else a new one")
        << QList<Item>{{"a", 0, 3000}, {"b", 1000, 4000}, {"c", 1500, 2500}} << Lanes{{"a", "b", "c"}}
        << Lanes{{"a"}, {"b"}, {"c"}};
    // Keeping the empty lanes keeps the index of the others, so "a" stays in lane 1.
    QTest::newRow("stored ids without an item go, empty lanes stay")
        << QList<Item>{{"a", 0, 1000}} << Lanes{{"gone"}, {"a"}, {}} << Lanes{{}, {"a"}, {}};
    // "late" comes first in the list and takes lane 0. "early" runs until 5000, past its start at
    // 4000, and has to open another lane.
    QTest::newRow("list order decides among the unplaced")
        << QList<Item>{{"late", 4000, 6000}, {"early", 0, 5000}} << Lanes{} << Lanes{{"late"}, {"early"}};
}

void TimelineLanesTest::overlaysShareLanesWhereTheyFit()
{
    QFETCH(QList<Item>, items);
    QFETCH(Lanes, stored);
    QFETCH(Lanes, expected);
    const auto timeline = withOverlays(items, stored);
    QVERIFY(timeline);
    QCOMPARE(assignTimelineLanes(*timeline, false), expected);
    // The zoom lanes know nothing of overlays.
    QCOMPARE(assignTimelineLanes(*timeline, true), Lanes{});
}

void TimelineLanesTest::zoomSectionsKeepTheirStoredLanes_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<Lanes>("stored");
    QTest::addColumn<Lanes>("expected");
    QTest::newRow("nothing stored: one lane")
        << QList<Item>{{"z1", 0, 1000}, {"z2", 1000, 2000}, {"z3", 3000, 4000}} << Lanes{}
        << Lanes{{"z1", "z2", "z3"}};
    // Both sections would fit into one lane, but the stored split and its order win.
    QTest::newRow("stored lanes hold")
        << QList<Item>{{"z1", 0, 1000}, {"z2", 2000, 3000}} << Lanes{{"z2"}, {"z1"}} << Lanes{{"z2"}, {"z1"}};
    QTest::newRow("a removed section still stored changes nothing")
        << QList<Item>{{"z2", 2000, 3000}} << Lanes{{"z1"}, {"z2"}} << Lanes{{}, {"z2"}};
}

void TimelineLanesTest::zoomSectionsKeepTheirStoredLanes()
{
    QFETCH(QList<Item>, items);
    QFETCH(Lanes, stored);
    QFETCH(Lanes, expected);
    const auto timeline = withZooms(items, stored);
    QVERIFY(timeline);
    QCOMPARE(assignTimelineLanes(*timeline, true), expected);
}

void TimelineLanesTest::lanesFollowTheModel()
{
    // Declared before the widgets, so that it outlives them.
    auto timeline = loadedTimeline();
    VideoOverlayTrack overlays(*timeline);
    VideoZoomTrack zooms(*timeline);
    // One lane to press into is always there.
    QCOMPARE(overlays.height(), 38);
    QCOMPARE(zooms.height(), 38);

    QList<VideoOverlay> items{videoOverlay(filledRectangle(QStringLiteral("a"), QRectF(0, 0, 8, 8)), 0, 3000),
        videoOverlay(filledRectangle(QStringLiteral("b"), QRectF(0, 0, 8, 8)), 1000, 4000)};
    // No lanes are passed. The items overlap from 1000 to 3000, so the second lane comes from the
    // assignment alone, and the widget must pick it up from the model's change without being told.
    QVERIFY(timeline->setOverlays(items));
    QCOMPARE(overlays.lanes(), (Lanes{{"a"}, {"b"}}));
    // 38 px for the first lane and 42 for the second.
    QCOMPARE(overlays.height(), 80);

    overlays.setSelectedOverlay(QStringLiteral("b"));
    QCOMPARE(overlays.selectedId(), QStringLiteral("b"));
    // A selection whose item went is dropped with the next change.
    QVERIFY(timeline->removeOverlay(QStringLiteral("b")));
    // The selected id must not outlive its item, or a later key press could ask to remove
    // something that is gone.
    QVERIFY(overlays.selectedId().isEmpty());
    // The second lane existed only for the overlap and goes with "b".
    QCOMPARE(overlays.height(), 38);
}

void TimelineLanesTest::movePreviewShiftsTheDraggedClips_data()
{
    QTest::addColumn<QList<MediaClip>>("clips");
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<qint64>("originMs");
    QTest::addColumn<qint64>("deltaMs");
    QTest::addColumn<QStringList>("expected");

    // On the timeline "a" covers 0 to 3000, "b" 5000 to 8000 and "c" 9000 to 10000. "b" starts
    // 1000 ms into its media, which tells timeline time from media time in the results.
    const QList<MediaClip> track{mediaClip(QStringLiteral("a"), 0, 0, 3000),
        mediaClip(QStringLiteral("b"), 5000, 1000, 4000), mediaClip(QStringLiteral("c"), 9000, 0, 1000)};
    // The origin lies 1000 ms into "b", so the cut in its media is at 1000 + 1000 = 2000. The left
    // part stays at 5000, the right part goes from 6000 to 8000, and both keep the id.
    QTest::newRow("origin inside the clip splits it")
        << track << QStringList{"b"} << qint64(6000) << qint64(2000)
        << QStringList{"0:0-3000 a", "5000:1000-2000 b", "8000:2000-4000 b", "9000:0-1000 c"};
    // "a" goes to 7000 and "b" to 12000, so "c", which is not moved, ends up between them.
    QTest::newRow("linked clips move together, then sort by start")
        << track << QStringList{"a", "b"} << qint64(0) << qint64(7000)
        << QStringList{"7000:0-3000 a", "9000:0-1000 c", "12000:1000-4000 b"};
    // Only what lies at or after the origin moves: "a" ends exactly at 3000 and stays, while "b"
    // goes from 5000 to 4000.
    QTest::newRow("a moved clip ending at the origin stays")
        << track << QStringList{"a", "b"} << qint64(3000) << qint64(-1000)
        << QStringList{"0:0-3000 a", "4000:1000-4000 b", "9000:0-1000 c"};
    // An empty result means that there is nothing to preview on this track; it does not mean a
    // track without clips. The row with no delta gives the same answer.
    QTest::newRow("no clip of the track is moved") << track << QStringList{"other"} << qint64(0) << qint64(500)
                                                   << QStringList{};
    QTest::newRow("no delta") << track << QStringList{"b"} << qint64(5000) << qint64(0) << QStringList{};
}

void TimelineLanesTest::movePreviewShiftsTheDraggedClips()
{
    QFETCH(QList<MediaClip>, clips);
    QFETCH(QStringList, moved);
    QFETCH(qint64, originMs);
    QFETCH(qint64, deltaMs);
    QFETCH(QStringList, expected);
    // The moved ids become a set, so neither their order nor a repeated id matters.
    const detail::MediaClipMovePreview preview{QSet<QString>(moved.begin(), moved.end()), originMs, deltaMs};
    QCOMPARE(shown(applyClipMovePreview(clips, preview)), expected);
}

ORVANTHELIX_TEST_MAIN(TimelineLanesTest)
#include "tst_timeline_lanes.moc"
