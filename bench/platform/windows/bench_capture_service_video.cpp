// What the screen-video hand-off adds after a stop: from the controls' stop
// to the capture request's completed() for a one-part take (the pausable
// recording's publishing and the request's end), against the bare screen
// recorder's stop() to completed() for the same recording, in the same run.
// Both record through the tests' stand-in ffmpeg (RecorderStandIn.h), so
// each stop rewrites, checks and hashes 60 s of 1280 x 720. Runs offscreen
// on the scripted desktop; the videos go to a temporary home's Videos folder.

#include "support/BenchmarkRatios.h"

#include "RecorderStandIn.h"

#include "capture/CaptureSelectionOverlay.h"
#include "platform/windows/VideoRecorder.h"
#include "platform/windows/WindowsCaptureService.h"
#include "video/recording/RecordingOptionsComment.h"
#include "video/recording/VideoCapturePanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

using namespace orvanthelix;
using bench::waitFor;

namespace {

const QRectF kRegion(100, 100, 1280, 720);

// What the recording controls ask for with fresh settings: the screen and
// the cursor track.
QJsonObject recordedOptions()
{
    return {{"cursor", true}, {"webcam", false}, {"systemAudio", false}, {"microphone", false},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
}

struct Fixture : bench::RecorderStandIn {
    std::unique_ptr<windows::VideoRecorder> recorder;
    std::unique_ptr<windows::WindowsCaptureService> service;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool makeFixture()
{
    Fixture& f = fixture();
    if (!f.make(recordingOptionsComment(recordedOptions())))
        return false;
    f.recorder = std::make_unique<windows::VideoRecorder>();
    auto inner = std::make_unique<windows::VideoRecorder>();
    windows::VideoRecorder& innerRecorder = *inner;
    f.service = std::make_unique<windows::WindowsCaptureService>(std::move(inner));
    return bench::probedAvailable(*f.recorder) && bench::probedAvailable(innerRecorder);
}

void BM_RecorderStopToCompleted(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.readyFor(state))
        return;
    VideoRecordingOptions options;
    options.region = kRegion.toRect();
    options.outputPath = f.folder.filePath(QStringLiteral("out.mp4"));
    options.metadata = recordedOptions();
    bench::measureStopsToCompleted(state, f, *f.recorder, options);
}

void BM_RequestStopToCompleted(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.readyFor(state))
        return;
    windows::WindowsCaptureService& service = *f.service;
    auto& overlay = *service.findChild<CaptureSelectionOverlay*>();
    auto& panel = *service.findChild<VideoCapturePanel*>();
    panel.findChild<QTimer*>(QStringLiteral("videoCountdownStartDelay"))->setInterval(0);
    QTimer* countdown = panel.findChild<QTimer*>(QStringLiteral("videoControlTimer"));

    for (auto _ : state) {
        std::optional<CaptureOutcome> outcome;
        QObject context;
        QObject::connect(&service, &CaptureService::completed, &context,
            [&](const QString&, const CaptureOutcome& o) { outcome = o; });
        CaptureRequest request;
        request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request.mode = int(CaptureMode::Region);
        service.capture(request);
        if (!waitFor([&] { return (overlay.isActive() && overlay.state().surfacesExposed) || outcome; }) || outcome) {
            state.SkipWithError("no overlay");
            return;
        }
        Q_EMIT overlay.selectedVideoRegion(kRegion);
        panel.confirmOptions();
        if (!waitFor([&] { return panel.phase() == VideoCapturePanel::Countdown || outcome; }) || outcome) {
            state.SkipWithError("not prepared");
            return;
        }
        f.desktop->advanceClock(3000);
        if (!f.scriptNextRecording()) {
            state.SkipWithError("the scenario could not be written");
            return;
        }
        QMetaObject::invokeMethod(countdown, "timeout");
        if (!waitFor([&] { return panel.phase() == VideoCapturePanel::Recording || outcome; }) || outcome) {
            state.SkipWithError("not started");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        panel.requestStop();
        if (!waitFor([&] { return outcome.has_value(); }) || outcome->status != 0) {
            state.SkipWithError(outcome ? qPrintable(outcome->message) : "no outcome");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        bench::removeRecording(outcome->videoPath);
    }
}

BENCHMARK(BM_RecorderStopToCompleted)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestStopToCompleted)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir screens;
    QTemporaryDir home;
    if (!home.isValid() || !bench::useOffscreenScreens(bench::kFullHdScreen, screens.path()))
        return 1;
    // The videos go to the Videos folder of a home of its own.
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QApplication app(argc, argv);
    fixture().ready = makeFixture();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"request stop to completed / recorder stop to completed (goal <= 1.1)",
            "BM_RequestStopToCompleted/iterations:1/repeats:7/manual_time",
            "BM_RecorderStopToCompleted/iterations:1/repeats:7/manual_time"}});
    fixture().service.reset();
    fixture().recorder.reset();
    return 0;
}
