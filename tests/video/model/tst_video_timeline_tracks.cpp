/*
 * Checks edits to a video timeline's tracks, presentation and overlays with Qt Test. Each test
 * builds its own timeline through the fixture helpers, applies an edit and reads the outcome back
 * through the timeline's getters. Edits that must be refused are handed as lambdas to
 * refusalTrace, and the string it returns has to be empty; otherwise it is printed as the failure
 * text. Data-driven tests run once per row of the _data method with the same name, and each row
 * starts from a fresh timeline.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"

#include <QUuid>

#include <functional>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// 4 × 1024 × 1024 bytes, the 4 MiB that the message below names. The limit is inclusive:
// canHoldOverlays expects a list built for exactly this size to pass and one more character to
// fail.
constexpr qint64 MaxBytes = 4'194'304;
// Compared word for word in canHoldOverlays, so a change to the wording in the timeline has to be
// repeated here. The two literals join into one string, which is why the first ends with a space.
const QString BudgetMessage = QStringLiteral(
    "Die eingefügten Bilder überschreiten das Speicherbudget des Videoprojekts (4 MiB). Bitte kleinere Bilder "
    "verwenden.");

// Text that is no UUID parses to a null one, so fixture ids such as "audio-0" fail. The length
// check demands the form without braces: 32 hex digits and 4 hyphens make 36, while the braced
// form has 38 characters.
bool isNewId(const QString& id)
{
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

// Keeps the order of the tracks, so comparing the result with a literal list checks position as
// well as membership.
QStringList trackIds(const QList<MediaTrack>& tracks)
{
    QStringList ids;
    for (const MediaTrack& track : tracks)
        ids.append(track.id);
    return ids;
}

// The recording's video, two sound streams and its camera.
QList<MediaTrack> recordingTracks()
{
    // Only the camera clip gets an explicit stream; the others keep what mediaClip sets. The order
    // of the returned list matters, because tests address tracks by index: 1 is audio-0, 2 is
    // audio-1 and 3 is the webcam.
    MediaClip camera = mediaClip("webcam:0", 0, 0, 12000);
    camera.stream = 3;
    return {
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, 12000)}),
        mediaTrack("audio-1", MediaTrackAudio, {mediaClip("audio-1:0", 0, 0, 12000)}),
        mediaTrack("webcam", MediaTrackVideo, {camera}),
    };
}

// The shape is the same small rectangle for every overlay, so two overlays made here differ only
// in their id and times.
VideoOverlay overlayAt(const QString& id, qint64 inMs, qint64 outMs)
{
    return videoOverlay(filledRectangle(id, QRectF(1, 1, 5, 5)), inMs, outMs);
}

} // namespace

// Holds no fields, so no state passes from one test to the next. A _data slot must keep the name
// of its test plus the suffix, since Qt Test pairs the two by name.
class VideoTimelineTracksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addTrack();
    void addTrackLimit();
    void removeTrack_data();
    void removeTrack();
    void removeMainVideoTrack();
    void moveTrack_data();
    void moveTrack();
    void setTrackEnabled();
    void webcamTrackFollowsThePresentation_data();
    void webcamTrackFollowsThePresentation();
    void setPresentation();
    void overlayEdits();
    void canHoldOverlays();
};

// The first call appends at the end, the second inserts at index 1 and pushes the rest back by
// one. Four recording tracks become six: the audio track ends up at index 5, and the three older
// tracks behind video-0 fill indexes 2 to 4.
void VideoTimelineTracksTest::addTrack()
{
    auto timeline = loadedTimeline(recordingTracks());
    QVERIFY(timeline->addTrack(MediaTrackAudio));
    QVERIFY(timeline->addTrackAfter("video-0"));
    const QList<MediaTrack> tracks = timeline->mediaTracks();
    QCOMPARE(tracks.size(), 6);
    const MediaTrack& appended = tracks[5];
    QVERIFY(isNewId(appended.id));
    QCOMPARE(appended.name, QStringLiteral("Audio"));
    QCOMPARE(appended.kind, int(MediaTrackAudio));
    QVERIFY(appended.enabled && appended.clips.isEmpty());
    // addTrackAfter is given no kind; the new track is a video track here, like the video-0 it
    // follows.
    const MediaTrack& inserted = tracks[1];
    QVERIFY(isNewId(inserted.id) && inserted.id != appended.id);
    QCOMPARE(inserted.name, QStringLiteral("Video"));
    QCOMPARE(inserted.kind, int(MediaTrackVideo));
    QCOMPARE(trackIds(tracks).mid(2, 3), (QStringList{"audio-0", "audio-1", "webcam"}));

    // An unknown neighbour is refused; the new track is not put at some default position instead.
    const QString trace = refusalTrace(*timeline, [&] { return timeline->addTrackAfter("nope"); });
    QVERIFY2(trace.isEmpty(), qPrintable(trace));
}

void VideoTimelineTracksTest::addTrackLimit()
{
    QList<MediaTrack> tracks{mediaTrack("video-0", MediaTrackVideo, {mediaClip("c", 0, 0, 12000)})};
    // Runs from 1 to 62, which with video-0 makes 63 tracks, one short of the limit.
    for (int i = 1; i < 63; ++i)
        tracks.append(mediaTrack(QStringLiteral("t%1").arg(i), MediaTrackAudio, {}));
    auto timeline = trackModeTimeline(tracks);
    QVERIFY(timeline);
    QVERIFY(timeline->addTrack(MediaTrackVideo)); // the 64th
    QCOMPARE(timeline->mediaTracks().size(), 64);
    // Both ways of adding a track must respect the limit. "t1" exists, so its refusal comes from
    // the count and not from an unknown id. Each lambda has a type of its own, hence the
    // std::function wrappers that let them share one list.
    for (const auto& edit : {std::function<bool()>([&] { return timeline->addTrack(MediaTrackAudio); }),
             std::function<bool()>([&] { return timeline->addTrackAfter("t1"); })}) {
        const QString trace = refusalTrace(*timeline, edit);
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
    }
}

void VideoTimelineTracksTest::removeTrack_data()
{
    // The clips column is what the caller believes the track holds. For the sound track it must
    // match the real clips exactly, in order, so a request based on an outdated view removes
    // nothing.
    QTest::addColumn<QString>("track");
    QTest::addColumn<QStringList>("clips");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("sound with its clips") << "audio-1" << QStringList{"s1", "s2"} << true;
    QTest::newRow("sound with one clip missing") << "audio-1" << QStringList{"s1"} << false;
    QTest::newRow("sound with its clips out of order") << "audio-1" << QStringList{"s2", "s1"} << false;
    QTest::newRow("sound with another clip") << "audio-1" << QStringList{"s1", "s2", "v"} << false;
    QTest::newRow("an empty track") << "empty" << QStringList() << true;
    // With no clips to lose, the list is not held against the caller, even though s1 lies on
    // audio-1.
    QTest::newRow("an empty track named with clips") << "empty" << QStringList{"s1"} << true;
    // The list is correct here, so the refusal comes from the track being a video track that still
    // has a clip. An empty video track can go, as removeMainVideoTrack shows.
    QTest::newRow("a video track with clips") << "picture" << QStringList{"p"} << false;
    QTest::newRow("no such track") << "nope" << QStringList() << false;
}

void VideoTimelineTracksTest::removeTrack()
{
    QFETCH(QString, track);
    QFETCH(QStringList, clips);
    QFETCH(bool, accepted);
    // Four tracks, so an accepted removal leaves three. Only audio-1 has two clips, which the rows
    // about a missing clip and about order need.
    auto timeline = trackModeTimeline({
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("v", 0, 0, 12000)}),
        mediaTrack("audio-1", MediaTrackAudio, {mediaClip("s1", 0, 0, 1000), mediaClip("s2", 2000, 2000, 3000)}),
        mediaTrack("picture", MediaTrackVideo, {mediaClip("p", 0, 0, 1000, "/media/p.mp4")}),
        mediaTrack("empty", MediaTrackAudio, {}),
    });
    QVERIFY(timeline);
    if (!accepted) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->removeTrack(track, clips); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->removeTrack(track, clips));
    QVERIFY(!trackIds(timeline->mediaTracks()).contains(track));
    QCOMPARE(timeline->mediaTracks().size(), 3);
}

void VideoTimelineTracksTest::removeMainVideoTrack()
{
    // The camera track never becomes the main video; the next plain video track does.
    auto timeline = trackModeTimeline({
        mediaTrack("video-0", MediaTrackVideo, {}),
        mediaTrack("webcam", MediaTrackVideo, {mediaClip("w", 0, 0, 12000)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("a", 0, 0, 12000)}),
        mediaTrack("picture", MediaTrackVideo, {mediaClip("p", 1000, 0, 2000, "/media/p.mp4")}),
    });
    QVERIFY(timeline);
    QVERIFY(timeline->removeTrack("video-0", {}));
    const QList<MediaTrack> tracks = timeline->mediaTracks();
    // The former "picture" track keeps its place at the end but now carries the id "video-0". Code
    // that holds on to the old id "picture" no longer finds it.
    QCOMPARE(trackIds(tracks), (QStringList{"webcam", "audio-0", "video-0"}));
    // Reads as timeline start, source range and file name: the clip starts at 1000 and plays 0 to
    // 2000 of p.mp4.
    QCOMPARE(clipLayout(tracks[2]), QStringLiteral("1000:0-2000 p.mp4"));
    // The segments follow the new main video track.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 1000}, {1000, 3000}, {3000, 12000}}));

    // The track is empty and the clip list matches, yet removal is refused: the camera is the only
    // other video track and may not take over.
    auto cameraOnly = trackModeTimeline(
        {mediaTrack("video-0", MediaTrackVideo, {}), mediaTrack("webcam", MediaTrackVideo, {mediaClip("w", 0, 0, 12000)}),
            mediaTrack("audio-0", MediaTrackAudio, {})});
    QVERIFY(cameraOnly);
    const QString trace = refusalTrace(*cameraOnly, [&] { return cameraOnly->removeTrack("video-0", {}); });
    QVERIFY2(trace.isEmpty(), qPrintable(trace));
}

// Steps count only enabled tracks of the same kind, and these trade places among the slots they
// already occupy. Enabled audio sits at indexes 1, 2 and 4, so moving a2 back by 5 stops at the
// last of them and gives a1, a3, off, a2. The disabled track stays at index 3 and v1 at 5.
void VideoTimelineTracksTest::moveTrack_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("expected"); // empty: refused
    // video-0, a1, a2, off (disabled), a3, v1
    QTest::newRow("past the last of its kind") << "a2" << 5 << QStringList{"video-0", "a1", "a3", "off", "a2", "v1"};
    QTest::newRow("one back") << "a3" << -1 << QStringList{"video-0", "a1", "a3", "off", "a2", "v1"};
    QTest::newRow("to the front of its kind") << "a3" << -2 << QStringList{"video-0", "a3", "a1", "off", "a2", "v1"};
    // Extreme counts must stop at the ends like any other excess. Adding this one to a1's list
    // index of 1 would not fit an int.
    QTest::newRow("the largest count") << "a1" << std::numeric_limits<int>::max()
                                       << QStringList{"video-0", "a2", "a3", "off", "a1", "v1"};
    QTest::newRow("the smallest count") << "a3" << std::numeric_limits<int>::min()
                                        << QStringList{"video-0", "a3", "a1", "off", "a2", "v1"};
    // The video slots are indexes 0 and 5, so a single step swaps v1 with video-0 across all the
    // audio tracks between them.
    QTest::newRow("among the video tracks") << "v1" << -1 << QStringList{"v1", "a1", "a2", "off", "a3", "video-0"};
    // A move that would leave the order as it is counts as refused, so it adds no undo step. The
    // row with zero steps follows the same rule.
    QTest::newRow("already last") << "a3" << 1 << QStringList();
    QTest::newRow("no steps") << "a2" << 0 << QStringList();
    QTest::newRow("a disabled track") << "off" << 1 << QStringList();
    QTest::newRow("no such track") << "nope" << 1 << QStringList();
}

void VideoTimelineTracksTest::moveTrack()
{
    QFETCH(QString, track);
    QFETCH(int, steps);
    QFETCH(QStringList, expected);
    auto timeline = trackModeTimeline({
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("v", 0, 0, 12000)}),
        mediaTrack("a1", MediaTrackAudio, {}),
        mediaTrack("a2", MediaTrackAudio, {mediaClip("c", 0, 0, 1000)}),
        mediaTrack("off", MediaTrackAudio, {}, false),
        mediaTrack("a3", MediaTrackAudio, {}),
        mediaTrack("v1", MediaTrackVideo, {}),
    });
    QVERIFY(timeline);
    // An empty list can serve as the mark for refusal because an accepted move always leaves all
    // six tracks.
    if (expected.isEmpty()) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->moveTrack(track, steps); });
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
        return;
    }
    QVERIFY(timeline->moveTrack(track, steps));
    QCOMPARE(trackIds(timeline->mediaTracks()), expected);
}

void VideoTimelineTracksTest::setTrackEnabled()
{
    auto timeline = loadedTimeline(recordingTracks());
    QVERIFY(timeline->setTrackEnabled("audio-1", false));
    QVERIFY(!timeline->mediaTracks()[2].enabled);
    QVERIFY(timeline->mediaTracks()[1].enabled);
    // Switching a sound track must not touch the camera, whose track is tied to the presentation.
    QVERIFY(timeline->presentation().webcam.visible);
    // The first two entries ask for the state the track already has: audio-1 was just switched off
    // and audio-0 was never changed. Both are refused, as is the unknown id.
    for (const auto& [id, enabled] : {std::pair<QString, bool>{"audio-1", false}, {"audio-0", true}, {"nope", false}}) {
        const QString trace = refusalTrace(*timeline, [&] { return timeline->setTrackEnabled(id, enabled); });
        QVERIFY2(trace.isEmpty(), qPrintable(id + ": " + trace));
    }
}

void VideoTimelineTracksTest::webcamTrackFollowsThePresentation_data()
{
    QTest::addColumn<bool>("trackMode");
    // Both modes start from the same tracks, and the camera switch has to behave alike in each.
    QTest::newRow("segment mode") << false;
    QTest::newRow("track mode") << true;
}

void VideoTimelineTracksTest::webcamTrackFollowsThePresentation()
{
    QFETCH(bool, trackMode);
    auto timeline = trackMode ? trackModeTimeline(recordingTracks()) : loadedTimeline(recordingTracks());
    QVERIFY(timeline);
    // Fetches the tracks anew on each call, so it sees the state after every edit and undo. Index
    // 3 is the webcam in recordingTracks.
    const auto webcamEnabled = [&] { return timeline->mediaTracks()[3].enabled; };

    QVERIFY(timeline->setTrackEnabled("webcam", false));
    QCOMPARE(timeline->undoStack()->count(), 1);
    // The label is that of a presentation edit although the call was setTrackEnabled: the camera's
    // switch is stored as its visibility, not as a change of tracks.
    QCOMPARE(timeline->undoStack()->text(0), QStringLiteral("Videodarstellung bearbeiten"));
    QVERIFY(!timeline->presentation().webcam.visible);
    QVERIFY(!webcamEnabled());
    // In segment mode the timeline must still have no edited tracks, so hiding the camera does not
    // turn it into track mode.
    QCOMPARE(bool(timeline->editedTracks()), trackMode);
    timeline->undoStack()->undo();
    QVERIFY(timeline->presentation().webcam.visible);
    QVERIFY(webcamEnabled());

    // Hiding the webcam in the presentation switches the track off as well.
    VideoPresentation hidden = timeline->presentation();
    hidden.webcam.visible = false;
    QVERIFY(timeline->setPresentation(hidden, "Webcam bearbeiten"));
    QVERIFY(!webcamEnabled());
    // Index 0 again, because pushing onto a QUndoStack discards the undone step that stood there.
    QCOMPARE(timeline->undoStack()->text(0), QStringLiteral("Webcam bearbeiten"));
}

void VideoTimelineTracksTest::setPresentation()
{
    auto timeline = loadedTimeline(recordingTracks());
    // Setting an equal presentation is refused, so it leaves no empty undo step.
    const QString same = refusalTrace(*timeline, [&] { return timeline->setPresentation(timeline->presentation()); });
    QVERIFY2(same.isEmpty(), qPrintable(same));
    VideoPresentation outside;
    // Ends one millisecond past the 12000 of the recording, the smallest overrun there is.
    outside.zooms = {zoomSection("z", 11000, 12001)};
    const QString invalid = refusalTrace(*timeline, [&] { return timeline->setPresentation(outside); });
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid));

    VideoPresentation zoomed;
    zoomed.zooms = {zoomSection("z", 1000, 2000)};
    QVERIFY(timeline->setPresentation(zoomed));
    QVERIFY(timeline->presentation() == zoomed);
}

void VideoTimelineTracksTest::overlayEdits()
{
    auto timeline = loadedTimeline();
    VideoPresentation lanes;
    // Lane entries are plain ids. Neither "kept" nor "z" belongs to an existing overlay or zoom
    // section, and the presentation is accepted all the same.
    lanes.overlayLanes = {{"kept"}};
    lanes.zoomLanes = {{"z"}};
    QVERIFY(timeline->setPresentation(lanes));

    const QList<VideoOverlay> overlays{overlayAt("o1", 0, 1000), overlayAt("o2", 500, 2000)};
    QVERIFY(timeline->setOverlays(overlays));
    QVERIFY(timeline->overlays() == overlays);
    // Without a lanes argument the overlay lanes stay as they were, even though they name neither
    // o1 nor o2.
    QCOMPARE(timeline->presentation().overlayLanes, (QList<QStringList>{{"kept"}}));
    // Passing lanes replaces the overlay lanes in the same edit; the zoom lanes are left alone.
    QVERIFY(timeline->setOverlays(overlays, "Videoobjekte anordnen", QList<QStringList>{{"o1"}, {"o2"}}));
    QCOMPARE(timeline->presentation().overlayLanes, (QList<QStringList>{{"o1"}, {"o2"}}));
    QCOMPARE(timeline->presentation().zoomLanes, (QList<QStringList>{{"z"}}));

    // The replacement keeps the id of the overlay it replaces.
    QVERIFY(timeline->updateOverlay("o1", overlayAt("another id", 3000, 4000)));
    QCOMPARE(timeline->overlays()[0].annotation.id, QStringLiteral("o1"));
    QCOMPARE(timeline->overlays()[0].inMs, 3000);
    QCOMPARE(timeline->overlays()[1].annotation.id, QStringLiteral("o2"));
    QVERIFY(timeline->removeOverlay("o2"));
    QCOMPARE(timeline->overlays().size(), 1);

    // The first two fail because o2 was removed above, the third because it ends one millisecond
    // past 12000. In the last, the times do not overlap, so the shared id "a" alone is the reason.
    for (const auto& edit : {std::function<bool()>([&] { return timeline->updateOverlay("o2", overlayAt("o2", 0, 10)); }),
             std::function<bool()>([&] { return timeline->removeOverlay("o2"); }),
             std::function<bool()>([&] { return timeline->updateOverlay("o1", overlayAt("o1", 0, 12001)); }),
             std::function<bool()>([&] { return timeline->setOverlays({overlayAt("a", 0, 10), overlayAt("a", 20, 30)}); })}) {
        const QString trace = refusalTrace(*timeline, edit);
        QVERIFY2(trace.isEmpty(), qPrintable(trace));
    }
}

void VideoTimelineTracksTest::canHoldOverlays()
{
    auto timeline = loadedTimeline();
    QList<VideoOverlay> largest = overlaysOfStateSize(*timeline, MaxBytes);
    QVERIFY(!largest.isEmpty());
    const QJsonObject before = timeline->toJson();
    // Starts with text in it to show that a successful check clears the message.
    QString error = "stale";
    QVERIFY(timeline->canHoldOverlays(largest, &error));
    QVERIFY(error.isEmpty());

    // A single added character tips the list over the limit, which pins the boundary exactly.
    largest[0].annotation.text += QLatin1Char('c');
    QVERIFY(!timeline->canHoldOverlays(largest, &error));
    QCOMPARE(error, BudgetMessage);
    // The error pointer is optional; a refusal without one must still return false.
    QVERIFY(!timeline->canHoldOverlays(largest, nullptr));
    // Asking is free of side effects: the timeline's state is the same after an accepted and two
    // refused checks.
    QVERIFY(timeline->toJson() == before);

    // A list that is not valid here gets the validator's message.
    QVERIFY(!timeline->canHoldOverlays({overlayAt("late", 0, 12001)}, &error));
    QCOMPARE(error, QStringLiteral("Ungültige Zeiten oder doppelte Videoobjekt-Kennungen."));
}

// The moc output has to be included after this, because the Q_OBJECT class is defined in a source
// file and not in a header.
ORVANTHELIX_TEST_MAIN(VideoTimelineTracksTest)
#include "tst_video_timeline_tracks.moc"
