// How an edit is played: the stretches of the recording that show it, when
// the picture or the sound needs a render, which recorded stream the main
// player can play itself, and when the audio-mix player is sought.

#include "support/TestMain.h"

#include "support/EditedTracks.h"

#include "video/editor/PlaybackMixPlan.h"
#include "video/model/VideoTimeline.h"

using namespace orvanthelix;

namespace {

using Segments = QList<PlaybackSegment>;
using Tracks = QList<MediaTrack>;

// The times are the place on the timeline, then the in and out points within the source. Clips
// made without a path stand for the recording's own material, and the rows that insert a file pass
// one. The stream counts within its kind: sound 1 and video 1 are different streams.
MediaClip clip(const QString& id, qint64 startMs, qint64 inMs, qint64 outMs, int stream = 0,
    const QString& path = QString(), double gain = 1.0)
{
    return test::mediaClip(id, startMs, inMs, outMs, stream, path, gain);
}

MediaTrack track(const QString& id, int kind, QList<MediaClip> clips, bool enabled = true)
{
    return test::mediaTrack(id, kind, std::move(clips), enabled);
}

// The main picture and the camera are both video tracks; what tells them apart is the track id, so
// these two helpers fix it.
MediaTrack mainVideo(QList<MediaClip> clips)
{
    return track(QString(kMainVideoTrackId), MediaTrackVideo, std::move(clips));
}

MediaTrack webcam(QList<MediaClip> clips)
{
    return track(QString(kWebcamTrackId), MediaTrackVideo, std::move(clips));
}

// A 3 s recording at 30 fps; with a camera as its second video stream.
VideoMediaInfo recording(bool withWebcam = false, qint64 durationMs = 3000)
{
    VideoMediaInfo info;
    info.durationMs = durationMs;
    info.fps = 30;
    // The ordinal 1 is the stream number that the webcam clips in the rows carry. Rows without a
    // camera leave these fields at their defaults.
    if (withWebcam) {
        info.webcamStreamIndex = 1;
        info.webcamVideoOrdinal = 1;
        info.webcamSize = QSize(160, 120);
        info.webcamDurationMs = durationMs;
    }
    return info;
}

// The recording's own tracks: the picture and each sound over 3 s.
Tracks sourceTracks(int sounds)
{
    // The picture comes first, so sound i lies at index i + 1. The rows in plan_data rely on this
    // when they change tracks[1] to alter the first sound.
    Tracks tracks{mainVideo({clip("v", 0, 0, 3000)})};
    for (int i = 0; i < sounds; ++i)
        tracks << track(QStringLiteral("audio-%1").arg(i), MediaTrackAudio,
            {clip(QStringLiteral("a%1").arg(i), 0, 0, 3000, i)});
    return tracks;
}

// A timeline of the 3 s recording holding exactly these edited tracks over
// lengthMs; or, without tracks, the recording's own.
bool setUp(VideoTimeline& timeline, int sounds, const std::optional<Tracks>& edited, qint64 lengthMs = 3000)
{
    // The reset has to come first, as it gives the timeline the recording on which the edited
    // tracks are then restored. Without edited tracks the function stops after it, and the
    // timeline counts as unedited.
    if (!timeline.reset(3000, 30, sourceTracks(sounds)))
        return false;
    return !edited || test::restoreTracks(timeline, *edited, lengthMs);
}

} // namespace

// Written out in full at global scope; the column type std::optional<Tracks> used below is the
// same type through its alias.
Q_DECLARE_METATYPE(std::optional<QList<orvanthelix::MediaTrack>>)

class PlaybackMixPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playbackMap_data();
    void playbackMap();
    void plan_data();
    void plan();
    void namesAndIdsNeedNoNewRender();
    void previewAudioSeeks_data();
    void previewAudioSeeks();
};

