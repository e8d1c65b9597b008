/*
 * Checks how removing or inserting time shifts clips, overlays and zooms, and how a timeline is
 * split, trimmed and cut by removing clips. The first tests call the free functions with plain
 * lists; the later ones make the same kinds of change through a timeline. In segment mode that
 * timeline is a list of kept source ranges, and in track mode it holds explicit clips, which
 * changes what trim times mean and what is refused. Times are in milliseconds, and ranges include
 * their start but not their end. In the split and trim tables an empty expectation stands for a
 * refusal, checked with refusalTrace.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"
#include "video/model/VideoCutRipple.h"

#include <QUuid>

#include <utility>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using Times = QList<std::pair<qint64, qint64>>;

QList<VideoZoom> zoomsAt(const Times& times)
{
    QList<VideoZoom> zooms;
    // The id comes from the size before the append, so the zooms are called z0, z1 and so on.
    for (const auto& [in, out] : times)
        zooms.append(zoomSection(QStringLiteral("z%1").arg(zooms.size()), in, out));
    return zooms;
}

// Works for any item with inMs and outMs, so zooms and overlays can be held against the same
// expected times.
template <typename Item>
Times timesOf(const QList<Item>& items)
{
    Times times;
    for (const Item& item : items)
        times.append({item.inMs, item.outMs});
    return times;
}

VideoOverlay overlayAt(const QString& id, qint64 inMs, qint64 outMs)
{
    return videoOverlay(filledRectangle(id, QRectF(1, 1, 5, 5)), inMs, outMs);
}

// Only the 36-character form without braces passes; fixture ids such as "a2" are no UUIDs and
// fail.
bool isNewId(const QString& id)
{
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

// 127 or 128 segments of 70 ms, 20 ms apart.
QList<VideoSegment> manySegments(int count)
{
    // The last of 128 runs from 11430 to 11500, so all of them fit into the 12-second recording.
    // 70 ms leaves room for a split at the frame time 33, into 33 and 37 ms.
    QList<VideoSegment> segments;
    for (int i = 0; i < count; ++i)
        segments.append(VideoSegment{i * 90, i * 90 + 70});
    return segments;
}

// The main video in three source clips, the recording's sound over all of it,
// an inserted file that starts 15 ms before the middle and an empty track.
QList<MediaTrack> splitTracks()
{
    // "m" runs from 985 to 2005. A split at 1000 would leave it a first part of 15 ms, less than a
    // frame of about 33 ms, so it has to stay whole.
    return {
        mediaTrack("video-0", MediaTrackVideo,
            {mediaClip("v1", 0, 0, 3000), mediaClip("v2", 3000, 3000, 6000), mediaClip("v3", 6000, 6000, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("a", 0, 0, 12000)}),
        mediaTrack("music", MediaTrackAudio, {mediaClip("m", 985, 0, 1020, "/media/music.ogg")}),
        mediaTrack("empty", MediaTrackVideo, {}),
    };
}

// The main video with a source clip, an inserted clip right after it, a gap
// and a source clip up to the end of the recording.
QList<MediaTrack> trimTracks()
{
    // The inserted clip uses its file from 0 to 2000, so it has nothing to give before its start.
    // The gap from 6000 to 8000 counts as a segment, which makes "b" number 3.
    return {
        mediaTrack("video-0", MediaTrackVideo,
            {mediaClip("a", 0, 0, 4000), mediaClip("m", 4000, 0, 2000, "/media/intro.mp4"),
                mediaClip("b", 8000, 8000, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("s", 0, 0, 12000)}),
    };
}

// The main video in three source clips; the recording's sound with an
// inserted file in its middle; the camera; and an inserted file on a track
// of its own.
QList<MediaTrack> removalTracks()
{
    // The layout string shows a stream other than 0 as a suffix, here "#2", so a cut that lost the
    // camera's stream would show up.
    MediaClip camera = mediaClip("w", 0, 0, 12000);
    camera.stream = 2;
    return {
        mediaTrack("video-0", MediaTrackVideo,
            {mediaClip("v1", 0, 0, 4000), mediaClip("v2", 4000, 4000, 8000), mediaClip("v3", 8000, 8000, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio,
            {mediaClip("a1", 0, 0, 6000), mediaClip("m", 6000, 0, 2000, "/media/music.ogg"),
                mediaClip("a2", 8000, 8000, 12000)}),
        mediaTrack("webcam", MediaTrackVideo, {camera}),
        mediaTrack("extra", MediaTrackAudio, {mediaClip("x", 9000, 0, 1000, "/media/jingle.ogg")}),
    };
}

} // namespace

class VideoTimelineCutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Up to rippleTrackClips the tests need no timeline and work on values alone.
    void rippleTimedItems_data();
    void rippleTimedItems();
    void normalizeSegments_data();
    void normalizeSegments();
    void cutRangesFromClips_data();
    void cutRangesFromClips();
    void cutPiecesGetNewIds();
    void rippleTrackClips();

    // From here on the edits run through a timeline, which adds snapping to frames, limits and
    // refusals.
    void splitSegment_data();
    void splitSegment();
    void splitClips();
    void trimSegment_data();
    void trimSegment();
    void trimRipplesOverlaysAndZooms();
    void trimPastTheOldEndKeepsLaterOverlays();
    void trimMainClip_data();
    void trimMainClip();
    void removeMainVideoSection();
    void removeClipsRefused();
    void removeClipsOffTheMainVideoKeepsTheLength();
};

void VideoTimelineCutsTest::rippleTimedItems_data()
{
    QTest::addColumn<Times>("items");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qint64>("removed");
    QTest::addColumn<Times>("expected");
    // Removing [1000, 1500).
    QTest::newRow("a later item moves earlier") << Times{{3000, 4000}} << qint64(1000) << qint64(500) << Times{{2500, 3500}};
    QTest::newRow("an item wholly inside is dropped") << Times{{1100, 1400}} << qint64(1000) << qint64(500) << Times{};
    QTest::newRow("an item starting inside starts at the cut") << Times{{1200, 3000}} << qint64(1000) << qint64(500) << Times{{1000, 2500}};
    QTest::newRow("an item ending inside ends at the cut") << Times{{500, 1200}} << qint64(1000) << qint64(500) << Times{{500, 1000}};
    QTest::newRow("an item across the cut shrinks") << Times{{500, 2000}} << qint64(1000) << qint64(500) << Times{{500, 1500}};
    QTest::newRow("an item ending at the cut stays") << Times{{0, 1000}} << qint64(1000) << qint64(500) << Times{{0, 1000}};
    QTest::newRow("an item starting at the cut keeps its start") << Times{{1000, 3000}} << qint64(1000) << qint64(500) << Times{{1000, 2500}};
    // Both ends land on 1000, so nothing is left of the item even though it starts exactly at the
    // cut.
    QTest::newRow("an item ending at the end of the cut goes") << Times{{1000, 1500}} << qint64(1000) << qint64(500) << Times{};
    // Inserting 300 ms at 1000.
    QTest::newRow("an insertion pushes items at and after it") << Times{{0, 500}, {1000, 2000}} << qint64(1000) << qint64(-300) << Times{{0, 500}, {1300, 2300}};
    QTest::newRow("an insertion stretches an item across it") << Times{{500, 1500}} << qint64(1000) << qint64(-300) << Times{{500, 1800}};
    QTest::newRow("an insertion leaves an item ending there") << Times{{500, 1000}} << qint64(1000) << qint64(-300) << Times{{500, 1000}};
    QTest::newRow("nothing removed") << Times{{500, 1500}} << qint64(1000) << qint64(0) << Times{{500, 1500}};
}

void VideoTimelineCutsTest::rippleTimedItems()
{
    QFETCH(Times, items);
    QFETCH(qint64, at);
    QFETCH(qint64, removed);
    QFETCH(Times, expected);
    QList<VideoZoom> zooms = zoomsAt(items);
    // Any value that differs from the default would do; it shows that the shifted items are copies
    // with their other fields kept.
    for (VideoZoom& zoom : zooms)
        zoom.transitionMs = 120;
    // Qualified because the slot of the same name hides the free function inside the class.
    const QList<VideoZoom> rippled = orvanthelix::rippleTimedItems(zooms, at, removed);
    QCOMPARE(timesOf(rippled), expected);
    for (const VideoZoom& zoom : rippled)
        QCOMPARE(zoom.transitionMs, 120); // only the times change

    QList<VideoOverlay> overlays;
    for (const auto& [in, out] : items)
        overlays.append(overlayAt(QString::number(overlays.size()), in, out));
    QCOMPARE(timesOf(orvanthelix::rippleTimedItems(overlays, at, removed)), expected);
}

void VideoTimelineCutsTest::normalizeSegments_data()
{
    QTest::addColumn<QList<VideoSegment>>("ranges");
    QTest::addColumn<QList<VideoSegment>>("expected");
    QTest::newRow("none") << QList<VideoSegment>() << QList<VideoSegment>();
    QTest::newRow("sorted and apart") << QList<VideoSegment>{{0, 10}, {20, 30}} << QList<VideoSegment>{{0, 10}, {20, 30}};
    QTest::newRow("unsorted") << QList<VideoSegment>{{20, 30}, {0, 10}} << QList<VideoSegment>{{0, 10}, {20, 30}};
    // Since an end is exclusive, 0 to 10 and 10 to 20 leave nothing between them and become one
    // range.
    QTest::newRow("touching") << QList<VideoSegment>{{10, 20}, {0, 10}} << QList<VideoSegment>{{0, 20}};
    // Sorted by start, 0 to 50 comes first, 10 to 20 lies inside it and must not pull the end
    // back, and 40 to 60 extends it to 60.
    QTest::newRow("overlapping and contained") << QList<VideoSegment>{{40, 60}, {0, 50}, {10, 20}} << QList<VideoSegment>{{0, 60}};
}

void VideoTimelineCutsTest::normalizeSegments()
{
    QFETCH(QList<VideoSegment>, ranges);
    QFETCH(QList<VideoSegment>, expected);
    QCOMPARE(orvanthelix::normalizeSegments(ranges), expected);
}

void VideoTimelineCutsTest::cutRangesFromClips_data()
{
    QTest::addColumn<QList<MediaClip>>("clips");
    QTest::addColumn<QList<VideoSegment>>("ranges");
    QTest::addColumn<QString>("expected");
    const auto one = [](qint64 start, qint64 in, qint64 out) { return QList<MediaClip>{mediaClip("c", start, in, out)}; };
    QTest::newRow("before the ranges") << one(0, 0, 1000) << QList<VideoSegment>{{2000, 3000}} << "0:0-1000";
    // The ranges before the clip add up to 1000 + 500 = 1500, so it moves from 5000 to 3500 and
    // keeps its in and out points.
    QTest::newRow("after the ranges") << one(5000, 5000, 6000) << QList<VideoSegment>{{1000, 2000}, {3000, 3500}} << "3500:5000-6000";
    QTest::newRow("wholly inside a range") << one(1000, 1000, 2000) << QList<VideoSegment>{{500, 2500}} << "";
    QTest::newRow("a range in the middle") << one(0, 0, 6000) << QList<VideoSegment>{{2000, 3000}} << "0:0-2000 2000:3000-6000";
    // The clip loses its first 500 ms, so its in point becomes 1500. What is left started at 1500
    // and moves back by the whole range of 1000, to 500.
    QTest::newRow("a range over the start") << one(1000, 1000, 3000) << QList<VideoSegment>{{500, 1500}} << "500:1500-3000";
    QTest::newRow("a range over the end") << one(0, 0, 2000) << QList<VideoSegment>{{1500, 4000}} << "0:0-1500";
    // Ranges are timeline times, not file times. The clip starts at 1000 with file time 5000, so
    // the cut at 2000 falls on 6000 in the file and its end at 2500 on 6500.
    QTest::newRow("a later part of the file") << one(1000, 5000, 8000) << QList<VideoSegment>{{2000, 2500}} << "1000:5000-6000 2000:6500-8000";
    // "b" loses 1000 to 1200 at its start, so it begins at 1200 - 700 = 500. Its part after the
    // second range moves back by 700 + 500, from 2500 to 1300.
    QTest::newRow("two clips, two ranges")
        << QList<MediaClip>{mediaClip("a", 0, 0, 1000), mediaClip("b", 1000, 1000, 3000)}
        << QList<VideoSegment>{{500, 1200}, {2000, 2500}} << "0:0-500 500:1200-2000 1300:2500-3000";
    QTest::newRow("no ranges") << one(100, 0, 900) << QList<VideoSegment>() << "100:0-900";
}

void VideoTimelineCutsTest::cutRangesFromClips()
{
    QFETCH(QList<MediaClip>, clips);
    QFETCH(QList<VideoSegment>, ranges);
    QFETCH(QString, expected);
    // clipLayout takes a track, so the pieces are wrapped in one; its id and kind play no part
    // here.
    MediaTrack pieces = mediaTrack("t", MediaTrackAudio, orvanthelix::cutRangesFromClips(clips, ranges));
    QCOMPARE(clipLayout(pieces), expected);
}

void VideoTimelineCutsTest::cutPiecesGetNewIds()
{
    MediaClip clip = mediaClip("c", 0, 0, 9000, "/media/talk.mp4");
    clip.gain = 0.5;
    clip.stream = 3;
    const QList<MediaClip> pieces = orvanthelix::cutRangesFromClips({clip}, {{1000, 2000}, {4000, 5000}});
    QCOMPARE(pieces.size(), 3);
    // The first piece keeps the id, so that a reference to the clip still finds its beginning. The
    // others need ids of their own, or one id would name several clips.
    QCOMPARE(pieces[0].id, QStringLiteral("c"));
    QVERIFY(isNewId(pieces[1].id) && isNewId(pieces[2].id));
    QVERIFY(pieces[1].id != pieces[2].id);
    for (const MediaClip& piece : pieces)
        QVERIFY(piece.path == clip.path && piece.gain == 0.5 && piece.stream == 3);
}

void VideoTimelineCutsTest::rippleTrackClips()
{
    // Source clips with inserted files between and after them.
    MediaTrack track = mediaTrack("audio-0", MediaTrackAudio,
        {mediaClip("s1", 0, 0, 3000), mediaClip("m1", 3000, 0, 1000, "/media/x.ogg"), mediaClip("s2", 5000, 5000, 9000),
            mediaClip("m2", 9500, 0, 500, "/media/y.ogg")});
    // The track is changed in place, and inserted clips that no longer fit are taken out and
    // returned. Removing 1500 ms pulls "s2" from 5000 to 3500, into "m1" at 3000 to 4000.
    const QList<MediaClip> displaced = orvanthelix::rippleTrackClips(track, {{1000, 2500}});
    // s2 moves to 3500 and would overlap m1; m2 still fits after it.
    QCOMPARE(clipLayout(track), QStringLiteral("0:0-1000 1000:2500-3000 3500:5000-9000 9500:0-500 y.ogg"));
    // A displaced clip keeps its time, so the caller can put it on another track unchanged.
    QCOMPARE(clipLayout(mediaTrack("d", MediaTrackAudio, displaced)), QStringLiteral("3000:0-1000 x.ogg"));
    QCOMPARE(displaced[0].id, QStringLiteral("m1"));

    // Without source clips nothing moves.
    MediaTrack inserted = mediaTrack("t", MediaTrackAudio, {mediaClip("m", 500, 0, 1000, "/media/x.ogg")});
    const MediaTrack before = inserted;
    // Ranges are cut from the recording only. An inserted clip stays where it is even if a range
    // runs across it, here from 500 to 800.
    QVERIFY(orvanthelix::rippleTrackClips(inserted, {{0, 800}}).isEmpty());
    QCOMPARE(inserted, before);
}

void VideoTimelineCutsTest::splitSegment_data()
{
    QTest::addColumn<QList<VideoSegment>>("segments");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QList<VideoSegment>>("expected"); // empty: refused
    const QList<VideoSegment> whole{{0, 12000}};
    // Times snap to the nearest frame, and the frames are about 33 ms apart: 10 goes to 0 and
    // 11990 to 12000. A split there would leave an empty part, so it is refused.
    QTest::newRow("10 ms after the start snaps to it") << whole << qint64(10) << QList<VideoSegment>();
    QTest::newRow("20 ms snaps to 33") << whole << qint64(20) << QList<VideoSegment>{{0, 33}, {33, 12000}};
    QTest::newRow("10 ms before the end snaps to it") << whole << qint64(11990) << QList<VideoSegment>();
    // The position is edited time: 2000 lies 1000 into the second segment, which starts at 3000 in
    // the source, so the split falls on 4000.
    QTest::newRow("a later segment, in source time")
        << QList<VideoSegment>{{0, 1000}, {3000, 6000}} << qint64(2000)
        << QList<VideoSegment>{{0, 1000}, {3000, 4000}, {4000, 6000}};
    QList<VideoSegment> split = manySegments(127);
    split[0].endMs = 33;
    split.insert(1, VideoSegment{33, 70});
    // 35 snaps to 33 and splits the first segment, which brings the count to 128. Starting from
    // 128, the same split would make 129 and is refused.
    QTest::newRow("127 segments") << manySegments(127) << qint64(35) << split;
    QTest::newRow("128 segments") << manySegments(128) << qint64(35) << QList<VideoSegment>();
}

void VideoTimelineCutsTest::splitSegment()
{
    QFETCH(QList<VideoSegment>, segments);
    QFETCH(qint64, at);
    QFETCH(QList<VideoSegment>, expected);
    auto timeline = loadedTimeline();
    // One row asks for the segments the timeline already has. Committing that changes nothing and
    // may return false, so the state is checked instead.
    QVERIFY(timeline->commitEdit(segments, {}, VideoPresentation(), "cut") || segments == timeline->segments());
    if (expected.isEmpty()) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->splitAt(at); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->splitAt(at));
    QCOMPARE(timeline->segments(), expected);
    // A split in segment mode changes the segments only and must not turn the edit into track
    // mode.
    QVERIFY(!timeline->editedTracks());
}

void VideoTimelineCutsTest::splitClips()
{
    auto timeline = trackModeTimeline(splitTracks());
    QVERIFY(timeline);
    QVERIFY(timeline->splitAt(1000));
    const QList<MediaTrack> tracks = timeline->mediaTracks();
    // The cut at 1000 goes through the tracks that have at least a frame on both sides. The music
    // has only 15 ms before it and stays in one piece.
    QCOMPARE(clipLayouts(tracks),
        (QStringList{"0:0-1000 1000:1000-3000 3000:3000-6000 6000:6000-12000", "0:0-1000 1000:1000-12000",
            "985:0-1020 music.ogg", ""}));
    QCOMPARE(tracks[0].clips[0].id, QStringLiteral("v1"));
    QVERIFY(isNewId(tracks[0].clips[1].id) && isNewId(tracks[1].clips[1].id));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 1000}, {1000, 3000}, {3000, 6000}, {6000, 12000}}));

    // At a clip boundary of the main video only the sound has a frame on both sides.
    QVERIFY(timeline->splitAt(2990));
    QCOMPARE(clipLayouts(timeline->mediaTracks()).mid(0, 2),
        (QStringList{"0:0-1000 1000:1000-3000 3000:3000-6000 6000:6000-12000",
            "0:0-1000 1000:1000-3000 3000:3000-12000"}));

    // Near 0 no clip has a frame before the cut.
    const QString trace = refusalTrace(*timeline, [&] { return timeline->splitAt(10); });
    QVERIFY2(trace.isEmpty(), qPrintable(trace));
}

void VideoTimelineCutsTest::trimSegment_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QList<VideoSegment>>("expected"); // empty: refused
    // The segments are [1000, 3000) and [5000, 8000) of a 12-second recording.
    QTest::newRow("both ends out") << 0 << qint64(500) << qint64(3500) << QList<VideoSegment>{{500, 3500}, {5000, 8000}};
    // 1030 snaps to frame 31, at 1033 ms.
    QTest::newRow("snapped to frames") << 0 << qint64(1030) << qint64(3000) << QList<VideoSegment>{{1033, 3000}, {5000, 8000}};
    // An end that goes too far is held back, not refused: 6000 becomes 5000, where the next
    // segment starts. The two now touch but stay separate segments.
    QTest::newRow("stops at the neighbour") << 0 << qint64(0) << qint64(6000) << QList<VideoSegment>{{0, 5000}, {5000, 8000}};
    QTest::newRow("stops at the end of the recording") << 1 << qint64(5000) << qint64(20000) << QList<VideoSegment>{{1000, 3000}, {5000, 12000}};
    QTest::newRow("stops at the start of the recording") << 0 << qint64(-4000) << qint64(3000) << QList<VideoSegment>{{0, 3000}, {5000, 8000}};
    QTest::newRow("less than a frame") << 0 << qint64(2000) << qint64(2010) << QList<VideoSegment>();
    // 1010 snaps to 1000 and 2990 to 3000, the bounds the segment already has, so there is nothing
    // to commit.
    QTest::newRow("snapping back to the same bounds") << 0 << qint64(1010) << qint64(2990) << QList<VideoSegment>();
    QTest::newRow("no such segment") << 2 << qint64(9000) << qint64(10000) << QList<VideoSegment>();
    QTest::newRow("a negative index") << -1 << qint64(0) << qint64(1000) << QList<VideoSegment>();
}

void VideoTimelineCutsTest::trimSegment()
{
    QFETCH(int, index);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QList<VideoSegment>, expected);
    auto timeline = loadedTimeline();
    QVERIFY(timeline->commitEdit({{1000, 3000}, {5000, 8000}}, {}, VideoPresentation(), "cut"));
    if (expected.isEmpty()) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->trimSegment(index, start, end); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->trimSegment(index, start, end));
    QCOMPARE(timeline->segments(), expected);
}

void VideoTimelineCutsTest::trimRipplesOverlaysAndZooms()
{
    // Edited time: the first segment is [0, 3000), the second [3000, 6000).
    auto timeline = loadedTimeline();
    VideoPresentation presentation;
    presentation.zooms = {zoomSection("inside", 3050, 3450), zoomSection("later", 4500, 5500)};
    const QList<VideoOverlay> overlays{overlayAt("before", 1000, 2000), overlayAt("across", 2500, 3200),
        overlayAt("inside", 3100, 3400), overlayAt("began inside", 3200, 4000), overlayAt("later", 4000, 5000)};
    QVERIFY(timeline->commitEdit({{1000, 4000}, {6000, 9000}}, overlays, presentation, "cut"));

    // 500 ms off the start of the second segment.
    QVERIFY(timeline->trimSegment(1, 6500, 9000));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{1000, 4000}, {6500, 9000}}));
    QCOMPARE(timesOf(timeline->overlays()), (Times{{1000, 2000}, {2500, 3000}, {3000, 3500}, {3500, 4500}}));
    QCOMPARE(timeline->overlays()[2].annotation.id, QStringLiteral("began inside"));
    QCOMPARE(timesOf(timeline->presentation().zooms), (Times{{4000, 5000}}));
    QCOMPARE(timeline->presentation().zooms[0].id, QStringLiteral("later"));

    // Lengthening the first segment at its end pushes everything after it.
    QVERIFY(timeline->trimSegment(0, 1000, 4500));
    QCOMPARE(timesOf(timeline->overlays()), (Times{{1000, 2000}, {2500, 3000}, {3500, 4000}, {4000, 5000}}));
    QCOMPARE(timesOf(timeline->presentation().zooms), (Times{{4500, 5500}}));
}

void VideoTimelineCutsTest::trimPastTheOldEndKeepsLaterOverlays()
{
    // A segment whose new bounds lie wholly after its old ones: the overlay on
    // the next segment keeps its time, since the first stays 1000 ms long.
    auto timeline = loadedTimeline();
    QVERIFY(timeline->commitEdit({{0, 1000}, {5000, 6000}},
        {overlayAt("old material", 200, 800), overlayAt("next segment", 1200, 1800)}, VideoPresentation(), "cut"));
    // The old 1000 ms go and 1000 new ones take their place. The overlay on the old material has
    // nothing left to lie on, and the two shifts of the later one cancel out.
    QVERIFY(timeline->trimSegment(0, 2000, 3000));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{2000, 3000}, {5000, 6000}}));
    QCOMPARE(timeline->overlays().size(), 1);
    QCOMPARE(timeline->overlays()[0].annotation.id, QStringLiteral("next segment"));
    QCOMPARE(timesOf(timeline->overlays()), (Times{{1200, 1800}}));
}

void VideoTimelineCutsTest::trimMainClip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("expected"); // the main video track; empty: refused
    // Segments [0, 4000) source, [4000, 6000) inserted, [6000, 8000) gap, [8000, 12000) source.
    QTest::newRow("a source clip shortened at its end") << 0 << qint64(0) << qint64(3000)
                                                        << "0:0-3000 4000:0-2000 intro.mp4 8000:8000-12000";
    // Moving the start by 500 moves the in point with it, so the frames that remain keep their
    // place on the timeline.
    QTest::newRow("an inserted clip shortened at its start") << 1 << qint64(4500) << qint64(6000)
                                                             << "0:0-4000 4500:500-2000 intro.mp4 8000:8000-12000";
    QTest::newRow("a source clip grown into the gap before it") << 3 << qint64(7000) << qint64(12000)
                                                                << "0:0-4000 4000:0-2000 intro.mp4 7000:7000-12000";
    // Where segment mode holds a bound back at its limit, a clip trim that goes too far is refused
    // as a whole. The inserted clip's material ends at 2000 in its file, which is 6000 on the
    // timeline.
    QTest::newRow("an inserted clip cannot grow at its end") << 1 << qint64(4000) << qint64(6500) << "";
    QTest::newRow("a source clip cannot pass the recording") << 3 << qint64(8000) << qint64(12500) << "";
    // 3900 is 100 ms before the clip's start, and its in point is already 0, so it would have to
    // begin at -100 in its file.
    QTest::newRow("not before the start of the file") << 1 << qint64(3900) << qint64(6000) << "";
    QTest::newRow("onto the clip before") << 3 << qint64(5500) << qint64(12000) << "";
    QTest::newRow("less than a frame") << 0 << qint64(0) << qint64(10) << "";
    QTest::newRow("a gap has no clip") << 2 << qint64(6000) << qint64(7000) << "";
}

void VideoTimelineCutsTest::trimMainClip()
{
    QFETCH(int, index);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, expected);
    auto timeline = trackModeTimeline(trimTracks());
    QVERIFY(timeline);
    // The index given to trimSegment counts gaps as well, so the rows rely on exactly these four
    // segments.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 4000}, {4000, 6000}, {6000, 8000}, {8000, 12000}}));
    if (expected.isEmpty()) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->trimSegment(index, start, end); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->trimSegment(index, start, end));
    QCOMPARE(clipLayout(timeline->mediaTracks()[0]), expected);
    // The other tracks stay, and the timeline keeps its length.
    QCOMPARE(clipLayout(timeline->mediaTracks()[1]), QStringLiteral("0:0-12000"));
    // Shortening a clip here doesn't ripple: time it gives up becomes a gap, and the end stays
    // where it was.
    QCOMPARE(timeline->editedDurationMs(), 12000);
}

void VideoTimelineCutsTest::removeMainVideoSection()
{
    auto timeline = trackModeTimeline(removalTracks());
    QVERIFY(timeline);
    QVERIFY(timeline->removeClips({"v2"}));
    const QList<MediaTrack> tracks = timeline->mediaTracks();
    // The recording loses [4000, 8000) on every track; the inserted file in
    // the sound would now overlap it and moves to a new track before it.
    QCOMPARE(clipLayouts(tracks),
        (QStringList{"0:0-4000 4000:8000-12000", "6000:0-2000 music.ogg", "0:0-4000 4000:8000-12000",
            "0:0-4000#2 4000:8000-12000#2", "9000:0-1000 jingle.ogg"}));
    QVERIFY(isNewId(tracks[1].id));
    QCOMPARE(tracks[1].name, QStringLiteral("Audio"));
    QCOMPARE(tracks[1].kind, int(MediaTrackAudio));
    QCOMPARE(tracks[2].id, QStringLiteral("audio-0"));
    QCOMPARE(tracks[2].clips[1].id, QStringLiteral("a2"));
    // 4000 ms shorter, but never shorter than the inserted file that stayed.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 4000}, {4000, 8000}, {8000, 10000}}));

    // In segment mode the recording's tracks are cut the same way.
    auto cut = loadedTimeline({mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 12000)})});
    QVERIFY(cut->commitEdit({{0, 2000}, {5000, 9000}}, {}, VideoPresentation(), "cut"));
    // The clip stands for the first kept range, so that range goes from both tracks and the source
    // from 5000 to 9000 moves to 0.
    QVERIFY(cut->removeClips({"video-0:0"}));
    QCOMPARE(clipLayouts(cut->mediaTracks()), (QStringList{"0:5000-9000", "0:5000-9000"}));
    QCOMPARE(cut->editedDurationMs(), 4000);
}

void VideoTimelineCutsTest::removeClipsRefused()
{
    auto timeline = trackModeTimeline(removalTracks());
    QVERIFY(timeline);
    // No ids, a known id next to an unknown one, and the id of a track. The second shows that a
    // removal is done completely or not at all: "v1" stays too.
    for (const QStringList& ids : {QStringList(), QStringList{"v1", "no such clip"}, QStringList{"audio-0"}}) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->removeClips(ids); });
        QVERIFY2(trace.isEmpty(), qPrintable(ids.join(", ") + ": " + trace));
    }
}

void VideoTimelineCutsTest::removeClipsOffTheMainVideoKeepsTheLength()
{
    auto timeline = trackModeTimeline(removalTracks());
    QVERIFY(timeline);
    QVERIFY(timeline->removeClips({"m", "x", "a1"}));
    // Clips off the main video leave gaps and nothing moves up: "a2" still starts at 8000. A track
    // that loses its last clip remains, empty.
    QCOMPARE(clipLayouts(timeline->mediaTracks()),
        (QStringList{"0:0-4000 4000:4000-8000 8000:8000-12000", "8000:8000-12000", "0:0-12000#2", ""}));
    // The main video and the camera still end at 12000, so the length can't change.
    QCOMPARE(timeline->editedDurationMs(), 12000);
}

ORVANTHELIX_TEST_MAIN(VideoTimelineCutsTest)
#include "tst_video_timeline_cuts.moc"
