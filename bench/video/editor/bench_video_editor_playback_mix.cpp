// Planning and rendering playback of edited media tracks:
// - planning playback of 16 tracks with 64 clips each (the playback map and
//   the mix decisions, the tracks listed first), against listing the
//   timeline's tracks alone (goal: at most 3 times);
// - from an edit of a 60 s 1280 × 720 recording whose camera is out of step
//   to the playable "preview.mkv" on the main player, with the editor's
//   120 ms delay set to 0, against ffmpeg run directly with the same
//   arguments (goal: at most 1.1 times).

#include "EditorBench.h"
#include "LongRecording.h"
#include "support/BenchmarkRatios.h"
#include "support/EditedTracks.h"
#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/PlaybackMixPlan.h"
#include "video/editor/VideoEditor.h"
#include "video/export/TrackMixBuilder.h"
#include "video/model/VideoEditState.h"
#include "video/recording/FfmpegSpellings.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>

using namespace orvanthelix;

namespace {

using bench::mainPlayerOf;

constexpr int kWaitMs = 120000;

bool spinUntil(const std::function<bool()>& done)
{
    return bench::spinUntil(done, kWaitMs, 1);
}

// A 60 s recording with a picture and 15 sounds, cut into 64 kept
// stretches: its effective tracks are 16 of 64 clips each.
VideoTimeline& manyTracks()
{
    static VideoTimeline timeline;
    static const bool ready = [] {
        constexpr qint64 duration = 60000;
        QList<MediaTrack> source{test::mediaTrack(QString(kMainVideoTrackId), MediaTrackVideo,
            {test::mediaClip(QStringLiteral("v"), 0, 0, duration)})};
        for (int t = 0; t < 15; ++t)
            source << test::mediaTrack(QStringLiteral("audio-%1").arg(t), MediaTrackAudio,
                {test::mediaClip(QStringLiteral("a%1").arg(t), 0, 0, duration, t)});
        if (!timeline.reset(duration, 30, source))
            return false;
        QJsonArray segments;
        for (int c = 0; c < 64; ++c)
            segments.append(QJsonArray{c * 900, c * 900 + 800});
        QJsonObject state = timeline.toJson();
        state.insert(videoEditState::SegmentsKey, segments);
        return timeline.restore(state) && timeline.mediaTracks().constFirst().clips.size() == 64;
    }();
    if (!ready)
        std::abort();
    return timeline;
}

VideoMediaInfo manyTracksInfo()
{
    VideoMediaInfo info;
    info.durationMs = 60000;
    info.fps = 30;
    return info;
}

// The plan of these tracks as the editor makes it for an edit: the playback
// map and the picture and sound decisions.
void BM_PlanPlayback(benchmark::State& state)
{
    const VideoTimeline& timeline = manyTracks();
    const VideoMediaInfo info = manyTracksInfo();
    for (auto _ : state)
        benchmark::DoNotOptimize(planPlaybackMix(timeline.mediaTracks(), true, timeline.editedDurationMs(), info));
}
BENCHMARK(BM_PlanPlayback)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_ListTracks(benchmark::State& state)
{
    const VideoTimeline& timeline = manyTracks();
    for (auto _ : state)
        benchmark::DoNotOptimize(timeline.mediaTracks());
}
BENCHMARK(BM_ListTracks)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The recording's tracks with the camera shiftMs ahead of the picture.
QList<MediaTrack> cameraAhead(const QList<MediaTrack>& tracks, qint64 shiftMs)
{
    QList<MediaTrack> shifted = tracks;
    for (MediaTrack& track : shifted) {
        if (track.id == kWebcamTrackId) {
            MediaClip& clip = track.clips.first();
            clip.inMs = shiftMs;
        }
    }
    return shifted;
}

// One embedded editor with the recording open, for every repetition.
VideoEditor* openedEditor()
{
    static VideoEditor* editor = [] {
        auto* opened = new VideoEditor;
        opened->setEmbedded(true);
        if (!opened->openVideo(bench::longRecording(QSize(320, 180)))
            || !spinUntil([&] { return !opened->isEditingBusy() && opened->hasCurrentFrame(); }))
            std::abort();
        opened->findChild<QTimer*>(QStringLiteral("videoPictureRenderDelay"))->setInterval(0);
        return opened;
    }();
    return editor;
}

void BM_EditToPlayableRender(benchmark::State& state)
{
    VideoEditor& editor = *openedEditor();
    const QList<MediaTrack> source = editor.timeline().sourceTracks();
    QMediaPlayer* player = mainPlayerOf(editor);
    static qint64 shift = 0;
    for (auto _ : state) {
        shift += 40;
        if (!test::restoreTracks(editor.timeline(), cameraAhead(source, shift), 60000)
            || !spinUntil([&] { return player->source().toLocalFile().endsWith(QLatin1String("preview.mkv")); })) {
            state.SkipWithError("no render");
            return;
        }
    }
}
BENCHMARK(BM_EditToPlayableRender)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

// ffmpeg on the arguments the editor builds for the same kind of edit.
void BM_FfmpegDirect(benchmark::State& state)
{
    VideoEditor& editor = *openedEditor();
    const QList<MediaTrack> tracks = cameraAhead(editor.timeline().sourceTracks(), 40);
    const QList<MediaTrack> videoTracks = planPlaybackMix(tracks, true, 60000, editor.mediaInfo()).videoTracks;
    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("preview.mkv"));
    const QStringList arguments = filterGraphScriptArguments(
        trackPreviewMixArguments(bench::longRecording(QSize(320, 180)), videoTracks, editor.mediaInfo(), 60000, output),
        output + QStringLiteral(".filters"));
    if (videoTracks.isEmpty() || arguments.isEmpty()) {
        state.SkipWithError("no arguments");
        return;
    }
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        QProcess run;
        run.start(ffmpeg, arguments);
        if (!run.waitForFinished(kWaitMs) || run.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv,
        {{"planning 16 x 64 clips / listing the tracks (goal <= 3)", "BM_PlanPlayback/repeats:5",
             "BM_ListTracks/repeats:5"},
            {"edit to playable render / ffmpeg alone (goal <= 1.1)",
                "BM_EditToPlayableRender/iterations:3/repeats:3/real_time",
                "BM_FfmpegDirect/iterations:3/repeats:3/real_time"}});
}
