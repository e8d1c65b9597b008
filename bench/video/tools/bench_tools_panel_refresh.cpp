// The tools panel's refresh after a timeline change that leaves the zoom
// sections alone, with 128 of them listed, against the refresh that first
// fills the list with them (goal: at most 0.3 times).

#include "support/BenchmarkRatios.h"

#include "VideoModelFixtures.h"

#include "video/model/VideoTimeline.h"
#include "video/tools/VideoToolsPanel.h"

#include <QApplication>
#include <QListWidget>

#include <cstdlib>

using namespace orvanthelix;

namespace {

// Section i covers i * 90 to i * 90 + 80, so neighbours keep a gap of 10: section 0 is 0 to 80,
// section 1 is 90 to 170, section 127 is 11430 to 11510.
QList<VideoZoom> manySections()
{
    QList<VideoZoom> zooms;
    for (int i = 0; i < kMaxZoomSections; ++i)
        zooms.append(test::zoomSection(QStringLiteral("zoom-%1").arg(i), i * 90, i * 90 + 80));
    return zooms;
}

// Changes the timeline without the panel hearing of it, so that the timed
// part is the panel's refresh alone (selectZoom runs it).
void setQuietly(VideoTimeline& timeline, const VideoPresentation& presentation)
{
    // Nothing to set, as on the first pass of BM_FirstFill, where the timeline still holds the
    // empty presentation.
    if (timeline.presentation() == presentation)
        return;
    const QSignalBlocker blocker(&timeline);
    if (!timeline.setPresentation(presentation))
        std::abort();
}

// The order of the members matters: the panel refers to the timeline, empty is read from it and
// full starts as a copy of empty. Destruction runs backwards, so the panel goes before its
// timeline.
struct PanelScene {
    std::unique_ptr<test::EditableTimeline> timeline = test::loadedTimeline();
    VideoToolsPanel panel{*timeline};
    VideoPresentation empty = timeline->presentation();
    VideoPresentation full = [this] {
        VideoPresentation presentation = empty;
        presentation.zooms = manySections();
        return presentation;
    }();

    PanelScene() { panel.resetForVideo(QSize(1920, 1080)); }
    int listed() const { return panel.findChild<QListWidget*>(QStringLiteral("videoZooms"))->count(); }
};

void BM_FirstFill(benchmark::State& state)
{
    PanelScene scene;
    for (auto _ : state) {
        // The untimed part empties the list and then puts the sections back unheard, so the timed
        // selectZoom() meets an empty list and a full timeline.
        state.PauseTiming();
        setQuietly(*scene.timeline, scene.empty);
        scene.panel.selectZoom(QString());
        setQuietly(*scene.timeline, scene.full);
        state.ResumeTiming();
        scene.panel.selectZoom(QString());
    }
    if (scene.listed() != kMaxZoomSections)
        state.SkipWithError("the list was not filled");
}
BENCHMARK(BM_FirstFill)->Repetitions(5)->UseRealTime();

void BM_UnrelatedChange(benchmark::State& state)
{
    PanelScene scene;
    setQuietly(*scene.timeline, scene.full);
    // Fills the list before timing starts.
    scene.panel.selectZoom(QString());
    VideoPresentation other = scene.full;
    bool toggle = false;
    for (auto _ : state) {
        state.PauseTiming();
        toggle = !toggle;
        // Alternating 2 and 1 makes each pass differ from the one before, while the zooms stay
        // equal.
        other.cursorScale = toggle ? 2 : 1;
        setQuietly(*scene.timeline, other);
        state.ResumeTiming();
        scene.panel.selectZoom(QString());
    }
    if (scene.listed() != kMaxZoomSections)
        state.SkipWithError("the list lost its rows");
}
BENCHMARK(BM_UnrelatedChange)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, whose constructor picks the platform plugin.
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv,
        {{"refresh after an unrelated change / first fill of 128 sections (goal <= 0.3)",
            "BM_UnrelatedChange/repeats:5/real_time", "BM_FirstFill/repeats:5/real_time"}});
    return 0;
}
