// One 1920 × 1080 frame through the manual scrolling capture (the grab of
// the screen, the copy of the composer, the pool job, the result with its
// preview and progress) against ManualScrollComposer::add of that frame
// alone. Both join the second frame of a page onto a composer that holds the
// first; each iteration times that second frame only. The screen is the
// scripted desktop's, one 1920 × 1080 monitor; the grab alone is timed as
// well, to show its share. Prints the ratios at the end.

#include "platform/windows/ManualScrollController.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScrollRaster.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "scroll/ManualScrollComposer.h"

#include "ScrollPageGenerator.h"
#include "support/BenchmarkRatios.h"
#include "support/ScriptedDesktop.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>

using namespace orvanthelix;
using Clock = std::chrono::steady_clock;

namespace {

// Measures what ManualScrollController adds to the composer's work on one frame. The two page
// frames are generated once and shared: the composer benchmark takes them directly, while the
// other two get them through a scripted window whose picture a hook swaps at each grab, so the
// page appears to scroll without any input. The benchmarks take their own time stamps and report
// them with SetIterationTime, which keeps the first frame and the setup out of the result.
constexpr quint64 kWindow = 0x5c02;
// Serves as monitor, window frame, client area, capture area and frame size at once, so one grab
// covers exactly one page frame.
const QRect kScreen(0, 0, 1920, 1080);

// The page's two frames as the screen delivers them.
const QList<QImage>& frames()
{
    static const QList<QImage> frames = [] {
        test::ScrollPageOptions options;
        options.seed = 47;
        options.frameSize = kScreen.size();
        options.steps = {270};
        // One step of 270 rows on 1350 rows gives two full frames, rows 0 to 1079 and 270 to 1349,
        // which overlap by 810 rows.
        options.contentHeight = 1080 + 270;
        QList<QImage> shown;
        for (const QImage& frame : test::makeScrollPage(options).frames)
            shown.append(frame.convertToFormat(QImage::Format_RGB32));
        return shown;
    }();
    return frames;
}

// A window filling the monitor; odd grabs show the page's first frame, even
// ones its second.
void installDesktop()
{
    bench::installScriptedDesktopOnce([](const std::shared_ptr<os::FakeDesktop>& desktop) {
        os::FakeMonitor monitor;
        monitor.monitor = {1, QStringLiteral("DISPLAY1"), kScreen, QStringLiteral("A")};
        desktop->setMonitors({monitor});
        os::FakeWindow window = os::otherProgramWindow(kWindow, kScreen, kScreen);
        window.image = frames().at(0);
        desktop->setWindows({window});
        // Without window capture the picture has to come from the screen, which is the call the
        // hook below counts.
        desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
        // The desktop keeps the hook, so a shared pointer captured in it would make the desktop
        // own itself and never be freed.
        std::weak_ptr<os::FakeDesktop> weak = desktop;
        // The swap follows the running number of the call and not the start of a capture, so a
        // capture must begin on an odd call. Started on an even one, it would see the scrolled
        // frame first.
        desktop->setCallHook(os::FakeCall::GrabPhysicalRect, [weak](int call) {
            if (const auto shown = weak.lock())
                shown->updateWindow(kWindow, [call](os::FakeWindow& w) { w.image = frames().at(call % 2 ? 0 : 1); });
        });
    });
}

void BM_ControllerFrame(benchmark::State& state)
{
    installDesktop();
    const QString windowId = windowIdText(kWindow);
    const WindowIdentity window = windows::windowIdentity(windowId);
    const QList<windows::MonitorGeometry> layout = windows::monitorLayout();
    if (layout.isEmpty() || window.handle == 0) {
        state.SkipWithError("no scripted desktop");
        return;
    }
    windows::ManualScrollController controller;
    // Zero delays keep deliberate waiting out of the span between the two progress reports.
    controller.setFrameDelays({0, 0, 0});
    int frames = 0;
    bool ended = false;
    Clock::time_point firstDone;
    Clock::time_point secondDone;
    // The text is matched by its leading count. The space after the digit matters, since a text
    // starting with "10" would otherwise pass for the first frame.
    QObject::connect(&controller, &windows::ManualScrollController::progress, [&](const QString& text) {
        if (text.startsWith(QLatin1String("1 "))) {
            firstDone = Clock::now();
            ++frames;
        } else if (text.startsWith(QLatin1String("2 "))) {
            secondDone = Clock::now();
            ++frames;
            // Ends the capture once the second frame is in. The time stamp is already taken, so
            // the cost of cancelling is not measured.
            controller.cancel();
        }
    });
    // Set for any outcome, so a capture that fails early also ends the wait below and is then
    // caught by the frame count.
    QObject::connect(&controller, &windows::ManualScrollController::completed,
                     [&](const CaptureOutcome&) { ended = true; });

    for (auto _ : state) {
        // Both variables are shared with the slots above and must be reset before start, or the
        // loop would see the previous capture's end.
        frames = 0;
        ended = false;
        controller.start(windowId, window, kScreen, layout);
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Exactly one report for each of the two frames is expected. With fewer, one of the time
        // stamps would be unset or left from an earlier iteration.
        if (frames != 2) {
            state.SkipWithError("the second frame did not join");
            return;
        }
        // Counts from the first frame's report to the second's, so starting the capture and
        // handling its first frame are left out.
        state.SetIterationTime(std::chrono::duration<double>(secondDone - firstDone).count());
    }
}

void BM_ScreenGrab(benchmark::State& state)
{
    installDesktop();
    for (auto _ : state) {
        const Clock::time_point begun = Clock::now();
        const QImage frame = windows::grabWindowRaster(windowIdText(kWindow), kScreen);
        const Clock::time_point done = Clock::now();
        if (frame.isNull()) {
            state.SkipWithError("no grab");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - begun).count());
    }
}

void BM_ComposerAdd(benchmark::State& state)
{
    const QImage& first = frames().at(0);
    const QImage& second = frames().at(1);
    for (auto _ : state) {
        ManualScrollComposer composer;
        // A fresh composer for each iteration, because add changes it and a second add would meet
        // a page that already holds the frame. For 1080 rows the two numbers are 270 and 90.
        composer.begin(first, first.height() / 4, first.height() / 12, false);
        const Clock::time_point begun = Clock::now();
        const ManualScrollAddResult added = composer.add(second);
        const Clock::time_point done = Clock::now();
        if (added.result != ManualScrollResult::Joined) {
            state.SkipWithError("the second frame did not join");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - begun).count());
    }
}

} // namespace

// UseManualTime makes the library use the reported spans and appends "/manual_time" to the name,
// which the names in main must repeat.
BENCHMARK(BM_ControllerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenGrab)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposerAdd)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    // Must precede the QGuiApplication, which loads its platform plugin and creates its screens
    // while it is constructed.
    if (!folder.isValid() || !bench::useOffscreenScreens(bench::kFullHdScreen, folder.path()))
        return 1;
    QGuiApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv,
        {
            {"one frame through the controller / composer add (goal <= 1.2)", "BM_ControllerFrame/manual_time",
             "BM_ComposerAdd/manual_time"},
            {"the screen grab alone / composer add", "BM_ScreenGrab/manual_time", "BM_ComposerAdd/manual_time"},
        });
    return 0;
}
