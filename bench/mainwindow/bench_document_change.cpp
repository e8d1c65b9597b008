// What the editor window adds to one change of its document: the canvas's
// own re-render against the window's whole handling of the same change (the
// re-render, the action refresh and the properties refresh).

#include "support/BenchmarkRatios.h"

#include "editor/MixedObjects.h"

#include "IdleCaptureService.h"
#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
const QSize viewSize(1600, 900);

void reportRefusal(Document& document)
{
    QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
        std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
    });
}

void BM_canvasHandlesChange(benchmark::State& state)
{
    Document document;
    reportRefusal(document);
    EditorView view(document);
    if (!document.setState(bench::annotatedCapture(documentSize, 200)))
        state.SkipWithError("the document was refused");
    view.resize(viewSize);
    view.show();
    view.fitToWindow();
    for (auto _ : state)
        Q_EMIT document.changed();
}
BENCHMARK(BM_canvasHandlesChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_windowHandlesChange(benchmark::State& state)
{
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    reportRefusal(document);
    if (!document.setState(bench::annotatedCapture(documentSize, 200)))
        state.SkipWithError("the document was refused");
    window.editorView()->resize(viewSize);
    window.show();
    window.editorView()->fitToWindow();
    for (auto _ : state)
        Q_EMIT document.changed();
}
BENCHMARK(BM_windowHandlesChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    // The window reads and writes its settings; keep them out of the user's.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    bench::runBenchmarksWithRatios(argc, argv, {
        {"window handling / canvas re-render of one change (4K, 200 objects)", "BM_windowHandlesChange/real_time",
            "BM_canvasHandlesChange/real_time"},
    });
    return 0;
}
