// A full-screen capture through the capture service, from capture() to its
// completed(), on the scripted desktop of three monitors and 512 windows,
// against the desktop snapshot it is made of.

#include "ThreeMonitorDesktop.h"
#include "support/BenchmarkRatios.h"

#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/WindowsCaptureService.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace orvanthelix;

namespace {

// Both benchmarks read the desktop that main() installs, so neither can run before that setup. One
// takes the snapshot directly, the other sends a request and spins an event loop until the answer
// arrives. Their wall-clock times form the ratio reported at the end.
void BM_CaptureDesktop(benchmark::State& state)
{
    for (auto _ : state) {
        const windows::DesktopSnapshot snapshot = windows::captureDesktop(false);
        if (!snapshot.error.isEmpty() || snapshot.image.isNull()) {
            state.SkipWithError(qPrintable(snapshot.error));
            break;
        }
        benchmark::DoNotOptimize(snapshot);
    }
}
// UseRealTime() also appends "/real_time" to the name, which the ratio entry in main() must match.
BENCHMARK(BM_CaptureDesktop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenCapture(benchmark::State& state)
{
    windows::WindowsCaptureService service;
    QEventLoop loop;
    CaptureOutcome outcome;
    // The loop is the connection's context, so the connection ends before the service is
    // destroyed.
    QObject::connect(&service, &CaptureService::completed, &loop, [&](const QString&, const CaptureOutcome& answer) {
        outcome = answer;
        loop.quit();
    });
    CaptureRequest request;
    request.mode = int(CaptureMode::FullScreen);
    for (auto _ : state) {
        request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        service.capture(request);
        // completed() must arrive once exec() is running, since an earlier quit() has no effect.
        // The handler ignores the id, so only one request may be pending.
        loop.exec();
        if (outcome.status != int(OutcomeStatus::Completed)) {
            state.SkipWithError(qPrintable(outcome.message));
            break;
        }
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_FullScreenCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir dir;
    // Must precede QApplication, which reads its platform setup when constructed.
    if (!bench::useOffscreenScreens(bench::kThreeScreens, dir.path()))
        return 1;
    QApplication app(argc, argv);
    bench::installThreeMonitorDesktop();
    bench::runBenchmarksWithRatios(argc, argv, {
        {"full-screen capture / captureDesktop (goal <= 1.2)", "BM_FullScreenCapture/real_time",
         "BM_CaptureDesktop/real_time"},
    });
    return 0;
}