// A segment reads as timeline start, source start, source end. An empty expected list means that
// playing the recording, with jumps, cannot show the edit; plan() ties that case to a video
// render.
void PlaybackMixPlanTest::playbackMap_data()
{
    QTest::addColumn<Tracks>("tracks");
    QTest::addColumn<bool>("withWebcam");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<Segments>("expected");

    QTest::newRow("the whole recording") << sourceTracks(1) << false << qint64(3000) << Segments{{0, 0, 3000}};
    // At 1000 on the timeline the player jumps to 2000 in the recording, so the cut needs a second
    // segment and no render.
    QTest::newRow("a cut") << Tracks{mainVideo({clip("a", 0, 0, 1000), clip("b", 1000, 2000, 3000)})} << false
                           << qint64(2000) << Segments{{0, 0, 1000}, {1000, 2000, 3000}};
    // Clip b begins in the source exactly where clip a ends, so the split needs no jump and both
    // become one segment.
    QTest::newRow("split clips that continue each other")
        << Tracks{mainVideo({clip("a", 0, 0, 1000), clip("b", 1000, 1000, 3000)})} << false << qint64(3000)
        << Segments{{0, 0, 3000}};
    // Picture and camera are shifted by the same 500 ms, so one player position serves both. The
    // gap this opens at the start is played from the recording's own 0 to 500, and then the player
    // goes back to 0.
    QTest::newRow("picture and camera moved together")
        << Tracks{mainVideo({clip("v", 500, 0, 2500)}), webcam({clip("w", 500, 0, 2500, 1)})} << true
        << qint64(3000) << Segments{{0, 0, 500}, {500, 0, 2500}};
    // At timeline 0 the picture needs source time 0 and the camera 500. One position in the
    // recording cannot give both.
    QTest::newRow("a camera out of step")
        << Tracks{mainVideo({clip("v", 0, 0, 3000)}), webcam({clip("w", 0, 500, 3000, 1)})} << true << qint64(3000)
        << Segments{};
    // The clip has no foreign path, yet it asks for video stream 1 in place of the main picture,
    // so the recording played as it is would show the wrong one.
    QTest::newRow("the camera stream on the main track")
        << Tracks{mainVideo({clip("v", 0, 0, 3000, 1)})} << true << qint64(3000) << Segments{};
    QTest::newRow("an inserted picture")
        << Tracks{mainVideo({clip("v", 0, 0, 3000, 0, QStringLiteral("/media/clip.mp4"))})} << false
        << qint64(3000) << Segments{};
    // The same kind of inserted clip on a disabled track changes nothing, so the recording still
    // plays straight through.
    QTest::newRow("an inserted picture on a disabled track")
        << Tracks{mainVideo({clip("v", 0, 0, 3000)}),
               track("extra", MediaTrackVideo, {clip("x", 0, 0, 1000, 0, QStringLiteral("/media/clip.mp4"))},
                   false)}
        << false << qint64(3000) << Segments{{0, 0, 3000}};
    // The picture is missing from 1000 to 2000, but a sound there uses source 1500 to 2500. The
    // gap plays that stretch so that the recorded sound can still be heard from it.
    QTest::newRow("a gap played on from a recorded sound there")
        << Tracks{mainVideo({clip("a", 0, 0, 1000), clip("b", 2000, 2000, 3000)}),
               track("audio-0", MediaTrackAudio, {clip("s", 1000, 1500, 2500)})}
        << false << qint64(3000) << Segments{{0, 0, 1000}, {1000, 1500, 2500}, {2000, 2000, 3000}};
    // No sound decides the gap from 1000 to 2500, so it plays the source at the same times. That
    // continues clip a without a jump, and the two merge into 0 to 2500.
    QTest::newRow("a gap played on from its own time")
        << Tracks{mainVideo({clip("a", 0, 0, 1000), clip("b", 2500, 1000, 1500)})} << false << qint64(3000)
        << Segments{{0, 0, 2500}, {2500, 1000, 1500}};
    // The gap lasts 3000 ms from 500 on. Playing its own time would need source 500 to 3500, past
    // the 3000 ms recording, so the stretch is moved back to 0 to 3000 and needs a jump.
    QTest::newRow("a gap at the end, clamped into the recording") << Tracks{mainVideo({clip("a", 0, 0, 500)})}
                                                                  << false << qint64(3500)
                                                                  << Segments{{0, 0, 500}, {500, 0, 3000}};
    // Here the gap lasts 3500 ms. No stretch of a 3000 ms recording is that long, so moving it
    // back does not help and there is no map.
    QTest::newRow("a gap longer than the recording") << Tracks{mainVideo({clip("a", 0, 0, 500)})} << false
                                                     << qint64(4000) << Segments{};
}

