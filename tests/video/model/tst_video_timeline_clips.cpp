/*
 * Checks how far clips may move on a timeline, what moves along with them, which gains they take
 * and how media files are inserted. One test calls the free function that fits an inserted clip
 * into the gaps of its track; the others edit a timeline built from the small track lists below
 * and compare layout strings of the form start:in-out. Qt Test runs a slot once for each row of
 * its _data slot, and a fresh timeline is built in the slot each time, so only the files made by
 * initTestCase are shared. Refused edits go through refusalTrace, where an empty string means a
 * pass.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"
#include "video/model/ClipMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// In milliseconds: 24 * 60 * 60 * 1000 = 86,400,000. A clip may end exactly here but no later, so
// one of 1000 ms can start at Day - 1000 at the latest.
constexpr qint64 Day = 86'400'000;
// The extreme deltas catch arithmetic that adds first and limits afterwards: 6000 + Longest does
// not fit in a qint64, and signed overflow is undefined in C++.
constexpr qint64 Longest = std::numeric_limits<qint64>::max();
constexpr qint64 Shortest = std::numeric_limits<qint64>::min();

// A UUID written without braces has 36 characters. fromString also reads the form with braces,
// which has 38, so the size check is what pins the format; a fixture id such as "a1" parses to a
// null UUID and fails.
bool isNewId(const QString& id)
{
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

// The main video in three touching source clips; the recording's sound over
// all of it with an inserted file 3 s after it; two inserted files on a
// track of their own.
QList<MediaTrack> moveTracks()
{
    // The numbers after a clip's id are its start on the timeline, then its in and out points in
    // the file; a path makes it an inserted clip. The sound ends at 12000 and "imp" starts at
    // 15000, so the recording's clips can move right by 3000 at most.
    return {
        mediaTrack("video-0", MediaTrackVideo,
            {mediaClip("v1", 0, 0, 4000), mediaClip("v2", 4000, 4000, 8000), mediaClip("v3", 8000, 8000, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("a1", 0, 0, 12000), mediaClip("imp", 15000, 0, 1000, "/media/x.ogg")}),
        mediaTrack("music", MediaTrackAudio,
            {mediaClip("i1", 0, 0, 1000, "/media/y.ogg"), mediaClip("i2", 2000, 0, 1000, "/media/z.ogg")}),
    };
}

// The recording's video and sound, and three empty tracks, one of them off.
QList<MediaTrack> insertionTracks()
{
    // The clip ids follow the pattern segment mode uses, track id and source start, so "audio-0:0"
    // names the same clip before and after an edit enters track mode. The enabled empty audio
    // track stands before the disabled one, which an insertion has to leave alone.
    return {
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 12000)}),
        mediaTrack("v-empty", MediaTrackVideo, {}),
        mediaTrack("a-free", MediaTrackAudio, {}),
        mediaTrack("a-off", MediaTrackAudio, {}, false),
    };
}

// Inserted clips of length 1000 on one track: the moving one and two more.
MediaTrack gapTrack(qint64 movingStart)
{
    // The moving clip is listed last whatever its start, so the caller can take it with constLast.
    // The others fill 2000 to 3000 and 5000 to 6000.
    return mediaTrack("t", MediaTrackAudio,
        {mediaClip("o1", 2000, 0, 1000, "/a.ogg"), mediaClip("o2", 5000, 0, 1000, "/b.ogg"),
            mediaClip("m", movingStart, 0, 1000, "/c.ogg")});
}

} // namespace

// Test columns are stored through QMetaType, which is what lets addColumn and QFETCH carry this
// list. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<MediaFileStream>)

class VideoTimelineClipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void constrainImportedClipMove_data();
    void constrainImportedClipMove();
    void noClipOrNoMove();
    void constrainClipMove_data();
    void constrainClipMove();
    void linkedClipIds();
    void sourceClipTakesTheRestAlong();
    void importedClipMovesAlone();
    void movedContentSetsTheLength();

    void setClipGain_data();
    void setClipGain();
    void insertMediaFile();
    void insertMediaFileRules_data();
    void insertMediaFileRules();

private:
    // The folder and what is in it are deleted with the test object, so the paths made from it are
    // good only while the tests run.
    QTemporaryDir m_folder;
    QString m_file;
};

void VideoTimelineClipsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath("clip.mp4");
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The accepted insertions below use this file, so they can't depend on decodable content: the
    // streams are given by the caller.
    QVERIFY(file.write("not probed here") > 0);
    // A directory with a media file's name, so that the row for it fails because it is a directory
    // and not because the path is missing.
    QVERIFY(QDir(m_folder.path()).mkdir("folder.mp4"));
}

void VideoTimelineClipsTest::constrainImportedClipMove_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("allowed");
    // Free start positions for the clip: 0..1000, 3000..4000, 6000 on.
    QTest::newRow("inside its gap") << qint64(0) << qint64(500) << qint64(500);
    // The wish is a start of 2200, inside the clip at 2000. The nearest free starts are 1000,
    // which is 1200 away, and 3000, which is 800 away, so 3000 wins.
    QTest::newRow("onto another: the nearest gap") << qint64(0) << qint64(2200) << qint64(3000);
    QTest::newRow("onto another: the gap before") << qint64(0) << qint64(1400) << qint64(1000);
    // 6500 - 4500 = 2000 lies 1000 from both free starts, 1000 and 3000. The one nearer to where
    // the clip was wins: 3000 seen from 6500, but 1000 seen from 0 in the next row.
    QTest::newRow("a tie: the gap nearer its place") << qint64(6500) << qint64(-4500) << qint64(-3500);
    QTest::newRow("a tie from the front") << qint64(0) << qint64(2000) << qint64(1000);
    QTest::newRow("not before 0") << qint64(3500) << qint64(-9000) << qint64(-3500);
    // The latest start is Day - 1000 for a clip of 1000 ms; taking away the old start of 6000
    // gives the delta.
    QTest::newRow("not past 24 h") << qint64(6000) << Day << Day - 1000 - 6000;
    QTest::newRow("the largest delta") << qint64(6000) << Longest << Day - 1000 - 6000;
    QTest::newRow("the smallest delta") << qint64(3500) << Shortest << qint64(-3500);
}

void VideoTimelineClipsTest::constrainImportedClipMove()
{
    QFETCH(qint64, start);
    QFETCH(qint64, delta);
    QFETCH(qint64, allowed);
    const MediaTrack track = gapTrack(start);
    // The qualified name is needed: inside the class the plain name finds the test slot, which
    // hides the free function.
    QCOMPARE(orvanthelix::constrainImportedClipMove(track, track.clips.constLast(), delta), allowed);
}

void VideoTimelineClipsTest::noClipOrNoMove()
{
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    QCOMPARE(timeline->constrainClipMove("nope", 100), 0);
    QCOMPARE(timeline->constrainClipMove("v2", 0), 0);
    // The moves to the left are refused because nothing is free there: "v2" touches "v1" at 4000,
    // and "i1" already starts at 0. The first pair names its type so that the others can be plain
    // braces.
    for (const auto& [id, delta] : {std::pair<QString, qint64>{"nope", 100}, {"v2", 0}, {"v2", -1000}, {"i1", Shortest}}) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->moveClip(id, delta); });
        QVERIFY2(trace.isEmpty(), qPrintable(id + ": " + trace));
    }
}

void VideoTimelineClipsTest::constrainClipMove_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("allowed");
    QTest::newRow("right after another: not left") << "v2" << qint64(-1000) << qint64(0);
    QTest::newRow("right: free") << "v2" << qint64(2000) << qint64(2000);
    // "v2" pushes "v3" and the rest of the sound ahead of it. That sound ends at 12000 and the
    // inserted clip starts at 15000, which leaves 3000 of the 5000 asked for.
    QTest::newRow("right: up to the inserted clip behind") << "v2" << qint64(5000) << qint64(3000);
    QTest::newRow("the largest delta") << "v2" << Longest << qint64(3000);
    QTest::newRow("the smallest delta") << "v2" << Shortest << qint64(0);
    QTest::newRow("from the start: not left") << "v1" << Shortest << qint64(0);
    // The sound is one clip from 0 to 12000, so it has to be split at 8000. Its second part then
    // ends at 14500, still before 15000.
    QTest::newRow("splitting the sound") << "v3" << qint64(2500) << qint64(2500);
    QTest::newRow("inserted: the largest delta") << "imp" << Longest << Day - 1000 - 15000;
    QTest::newRow("inserted: the smallest delta") << "imp" << Shortest << qint64(-3000);
    // 15000 - 14000 = 1000 lies under the sound, which leaves no gap before 12000. The nearest
    // free start is therefore 12000, a delta of -3000.
    QTest::newRow("inserted: onto the sound") << "imp" << qint64(-14000) << qint64(-3000);
}

void VideoTimelineClipsTest::constrainClipMove()
{
    QFETCH(QString, clip);
    QFETCH(qint64, delta);
    QFETCH(qint64, allowed);
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    QCOMPARE(timeline->constrainClipMove(clip, delta), allowed);
    // A row that allows nothing has no move to follow; noClipOrNoMove checks that such moves are
    // refused.
    if (allowed == 0)
        return;
    // The move goes exactly as far.
    const QList<MediaTrack> before = timeline->mediaTracks();
    const auto from = findMediaClip(before, clip);
    QVERIFY(from);
    QVERIFY(timeline->moveClip(clip, delta));
    const QList<MediaTrack> after = timeline->mediaTracks();
    // Looked up again by id, since a move may split clips or change their order, and an index from
    // the old list could then name another clip.
    const auto to = findMediaClip(after, clip);
    QVERIFY(to);
    QCOMPARE(after[to->track].clips[to->clip].startMs, before[from->track].clips[from->clip].startMs + allowed);
}

void VideoTimelineClipsTest::linkedClipIds()
{
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    // A source clip is linked with the recording's clips that reach past its start, in track
    // order. "a1" begins before "v2" but runs on beyond 4000, so it belongs to the group; "v1"
    // ends there and does not.
    QCOMPARE(timeline->linkedClipIds("v2"), (QStringList{"v2", "v3", "a1"}));
    QCOMPARE(timeline->linkedClipIds("v1"), (QStringList{"v1", "v2", "v3", "a1"}));
    QCOMPARE(timeline->linkedClipIds("imp"), QStringList{"imp"});
    QVERIFY(timeline->linkedClipIds("nope").isEmpty());

    // In segment mode the clips cut from the recording are linked the same way.
    auto cut = loadedTimeline(
        {mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 12000)}),
            mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 12000)})});
    // In segment mode the clips come from the kept ranges, and their ids end in the source start:
    // the second range gives "video-0:3000" and "audio-0:3000".
    QVERIFY(cut->commitEdit({{0, 1000}, {3000, 4000}}, {}, VideoPresentation(), "cut"));
    QCOMPARE(cut->linkedClipIds("video-0:3000"), (QStringList{"video-0:3000", "audio-0:3000"}));
}

void VideoTimelineClipsTest::sourceClipTakesTheRestAlong()
{
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    QVERIFY(timeline->moveClip("v2", 2000));
    QList<MediaTrack> tracks = timeline->mediaTracks();
    // The sound is cut at 4000: the first part stays, and the second moves to 6000 and ends at
    // 14000. Inserted clips keep their times, the one on the same track included.
    QCOMPARE(clipLayouts(tracks),
        (QStringList{"0:0-4000 6000:4000-8000 10000:8000-12000", "0:0-4000 6000:4000-12000 15000:0-1000 x.ogg",
            "0:0-1000 y.ogg 2000:0-1000 z.ogg"}));
    // The sound was split where the move began; its rest has an id of its own.
    QCOMPARE(tracks[1].clips[0].id, QStringLiteral("a1"));
    QVERIFY(isNewId(tracks[1].clips[1].id));
    // The gap left behind is a segment of its own.
    QCOMPARE(timeline->segments(),
        (QList<VideoSegment>{{0, 4000}, {4000, 6000}, {6000, 10000}, {10000, 14000}, {14000, 16000}}));

    // Back left into the gap, no further.
    QCOMPARE(timeline->constrainClipMove("v2", -3000), -2000);
    QVERIFY(timeline->moveClip("v2", -3000));
    tracks = timeline->mediaTracks();
    // The two parts of the sound touch again at 4000 but stay separate clips, so moving back does
    // not restore the track list as it was.
    QCOMPARE(clipLayouts(tracks).mid(0, 2),
        (QStringList{"0:0-4000 4000:4000-8000 8000:8000-12000", "0:0-4000 4000:4000-12000 15000:0-1000 x.ogg"}));
}

void VideoTimelineClipsTest::importedClipMovesAlone()
{
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    // Dropped onto the other file of its track, it lands in the nearer gap
    // after it, and the track stays in timeline order.
    QVERIFY(timeline->moveClip("i1", 2200));
    QCOMPARE(clipLayout(timeline->mediaTracks()[2]), QStringLiteral("2000:0-1000 z.ogg 3000:0-1000 y.ogg"));
    QCOMPARE(timeline->mediaTracks()[2].clips[1].id, QStringLiteral("i1"));
    QCOMPARE(clipLayouts(timeline->mediaTracks()).mid(0, 2),
        (QStringList{"0:0-4000 4000:4000-8000 8000:8000-12000", "0:0-12000 15000:0-1000 x.ogg"}));
}

void VideoTimelineClipsTest::movedContentSetsTheLength()
{
    const QList<MediaTrack> tracks{mediaTrack(
        "video-0", MediaTrackVideo, {mediaClip("v1", 0, 0, 4000), mediaClip("v2", 6000, 6000, 10000)})};
    // Longer than its content: the timeline keeps its length.
    auto longer = trackModeTimeline(tracks, 15000);
    QVERIFY(longer);
    QVERIFY(longer->moveClip("v2", -2000));
    QCOMPARE(clipLayout(longer->mediaTracks()[0]), QStringLiteral("0:0-4000 4000:6000-10000"));
    QCOMPARE(longer->editedDurationMs(), 15000);

    // As long as its content: it ends with the moved content.
    auto fitting = trackModeTimeline(tracks, 0);
    QVERIFY(fitting);
    QCOMPARE(fitting->editedDurationMs(), 10000);
    QVERIFY(fitting->moveClip("v2", -2000));
    QCOMPARE(fitting->editedDurationMs(), 8000);

    // An overlay to the end holds the timeline open.
    QVERIFY(fitting->moveClip("v2", 1000));
    QCOMPARE(fitting->editedDurationMs(), 9000);
    // The overlay ends at 9000. When the clip goes back and ends at 8000, shortening the timeline
    // with it would leave the overlay's last 1000 ms outside.
    QVERIFY(fitting->setOverlays({videoOverlay(filledRectangle("o", QRectF(1, 1, 5, 5)), 0, 9000)}));
    QVERIFY(fitting->moveClip("v2", -1000));
    QCOMPARE(fitting->editedDurationMs(), 9000);
}

void VideoTimelineClipsTest::setClipGain_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("accepted");
    // Both ends of the range from 0 to 4 are allowed. NaN needs care because any ordered
    // comparison with it is false, so a test for "below 0 or above 4" alone would let it through.
    QTest::newRow("4") << "a1" << 4.0 << true;
    QTest::newRow("0") << "a1" << 0.0 << true;
    QTest::newRow("an inserted clip") << "imp" << 0.5 << true;
    QTest::newRow("4.01") << "a1" << 4.01 << false;
    QTest::newRow("-0.1") << "a1" << -0.1 << false;
    QTest::newRow("NaN") << "a1" << qQNaN() << false;
    QTest::newRow("infinity") << "a1" << qInf() << false;
    QTest::newRow("unchanged") << "a1" << 1.0 << false;
    QTest::newRow("a clip of a video track") << "v1" << 2.0 << false;
    QTest::newRow("no such clip") << "nope" << 2.0 << false;
}

void VideoTimelineClipsTest::setClipGain()
{
    QFETCH(QString, clip);
    QFETCH(double, gain);
    QFETCH(bool, accepted);
    auto timeline = trackModeTimeline(moveTracks());
    QVERIFY(timeline);
    if (!accepted) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->setClipGain(clip, gain); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->setClipGain(clip, gain));
    const QList<MediaClip> sound = timeline->mediaTracks()[1].clips;
    // The other clip of the track must keep its gain of 1, so the edit reaches one clip and not
    // the whole track.
    QCOMPARE(sound[clip == "a1" ? 0 : 1].gain, gain);
    QCOMPARE(sound[clip == "a1" ? 1 : 0].gain, 1.0);

    // From segment mode the edit enters track mode.
    auto recording = loadedTimeline(insertionTracks());
    QVERIFY(recording->setClipGain("audio-0:0", gain));
    QVERIFY(recording->editedTracks());
    QCOMPARE(recording->mediaTracks()[1].clips[0].gain, gain);
}

void VideoTimelineClipsTest::insertMediaFile()
{
    auto timeline = loadedTimeline(insertionTracks());
    QVERIFY(timeline);
    // One video and two audio streams, the first audio stream 200 ms late.
    QVERIFY(timeline->insertMediaFile("v-empty", m_file, 1000, {{0, 0, 5000}, {1, 200, 4000}, {2, 0, 5000}}));
    QList<MediaTrack> tracks = timeline->mediaTracks();
    QCOMPARE(clipLayouts(tracks),
        (QStringList{"0:0-12000", "0:0-12000", "1000:0-5000 clip.mp4", "1200:200-4200 clip.mp4#1", "",
            "1000:0-5000 clip.mp4#2"}));
    const MediaTrack& added = tracks.constLast();
    QVERIFY(isNewId(added.id));
    QCOMPARE(added.name, QStringLiteral("Audio"));
    QCOMPARE(added.kind, int(MediaTrackAudio));
    QVERIFY(added.enabled);
    const MediaClip& clip = tracks[2].clips[0];
    QVERIFY(isNewId(clip.id));
    QCOMPARE(clip.path, QFileInfo(m_file).absoluteFilePath());
    QCOMPARE(clip.displayName, QStringLiteral("clip.mp4"));
    QCOMPARE(clip.gain, 1.0);
    // Three clips and a new track make up one undo step, so a single undo takes the whole
    // insertion back.
    QCOMPARE(timeline->undoStack()->count(), 1);

    // A later insertion before it keeps the track in timeline order.
    QVERIFY(timeline->insertMediaFile("v-empty", m_file, 0, {{0, 0, 500}}));
    QCOMPARE(clipLayout(timeline->mediaTracks()[2]), QStringLiteral("0:0-500 clip.mp4 1000:0-5000 clip.mp4"));
}

void VideoTimelineClipsTest::insertMediaFileRules_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("file"); // a name in the test folder
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QList<MediaFileStream>>("streams");
    QTest::addColumn<bool>("accepted");
    // The values are the stream's index, its start inside the file and its duration.
    const QList<MediaFileStream> one{{0, 0, 1000}};
    // One after another inside the file, so that all but the first share a track.
    QList<MediaFileStream> many;
    // Stream i covers i * 10 to i * 10 + 10. Without overlaps the audio streams fit on one track,
    // so the row with 65 tests the limit on streams and not a shortage of tracks.
    for (int i = 0; i < 65; ++i)
        many.append({i, i * 10, 10});
    QTest::newRow("ending at 24 h") << "v-empty" << "clip.mp4" << Day - 1000 << one << true;
    QTest::newRow("64 streams") << "v-empty" << "clip.mp4" << qint64(0) << many.mid(0, 64) << true;
    // Day - 999 + 1000 ends 1 ms too late, while the first row ends exactly at 24 h.
    QTest::newRow("ending after 24 h") << "v-empty" << "clip.mp4" << Day - 999 << one << false;
    QTest::newRow("starting after 24 h") << "v-empty" << "clip.mp4" << Day + 1 << one << false;
    QTest::newRow("a negative time") << "v-empty" << "clip.mp4" << qint64(-1) << one << false;
    QTest::newRow("a disabled track") << "a-off" << "clip.mp4" << qint64(0) << one << false;
    QTest::newRow("no such track") << "nope" << "clip.mp4" << qint64(0) << one << false;
    QTest::newRow("two streams into an audio track") << "a-free" << "clip.mp4" << qint64(0)
                                                     << QList<MediaFileStream>{{0, 0, 1000}, {1, 0, 1000}} << false;
    QTest::newRow("onto a clip of the track") << "audio-0" << "clip.mp4" << qint64(5000) << one << false;
    QTest::newRow("no streams") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>() << false;
    QTest::newRow("65 streams") << "v-empty" << "clip.mp4" << qint64(0) << many << false;
    QTest::newRow("stream index 128") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{128, 0, 1000}} << false;
    QTest::newRow("a negative stream index") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{-1, 0, 1000}} << false;
    QTest::newRow("a stream of 0 ms") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{0, 0, 0}} << false;
    QTest::newRow("a stream starting before its file") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{0, -1, 1000}} << false;
    QTest::newRow("a stream longer than 24 h") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{0, 0, Day + 1}} << false;
    // Adding the duration of 1000 to this start would overflow, so a check on the end alone is not
    // enough.
    QTest::newRow("a stream starting after 24 h") << "v-empty" << "clip.mp4" << qint64(0) << QList<MediaFileStream>{{0, Longest, 1000}} << false;
    QTest::newRow("a missing file") << "v-empty" << "missing.mp4" << qint64(0) << one << false;
    QTest::newRow("a directory") << "v-empty" << "folder.mp4" << qint64(0) << one << false;
    QTest::newRow("no file at all") << "v-empty" << "" << qint64(0) << one << false;
}

void VideoTimelineClipsTest::insertMediaFileRules()
{
    QFETCH(QString, track);
    QFETCH(QString, file);
    QFETCH(qint64, at);
    QFETCH(QList<MediaFileStream>, streams);
    QFETCH(bool, accepted);
    auto timeline = loadedTimeline(insertionTracks());
    QVERIFY(timeline);
    // filePath with an empty name would give the folder itself, which is the case of the row
    // before; an empty path has to be passed as such.
    const QString path = file.isEmpty() ? QString() : m_folder.filePath(file);
    if (accepted) {
        QVERIFY(timeline->insertMediaFile(track, path, at, streams));
        // Success alone doesn't show that the result is sound, so the new track list must also
        // pass the model's own validation.
        QVERIFY(validateMediaTracks(timeline->mediaTracks()));
        return;
    }
    const QString trace = refusalTrace(*timeline, [&] { return timeline->insertMediaFile(track, path, at, streams); });
    QVERIFY2(trace.isEmpty(), qPrintable(trace));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
ORVANTHELIX_TEST_MAIN(VideoTimelineClipsTest)
#include "tst_video_timeline_clips.moc"
