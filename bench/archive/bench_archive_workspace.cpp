#include "support/BenchmarkRatios.h"

#include "archive/ViewArchive.h"

#include "archive/views/CaptureArchiveDialog.h"

#include <QApplication>
#include <QListWidget>

#include <memory>

using namespace orvanthelix;

namespace {


void BM_archiveEntries(benchmark::State& state)
{
    bench::listViewArchive(state);
}
BENCHMARK(BM_archiveEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reload of the workspace as the archive announces a change: the listing,
// the filter tree and every card. shown: the page is on screen, so the cards
// are laid out as well.
void BM_workspaceReload(benchmark::State& state)
{
    const bool shown = state.range(0) != 0;
    CaptureArchive archive(bench::viewArchive().root());
    CaptureArchiveDialog page(&archive);
    if (shown) {
        page.show();
        QCoreApplication::processEvents();
    }
    const auto* list = page.findChild<QListWidget*>(QStringLiteral("captureArchiveList"));
    for (auto _ : state) {
        Q_EMIT archive.entriesChanged();
        if (list->count() != bench::kViewArchiveEntries)
            state.SkipWithError("cards missing");
    }
}
BENCHMARK(BM_workspaceReload)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    bench::viewArchive();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"workspace reload, hidden / the listing alone (10,000 entries)", "BM_workspaceReload/shown:0/real_time",
             "BM_archiveEntries/real_time"},
            {"workspace reload, shown / the listing alone (10,000 entries)", "BM_workspaceReload/shown:1/real_time",
                "BM_archiveEntries/real_time"}});
    return 0;
}
