// The timeline pane's two costs that grow with the edit: repainting the
// audio lanes at a high track zoom, where only the visible part is painted,
// and laying the rows out again when their boxes stay.

#include "EditorBench.h"
#include "support/BenchmarkRatios.h"
#include "support/FfmpegMedia.h"

#include "video/editor/VideoEditor.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/VideoAudioTrack.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

using namespace orvanthelix;

namespace {

constexpr int kLanes = 16;
constexpr int kViewportWidth = 900;
// Long enough for every clip: the last one on a track starts at 50,000 ms and ends at 58,000 ms.
constexpr qint64 kDurationMs = 60000;

// Holds both generated media files. As a function static it is made on first use and removes its
// files when the program ends.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A minute of sine, made once.
const QString& soundFile()
{
    // The result is kept even when ffmpeg fails: the path is then empty for the rest of the run,
    // and ffmpeg is not tried again.
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("sine.wav"));
        const QStringList arguments{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=60"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_s16le")};
        return bench::makeWithFfmpeg(arguments, file, 60000) ? file : QString();
    }();
    return path;
}

// Sixteen audio tracks of six clips each from the sound file, 8 s long with
// 2 s between them, added to the timeline's recording as edits of tracks.
bool editInTrackMode(VideoTimeline& timeline)
{
    // Stops at the first refused edit and leaves the tracks added so far in place. Both callers
    // then throw the whole timeline away.
    for (int lane = 0; lane < kLanes; ++lane) {
        if (!timeline.addTrack(MediaTrackAudio))
            return false;
        // Takes the last track in the list as the one just added, so this relies on addTrack
        // appending.
        const QString trackId = timeline.mediaTracks().last().id;
        for (int part = 0; part < 6; ++part) {
            if (!timeline.insertMediaFile(trackId, soundFile(), part * 10000, {MediaFileStream{0, 0, 8000}}))
                return false;
        }
    }
    return true;
}

// The lanes are built with a pointer to the timeline. Members are destroyed in reverse order, so
// the lanes go before the timeline they point to; swapping the two members would break that.
struct AudioLanes {
    VideoTimeline timeline;
    std::vector<std::unique_ptr<VideoAudioTrack>> lanes;
};

// Sixteen analysed lanes of one width.
std::unique_ptr<AudioLanes> analysedLanes(int width)
{
    // Made on the heap so that the timeline keeps its address when the result is handed to the
    // caller.
    auto lanes = std::make_unique<AudioLanes>();
    if (!lanes->timeline.reset(kDurationMs, 30, {}) || !editInTrackMode(lanes->timeline)) {
        std::fprintf(stderr, "the edit was refused; sound file: %s\n", qPrintable(soundFile()));
        return nullptr;
    }
    const QList<MediaTrack> tracks = lanes->timeline.mediaTracks();
    // Counts back from the end to take the tracks just added and pass over those the timeline had
    // before: of 17 tracks, it starts at index 1.
    for (int i = int(tracks.size()) - kLanes; i < tracks.size(); ++i) {
        auto lane = std::make_unique<VideoAudioTrack>(&lanes->timeline);
        lane->resize(width, VideoAudioTrack::kHeight);
        lane->setTrack(tracks.at(i), QString(), 0);
        lanes->lanes.push_back(std::move(lane));
    }
    // The peaks arrive while the event loop runs, so this keeps it running for up to a minute. A
    // null decoder or one without peaks means not ready yet; painting earlier would time lanes
    // whose waveforms are missing.
    const bool analysed = QTest::qWaitFor(
        [&] {
            for (const auto& lane : lanes->lanes) {
                for (const VideoAudioTrack* decoder : lane->clipDecoders()) {
                    if (!decoder || decoder->peaks().isEmpty())
                        return false;
                }
            }
            return true;
        },
        60000);
    if (!analysed) {
        // value(0) gives null for an empty list, where at(0) would be out of range.
        const VideoAudioTrack* decoder = lanes->lanes.front()->clipDecoders().value(0);
        std::fprintf(stderr, "analysis: %s\n", decoder ? qPrintable(decoder->analysisError()) : "no decoder");
        return nullptr;
    }
    return lanes;
}

