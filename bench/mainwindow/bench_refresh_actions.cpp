// The editor window's refresh after one change of its document, with a real
// capture archive of 5,000 entries against the same window without an
// archive: the refresh asks the archive only what it can answer without
// listing. A listing of that archive is measured beside it for scale.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "archive/GeneratedArchive.h"

#include "archive/CaptureArchive.h"
#include "mainwindow/MainWindow.h"


using namespace orvanthelix;

namespace {

constexpr int kEntries = 5000;

// A small picture, so the canvas's own re-render of the change stays small
// beside the refresh; three objects for the size text.
DocumentState smallCapture()
{
    DocumentState state;
    state.id = QStringLiteral("capture");
    state.baseImage = QImage(320, 200, QImage::Format_ARGB32);
    state.baseImage.fill(QColor(240, 240, 240));
    for (int i = 0; i < 3; ++i) {
        Annotation object;
        object.id = QStringLiteral("object-%1").arg(i);
        object.kind = AnnotationRectangle;
        object.bounds = QRectF(10 + 40 * i, 10, 30, 30);
        object.stroke = QColor(Qt::red);
        object.strokeWidth = 3;
        state.annotations.append(object);
    }
    return state;
}

void handleChanges(benchmark::State& state, CaptureArchive* archive)
{
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, archive, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    bench::setFirstState(state, document, smallCapture());
    window.show();
    for (auto _ : state)
        Q_EMIT document.changed();
}

void BM_refreshWithoutArchive(benchmark::State& state)
{
    handleChanges(state, nullptr);
}
BENCHMARK(BM_refreshWithoutArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_refreshWithArchive(benchmark::State& state)
{
    CaptureArchive archive(bench::generatedArchiveOnce(kEntries, 0).root());
    if (archive.entries().size() != kEntries)
        state.SkipWithError("entries missing");
    handleChanges(state, &archive);
}
BENCHMARK(BM_refreshWithArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What one listing of that archive costs.
void BM_archiveListing(benchmark::State& state)
{
    CaptureArchive archive(bench::generatedArchiveOnce(kEntries, 0).root());
    for (auto _ : state)
        benchmark::DoNotOptimize(archive.entries().constData());
}
BENCHMARK(BM_archiveListing)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"refresh with a 5,000-entry archive / without (goal <= 1.2)", "BM_refreshWithArchive/real_time",
            "BM_refreshWithoutArchive/real_time"},
        {"one archive listing / refresh without archive", "BM_archiveListing/real_time",
            "BM_refreshWithoutArchive/real_time"},
    });
}