// The length of the edit is passed separately and may differ from the recording's, which stays at
// 3 s in these rows.
void PlaybackMixPlanTest::playbackMap()
{
    QFETCH(Tracks, tracks);
    QFETCH(bool, withWebcam);
    QFETCH(qint64, durationMs);
    QFETCH(Segments, expected);
    QCOMPARE(buildPlaybackMap(tracks, recording(withWebcam), durationMs), expected);
}

// A direct stream of -1 means that the main player's own sound is not used. In these rows a direct
// stream and an audio render exclude each other, and a recording without sound has neither.
void PlaybackMixPlanTest::plan_data()
{
    QTest::addColumn<int>("sounds");
    QTest::addColumn<std::optional<Tracks>>("edited");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<bool>("videoRender");
    QTest::addColumn<int>("directStream");
    QTest::addColumn<bool>("audioRender");

    const std::optional<Tracks> none;
    QTest::newRow("the recording with one sound") << 1 << none << qint64(3000) << false << 0 << false;
    // The player can play one recorded stream by itself; two that sound together have to be mixed
    // first.
    QTest::newRow("the recording with two sounds") << 2 << none << qint64(3000) << false << -1 << true;
    QTest::newRow("the recording without sound") << 0 << none << qint64(3000) << false << -1 << false;
    Tracks secondAlone = sourceTracks(2);
    // Index 1 is audio-0, behind the main picture. With it off, one enabled sound is left,
    // unchanged and in step with the picture, so the player can take stream 1 directly.
    secondAlone[1].enabled = false;
    QTest::newRow("the second sound alone") << 2 << std::optional(secondAlone) << qint64(3000) << false << 1
                                            << false;
    Tracks quieter = sourceTracks(1);
    // The clip still runs in step with the picture, but the changed gain alone is enough to
    // require a mix.
    quieter[1].clips[0].gain = 0.5;
    QTest::newRow("a quieter sound") << 1 << std::optional(quieter) << qint64(3000) << false << -1 << true;
    Tracks movedSound = sourceTracks(1);
    // The sound starts 500 ms late while the picture stays at 0. Its out point drops to 2500 so
    // that it still ends at 3000.
    movedSound[1].clips[0] = clip("a0", 500, 0, 2500);
    QTest::newRow("a moved sound") << 1 << std::optional(movedSound) << qint64(3000) << false << -1 << true;
    // The sound runs on unchanged while the picture skips a second: the main
    // player's own sound would skip with it.
    const Tracks cutPicture{mainVideo({clip("a", 0, 0, 1000), clip("b", 1000, 2000, 3000)}),
        track("audio-0", MediaTrackAudio, {clip("s", 0, 0, 2000)})};
    QTest::newRow("a cut picture under a whole sound") << 1 << std::optional(cutPicture) << qint64(2000) << false
                                                      << -1 << true;
    const Tracks insertedSound{mainVideo({clip("v", 0, 0, 3000)}),
        track("music", MediaTrackAudio, {clip("m", 0, 0, 3000, 0, QStringLiteral("/media/music.wav"))})};
    // The count of 0 concerns the recording's own sounds. The music comes from another file, so no
    // stream number of the recording can stand for it.
    QTest::newRow("an inserted sound") << 0 << std::optional(insertedSound) << qint64(3000) << false << -1 << true;
    Tracks insertedPicture = sourceTracks(1);
    // This clip's track is enabled, unlike the one in playbackMap_data, so the picture has to be
    // rendered. The recorded sound is untouched, yet the row expects it to go through the mix as
    // well, with no direct stream.
    insertedPicture.insert(1, track("extra", MediaTrackVideo,
        {clip("x", 0, 0, 1000, 0, QStringLiteral("/media/clip.mp4"))}));
    QTest::newRow("an inserted picture") << 1 << std::optional(insertedPicture) << qint64(3000) << true << -1
                                         << true;
}

