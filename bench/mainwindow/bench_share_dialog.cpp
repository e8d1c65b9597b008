// "Cloud-Link erstellen …" on a large annotated image: from the command to
// the share dialog on screen (the quick-share card, or the full dialog it
// turns into without a stored account), against copying the document with
// its pixels alone. The copy the dialog gets shares its data, so the
// command's cost is the dialog's, never the image's.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "editor/MixedObjects.h"

#include "document/Document.h"
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
constexpr int kObjects = 200;
constexpr int kShowWaitMs = 30000;

void BM_copyDocumentState(benchmark::State& state)
{
    const DocumentState document = bench::annotatedCapture(documentSize, kObjects);
    for (auto _ : state) {
        DocumentState copy = document;
        // Detach the pixels, so the baseline is a real copy.
        copy.baseImage = document.baseImage.copy();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_copyDocumentState)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cloudShareAction(benchmark::State& state)
{
    bench::WindowWithDataFolder shown;
    MainWindow& window = shown.window;
    if (!bench::setFirstState(state, window.document(), bench::annotatedCapture(documentSize, kObjects)))
        return;
    window.show();
    QCoreApplication::processEvents();
    auto* action = window.findChild<QAction*>(QStringLiteral("cloudShareAction"));
    for (auto _ : state) {
        action->trigger();
        QPointer<QDialog> dialog = window.shareDialog();
        QElapsedTimer waited;
        waited.start();
        while (dialog && !dialog->isVisible() && waited.elapsed() < kShowWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!dialog || !dialog->isVisible()) {
            state.SkipWithError("no share dialog shown");
            return;
        }
        state.PauseTiming();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_cloudShareAction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"cloud share command until shown / document copy (4K, 200 objects)", "BM_cloudShareAction/real_time",
            "BM_copyDocumentState/real_time"},
    });
}
