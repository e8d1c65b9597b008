// The desktop snapshot on a scripted desktop of three monitors (3840 x 2160
// at 200 % beside two 1920 x 1080 at 100 %) with 512 windows, against the
// raw monitor grabs it is built from.

#include "ThreeMonitorDesktop.h"
#include "support/BenchmarkRatios.h"

#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/ScreenGrab.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvanthelix;

namespace {

// The baseline: what the backend costs to grab every monitor once.
void BM_GrabMonitors(benchmark::State& state)
{
    const QList<windows::MonitorGeometry> layout = windows::monitorLayout();
    for (auto _ : state) {
        for (const windows::MonitorGeometry& monitor : layout)
            benchmark::DoNotOptimize(windows::grabScreenRect(monitor.physical));
    }
}
BENCHMARK(BM_GrabMonitors)->Unit(benchmark::kMillisecond);

void BM_ListDesktopWindows(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(windows::listDesktopWindows());
}
BENCHMARK(BM_ListDesktopWindows)->Unit(benchmark::kMillisecond);

void BM_CaptureDesktop(benchmark::State& state)
{
    const bool withoutWindows = state.range(0) != 0;
    for (auto _ : state) {
        const windows::DesktopSnapshot snapshot = windows::captureDesktop(withoutWindows);
        if (!snapshot.error.isEmpty() || snapshot.image.isNull()) {
            state.SkipWithError(qPrintable(snapshot.error));
            break;
        }
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_CaptureDesktop)->ArgName("withoutWindows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir dir;
    if (!bench::useOffscreenScreens(bench::kThreeScreens, dir.path()))
        return 1;

    QApplication app(argc, argv);
    bench::installThreeMonitorDesktop();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
