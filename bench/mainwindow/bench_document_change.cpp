// What the editor window adds to one change of its document: the canvas's
// own re-render against the window's whole handling of the same change (the
// re-render, the action refresh and the properties refresh).

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "editor/MixedObjects.h"

#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
const QSize viewSize(1600, 900);

void BM_canvasHandlesChange(benchmark::State& state)
{
    bench::canvasHandlesChanges(state, documentSize, 200, viewSize);
}
BENCHMARK(BM_canvasHandlesChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_windowHandlesChange(benchmark::State& state)
{
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    bench::reportRefusal(document);
    if (!document.setState(bench::annotatedCapture(documentSize, 200)))
        state.SkipWithError("the document was refused");
    if (!bench::showWithCanvasSize(window, viewSize))
        return state.SkipWithError("the canvas did not get the view's size");
    for (auto _ : state)
        Q_EMIT document.changed();
}
BENCHMARK(BM_windowHandlesChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"window handling / canvas re-render of one change (4K, 200 objects)", "BM_windowHandlesChange/real_time",
            "BM_canvasHandlesChange/real_time"},
    });
}
