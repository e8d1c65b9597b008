// The cost of building a second video editor, as the host does when it makes
// one at start-up after anything else touched Qt Multimedia, against building
// its media objects alone: the player, the video sink, the audio output and
// the device list. Goal: at most twice the media objects.

#include "EditorBench.h"
#include "support/BenchmarkRatios.h"

#include "video/editor/VideoEditor.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSettings>
#include <QTemporaryDir>
#include <QVideoSink>

#include <memory>

using namespace orvanthelix;

namespace {

// The first editor of the process pays for loading the media backend once.
void warmUp()
{
    static const bool warm = [] {
        VideoEditor first;
        return true;
    }();
    Q_UNUSED(warm)
}

void BM_SecondEditor(benchmark::State& state)
{
    warmUp();
    for (auto _ : state) {
        auto editor = std::make_unique<VideoEditor>();
        benchmark::DoNotOptimize(editor.get());
    }
}
BENCHMARK(BM_SecondEditor)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_MediaObjectsAlone(benchmark::State& state)
{
    warmUp();
    for (auto _ : state) {
        QObject owner;
        auto* player = new QMediaPlayer(&owner);
        auto* output = new QAudioOutput(&owner);
        output->setVolume(0.8f);
        auto* devices = new QMediaDevices(&owner);
        auto* sink = new QVideoSink(&owner);
        player->setAudioOutput(output);
        player->setVideoSink(sink);
        benchmark::DoNotOptimize(QMediaDevices::audioOutputs());
        benchmark::DoNotOptimize(devices);
    }
}
BENCHMARK(BM_MediaObjectsAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv,
        {{"second editor / its media objects alone (goal <= 2)", "BM_SecondEditor/repeats:5", "BM_MediaObjectsAlone/repeats:5"}});
}
