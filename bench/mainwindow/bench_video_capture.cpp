// "Neue Aufnahme" with the window left on screen: from the command to the
// request handed to the capture service over the video page with its preview
// of the playhead on display, against the same capture over the image page.
// Over the video page the capture adds the commit of the edit, one pause and
// the readiness check; nothing is rendered.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "support/FixtureVideo.h"

#include "capture/CaptureRecords.h"
#include "capture/CaptureRequest.h"
#include "capture/CaptureService.h"
#include "mainwindow/MainWindow.h"
#include "video/editor/VideoEditor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <utility>

using namespace orvanthelix;

namespace {

constexpr int kMediaWaitMs = 30000;

// Keeps the newest request, so the benchmark can end each capture itself.
class RequestKeepingService final : public CaptureService {
public:
    RequestKeepingService()
    {
        for (int* mode : {&offered.systemPicker, &offered.windowOrRegion, &offered.region, &offered.colorPicker,
                 &offered.selectionTools})
            *mode = int(CaptureAvailability::Available);
    }
    CaptureCapabilities capabilities() const override { return offered; }
    void refreshCapabilities() override {}
    void capture(const CaptureRequest& request) override { lastId = request.id; }
    void cancel(const QString&) override {}
    bool isRecordingVideo() const override { return false; }

    // Ends the newest request as cancelled.
    void cancelLast()
    {
        CaptureOutcome outcome;
        outcome.status = int(OutcomeStatus::Cancelled);
        Q_EMIT completed(std::exchange(lastId, QString()), outcome);
    }

    CaptureCapabilities offered;
    QString lastId;
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kMediaWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// What the capture measures: the window's whole start of a capture, or the
// video editor's own preparation alone.
enum class Measured { Capture, Preparation };

void captureOnScreen(benchmark::State& state, bool videoPage, Measured measured = Measured::Capture)
{
    RequestKeepingService service;
    QTemporaryDir data;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, data.path());
    QBuffer events;
    events.open(QIODevice::WriteOnly);
    window.setEventDevice(&events);
    window.findChild<QCheckBox*>(QStringLiteral("hideDuringCapture"))->setChecked(false);
    window.show();
    QImage image(1920, 1080, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (!window.document().setImage(image)) {
        state.SkipWithError("the image was refused");
        return;
    }
    VideoEditor& editor = *window.videoEditor();
    if (videoPage) {
        const QString video = test::makeFixtureVideo(data.filePath(QStringLiteral("fixture.mp4")));
        bool opened = false;
        QObject::connect(&editor, &VideoEditor::videoOpened, &window, [&opened] { opened = true; });
        window.loadImage(video);
        if (video.isEmpty() || !waitFor([&] { return opened && editor.isPreviewReady(); })) {
            state.SkipWithError("the video page shows no preview");
            return;
        }
    }
    QCoreApplication::processEvents();

    for (auto _ : state) {
        if (measured == Measured::Preparation) {
            if (!editor.prepareForCapture()) {
                state.SkipWithError("the editor refused to prepare");
                return;
            }
            state.PauseTiming();
            if (!waitFor([&] { return editor.isPreviewReady(); })) {
                state.SkipWithError("the preview did not come back");
                return;
            }
            state.ResumeTiming();
            continue;
        }
        window.startSelectedCapture();
        if (service.lastId.isEmpty()) {
            state.SkipWithError("the capture was not requested at once");
            return;
        }
        state.PauseTiming();
        service.cancelLast();
        if (videoPage && !waitFor([&] { return editor.isPreviewReady(); })) {
            state.SkipWithError("the preview did not come back");
            return;
        }
        events.seek(0);
        state.ResumeTiming();
    }
}

void BM_captureOverImagePage(benchmark::State& state)
{
    captureOnScreen(state, false);
}
BENCHMARK(BM_captureOverImagePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_captureOverVideoPage(benchmark::State& state)
{
    captureOnScreen(state, true);
}
BENCHMARK(BM_captureOverVideoPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The editor's part of the capture over the video page.
void BM_prepareVideoPage(benchmark::State& state)
{
    captureOnScreen(state, true, Measured::Preparation);
}
BENCHMARK(BM_prepareVideoPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"capture request over the video page / over the image page (goal <= 1.2)",
            "BM_captureOverVideoPage/real_time", "BM_captureOverImagePage/real_time"},
        {"the video editor's preparation alone / capture request over the image page",
            "BM_prepareVideoPage/real_time", "BM_captureOverImagePage/real_time"},
    });
}
