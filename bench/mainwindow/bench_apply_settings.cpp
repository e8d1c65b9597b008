// The editor window following the settings dialog after a change of the
// look, on a window with a 3840 × 2160 document and a 5,000-entry archive
// (strip folded), against switching the look alone on the same window. The
// window re-reads the settings once and refreshes once; it lists nothing.
// Both loops let the window repaint. One switch takes about half a second,
// so on a shared machine run it with --benchmark_min_time=2 and
// --benchmark_enable_random_interleaving=true.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "archive/GeneratedArchive.h"
#include "editor/MixedObjects.h"

#include "app/SettingsKeys.h"
#include "app/Theme.h"
#include "archive/CaptureArchive.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QSettings>

#include <functional>

using namespace orvanthelix;

namespace {

constexpr int kEntries = 5000;

// Each iteration switches the look, light and dark in turn.
void switchLooks(benchmark::State& state, const std::function<void(MainWindow&, bool dark)>& switchTo)
{
    CaptureArchive archive(bench::generatedArchiveOnce(kEntries, 0).root());
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, &archive, nullptr, nullptr, nullptr, QString());
    bench::setFirstState(state, window.document(), bench::annotatedCapture(QSize(3840, 2160), 20));
    if (!bench::showWithCanvasSize(window, QSize(1200, 800)))
        state.SkipWithError("the canvas did not get its size");
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        switchTo(window, dark);
        QCoreApplication::processEvents();
    }
    applyTheme(false);
}

void BM_applySettingsAfterThemeChange(benchmark::State& state)
{
    switchLooks(state, [](MainWindow& window, bool dark) {
        QSettings().setValue(settingKeys::theme, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        window.applySettings();
    });
}
BENCHMARK(BM_applySettingsAfterThemeChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_applyThemeAlone(benchmark::State& state)
{
    switchLooks(state, [](MainWindow&, bool dark) { applyTheme(dark); });
}
BENCHMARK(BM_applyThemeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"applySettings after a theme change / applyTheme alone (goal <= 1.2)",
            "BM_applySettingsAfterThemeChange/real_time", "BM_applyThemeAlone/real_time"},
    });
}