void PlaybackMixPlanTest::plan()
{
    QFETCH(int, sounds);
    QFETCH(std::optional<Tracks>, edited);
    QFETCH(qint64, lengthMs);
    QFETCH(bool, videoRender);
    QFETCH(int, directStream);
    QFETCH(bool, audioRender);

    VideoTimeline timeline;
    QVERIFY(setUp(timeline, sounds, edited, lengthMs));
    const PlaybackMixPlan plan = planPlaybackMix(timeline, recording());
    QCOMPARE(plan.durationMs, lengthMs);
    // An unedited timeline has no edited tracks to report, so the plan must then hold an empty
    // list rather than the recording's own tracks.
    QCOMPARE(plan.editedTracks, edited.value_or(Tracks()));
    QCOMPARE(plan.needsVideoRender, videoRender);
    // Segments are empty in two cases: nothing was edited, or the picture is rendered. They are
    // filled just when an edit can be shown by jumping about in the recording.
    QCOMPARE(plan.segments.isEmpty(), !edited || videoRender);
    // The picture's tracks are listed only when there is something to render from them.
    QCOMPARE(plan.videoTracks.isEmpty(), !videoRender);
    QCOMPARE(plan.directAudioStream, directStream);
    QCOMPARE(plan.needsAudioRender(), audioRender);
}

// Renamed tracks and fresh clip ids need the same renders as before.
void PlaybackMixPlanTest::namesAndIdsNeedNoNewRender()
{
    Tracks first{mainVideo({clip("v", 0, 0, 3000)}),
        track("extra", MediaTrackVideo, {clip("x", 0, 0, 1000, 0, QStringLiteral("/media/clip.mp4"))}),
        track("music", MediaTrackAudio, {clip("m", 0, 0, 3000, 0, QStringLiteral("/media/music.wav"))})};
    // The copy differs in a track name, a clip id, a track id and a display name. None of them
    // changes what is seen or heard, while paths, times and gain stay the same.
    Tracks second = first;
    second[1].name = QStringLiteral("Bild 2");
    second[1].clips[0].id = QStringLiteral("other");
    second[2].id = QStringLiteral("sound");
    second[2].clips[0].displayName = QStringLiteral("music.wav");

    VideoTimeline before;
    VideoTimeline after;
    QVERIFY(setUp(before, 0, first));
    QVERIFY(setUp(after, 0, second));
    const PlaybackMixPlan a = planPlaybackMix(before, recording());
    const PlaybackMixPlan b = planPlaybackMix(after, recording());
    // Without a video render both track lists would be empty and the comparison below would pass
    // without showing anything.
    QVERIFY(a.needsVideoRender);
    // A difference here would make the two plans ask for different renders, although picture and
    // sound are the same.
    QCOMPARE(b.videoTracks, a.videoTracks);
    QCOMPARE(b.audioTracks, a.audioTracks);
}

// The answer is the position to seek to, or -1 to leave the audio-mix player alone.
void PlaybackMixPlanTest::previewAudioSeeks_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("playheadMs");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("in step") << false << qint64(1000) << qint64(1000) << qint64(-1);
    // A drift of exactly 100 ms is tolerated in either direction; 899 or 1101 against a playhead
    // at 1000 is 101 ms off and brings a seek to the playhead.
    QTest::newRow("100 ms behind") << false << qint64(900) << qint64(1000) << qint64(-1);
    QTest::newRow("100 ms ahead") << false << qint64(1100) << qint64(1000) << qint64(-1);
    QTest::newRow("101 ms behind") << false << qint64(899) << qint64(1000) << qint64(1000);
    QTest::newRow("101 ms ahead") << false << qint64(1101) << qint64(1000) << qint64(1000);
    // Forcing skips the tolerance: the seek is asked for even with no drift at all.
    QTest::newRow("forced in step") << true << qint64(1000) << qint64(1000) << qint64(1000);
    // The mix is 3000 ms long, so a playhead at 5000 is held to its end.
    QTest::newRow("past the mix's end") << true << qint64(0) << qint64(5000) << qint64(3000);
}

void PlaybackMixPlanTest::previewAudioSeeks()
{
    QFETCH(bool, force);
    QFETCH(qint64, positionMs);
    QFETCH(qint64, playheadMs);
    QFETCH(qint64, expected);
    QCOMPARE(previewAudioSeekMs(force, positionMs, 3000, playheadMs), expected);
}

ORVANTHELIX_TEST_MAIN(PlaybackMixPlanTest)
#include "tst_playback_mix_plan.moc"
