/*
 * Times renderVideoFrame on prepared scenes and sets each cost against another benchmark of the
 * same run. The scenes are function-local statics, built when a benchmark first asks for them, so
 * after main has its QGuiApplication and outside the timed loops. The render benchmarks go through
 * renderScene and differ in scene and size bound; the baseline calls renderBackground directly.
 * main pairs their medians by registered name.
 */
#include "support/BenchmarkRatios.h"

#include "VideoModelFixtures.h"
#include "document/BackgroundRenderer.h"
#include "video/model/VideoFrameRenderer.h"

using namespace orvanthelix;

namespace {

// A busy 1920 x 1080 frame: a zoom ramp towards scale 2, cursor, ring click,
// shortcut label, five overlays and a gradient background with a shadow.
const test::VideoFrameScene& scene(bool canvasExtras = false)
{
    // Both scenes are built on the first call, whichever is asked for; later calls return
    // references to the same two.
    static const test::VideoFrameScene plain = test::busyFrameScene(QSize(1920, 1080));
    static const test::VideoFrameScene extras = test::busyFrameScene(QSize(1920, 1080), true);
    return canvasExtras ? extras : plain;
}

// The same without its overlays, whose drawing is the overlay renderer's.
const test::VideoFrameScene& sceneWithoutOverlays()
{
    static const test::VideoFrameScene bare = [] {
        // A scene of its own, because the shared ones are const and the other benchmarks still
        // need their overlays.
        test::VideoFrameScene frame = test::busyFrameScene(QSize(1920, 1080));
        frame.overlays.clear();
        return frame;
    }();
    return bare;
}

void renderScene(benchmark::State& state, const test::VideoFrameScene& frame, QSize maxSize)
{
    QString error;
    // One untimed render first: the loop passes no error text and checks no result, so a null
    // image has to be caught here. A skipped benchmark has no median, and its ratios are left out.
    if (renderVideoFrame(frame.source, frame.webcam, frame.webcamActive, frame.overlays, frame.presentation,
            frame.outputTimeMs, frame.cursorTrack, frame.sourceTimeMs, maxSize, &error)
            .isNull()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderVideoFrame(frame.source, frame.webcam, frame.webcamActive, frame.overlays,
            frame.presentation, frame.outputTimeMs, frame.cursorTrack, frame.sourceTimeMs, maxSize, nullptr));
    }
}

// The baseline: the same frame laid on the same background, nothing else.
void BM_backgroundAlone(benchmark::State& state)
{
    // Fetched before the loop, so building the scene is not timed.
    const test::VideoFrameScene& frame = scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderBackground(frame.source, frame.presentation.background));
}
BENCHMARK(BM_backgroundAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_fullSize(benchmark::State& state)
{
    // QSize() is an invalid size (-1 x -1), not an empty bound of 0 x 0.
    renderScene(state, scene(), QSize());
}
BENCHMARK(BM_fullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's still preview.
void BM_bounded(benchmark::State& state)
{
    renderScene(state, scene(), QSize(1200, 800));
}
BENCHMARK(BM_bounded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_fullSizeWithoutOverlays(benchmark::State& state)
{
    renderScene(state, sceneWithoutOverlays(), QSize());
}
BENCHMARK(BM_fullSizeWithoutOverlays)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_boundedWithoutOverlays(benchmark::State& state)
{
    renderScene(state, sceneWithoutOverlays(), QSize(1200, 800));
}
BENCHMARK(BM_boundedWithoutOverlays)->Unit(benchmark::kMillisecond)->UseRealTime();

// The webcam fixed on the canvas and two overlays drawn in output pixels.
void BM_canvasWebcamAndOverlays(benchmark::State& state)
{
    renderScene(state, scene(true), QSize());
}
BENCHMARK(BM_canvasWebcamAndOverlays)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // UseRealTime adds "/real_time" to the registered names; a name that matches no run drops its
    // ratio without a message. Medians of 30 ms and 10 ms print 3.000. The goals are label text
    // only, and nothing compares against them.
    return bench::runWithRatios(argc, argv,
        {{"full-size frame / background alone (goal <= 3)", "BM_fullSize/real_time", "BM_backgroundAlone/real_time"},
            {"bounded 1200 x 800 / full size (goal <= 0.7)", "BM_bounded/real_time", "BM_fullSize/real_time"},
            {"canvas webcam and overlays / background alone", "BM_canvasWebcamAndOverlays/real_time",
                "BM_backgroundAlone/real_time"},
            {"without overlays: full size / background alone", "BM_fullSizeWithoutOverlays/real_time",
                "BM_backgroundAlone/real_time"},
            {"without overlays: bounded / full size", "BM_boundedWithoutOverlays/real_time",
                "BM_fullSizeWithoutOverlays/real_time"}});
}
