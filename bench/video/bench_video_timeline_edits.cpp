#include "support/BenchmarkRatios.h"

#include "VideoModelFixtures.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

constexpr int Tracks = 64;
constexpr int ClipsPerTrack = 16;
constexpr qint64 ClipMs = 1000;
constexpr qint64 RecordingMs = ClipsPerTrack * ClipMs;

// The recording's main video and 63 sound streams, cut into 16 segments with
// a 100 ms gap between them: the lanes show 64 tracks of 16 clips, derived
// from the segments on every query.
bool loadSegmentMode(EditableTimeline& timeline)
{
    QList<MediaTrack> tracks{mediaTrack("video-0", MediaTrackVideo, {mediaClip("video-0:0", 0, 0, RecordingMs)})};
    for (int t = 1; t < Tracks; ++t) {
        const QString id = QStringLiteral("audio-%1").arg(t - 1);
        tracks.append(mediaTrack(id, MediaTrackAudio, {mediaClip(id + ":0", 0, 0, RecordingMs)}));
    }
    QList<VideoSegment> segments;
    for (int s = 0; s < ClipsPerTrack; ++s)
        segments.append(VideoSegment{s * ClipMs, (s + 1) * ClipMs - 100});
    return timeline.reset(RecordingMs, 30, tracks)
        && timeline.commitEdit(segments, {}, timeline.presentation(), "cut");
}

// 64 edited tracks of 16 touching source clips each.
QList<MediaTrack> editedTracks()
{
    QList<MediaTrack> tracks;
    for (int t = 0; t < Tracks; ++t) {
        const QString id = t == 0 ? QStringLiteral("video-0") : QStringLiteral("track-%1").arg(t);
        QList<MediaClip> clips;
        for (int c = 0; c < ClipsPerTrack; ++c)
            clips.append(mediaClip(QStringLiteral("%1/%2").arg(id).arg(c), c * ClipMs, c * ClipMs, (c + 1) * ClipMs));
        tracks.append(mediaTrack(id, t == 0 ? MediaTrackVideo : MediaTrackAudio, clips));
    }
    return tracks;
}

bool loadTrackMode(EditableTimeline& timeline)
{
    return timeline.reset(RecordingMs, 30, {}) && timeline.commitTracks(editedTracks(), "tracks");
}

bool load(EditableTimeline& timeline, benchmark::State& state)
{
    if (!(state.range(0) ? loadTrackMode(timeline) : loadSegmentMode(timeline))) {
        state.SkipWithError("the timeline refused the tracks");
        return false;
    }
    return true;
}

// One drag step of a source clip in the middle of the main video track.
void BM_constrainClipMove(benchmark::State& state)
{
    EditableTimeline timeline;
    if (!load(timeline, state))
        return;
    const QString clip = timeline.mediaTracks()[0].clips[ClipsPerTrack / 2].id;
    qint64 delta = 50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeline.constrainClipMove(clip, delta));
        delta = -delta;
    }
}
BENCHMARK(BM_constrainClipMove)->ArgName("trackMode")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_mediaTracks(benchmark::State& state)
{
    EditableTimeline timeline;
    if (!load(timeline, state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(timeline.mediaTracks());
}
BENCHMARK(BM_mediaTracks)->ArgName("trackMode")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The clips removed: the first of each track's four-clip groups, 256 of the
// 1024; those of the main video take their time out of every track.
QStringList removedClips()
{
    QStringList ids;
    for (const MediaTrack& track : editedTracks()) {
        for (qsizetype c = 0; c < track.clips.size(); c += 4)
            ids.append(track.clips[c].id);
    }
    return ids;
}

// Each iteration removes the clips and undoes the removal.
void BM_removeClips(benchmark::State& state)
{
    EditableTimeline timeline;
    if (!loadTrackMode(timeline)) {
        state.SkipWithError("the timeline refused the tracks");
        return;
    }
    const QStringList ids = removedClips();
    for (auto _ : state) {
        if (!timeline.removeClips(ids)) {
            state.SkipWithError("the removal was refused");
            return;
        }
        timeline.undoStack()->undo();
    }
}
BENCHMARK(BM_removeClips)->Unit(benchmark::kMillisecond)->UseRealTime();

// The commit of the track list that the removal leaves, and its undo.
void BM_commitRemovalResult(benchmark::State& state)
{
    EditableTimeline timeline;
    if (!loadTrackMode(timeline) || !timeline.removeClips(removedClips())) {
        state.SkipWithError("the timeline refused the tracks");
        return;
    }
    const QList<MediaTrack> result = timeline.mediaTracks();
    const qint64 duration = timeline.editedDurationMs();
    timeline.undoStack()->undo();
    for (auto _ : state) {
        if (!timeline.commitTracks(result, "result", duration)) {
            state.SkipWithError("the commit was refused");
            return;
        }
        timeline.undoStack()->undo();
    }
}
BENCHMARK(BM_commitRemovalResult)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // In track mode mediaTracks() hands out the shared list without copying
    // it, so there only the absolute time of a drag step says something.
    return bench::runWithRatios(argc, argv,
        {{"constrainClipMove / mediaTracks, segment mode", "BM_constrainClipMove/trackMode:0/real_time",
             "BM_mediaTracks/trackMode:0/real_time"},
            {"removeClips 256 of 1024 / commitTracks of its result", "BM_removeClips/real_time",
                "BM_commitRemovalResult/real_time"}});
}
