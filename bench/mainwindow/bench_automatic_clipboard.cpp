// The automatic copy of the finished image after an edit: from the timer's
// end to the image on the clipboard (the render on the pool, the hand-back
// and the copy) against rendering the same document alone.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "editor/MixedObjects.h"

#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "mainwindow/MainWindow.h"

#include <QClipboard>
#include <QEventLoop>
#include <QTimer>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
constexpr int kObjects = 200;
constexpr int kCopyWaitMs = 30000;

void BM_renderDocument(benchmark::State& state)
{
    const DocumentState document = bench::annotatedCapture(documentSize, kObjects);
    for (auto _ : state) {
        QImage image = renderDocument(document);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_renderDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_automaticClipboard(benchmark::State& state)
{
    bench::WindowWithDataFolder shown;
    MainWindow& window = shown.window;
    if (!bench::setFirstState(state, window.document(), bench::annotatedCapture(documentSize, kObjects)))
        return;
    auto* timer = window.findChild<QTimer*>(QStringLiteral("automaticClipboardTimer"));
    QEventLoop loop;
    int copies = 0;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, [&] {
        ++copies;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(kCopyWaitMs);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto copyOnce = [&] {
        const int before = copies;
        timer->start();
        limit.start();
        loop.exec();
        return copies == before + 1;
    };

    // The change above scheduled the first copy; from here on it follows at once.
    timer->setInterval(0);
    if (!copyOnce()) {
        state.SkipWithError("no automatic copy");
        return;
    }
    for (auto _ : state) {
        if (!copyOnce()) {
            state.SkipWithError("no automatic copy");
            return;
        }
    }
}
BENCHMARK(BM_automaticClipboard)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"automatic clipboard copy / render alone (4K, 200 objects)", "BM_automaticClipboard/real_time",
            "BM_renderDocument/real_time"},
    });
}
