// What the automatic scrolling hand-off adds: from the overlay's scroll
// badge to the request's completed() (the overlay leaving, the progress
// dialog, the pool task, the status texts and the request's end), with the
// task's start delay set to 0, against windows::scrollWindow alone on the
// same scripted page (a generated page 20 viewports tall behind a scroll
// bar), in the same run. The scripted desktop's waits pass at once; the
// window's viewport comes from the tests' stand-in accessibility worker,
// which lives beside this benchmark. Runs offscreen.

#include "support/BenchmarkRatios.h"

#include "AccessibilityWorkerScript.h"
#include "ScrollPageGenerator.h"
#include "ScrollWindowFixture.h"

#include "capture/CaptureSelectionOverlay.h"
#include "platform/windows/AutomaticScrollCapture.h"
#include "platform/windows/WindowsCaptureService.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

using namespace orvanthelix;

namespace {

const QString kPage = QStringLiteral("5c01"); // test::kScrollWindow
constexpr int kWaitMs = 60000;

const QImage& page()
{
    static const QImage generated = [] {
        test::ScrollPageOptions options;
        options.seed = 51;
        options.frameSize = test::kPageViewport.size();
        options.contentHeight = 20 * test::kPageViewport.height();
        return test::makeScrollPage(options).expected.convertToFormat(QImage::Format_RGB32);
    }();
    return generated;
}

struct Fixture {
    std::shared_ptr<os::FakeDesktop> desktop;
    std::unique_ptr<test::WorkerScript> worker;
    std::unique_ptr<windows::WindowsCaptureService> service;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void makeFixture()
{
    Fixture& f = fixture();
    f.desktop = test::installFakeDesktop();
    f.desktop->setMonitors({test::twoMonitors().first()});
    f.desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
    f.desktop->setWindows({test::pageWindow(page())});
    AccessibleRegionSnapshot answer;
    answer.identity = windows::windowIdentity(kPage);
    answer.viewport = test::kPageViewport;
    f.worker = std::make_unique<test::WorkerScript>(AccessibleRegionSnapshots{answer});
    f.service = std::make_unique<windows::WindowsCaptureService>();
    f.service->setScrollStartDelay(0);
}

bool isWholePage(const CaptureOutcome& outcome)
{
    return outcome.status == int(OutcomeStatus::Completed)
        && outcome.image.convertToFormat(QImage::Format_RGB32) == page();
}

void BM_ScrollWindowAlone(benchmark::State& state)
{
    bool checked = false;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        QElapsedTimer timer;
        timer.start();
        const CaptureOutcome outcome = windows::scrollWindow(kPage, QRect(), cancel, {}, {});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!checked && !isWholePage(outcome)) {
            state.SkipWithError(qPrintable(QStringLiteral("not the whole page: ") + outcome.message));
            return;
        }
        checked = true;
        benchmark::DoNotOptimize(outcome.image);
    }
}

void BM_BadgeToCompleted(benchmark::State& state)
{
    windows::WindowsCaptureService& service = *fixture().service;
    auto& overlay = *service.findChild<CaptureSelectionOverlay*>();
    auto& accessibility = *service.findChild<windows::ElementAccessibilityService*>();
    bool checked = false;
    for (auto _ : state) {
        std::optional<CaptureOutcome> outcome;
        int answers = 0;
        QObject context;
        QObject::connect(&service, &CaptureService::completed, &context,
                         [&](const QString&, const CaptureOutcome& o) { outcome = o; });
        QObject::connect(&accessibility, &windows::ElementAccessibilityService::resolved, &context,
                         [&] { ++answers; });
        CaptureRequest request;
        request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request.mode = int(CaptureMode::WindowOrRegion);
        request.detectApplication = true;
        request.detectWebsite = true;
        service.capture(request);
        if (!QTest::qWaitFor([&] { return (overlay.isActive() && overlay.state().surfacesExposed) || outcome; },
                             kWaitMs)
            || outcome) {
            state.SkipWithError("no overlay");
            return;
        }
        // The pointer comes to rest on the page, which is resolved.
        Q_EMIT overlay.hoveredWindow(kPage);
        if (!QTest::qWaitFor([&] { return answers == 2 || outcome; }, kWaitMs) || outcome) {
            state.SkipWithError("the page was not resolved");
            return;
        }

        // An event loop that ends with the outcome, so the wait adds no
        // polling interval to the time.
        QEventLoop loop;
        QObject::connect(&service, &CaptureService::completed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        Q_EMIT overlay.selectedScrollWindow(kPage); // the badge
        if (!outcome)
            loop.exec();
        const qint64 elapsedNs = timer.nsecsElapsed();
        if (!outcome) {
            state.SkipWithError("no outcome");
            return;
        }
        state.SetIterationTime(double(elapsedNs) / 1e9);
        if (!checked && !isWholePage(*outcome)) {
            state.SkipWithError(qPrintable(QStringLiteral("not the whole page: ") + outcome->message));
            return;
        }
        checked = true;
    }
}

BENCHMARK(BM_ScrollWindowAlone)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BadgeToCompleted)->UseManualTime()->Iterations(5)->Repetitions(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir screens;
    if (!bench::useOffscreenScreens(bench::kFullHdScreen, screens.path()))
        return 1;
    QApplication app(argc, argv);
    makeFixture();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"badge to completed / scrollWindow alone (goal <= 1.1)",
          "BM_BadgeToCompleted/iterations:5/repeats:7/manual_time",
          "BM_ScrollWindowAlone/iterations:5/repeats:7/manual_time"}});
    fixture().service.reset();
    fixture().worker.reset();
    return 0;
}