// Paints what a viewport of kViewportWidth shows of every lane, from x on.
void repaintViewport(benchmark::State& state, int zoom)
{
    // Google Benchmark calls the function again for each repetition and while it searches for an
    // iteration count, so analysed lanes are kept per zoom. A failed set stays null and is tried
    // again on the next call.
    static std::map<int, std::unique_ptr<AudioLanes>> cache;
    auto& lanes = cache[zoom];
    // lanes is a reference into the cache, so the assignment also stores the result. The width is
    // 1 × 900 − 12 = 888 pixels at zoom 1 and 20 × 900 − 12 = 17,988 at zoom 20.
    if (!lanes)
        lanes = analysedLanes(zoom * kViewportWidth - 12);
    if (!lanes) {
        state.SkipWithError("the lanes could not be analysed");
        return;
    }
    QImage target(kViewportWidth, VideoAudioTrack::kHeight, QImage::Format_ARGB32_Premultiplied);
    // At zoom 1 the visible part is the whole lane, 888 pixels. At zoom 20 it starts in the
    // middle, at 8,994, and ends at 9,882, still inside the lane. Both zooms thus paint equally
    // many pixels, and the ratio shows what the hidden width costs.
    const int left = zoom == 1 ? 0 : lanes->lanes.front()->width() / 2;
    const QRegion visible(QRect(left, 0, kViewportWidth - 12, VideoAudioTrack::kHeight));
    for (auto _ : state) {
        // The region's top left corner lands at the image's origin, so an image one lane high
        // serves all of them in turn. Empty flags leave out the window background and child
        // widgets.
        for (const auto& lane : lanes->lanes)
            lane->render(&target, QPoint(), visible, QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_AudioLanesAtZoom1(benchmark::State& state)
{
    repaintViewport(state, 1);
}
BENCHMARK(BM_AudioLanesAtZoom1)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_AudioLanesAtZoom20(benchmark::State& state)
{
    repaintViewport(state, 20);
}
BENCHMARK(BM_AudioLanesAtZoom20)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A minute of recording with sound, made once.
const QString& recordingFile()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("recording.mp4"));
        const QStringList arguments{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=30:duration=60"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=60"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")};
        return bench::makeWithFfmpeg(arguments, file, 120000) ? file : QString();
    }();
    return path;
}

// An editor with the recording open and the edit's tracks in its timeline,
// not laid out yet: the next zoom change makes every row, box and lane.
std::unique_ptr<VideoEditor> editorWithEdit()
{
    // Written before the editor is constructed, so the value is in place whenever the editor reads
    // it.
    QSettings().setValue(QStringLiteral("preferences/videoAudioTrackVisible"), true);
    auto editor = std::make_unique<VideoEditor>();
    editor->resize(1280, 900);
    // A true return from openVideo is not the end of opening: the editor has to stop being busy
    // within 30 s, and an empty path after that counts as failure.
    if (!editor->openVideo(recordingFile())
        || !QTest::qWaitFor([&] { return !editor->isEditingBusy(); }, 30000) || editor->videoPath().isEmpty())
        return nullptr;
    // Signals sent while blocked are dropped, not queued, so listeners hear nothing of the added
    // tracks. The blocker ends with this function, and later changes are announced again.
    const QSignalBlocker quiet(&editor->timeline());
    return editInTrackMode(editor->timeline()) ? std::move(editor) : nullptr;
}

// Returns null when the editor has no slider of this name; the callers use the result unchecked.
QSlider* zoomSlider(VideoEditor& editor)
{
    return editor.findChild<QSlider*>(QStringLiteral("videoTrackZoom"));
}

void BM_FirstArrangement(benchmark::State& state)
{
    for (auto _ : state) {
        // Opening and editing stay untimed; the one timed step is the slider change. The slider
        // must not stand at 2 beforehand, as setting an unchanged value emits no valueChanged.
        state.PauseTiming();
        auto editor = editorWithEdit();
        if (!editor) {
            state.SkipWithError("the recording could not be opened");
            return;
        }
        QSlider* slider = zoomSlider(*editor);
        state.ResumeTiming();
        slider->setValue(2);
        // Destroying the editor is kept out of the timing too. The timer is resumed afterwards,
        // since the loop expects it to be running when an iteration ends.
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
// Each iteration opens the recording untimed: a few are enough.
BENCHMARK(BM_FirstArrangement)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5);

void BM_UnchangedArrangement(benchmark::State& state)
{
    auto editor = editorWithEdit();
    if (!editor) {
        state.SkipWithError("the recording could not be opened");
        return;
    }
    QSlider* slider = zoomSlider(*editor);
    // Makes the rows, boxes and lanes before the loop, so the iterations time later arrangements
    // alone.
    slider->setValue(2);
    int value = 2;
    for (auto _ : state) {
        // Switches between 3 and 2, because setting the value the slider already has would trigger
        // nothing and leave an empty loop to measure.
        value = value == 2 ? 3 : 2;
        slider->setValue(value);
    }
}
BENCHMARK(BM_UnchangedArrangement)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The two arrangement names differ in form: the first one fixes its iterations and so carries
    // that suffix, while the second lets the library choose the count.
    return bench::runWidgetBenchmarks(argc, argv,
        {{"16 audio lanes, visible part at track zoom 20 / at zoom 1 (goal <= 1.3)", "BM_AudioLanesAtZoom20/repeats:5",
             "BM_AudioLanesAtZoom1/repeats:5"},
            {"rows laid out again with their boxes kept / first arrangement (goal <= 0.3)",
                "BM_UnchangedArrangement/repeats:5", "BM_FirstArrangement/iterations:4/repeats:5"}});
}
