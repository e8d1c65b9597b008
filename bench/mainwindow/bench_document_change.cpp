// What a user waits for when the editor window's document changes: one real
// edit (an object moved) and a brand-new capture, each on the interface
// thread including its repaint, and until its picture is on screen. The bare
// render of the same document is the baseline: what the interface thread
// would wait for if it rendered itself.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "editor/MixedObjects.h"

#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <chrono>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
const QSize viewSize(1600, 900);
constexpr int objectCount = 200;

// A capture never seen before: its own pixels, so no cache knows it.
DocumentState newCapture(int serial)
{
    DocumentState state;
    state.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.baseImage = QImage(documentSize, QImage::Format_ARGB32);
    QPainter painter(&state.baseImage);
    QLinearGradient gradient(0, 0, documentSize.width(), documentSize.height());
    gradient.setColorAt(0, QColor::fromHsv(serial * 37 % 360, 90, 230));
    gradient.setColorAt(1, QColor::fromHsv(serial * 53 % 360, 160, 120));
    painter.fillRect(state.baseImage.rect(), gradient);
    painter.fillRect(QRect(200 + serial % 50, 300, 900, 600), QColor(250, 250, 250));
    return state;
}

// The window with an annotated 4K capture, shown with a canvas of viewSize.
struct Window {
    explicit Window(benchmark::State& state, const DocumentState& document)
        : window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString())
    {
        if (!bench::setFirstState(state, window.document(), document))
            return;
        if (!bench::showWithCanvasSize(window, viewSize))
            state.SkipWithError("the canvas did not get the view's size");
        else if (!waitForPicture())
            state.SkipWithError("the picture did not come");
    }

    EditorView& view() { return *window.editorView(); }

    // Paints what is due now, as the next frame would.
    void repaint() { view().viewport()->repaint(); }

    // The repaint after a change, timed; then, outside the measured time,
    // the wait for its picture, whose longest pass of the loop goes to
    // passes. False, and the benchmark skipped, when the picture did not come.
    bool repaintThenAwaitPicture(benchmark::State& state, std::vector<double>& passes)
    {
        repaint();
        state.PauseTiming();
        double longest = 0;
        if (!waitForPicture(&longest)) {
            state.SkipWithError("the picture did not come");
            return false;
        }
        passes.push_back(longest);
        state.ResumeTiming();
        return true;
    }

    // Runs the event loop until the picture of the newest state is on
    // screen; the longest single pass of the loop meanwhile is what the
    // interface thread was blocked for at most.
    bool waitForPicture(double* longestPass = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        double longest = 0;
        while (view().isDocumentDisplayPending()) {
            if (clock.elapsed() > 10'000)
                return false;
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, pass.nsecsElapsed() / 1e6);
        }
        QElapsedTimer pass;
        pass.start();
        repaint();
        longest = std::max(longest, pass.nsecsElapsed() / 1e6);
        if (longestPass)
            *longestPass = longest;
        return true;
    }

    bench::IdleCaptureService service;
    MainWindow window;
};

// The median over the iterations of the longest pass of the event loop
// until the picture was on screen: taking the picture back and painting it.
void reportLongestPass(benchmark::State& state, const std::vector<double>& passes)
{
    if (!passes.empty())
        state.counters["longest_loop_pass_ms"] = bench::medianOf(passes);
}

// One object moved by a command, as the end of a drag does, and the repaint
// that follows; the render comes later, off the interface thread.
void BM_editBlocksInterface(benchmark::State& state)
{
    Window window(state, bench::annotatedCapture(documentSize, objectCount));
    Document& document = window.window.document();
    std::vector<double> passes;
    int step = 0;
    for (auto _ : state) {
        Annotation moved = document.state().annotations.at(objectCount / 2);
        moved.bounds.translate(++step % 2 ? 12 : -12, 0);
        if (!document.editObject(moved.id, moved))
            return state.SkipWithError("the edit was refused");
        if (!window.repaintThenAwaitPicture(state, passes))
            return;
    }
    reportLongestPass(state, passes);
}
BENCHMARK(BM_editBlocksInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same edit until its picture is on screen.
void BM_editOnScreen(benchmark::State& state)
{
    Window window(state, bench::annotatedCapture(documentSize, objectCount));
    Document& document = window.window.document();
    int step = 0;
    for (auto _ : state) {
        Annotation moved = document.state().annotations.at(objectCount / 2);
        moved.bounds.translate(++step % 2 ? 12 : -12, 0);
        if (!document.editObject(moved.id, moved) || !window.waitForPicture())
            return state.SkipWithError("the edit was refused or its picture did not come");
    }
}
BENCHMARK(BM_editOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the interface thread would wait for if it rendered the edit itself.
void BM_renderEditedDocument(benchmark::State& state)
{
    DocumentState document = bench::annotatedCapture(documentSize, objectCount);
    benchmark::DoNotOptimize(renderDocument(document, nullptr));
    int step = 0;
    for (auto _ : state) {
        document.annotations[objectCount / 2].bounds.translate(++step % 2 ? 12 : -12, 0);
        benchmark::DoNotOptimize(renderDocument(document, nullptr));
    }
}
BENCHMARK(BM_renderEditedDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// A brand-new capture set in the window, and the repaint that follows.
void BM_newDocumentBlocksInterface(benchmark::State& state)
{
    Window window(state, newCapture(0));
    int serial = 0;
    std::vector<double> passes;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentState capture = newCapture(++serial);
        state.ResumeTiming();
        if (!window.window.document().setState(std::move(capture)))
            return state.SkipWithError("the document was refused");
        if (!window.repaintThenAwaitPicture(state, passes))
            return;
    }
    reportLongestPass(state, passes);
}
BENCHMARK(BM_newDocumentBlocksInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same until the new capture is on screen.
void BM_newDocumentOnScreen(benchmark::State& state)
{
    Window window(state, newCapture(0));
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentState capture = newCapture(++serial);
        state.ResumeTiming();
        if (!window.window.document().setState(std::move(capture)) || !window.waitForPicture())
            return state.SkipWithError("the document was refused or its picture did not come");
    }
}
BENCHMARK(BM_newDocumentOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare render of a brand-new capture.
void BM_renderNewDocument(benchmark::State& state)
{
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const DocumentState capture = newCapture(++serial);
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderDocument(capture, nullptr));
    }
}
BENCHMARK(BM_renderNewDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"edit: interface thread / bare render (4K, 200 objects)", "BM_editBlocksInterface/real_time",
            "BM_renderEditedDocument/real_time"},
        {"edit: on screen / bare render", "BM_editOnScreen/real_time", "BM_renderEditedDocument/real_time"},
        {"new capture: interface thread / bare render (4K)", "BM_newDocumentBlocksInterface/real_time",
            "BM_renderNewDocument/real_time"},
        {"new capture: on screen / bare render", "BM_newDocumentOnScreen/real_time",
            "BM_renderNewDocument/real_time"},
    });
}
