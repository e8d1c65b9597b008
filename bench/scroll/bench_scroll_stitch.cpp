// appendScrollFrame over 50 frames of a 1920 × 1080 page with a fixed header
// and footer, on the quarter-width probe strip and at full width, and
// matchRasteredShift at the bounds of its search. Prints the ratios at the end.

#include "scroll/RasteredMatcher.h"
#include "scroll/ScrollProbeStrip.h"
#include "scroll/ScrollStitchEngine.h"

#include "ScrollPageGenerator.h"
#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

using namespace orvanthelix;

namespace {

// 50 frames, 180 rows apart, of a page under a 60-row header and above a
// 40-row footer.
const test::ScrollPage& page()
{
    static const test::ScrollPage page = [] {
        test::ScrollPageOptions options;
        options.seed = 21;
        options.frameSize = QSize(1920, 1080);
        options.header = 60;
        options.footer = 40;
        options.steps = {180};
        options.contentHeight = 1080 - 100 + 49 * 180;
        return test::makeScrollPage(options);
    }();
    return page;
}

const QList<QImage>& strips()
{
    static const QList<QImage> strips = [] {
        QList<QImage> result;
        for (const QImage& frame : page().frames)
            result.append(scrollProbeStrip(frame, 0, 0));
        return result;
    }();
    return strips;
}

void joinAll(benchmark::State& state, const QList<QImage>& frames, bool measured)
{
    for (auto _ : state) {
        ScrollStitchState stitch;
        for (qsizetype k = 0; k < frames.size(); ++k) {
            const ScrollStitchStep step
                = appendScrollFrame(stitch, frames.at(k), measured ? page().steps.at(k) : 0, 0, false);
            if (step.phase != ScrollStitchPhase::Appended) {
                state.SkipWithError(qPrintable(step.message));
                return;
            }
        }
        benchmark::DoNotOptimize(stitch.composite.constBits());
    }
    state.counters["frames"] = double(frames.size());
}

void BM_Append50_Strip(benchmark::State& state)
{
    joinAll(state, strips(), false);
}
void BM_Append50_StripMeasured(benchmark::State& state)
{
    joinAll(state, strips(), true);
}
void BM_Append50_FullWidth(benchmark::State& state)
{
    joinAll(state, page().frames, false);
}

// The frames the engine gets, copied once: the floor of any join.
void BM_Copy50_Strip(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QImage& strip : strips())
            benchmark::DoNotOptimize(strip.copy().constBits());
    }
}

// Two frames of a page whose rows repeat every period rows, the second
// moved up by shift: every probe row matches at shift + k·period, so the
// search keeps 16 candidate shifts (8 distances, each with its neighbour).
struct RepeatingPair {
    QImage previous;
    QImage current;
};

RepeatingPair repeatingPair(int width, int height, int period, int shift)
{
    QImage page(width, height + shift, QImage::Format_ARGB32);
    for (int y = 0; y < page.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        const int r = y % period;
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + r * 13) % 256, (x / 3 + r * 5) % 256, (r * 29) % 256);
    }
    return {page.copy(0, 0, width, height), page.copy(0, shift, width, height)};
}

void matchPair(benchmark::State& state, const RepeatingPair& pair)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(matchRasteredShift(pair.previous, pair.current, qint64(1) << 30));
}

// At 4,000,000 pixels the 16 candidates exceed the 16,000,000 pixel-step
// bound: records and probes are built, nothing is verified.
void BM_Rastered_1000x4000_16Candidates(benchmark::State& state)
{
    static const RepeatingPair pair = repeatingPair(1000, 4000, 480, 200);
    matchPair(state, pair);
}

// The largest search the bounds verify: 16 candidates × 1,000,000 pixels,
// both lanes of each walked to the end (a whole-row scroll, refused).
void BM_Rastered_1000x1000_16Candidates(benchmark::State& state)
{
    static const RepeatingPair pair = repeatingPair(1000, 1000, 100, 100);
    matchPair(state, pair);
}

// The hashing of both frames that every search starts with.
void BM_RowRecords_1000x4000(benchmark::State& state)
{
    static const RepeatingPair pair = repeatingPair(1000, 4000, 480, 200);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rowRecords(pair.previous).data());
        benchmark::DoNotOptimize(rowRecords(pair.current).data());
    }
}

void BM_RowRecords_1000x1000(benchmark::State& state)
{
    static const RepeatingPair pair = repeatingPair(1000, 1000, 100, 100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rowRecords(pair.previous).data());
        benchmark::DoNotOptimize(rowRecords(pair.current).data());
    }
}

} // namespace

BENCHMARK(BM_Append50_Strip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append50_StripMeasured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append50_FullWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy50_Strip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rastered_1000x4000_16Candidates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rastered_1000x1000_16Candidates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowRecords_1000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowRecords_1000x1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"full width / strip (50 joins)", "BM_Append50_FullWidth", "BM_Append50_Strip"},
            {"strip, measured / found steps", "BM_Append50_StripMeasured", "BM_Append50_Strip"},
            {"strip joins / copying the strips", "BM_Append50_Strip", "BM_Copy50_Strip"},
            {"rastered 1000x4000 (16 candidates) / hashing", "BM_Rastered_1000x4000_16Candidates",
                "BM_RowRecords_1000x4000"},
            {"rastered 1000x1000 (16 verified) / hashing", "BM_Rastered_1000x1000_16Candidates",
                "BM_RowRecords_1000x1000"},
        });
}
