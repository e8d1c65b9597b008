// composeWindowWithCornerAlpha on a 3840 × 2160 window with rounded corners
// against converting its screen raster alone, which the compose has to do
// anyway. Prints the ratio at the end.

#include "scroll/WindowCornerAlpha.h"

#include "WindowPictures.h"
#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

using namespace orvanthelix;

namespace {

struct WindowPair {
    QImage screen;   // Format_RGB32, as the frozen desktop holds it
    QImage isolated; // the window's own frame, corners transparent
    WindowIdentity window;
};

const WindowPair& uhdWindow()
{
    static const WindowPair pair = [] {
        const QSize size(3840, 2160);
        WindowPair made;
        made.screen = test::patternPicture(size);
        made.isolated = test::roundedIsolatedPicture(made.screen, 8);
        made.window = {0xa1, 4242, 7, 96, QRect(QPoint(0, 0), size), QRect(QPoint(1, 31), size - QSize(2, 32))};
        return made;
    }();
    return pair;
}

void BM_ComposeCornerAlpha_3840x2160(benchmark::State& state)
{
    const WindowPair& pair = uhdWindow();
    for (auto _ : state) {
        const QImage composed = composeWindowWithCornerAlpha(pair.screen, pair.isolated, pair.window);
        if (composed.isNull()) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(composed.constBits());
    }
}

void BM_ConvertRaster_3840x2160(benchmark::State& state)
{
    const WindowPair& pair = uhdWindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(pair.screen.convertToFormat(QImage::Format_ARGB32_Premultiplied).constBits());
}

} // namespace

BENCHMARK(BM_ComposeCornerAlpha_3840x2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRaster_3840x2160)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"compose with corner alpha / converting the raster (goal <= 2)", "BM_ComposeCornerAlpha_3840x2160",
                "BM_ConvertRaster_3840x2160"},
        });
}
