#include "mainwindow/WindowBenchmark.h"

#include "archive/ViewArchive.h"

#include "app/SettingsKeys.h"
#include "archive/views/CaptureArchiveStrip.h"

#include <QLabel>
#include <QListWidget>
#include <QSettings>

using namespace orvanthelix;

namespace {

// One selection change: the strip's first item selected or deselected.
void toggleFirstItem(benchmark::State& state, CaptureArchiveStrip& strip)
{
    auto* list = strip.findChild<QListWidget*>(QStringLiteral("archiveThumbnails"));
    if (!list || list->count() == 0) {
        state.SkipWithError("the strip shows nothing");
        return;
    }
    QListWidgetItem* first = list->item(0);
    for (auto _ : state)
        first->setSelected(!first->isSelected());
}

// The baseline: the strip alone announcing its selection.
void BM_stripSelection(benchmark::State& state)
{
    CaptureArchive archive(bench::viewArchive().root());
    CaptureArchiveStrip strip(&archive);
    strip.resize(1200, strip.height());
    strip.show();
    QCoreApplication::processEvents();
    toggleFirstItem(state, strip);
}
BENCHMARK(BM_stripSelection)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same change in the window: the archive bar's figure and the delete
// button follow from the last listing, without listing the archive again.
void BM_windowStripSelection(benchmark::State& state)
{
    QSettings().setValue(settingKeys::archiveExpanded, true);
    CaptureArchive archive(bench::viewArchive().root());
    bench::WindowWithDataFolder shown(&archive);
    MainWindow& window = shown.window;
    window.show();
    QCoreApplication::processEvents();
    auto* strip = window.findChild<CaptureArchiveStrip*>();
    const QLabel* usage = window.findChild<QLabel*>(QStringLiteral("archiveStorageUsage"));
    toggleFirstItem(state, *strip);
    if (!usage->text().contains(QStringLiteral("ausgewählt")) && !strip->selectedIds().isEmpty())
        state.SkipWithError("the bar did not follow the selection");
}
BENCHMARK(BM_windowStripSelection)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"strip selection change in the window / the strip's own announcement (10,000 entries)",
            "BM_windowStripSelection/real_time", "BM_stripSelection/real_time"},
    });
}
