// The desktop snapshot on a scripted desktop of three monitors (3840 x 2160
// at 200 % beside two 1920 x 1080 at 100 %) with 512 windows, against the
// raw monitor grabs it is built from.

#include "support/BenchmarkRatios.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/ScreenGrab.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvanthelix;

namespace {

// Times three calls on one shared scripted desktop: the plain monitor grabs, the window listing
// and the whole snapshot with and without windows. The order in main matters: the screens
// described here are set up before QApplication exists, installDesktop then derives its monitors
// from Qt's screens, and only after it has replaced the active backend do the benchmarks run.
// Nothing changes the desktop afterwards, so all iterations meet the same 512 windows.
constexpr char kScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":2},)"
    R"({"name":"B","x":1920,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"C","x":3840,"y":0,"width":1920,"height":1080,"dpr":1}]})";

void installDesktop()
{
    auto desktop = std::make_shared<os::FakeDesktop>();
    // The fixed indexes below rely on Qt reporting all three screens of kScreens.
    QList<os::FakeMonitor> monitors = os::FakeDesktop::monitorsForScreens(QGuiApplication::screens());
    // Physical monitors side by side, as the system places them.
    monitors[1].monitor.physical.moveLeft(3840);
    // The first monitor is 1920 * 2 = 3840 physical pixels wide and the second 1920, so the third
    // starts at 3840 + 1920 = 5760, not at its logical 3840.
    monitors[2].monitor.physical.moveLeft(5760);
    desktop->setMonitors(monitors);

    QList<os::FakeWindow> windows;
    for (int i = 0; i < 512; ++i) {
        const os::FakeMonitor& monitor = monitors.at(i % 3);
        // Shrunk by the window size, so that any top left corner picked inside it keeps the whole
        // 400 x 300 frame on the monitor.
        const QRect area = monitor.monitor.physical.adjusted(0, 0, -400, -300);
        os::FakeWindow window;
        window.attributes.handle = 0x10000 + quint64(i);
        // 512 windows share 40 process ids, 12 or 13 each, and the executable below uses the same
        // i % 40, so one id always goes with one path.
        window.attributes.pid = 1000 + quint32(i % 40);
        window.attributes.threadId = 1;
        window.attributes.visible = true;
        window.attributes.dpi = 96;
        // Window 100 lies on monitor 100 % 3 = 1, whose area is 1520 x 780, at the offset 3700 %
        // 1520 = 660 and 5300 % 780 = 620.
        const QRect frame(area.x() + (i * 37) % area.width(), area.y() + (i * 53) % area.height(), 400, 300);
        window.attributes.frame = frame;
        window.attributes.client = frame.adjusted(1, 30, -1, -1);
        window.color = QColor::fromHsv((i * 7) % 360, 200, 220);
        window.executable = QStringLiteral("/usr/bin/app%1").arg(i % 40);
        windows.append(window);
    }
    desktop->setWindows(windows);
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
}

// The baseline: what the backend costs to grab every monitor once.
void BM_GrabMonitors(benchmark::State& state)
{
    // Read once outside the loop, so the baseline holds the grabs and not the layout query.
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
        // A null image counts as a failure even without an error text. The break is needed because
        // SkipWithError does not leave the loop by itself.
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
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    const QTemporaryDir dir;
    if (!bench::useOffscreenScreens(kScreens, dir.path()))
        return 1;

    QApplication app(argc, argv);
    installDesktop();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
