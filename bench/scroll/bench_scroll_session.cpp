// ScrollStitchSession::add over 100 frames of 1920 × 1080 and compose, and
// ManualScrollComposer::add per frame against the quarter-second cadence of
// a manual capture. Prints the ratios at the end.

#include "scroll/ManualScrollComposer.h"
#include "scroll/ScrollStitchSession.h"
#include "scroll/StitchPixels.h"

#include "ScrollPageGenerator.h"
#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace orvanthelix;

namespace {

constexpr int kFrames = 100;
constexpr int kComposerFrames = 20;
constexpr double kMiB = 1024.0 * 1024.0;

// A 1920 × 1080 page scrolled 180 rows a frame. The session's 192 MiB take
// 24 such frames (the first and the final one included), so the frames after
// those are refused before any work: 30 distinct frames serve all 100 adds.
const test::ScrollPage& page()
{
    static const test::ScrollPage page = [] {
        test::ScrollPageOptions options;
        options.seed = 33;
        options.frameSize = QSize(1920, 1080);
        options.steps = {180};
        options.contentHeight = 1080 + 29 * 180;
        return test::makeScrollPage(options);
    }();
    return page;
}

const QImage& frameAt(int k)
{
    return page().frames.at(std::min<qsizetype>(k, page().frames.size() - 1));
}

// begin plus 99 adds as the automatic loop makes them: measured steps,
// tolerance 2, a browser's insets.
ScrollStitchSession addAll(int* accepted = nullptr)
{
    ScrollStitchSession session;
    session.begin(frameAt(0), page().frames.constLast(), 1080 / 4, 1080 / 12);
    int joined = 0;
    for (int k = 1; k < kFrames; ++k) {
        if (session.add(frameAt(k), 180, 2, false).phase == ScrollStitchPhase::Appended)
            ++joined;
    }
    if (accepted)
        *accepted = joined;
    return session;
}

qint64 engineBytes(const ScrollStitchSession& session)
{
    const ScrollStitchState& engine = session.engine();
    return engine.composite.sizeInBytes() + engine.previousFrame.sizeInBytes() + engine.firstFrame.sizeInBytes();
}

void BM_SessionAdd100(benchmark::State& state)
{
    int accepted = 0;
    ScrollStitchSession session;
    for (auto _ : state) {
        session = addAll(&accepted);
        benchmark::DoNotOptimize(session.frameCount());
    }
    state.counters["joined"] = accepted;
    state.counters["frames_MiB"] = double(session.frameBytes()) / kMiB;
    state.counters["budget_MiB"] = double(ScrollStitchSession::kMaxFrameBytes) / kMiB;
    state.counters["engine_MiB"] = double(engineBytes(session)) / kMiB;
}

const ScrollStitchSession& fullSession()
{
    static const ScrollStitchSession session = addAll();
    return session;
}

void BM_SessionCompose(benchmark::State& state)
{
    const ScrollStitchSession& session = fullSession();
    QImage output;
    for (auto _ : state) {
        output = session.compose().image;
        benchmark::DoNotOptimize(output.constBits());
    }
    state.counters["rows"] = output.height();
    state.counters["output_MiB"] = double(output.sizeInBytes()) / kMiB;
    state.counters["s_per_row"] = benchmark::Counter(
        double(output.height()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor of composing: a fresh image of the output's size, from the same
// allocator, written once.
void BM_CopyOutputSize(benchmark::State& state)
{
    const QImage output = fullSession().compose().image;
    for (auto _ : state) {
        QImage copy = allocateStitchImage(output.size());
        copyStitchRows(copy, 0, output, 0, output.height());
        benchmark::DoNotOptimize(copy.constBits());
    }
}

// The manual capture's frames, one per add, as the controller hands them.
void BM_ComposerAdd(benchmark::State& state)
{
    for (auto _ : state) {
        ManualScrollComposer composer;
        composer.begin(frameAt(0), 1080 / 4, 1080 / 12, false);
        for (int k = 1; k < kComposerFrames; ++k) {
            if (composer.add(frameAt(k)).result != ManualScrollResult::Joined) {
                state.SkipWithError("frame not joined");
                return;
            }
        }
        benchmark::DoNotOptimize(composer.preview().constBits());
    }
    state.counters["adds"] = kComposerFrames - 1;
}

// The quarter second between two frames of a manual capture.
void BM_CaptureCadence(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

} // namespace

BENCHMARK(BM_SessionAdd100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionCompose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyOutputSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposerAdd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureCadence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"session compose / writing an image of its size", "BM_SessionCompose/real_time",
                "BM_CopyOutputSize/real_time"},
            {"composer add (one 1920x1080 frame) / 250 ms cadence (goal < 0.2)", "BM_ComposerAdd/real_time",
                "BM_CaptureCadence/iterations:4/real_time", double(kComposerFrames - 1)},
        });
}
