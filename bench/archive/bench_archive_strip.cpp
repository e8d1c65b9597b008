/*
 * Compares reloading the archive strip at its limit of 200 items with listing the 10,000 entries
 * of the generated archive alone. The setup stores the limit and makes the archive that both
 * benchmarks then share.
 */
#include "support/BenchmarkRatios.h"
#include "support/WidgetBenchmarks.h"

#include "archive/ViewArchive.h"

#include "app/SettingsKeys.h"
#include "archive/views/CaptureArchiveStrip.h"

#include <QListWidget>
#include <QSettings>

using namespace orvanthelix;

namespace {

// Both the limit stored in the settings and the item count checked after each reload.
constexpr int kLimit = 200;

void BM_archiveEntries(benchmark::State& state)
{
    bench::listViewArchive(state);
}
BENCHMARK(BM_archiveEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reloads after the first, at the largest limit: the 200 items are reused.
void BM_stripReload(benchmark::State& state)
{
    CaptureArchive archive(bench::viewArchive().root());
    CaptureArchiveStrip strip(&archive);
    strip.resize(1200, strip.height());
    strip.show();
    // Handles the events of the first showing before the timed loop.
    QCoreApplication::processEvents();
    const auto* list = strip.findChild<QListWidget*>(QStringLiteral("archiveThumbnails"));
    for (auto _ : state) {
        strip.reload();
        if (list->count() != kLimit)
            state.SkipWithError("items missing");
    }
}
BENCHMARK(BM_stripReload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv,
        {{"strip reload at limit 200 / the listing alone (10,000 entries)", "BM_stripReload/real_time",
            "BM_archiveEntries/real_time"}},
        [] {
            QSettings().setValue(settingKeys::archiveStripLimit, kLimit);
            // The archive is kept once made, so the benchmarks do not have to write its files.
            bench::viewArchive();
        });
}
