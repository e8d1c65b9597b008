// The pixel comparison that decides which elements of the hovered window the
// overlay offers (visibleWindowRegions, the work of the capture service's
// publishVisibleRegions), with elements filling its 33,554,432-pixel cap,
// against memcmp of the same rows alone. Prints the ratio at the end.

#include "platform/windows/VisibleRegions.h"

#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace orvanthelix;

namespace {

// An 8192 × 4096 window (the cap exactly) tiled by 64 elements of 1024 × 512,
// listed largest-row first so that the sort has work to do; still and live
// frame agree, so every row is compared to its end.
struct CappedWindow {
    WindowIdentity identity;
    QList<AccessibleRegion> regions;
    QImage still;
    QImage live;
};

const CappedWindow& cappedWindow()
{
    static const CappedWindow window = [] {
        CappedWindow made;
        const QRect frame(0, 0, 8192, 4096);
        made.identity = {0xa1, 4242, 7, 96, frame, frame};
        for (int y = 0; y < frame.height(); y += 512) {
            for (int x = 0; x < frame.width(); x += 1024)
                made.regions.prepend({QStringLiteral("e%1.%2").arg(x).arg(y), QRect(x, y, 1024, 512), 0});
        }
        made.still = QImage(frame.size(), QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(made.still.scanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                line[x] = qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff);
        }
        made.live = made.still.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return made;
    }();
    return window;
}

void BM_VisibleRegions_AtTheCap(benchmark::State& state)
{
    const CappedWindow& window = cappedWindow();
    for (auto _ : state) {
        const QList<AccessibleRegion> kept =
            windows::visibleWindowRegions(window.regions, window.identity, window.still, window.live, {});
        if (kept.size() != window.regions.size()) {
            state.SkipWithError("not every element was compared");
            return;
        }
        benchmark::DoNotOptimize(kept.constData());
    }
}

void BM_MemcmpSameRows(benchmark::State& state)
{
    const CappedWindow& window = cappedWindow();
    for (auto _ : state) {
        int equalRows = 0;
        for (const AccessibleRegion& region : window.regions) {
            const std::size_t offset = std::size_t(region.bounds.x()) * 4;
            const std::size_t bytes = std::size_t(region.bounds.width()) * 4;
            for (int y = region.bounds.top(); y <= region.bounds.bottom(); ++y)
                equalRows += std::memcmp(window.still.constScanLine(y) + offset,
                                         window.live.constScanLine(y) + offset, bytes) == 0;
        }
        benchmark::DoNotOptimize(equalRows);
    }
}

} // namespace

BENCHMARK(BM_VisibleRegions_AtTheCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcmpSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"visible regions at the cap / memcmp of the rows (goal <= 1.5)", "BM_VisibleRegions_AtTheCap",
                "BM_MemcmpSameRows"},
        });
}
