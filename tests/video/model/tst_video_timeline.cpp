/*
 * Checks the timeline model of a recording: how it loads, how edited time maps to source time,
 * which edits it refuses and what undo restores. Each test builds its own timeline, mostly through
 * loadedTimeline, then commits segments, overlays and a presentation or a set of media tracks.
 * Committing tracks switches the timeline to track mode, where segments describe edited time
 * instead of ranges of the source. A change signal spy and the undo stack's count show that an
 * accepted edit is one step and that a refused one leaves no trace.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"

#include <QSignalSpy>

#include <limits>
#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Milliseconds. loadedTimeline() without arguments has to load a recording of this same length,
// because the expected segments and the limits in the tables below are built from it.
constexpr qint64 Duration = 12000;

// Segments of the given lengths, each 10 ms after the one before.
QList<VideoSegment> spacedSegments(int count, qint64 length = 10)
{
    // With the default length the segments are 0..10, 20..30, 40..50 and so on. Even 129 of them
    // end at 128 * 20 + 10 = 2570, well inside the recording, so a refusal can come from their
    // number alone.
    QList<VideoSegment> segments;
    for (int i = 0; i < count; ++i)
        segments.append(VideoSegment{i * (length + 10), i * (length + 10) + length});
    return segments;
}

// Contiguous segments from 0, as track mode keeps them.
QList<VideoSegment> contiguousSegments(int count, qint64 length = 10)
{
    // 2049 segments of 10 ms end at 20490, past the 12000 ms recording. That is acceptable in
    // track mode, where the source's end is not the limit.
    QList<VideoSegment> segments;
    for (int i = 0; i < count; ++i)
        segments.append(VideoSegment{i * length, (i + 1) * length});
    return segments;
}

// The recording's own tracks: main video, two audio streams and the camera.
QList<MediaTrack> recordingTracks(bool secondAudioEnabled = true)
{
    // Tests address these tracks by index, so the order matters: 0 is the main video, 1 and 2 are
    // audio, 3 is the camera. The clip arguments are id, start on the timeline, source start and
    // source end.
    return {
        mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, Duration)}),
        mediaTrack("audio-0", MediaTrackAudio, {mediaClip("audio-0:0", 0, 0, Duration)}),
        mediaTrack("audio-1", MediaTrackAudio, {mediaClip("audio-1:0", 0, 0, Duration)}, secondAudioEnabled),
        mediaTrack("webcam", MediaTrackVideo, {mediaClip("webcam:0", 0, 0, Duration)}),
    };
}

// Works on its by-value copy, so the caller's list is unchanged. The index must name a track that
// has at least one clip.
QList<MediaTrack> withStream(QList<MediaTrack> tracks, int track, int stream)
{
    tracks[track].clips[0].stream = stream;
    return tracks;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each slot the rows of
// the one with the same name plus _data. The tests share no state, so they can also be run singly.
class VideoTimelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void reset_data();
    void reset();
    void resetInstallsTheRecording();
    void clear();
    void cursorTrack_data();
    void cursorTrack();
    void segmentTimes();
    void frames_data();
    void frames();
    void derivedMediaTracks();
    void trackMix_data();
    void trackMix();
    void commitIsOneUndoStep();
    void unchangedCommitPushesNothing();
    void segmentRules_data();
    void segmentRules();
    void refusedOverlaysAndPresentation();
    void commitTracksBuildsSegments();
    void commitTracksCoversEverything();
    void undoLimit();
};

void VideoTimelineTest::construction()
{
    VideoTimeline timeline;
    QVERIFY(timeline.segments().isEmpty() && timeline.overlays().isEmpty() && timeline.sourceTracks().isEmpty());
    QVERIFY(!timeline.editedTracks());
    QVERIFY(timeline.presentation() == VideoPresentation());
    QVERIFY(!timeline.cursorTrack().sourceSize.isValid());
    QCOMPARE(timeline.sourceDurationMs(), 0);
    QCOMPARE(timeline.fps(), 30.0);
    // As the QObject parent, the timeline owns the stack and destroys it along with itself.
    QCOMPARE(timeline.undoStack()->parent(), &timeline);
    QCOMPARE(timeline.undoStack()->undoLimit(), 100);
    QCOMPARE(timeline.editedDurationMs(), 0);
    // With no segments there is no index to clamp to, hence -1. A loaded timeline answers an
    // out-of-range time with its first or last segment instead.
    QCOMPARE(timeline.segmentIndexAt(0), -1);
    QCOMPARE(timeline.segmentSourceTimeAt(100), 0);
}

void VideoTimelineTest::reset_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QList<MediaTrack>>("tracks");
    QTest::addColumn<bool>("accepted");
    // The clip starts at 0 both on the timeline and in the source, so the end is the one thing
    // that varies between the rows that use it.
    const auto mainOnly = [](qint64 end) {
        return QList<MediaTrack>{mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, end)})};
    };
    QTest::newRow("duration 0") << qint64(0) << 30.0 << QList<MediaTrack>() << false;
    // 24 h is 24 * 60 * 60 * 1000 = 86'400'000 ms. This row is 1 ms over, and a later row accepts
    // the limit itself.
    QTest::newRow("duration past 24 h") << qint64(86'400'001) << 30.0 << QList<MediaTrack>() << false;
    QTest::newRow("fps 0.5") << Duration << 0.5 << QList<MediaTrack>() << false;
    QTest::newRow("fps 240.5") << Duration << 240.5 << QList<MediaTrack>() << false;
    // NaN fails every ordered comparison, so a check written as fps < 1 || fps > 240 would let it
    // through. The range has to be tested so that NaN lands on the refused side.
    QTest::newRow("fps NaN") << Duration << qQNaN() << QList<MediaTrack>() << false;
    QTest::newRow("24 h at 240 fps") << qint64(86'400'000) << 240.0 << QList<MediaTrack>() << true;
    QTest::newRow("1 ms at 1 fps") << qint64(1) << 1.0 << QList<MediaTrack>() << true;
    QTest::newRow("tracks ending at the duration") << Duration << 30.0 << recordingTracks() << true;
    QTest::newRow("tracks ending 1 ms early") << Duration << 30.0 << mainOnly(Duration - 1) << false;
    QTest::newRow("tracks ending 1 ms late") << Duration << 30.0 << mainOnly(Duration + 1) << false;
    // A video track of the right length is not enough, the list must contain the main track with
    // the id video-0.
    QTest::newRow("no main video track") << Duration << 30.0
                                         << QList<MediaTrack>{mediaTrack("video-1", MediaTrackVideo,
                                                {mediaClip("c", 0, 0, Duration)})}
                                         << false;
}

void VideoTimelineTest::reset()
{
    QFETCH(qint64, duration);
    QFETCH(double, fps);
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(bool, accepted);
    // The starting state differs from every row in duration and frame rate and already holds one
    // edit, so a reset that fails halfway and leaves something changed shows up below.
    auto timeline = loadedTimeline({}, 5000, 25);
    QVERIFY(timeline);
    QVERIFY(timeline->commitEdit({VideoSegment{0, 1000}}, {}, VideoPresentation(), "cut"));
    // Created after the commit, so that the commit's own signal is not counted.
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    QCOMPARE(timeline->reset(duration, fps, tracks), accepted);
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(timeline->sourceDurationMs(), duration);
        QCOMPARE(timeline->fps(), fps);
        // Old steps must go with the old recording: undoing the cut in the 1 ms row would
        // otherwise bring back segments of a 5000 ms source.
        QCOMPARE(timeline->undoStack()->count(), 0);
        return;
    }
    // A refused reset is all or nothing: duration, frame rate, edit and history stay as they were.
    QCOMPARE(timeline->sourceDurationMs(), 5000);
    QCOMPARE(timeline->fps(), 25.0);
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 1000}}));
    QCOMPARE(timeline->undoStack()->count(), 1);
}

void VideoTimelineTest::resetInstallsTheRecording()
{
    auto timeline = loadedTimeline();
    QVERIFY(timeline);
    QCOMPARE(timeline->sourceTracks().size(), 1);
    const MediaTrack& main = timeline->sourceTracks()[0];
    QCOMPARE(main.id, QStringLiteral("video-0"));
    QCOMPARE(main.name, QStringLiteral("Video"));
    QCOMPARE(main.kind, int(MediaTrackVideo));
    QVERIFY(main.enabled);
    // The clip id is the track id, a colon and the source start of the clip. Derived clips follow
    // the same pattern after a cut.
    QCOMPARE(main.clips, (QList<MediaClip>{mediaClip("video-0:0", 0, 0, Duration)}));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, Duration}}));
    QCOMPARE(timeline->editedDurationMs(), Duration);

    // A new recording drops the edits, the cursor track and the history of the last one.
    VideoCursorTrack cursor;
    cursor.sourceSize = QSize(640, 480);
    cursor.samples = {VideoCursorSample()};
    QVERIFY(timeline->setCursorTrack(cursor));
    // The overlay ends at 500, inside the 1000 ms cut. One that reached past the cut would make
    // the whole commit fail.
    QVERIFY(timeline->commitEdit({VideoSegment{0, 1000}}, {videoOverlay(filledRectangle("r", QRectF(1, 1, 5, 5)), 0, 500)}, VideoPresentation(), "x"));
    QVERIFY(timeline->reset(8000, 60, {}));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 8000}}));
    QVERIFY(timeline->overlays().isEmpty());
    QVERIFY(timeline->cursorTrack().samples.isEmpty());
    QCOMPARE(timeline->undoStack()->count(), 0);
}

void VideoTimelineTest::clear()
{
    auto timeline = loadedTimeline(recordingTracks());
    QVERIFY(timeline);
    // These are the recording's own tracks, yet the commit counts as a change because it enters
    // track mode. That gives clear() edited tracks and an undo step to drop.
    QVERIFY(timeline->commitTracks(recordingTracks(), "tracks"));
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    timeline->clear();
    QCOMPARE(changed.size(), 1);
    QVERIFY(timeline->segments().isEmpty() && timeline->sourceTracks().isEmpty() && !timeline->editedTracks());
    QCOMPARE(timeline->sourceDurationMs(), 0);
    QCOMPARE(timeline->fps(), 30.0);
    QCOMPARE(timeline->undoStack()->count(), 0);
    // Nothing to edit any more.
    QVERIFY(!timeline->commitEdit({VideoSegment{0, 10}}, {}, VideoPresentation(), "x"));
}

void VideoTimelineTest::cursorTrack_data()
{
    QTest::addColumn<VideoCursorTrack>("track");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("accepted");
    // A negative time leaves that list empty, so a row can test samples or events separately. The
    // size is set in both cases, which leaves the time as the reason for a refusal.
    const auto track = [](qint64 sampleTime, qint64 eventTime) {
        VideoCursorTrack t;
        t.sourceSize = QSize(640, 480);
        if (sampleTime >= 0) {
            VideoCursorSample sample;
            sample.timeMs = sampleTime;
            t.samples = {sample};
        }
        if (eventTime >= 0) {
            VideoInputEvent event;
            event.timeMs = eventTime;
            event.key = Qt::Key_F5;
            t.inputEvents = {event};
        }
        return t;
    };
    QTest::newRow("empty, nothing loaded") << VideoCursorTrack() << false << true;
    QTest::newRow("empty") << VideoCursorTrack() << true << true;
    // Samples and events have different limits. A sample may sit exactly at 12000, while an event
    // must come before it: 11999 passes and 12000 is refused.
    QTest::newRow("last sample at the end") << track(Duration, -1) << true << true;
    QTest::newRow("last sample after the end") << track(Duration + 1, -1) << true << false;
    QTest::newRow("last event before the end") << track(-1, Duration - 1) << true << true;
    QTest::newRow("last event at the end") << track(-1, Duration) << true << false;
    // A sample needs a source size to go with it. The completely empty track above has no size
    // either and is accepted.
    QTest::newRow("invalid: no size") << VideoCursorTrack{QSize(), {VideoCursorSample()}, {}} << true << false;
    QTest::newRow("samples, nothing loaded") << track(1, -1) << false << false;
}

void VideoTimelineTest::cursorTrack()
{
    QFETCH(VideoCursorTrack, track);
    QFETCH(bool, loaded);
    QFETCH(bool, accepted);
    auto timeline = loaded ? loadedTimeline() : std::make_unique<EditableTimeline>();
    VideoCursorTrack before;
    before.sourceSize = QSize(7, 7);
    // Set before the spy exists so that its signal is not counted. It has no samples, so after a
    // refusal the count below is 0 whether or not something was loaded.
    if (loaded)
        QVERIFY(timeline->setCursorTrack(before));
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    QCOMPARE(timeline->setCursorTrack(track), accepted);
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    QCOMPARE(timeline->cursorTrack().samples.size(), accepted ? track.samples.size() : 0);
    // The cursor track belongs to the recording and not to the edit, so setting it adds no undo
    // step.
    QCOMPARE(timeline->undoStack()->count(), 0);
}

void VideoTimelineTest::segmentTimes()
{
    auto timeline = loadedTimeline();
    // The two pieces play back to back: source 1000..2000 at edited 0..1000 and source 5000..6000
    // at edited 1000..2000.
    QVERIFY(timeline->commitEdit({{1000, 2000}, {5000, 6000}}, {}, VideoPresentation(), "cut"));
    QCOMPARE(timeline->editedDurationMs(), 2000);
    // Times outside the edit clamp to the first or last segment. A boundary belongs to the segment
    // that starts there, so 999 is still in segment 0 and 1000 is in segment 1.
    QCOMPARE(timeline->segmentIndexAt(-5), 0);
    QCOMPARE(timeline->segmentIndexAt(999), 0);
    QCOMPARE(timeline->segmentIndexAt(1000), 1);
    QCOMPARE(timeline->segmentIndexAt(5000), 1);
    QCOMPARE(timeline->segmentStartMs(-1), 0);
    QCOMPARE(timeline->segmentStartMs(1), 1000);
    // An index equal to the number of segments gives the total length, and larger ones clamp to
    // it.
    QCOMPARE(timeline->segmentStartMs(2), 2000);
    QCOMPARE(timeline->segmentStartMs(9), 2000);
    QCOMPARE(timeline->segmentSourceTimeAt(0), 1000);
    QCOMPARE(timeline->segmentSourceTimeAt(-50), 1000);
    QCOMPARE(timeline->segmentSourceTimeAt(999), 1999);
    // 1500 lies 500 ms into the second segment, which starts at source 5000.
    QCOMPARE(timeline->segmentSourceTimeAt(1500), 5500);
    QCOMPARE(timeline->segmentSourceTimeAt(2000), 6000); // the end is included
    // The time must be clamped before a source start is added to it, or the sum would overflow.
    QCOMPARE(timeline->segmentSourceTimeAt(std::numeric_limits<qint64>::max()), 6000);
    QCOMPARE(timeline->sourceTimeAt(1500), 5500);

    // In track mode the main video tracks decide, and a gap shows nothing.
    QList<MediaTrack> tracks{mediaTrack("video-0", MediaTrackVideo,
        {mediaClip("a", 0, 0, 3000), mediaClip("b", 5000, 3000, 6000)})};
    // Clip b shows source 3000..6000 at 5000..8000. So 5500 maps to 3000 + 500 = 3500, while 4000
    // falls between the clips and gives -1 instead of clamping.
    QVERIFY(timeline->commitTracks(tracks, "tracks"));
    QCOMPARE(timeline->sourceTimeAt(1000), 1000);
    QCOMPARE(timeline->sourceTimeAt(4000), -1);
    QCOMPARE(timeline->sourceTimeAt(5500), 3500);
}

void VideoTimelineTest::frames_data()
{
    QTest::addColumn<double>("fps");
    // The frame length is 1000 / fps rounded to whole milliseconds: 33.3 gives 33, 16.7 gives 17
    // and 41.7 gives 42.
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("snapped");
    // 50 ms is 1.5 frames, which rounds up to frame 2 at 66.7 ms, so 67. Snapping in steps of the
    // rounded 33 ms frame would give 66, so the calculation has to use the exact rate.
    QTest::newRow("30 fps: 50 ms") << 30.0 << qint64(33) << qint64(50) << qint64(67);
    QTest::newRow("30 fps: 10 ms") << 30.0 << qint64(33) << qint64(10) << qint64(0);
    QTest::newRow("30 fps: 20 ms") << 30.0 << qint64(33) << qint64(20) << qint64(33);
    QTest::newRow("30 fps: before the start") << 30.0 << qint64(33) << qint64(-100) << qint64(0);
    // The result is clamped to the recording, so 12500 gives 12000.
    QTest::newRow("30 fps: beyond the recording") << 30.0 << qint64(33) << qint64(Duration + 500) << Duration;
    QTest::newRow("60 fps") << 60.0 << qint64(17) << qint64(25) << qint64(33);
    QTest::newRow("240 fps") << 240.0 << qint64(4) << qint64(3) << qint64(4);
    // 1000 ms is exactly frame 24. Multiples of the rounded 42 ms would miss it and give 1008.
    QTest::newRow("24 fps") << 24.0 << qint64(42) << qint64(1000) << qint64(1000);
    QTest::newRow("1 fps") << 1.0 << qint64(1000) << qint64(1499) << qint64(1000);
}

void VideoTimelineTest::frames()
{
    QFETCH(double, fps);
    QFETCH(qint64, frame);
    QFETCH(qint64, time);
    QFETCH(qint64, snapped);
    auto timeline = loadedTimeline({}, Duration, fps);
    QVERIFY(timeline);
    QCOMPARE(timeline->frameDurationMs(), frame);
    QCOMPARE(timeline->snapToFrame(time), snapped);
}

void VideoTimelineTest::derivedMediaTracks()
{
    auto timeline = loadedTimeline(withStream(recordingTracks(), 2, 3));
    QVERIFY(timeline->commitEdit({{0, 1000}, {3000, 4000}}, {}, VideoPresentation(), "cut"));
    QList<MediaTrack> tracks = timeline->mediaTracks();
    QCOMPARE(tracks.size(), 4);
    // Each segment becomes one clip per track. The second is placed at 1000, the summed length of
    // the segments before it, and takes its id from its source start, 3000.
    QCOMPARE(tracks[0].clips, (QList<MediaClip>{mediaClip("video-0:0", 0, 0, 1000), mediaClip("video-0:3000", 1000, 3000, 4000)}));
    QCOMPARE(tracks[2].clips[1].id, QStringLiteral("audio-1:3000"));
    QCOMPARE(tracks[2].clips[1].stream, 3); // the stream of the track's first clip
    QVERIFY(tracks[3].enabled);
    // The derived list must itself be valid, because other tests hand it straight back to
    // commitTracks.
    QVERIFY(validateMediaTracks(tracks));

    // The camera track follows the presentation's webcam visibility.
    VideoPresentation hidden;
    hidden.webcam.visible = false;
    QVERIFY(timeline->commitEdit(timeline->segments(), {}, hidden, "hide"));
    QVERIFY(!timeline->mediaTracks()[3].enabled);

    // A track without clips stays without clips.
    QList<MediaTrack> withEmpty = recordingTracks();
    withEmpty.append(mediaTrack("extra", MediaTrackAudio, {}));
    timeline = loadedTimeline(withEmpty);
    QVERIFY(timeline->mediaTracks().constLast().clips.isEmpty());
}

void VideoTimelineTest::trackMix_data()
{
    QTest::addColumn<QList<MediaTrack>>("tracks");
    QTest::addColumn<bool>("mix");
    QList<MediaTrack> one = recordingTracks();
    one.removeAt(2);
    QList<MediaTrack> oneDisabled = one;
    // With audio-1 removed, index 1 is the one remaining audio track.
    oneDisabled[1].enabled = false;
    QList<MediaTrack> secondWithoutClips = recordingTracks();
    secondWithoutClips[2].clips.clear();
    QTest::newRow("one audio track") << one << false;
    QTest::newRow("two audio tracks") << recordingTracks() << true;
    // A single track that is switched off still needs the mix, so counting audio tracks is not
    // enough to decide. A second track without clips does not count, as the next row shows.
    QTest::newRow("one disabled audio track") << oneDisabled << true;
    QTest::newRow("a second track without clips") << secondWithoutClips << false;
    QTest::newRow("no audio") << QList<MediaTrack>() << false;
}

void VideoTimelineTest::trackMix()
{
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(bool, mix);
    auto timeline = loadedTimeline(tracks);
    QVERIFY(timeline);
    QCOMPARE(timeline->needsTrackMix(), mix);
    QVERIFY(timeline->commitTracks(timeline->mediaTracks(), "tracks"));
    QVERIFY(timeline->needsTrackMix()); // always in track mode
}

void VideoTimelineTest::commitIsOneUndoStep()
{
    auto timeline = loadedTimeline();
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    // Removes source 4000..6000, which leaves 4000 + 6000 = 10000 ms.
    const QList<VideoSegment> cut{{0, 4000}, {6000, Duration}};
    const QList<VideoOverlay> overlays{videoOverlay(filledRectangle("r", QRectF(1, 1, 5, 5)), 0, 1000)};
    VideoPresentation presentation;
    presentation.cursorScale = 2;
    QVERIFY(timeline->commitEdit(cut, overlays, presentation, "Clip teilen"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(timeline->undoStack()->count(), 1);
    QCOMPARE(timeline->undoStack()->text(0), QStringLiteral("Clip teilen"));
    QCOMPARE(timeline->segments(), cut);
    QVERIFY(timeline->overlays() == overlays);
    QVERIFY(timeline->presentation() == presentation);

    // One undo takes back segments, overlays and presentation together and sends a single signal,
    // as does the redo below.
    timeline->undoStack()->undo();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, Duration}}));
    QVERIFY(timeline->overlays().isEmpty());
    QVERIFY(timeline->presentation() == VideoPresentation());
    timeline->undoStack()->redo();
    QCOMPARE(changed.size(), 3);
    QCOMPARE(timeline->segments(), cut);
    QVERIFY(timeline->presentation() == presentation);

    // The first track edit enters track mode; undoing it leaves it again.
    QVERIFY(timeline->commitTracks(timeline->mediaTracks(), "tracks"));
    QVERIFY(timeline->editedTracks());
    // Segments now hold edited time, split where the main video's clips meet. The second piece is
    // 4000..10000, its place after the cut, and no longer its source range 6000..12000.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 4000}, {4000, 10000}}));
    timeline->undoStack()->undo();
    QVERIFY(!timeline->editedTracks());
    QCOMPARE(timeline->segments(), cut);
    timeline->undoStack()->redo();
    QVERIFY(timeline->editedTracks());
    // Undo and redo leave the recording's own values alone.
    QCOMPARE(timeline->sourceTracks().size(), 1);
    QCOMPARE(timeline->sourceDurationMs(), Duration);
}

void VideoTimelineTest::unchangedCommitPushesNothing()
{
    auto timeline = loadedTimeline();
    QSignalSpy changed(timeline.get(), &VideoTimeline::changed);
    // False covers both a refused edit and one that changes nothing. In either case no step is
    // pushed and no signal is sent.
    QVERIFY(!timeline->commitEdit(timeline->segments(), timeline->overlays(), timeline->presentation(), "same"));
    QVERIFY(!timeline->commitState(timeline->segments(), {}, VideoPresentation(), std::nullopt, "same"));
    // The content is the same, but going from no edited tracks to some is a change. The second,
    // identical commit is not.
    QVERIFY(timeline->commitTracks(timeline->mediaTracks(), "tracks"));
    QVERIFY(!timeline->commitTracks(timeline->mediaTracks(), "same tracks"));
    QCOMPARE(timeline->undoStack()->count(), 1);
    QCOMPARE(changed.size(), 1);
}

void VideoTimelineTest::segmentRules_data()
{
    QTest::addColumn<QList<VideoSegment>>("segments");
    // The limits depend on the mode. Source segments may number 128 and must end within the
    // recording, while track mode takes 2049 and ends at 24 h.
    QTest::addColumn<bool>("trackMode");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("128 segments") << spacedSegments(128) << false << true;
    QTest::newRow("129 segments") << spacedSegments(129) << false << false;
    QTest::newRow("2049 segments in track mode") << contiguousSegments(2049) << true << true;
    QTest::newRow("2050 segments in track mode") << contiguousSegments(2050) << true << false;
    QTest::newRow("none") << QList<VideoSegment>() << false << false;
    // The end is exclusive, so a segment may start exactly where the one before it ends.
    QTest::newRow("touching") << QList<VideoSegment>{{0, 10}, {10, 20}} << false << true;
    QTest::newRow("overlapping") << QList<VideoSegment>{{0, 10}, {9, 20}} << false << false;
    QTest::newRow("zero length") << QList<VideoSegment>{{0, 10}, {10, 10}} << false << false;
    QTest::newRow("negative start") << QList<VideoSegment>{{-1, 10}} << false << false;
    // Refused because nothing would change, not because the segment is invalid.
    QTest::newRow("the current state") << QList<VideoSegment>{{0, Duration}} << false << false;
    QTest::newRow("past the recording") << QList<VideoSegment>{{0, Duration + 1}} << false << false;
    QTest::newRow("past the recording in track mode") << QList<VideoSegment>{{0, Duration + 1}} << true << true;
    QTest::newRow("past 24 h in track mode") << QList<VideoSegment>{{0, 86'400'001}} << true << false;
}

void VideoTimelineTest::segmentRules()
{
    QFETCH(QList<VideoSegment>, segments);
    QFETCH(bool, trackMode);
    QFETCH(bool, accepted);
    auto timeline = loadedTimeline();
    // An empty optional means the timeline is not in track mode. Passing the derived tracks, even
    // unchanged, selects the track mode limits.
    std::optional<QList<MediaTrack>> tracks;
    if (trackMode)
        tracks = timeline->mediaTracks();
    QCOMPARE(timeline->commitState(segments, {}, VideoPresentation(), tracks, "edit"), accepted);
    QCOMPARE(timeline->undoStack()->count(), accepted ? 1 : 0);
    QCOMPARE(timeline->segments(), accepted ? segments : (QList<VideoSegment>{{0, Duration}}));
}

void VideoTimelineTest::refusedOverlaysAndPresentation()
{
    auto timeline = loadedTimeline();
    // Overlays and zooms are placed in edited time, so their limit is the 1000 ms cut and not the
    // 12000 ms source. Both cases below miss it by 1 ms.
    const QList<VideoSegment> cut{{0, 1000}};
    // The overlay ends after the cut video.
    QVERIFY(!timeline->commitEdit(cut, {videoOverlay(filledRectangle("r", QRectF(1, 1, 5, 5)), 0, 1001)},
        VideoPresentation(), "x"));
    VideoPresentation presentation;
    presentation.zooms = {zoomSection("z", 500, 1001)};
    QVERIFY(!timeline->commitEdit(cut, {}, presentation, "x"));
    // Edited tracks need the main video track video-0 just as a reset does.
    QVERIFY(!timeline->commitTracks({mediaTrack("video-1", MediaTrackVideo, {})}, "x"));
    QCOMPARE(timeline->undoStack()->count(), 0);
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, Duration}}));
}

void VideoTimelineTest::commitTracksBuildsSegments()
{
    auto timeline = loadedTimeline(recordingTracks());
    QList<MediaTrack> tracks = timeline->mediaTracks();
    // The main video with a gap: 0..3000, then 5000..8000 from source 3000.
    tracks[0].clips = {mediaClip("video-0:0", 0, 0, 3000), mediaClip("later", 5000, 3000, 6000)};
    tracks[1].clips = {mediaClip("audio-0:0", 0, 0, 9000)};
    tracks[2].clips.clear();
    tracks[3].enabled = false;
    QVERIFY(timeline->commitTracks(tracks, "tracks"));
    // The main video's clip edges at 3000, 5000 and 8000 split the timeline, and the gap and the
    // tail up to the old end become segments of their own. The audio clip's end at 9000 adds no
    // split.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 3000}, {3000, 5000}, {5000, 8000}, {8000, Duration}}));
    QCOMPARE(timeline->editedTracks().value(), tracks);
    QCOMPARE(timeline->mediaTracks(), tracks);
    // The camera track's switch is the presentation's webcam visibility.
    QVERIFY(!timeline->presentation().webcam.visible);

    // Without a duration the timeline keeps its length; with one it may shrink
    // to its clips.
    QList<MediaTrack> shorter = tracks;
    shorter[1].clips = {mediaClip("audio-0:0", 0, 0, 2000)};
    shorter[3].clips = {mediaClip("webcam:0", 0, 0, 2000)};
    QVERIFY(timeline->commitTracks(shorter, "shorter"));
    // The last clip now ends at 8000, but without a duration argument the length stays at 12000.
    QCOMPARE(timeline->editedDurationMs(), Duration);
    // The duration is a minimum: the clips reach 8000, which outweighs the 0 passed here, so the
    // tail segment disappears.
    QVERIFY(timeline->commitTracks(shorter, "shorter still", 0));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 3000}, {3000, 5000}, {5000, 8000}}));
}

void VideoTimelineTest::commitTracksCoversEverything()
{
    auto timeline = loadedTimeline();
    VideoPresentation presentation;
    presentation.zooms = {zoomSection("z", 0, 9000)};
    const QList<VideoOverlay> overlays{videoOverlay(filledRectangle("r", QRectF(1, 1, 5, 5)), 0, 11000)};
    QVERIFY(timeline->commitEdit(timeline->segments(), overlays, presentation, "dress"));
    const QList<MediaTrack> brief{mediaTrack("video-0", MediaTrackVideo, {mediaClip("c", 0, 0, 2000)})};
    // With 0 as the duration, the length is the furthest end of the content: the clip at 2000, the
    // zoom at 9000 or the overlay at 11000. The overlay wins, and 2000..11000 becomes a segment
    // without video, so that overlays are neither trimmed nor a reason for refusal.
    QVERIFY(timeline->commitTracks(brief, "brief", 0));
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 2000}, {2000, 11000}}));
    QVERIFY(timeline->overlays() == overlays);
}

void VideoTimelineTest::undoLimit()
{
    auto timeline = loadedTimeline();
    // Every length has to differ from the last, since an unchanged commit pushes no step. 101
    // commits are one more than the stack keeps.
    for (int i = 1; i <= 101; ++i)
        QVERIFY(timeline->commitEdit({VideoSegment{0, i * 10}}, {}, VideoPresentation(), QString::number(i)));
    QCOMPARE(timeline->undoStack()->count(), 100);
    // The oldest step was dropped, so the first one left is the second commit.
    QCOMPARE(timeline->undoStack()->text(0), QStringLiteral("2"));
    while (timeline->undoStack()->canUndo())
        timeline->undoStack()->undo();
    // Undoing everything stops at the state after the first commit, 0..10. The full recording
    // can't be reached any more, because the step that led back to it is gone.
    QCOMPARE(timeline->segments(), (QList<VideoSegment>{{0, 10}}));
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a source file;
// without it the class's meta-object code would be missing at link time.
ORVANTHELIX_TEST_MAIN(VideoTimelineTest)
#include "tst_video_timeline.moc"
