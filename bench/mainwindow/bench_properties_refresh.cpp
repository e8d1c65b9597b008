// What the properties dock adds to one change of the document: its refresh,
// with a selected rectangle and with nothing selected (the chosen tool's
// stored style then also goes to the canvas), against the canvas's own
// re-render of that change. The refresh keeps nothing from one call to the
// next, so running it again measures what every change costs it; it runs
// through the canvas's selection signal, the same way a change of the
// selection reaches it.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QCoreApplication>

using namespace orvanthelix;

namespace {

const QSize documentSize(1920, 1080);
constexpr int kObjects = 200;
const QSize viewSize(1600, 900);

void BM_canvasRerender(benchmark::State& state)
{
    bench::canvasHandlesChanges(state, documentSize, kObjects, viewSize);
}
BENCHMARK(BM_canvasRerender)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 with a rectangle selected, 0 with the rectangle tool chosen instead.
void BM_propertiesRefresh(benchmark::State& state)
{
    const bool withSelection = state.range(0) != 0;
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    bench::setFirstState(state, document, bench::annotatedCapture(documentSize, kObjects));
    window.show();
    QCoreApplication::processEvents();

    EditorView* canvas = window.editorView();
    QString selected;
    if (withSelection) {
        for (const Annotation& object : document.state().annotations) {
            if (object.kind == AnnotationRectangle) {
                selected = object.id;
                break;
            }
        }
        canvas->selectAnnotation(selected);
        if (!canvas->selectedAnnotation())
            state.SkipWithError("nothing selected");
    } else {
        for (QAction* action : window.findChildren<QAction*>()) {
            bool ok = false;
            if (action->property("editorTool").toInt(&ok) == EditorView::Rectangle && ok)
                action->trigger();
        }
        if (window.chosenTool() != EditorView::Rectangle)
            state.SkipWithError("the rectangle tool was not chosen");
    }
    for (auto _ : state)
        Q_EMIT canvas->selectionChanged(selected);
}
BENCHMARK(BM_propertiesRefresh)->ArgName("selection")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"properties refresh, rectangle selected / canvas re-render (goal <= 0.25)",
            "BM_propertiesRefresh/selection:1/real_time", "BM_canvasRerender/real_time"},
        {"properties refresh, nothing selected / canvas re-render (goal <= 0.25)",
            "BM_propertiesRefresh/selection:0/real_time", "BM_canvasRerender/real_time"},
        // The same figures the other way round, where three decimals show them.
        {"canvas re-render / properties refresh, rectangle selected (goal >= 4)", "BM_canvasRerender/real_time",
            "BM_propertiesRefresh/selection:1/real_time"},
        {"canvas re-render / properties refresh, nothing selected (goal >= 4)", "BM_canvasRerender/real_time",
            "BM_propertiesRefresh/selection:0/real_time"},
    });
}
