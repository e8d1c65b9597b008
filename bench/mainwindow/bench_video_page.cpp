// The editor window's video page: opening a recording through loadImage until
// the page is current, against the lone embedded video editor opening it
// until videoOpened; and the refresh of the window's actions in video mode
// against image mode.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "support/FixtureVideo.h"

#include "mainwindow/MainWindow.h"
#include "video/editor/VideoEditor.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

const QString& fixtureVideo()
{
    // Static like the path, because the folder's destructor deletes the video. The file is made on
    // the first call and shared by the benchmarks, which check for an empty path before they use
    // it.
    static QTemporaryDir folder;
    static const QString path = test::makeFixtureVideo(folder.filePath(QStringLiteral("fixture.mp4")));
    return path;
}

// Runs the event loop until done holds; false after 30 s.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any event is processed, so one that already holds returns at
    // once, and the time limit is looked at only after a failed test.
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        // Returns as soon as no event is pending, after about 5 ms at the latest, so the condition
        // is polled closely and the wait adds little to the measured time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_windowOpensThroughLoadImage(benchmark::State& state)
{
    if (fixtureVideo().isEmpty())
        return state.SkipWithError("no fixture video");
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    window.show();
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    for (auto _ : state) {
        window.loadImage(fixtureVideo());
        // Both halves are needed: the video page has to be the current one and the window has to
        // have finished its work.
        if (!spinUntil([&] { return stack->currentWidget() == window.videoEditor() && !window.isBusy(); }))
            return state.SkipWithError("the page did not show");
        state.PauseTiming();
        // Back to the image page, untimed. Otherwise the editor would still be the current widget
        // in the next pass, and that half of the condition would hold before the new load had done
        // anything.
        window.setVideoMode(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_windowOpensThroughLoadImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_editorOpensAlone(benchmark::State& state)
{
    if (fixtureVideo().isEmpty())
        return state.SkipWithError("no fixture video");
    VideoEditor editor;
    editor.setEmbedded(true);
    editor.show();
    // A count instead of a flag, as the same editor opens the video 20 times: in the third pass
    // before is 2, and the wait ends once the count reaches 3.
    int opened = 0;
    QObject::connect(&editor, &VideoEditor::videoOpened, [&opened] { ++opened; });
    for (auto _ : state) {
        // Read before openVideo, so a signal sent during that call counts too.
        const int before = opened;
        if (!editor.openVideo(fixtureVideo()))
            return state.SkipWithError("the open was refused");
        if (!spinUntil([&] { return opened > before && !editor.isEditingBusy(); }))
            return state.SkipWithError("the video did not open");
    }
}
BENCHMARK(BM_editorOpensAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The clipboard's change runs exactly the window's refresh of its actions.
void refreshes(benchmark::State& state, bool video)
{
    if (fixtureVideo().isEmpty())
        return state.SkipWithError("no fixture video");
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    // Set in both modes, so the two runs differ only in the video opened on top of it.
    QImage image(320, 240, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (!window.document().setImage(image))
        return state.SkipWithError("the image was refused");
    window.show();
    if (video) {
        window.loadImage(fixtureVideo());
        if (!spinUntil([&] { return window.isVideoMode() && !window.isBusy(); }))
            return state.SkipWithError("the video did not open");
    }
    // Sending the signal by hand leaves the clipboard's content alone. Slots connected directly
    // run before the emit returns, so the loop needs no event processing.
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (auto _ : state)
        Q_EMIT clipboard->dataChanged();
}

void BM_refreshInImageMode(benchmark::State& state)
{
    refreshes(state, false);
}
BENCHMARK(BM_refreshInImageMode)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_refreshInVideoMode(benchmark::State& state)
{
    refreshes(state, true);
}
BENCHMARK(BM_refreshInVideoMode)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registrations above, including the iterations:20 part that
    // Iterations(20) adds to the two opening benchmarks.
    return bench::runWindowBenchmarks(argc, argv, {
        {"open through loadImage until the page / editor alone until videoOpened (goal <= 1.1)",
            "BM_windowOpensThroughLoadImage/iterations:20/real_time", "BM_editorOpensAlone/iterations:20/real_time"},
        {"refresh in video mode / image mode (goal <= 1.2)", "BM_refreshInVideoMode/real_time",
            "BM_refreshInImageMode/real_time"},
    });
}
