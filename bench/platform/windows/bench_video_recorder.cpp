// What the screen recorder adds after a stop: from stop() to completed() for
// 60 s of 1280 x 720 without sound (the rewrite of the fragmented file, the
// check, the digest of the video and the publishing of both files), against
// one rewrite of the same file alone, in the same run. The recording itself
// is the tests' stand-in ffmpeg (tests/platform/windows/fake-recorder-ffmpeg.sh),
// which hands over a file made by the real ffmpeg as ffmpeg 5.1 records it;
// the rewrite and the check run the real ffmpeg and ffprobe. Runs offscreen
// on the scripted desktop.

#include "support/BenchmarkRatios.h"

#include "RecorderStandIn.h"

#include "platform/windows/VideoRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <optional>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = bench::kRecorderWaitMs;

struct Fixture : bench::RecorderStandIn {
    std::unique_ptr<windows::VideoRecorder> recorder;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool makeFixture()
{
    Fixture& f = fixture();
    if (!f.make())
        return false;
    f.recorder = std::make_unique<windows::VideoRecorder>();
    return bench::probedAvailable(*f.recorder);
}

void BM_StopToCompleted(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.readyFor(state))
        return;
    VideoRecordingOptions options;
    options.region = QRect(100, 100, 1280, 720);
    options.outputPath = f.folder.filePath(QStringLiteral("out.mp4"));
    bench::measureStopsToCompleted(state, f, *f.recorder, options);
}

void BM_RemuxAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.readyFor(state))
        return;
    const QString output = f.folder.filePath(QStringLiteral("remux.mp4"));
    for (auto _ : state) {
        QFile::remove(output);
        QElapsedTimer timer;
        timer.start();
        QProcess remux;
        remux.start(f.ffmpeg, faststartRemuxArguments(f.video, output));
        if (!remux.waitForFinished(kWaitMs) || remux.exitCode() != 0) {
            state.SkipWithError("the rewrite failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(BM_StopToCompleted)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemuxAlone)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir screens;
    if (!bench::useOffscreenScreens(bench::kFullHdScreen, screens.path()))
        return 1;
    QApplication app(argc, argv);
    fixture().ready = makeFixture();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"stop to completed / rewrite alone (goal <= 2)", "BM_StopToCompleted/iterations:1/repeats:7/manual_time",
            "BM_RemuxAlone/iterations:1/repeats:7/manual_time"}});
    fixture().recorder.reset();
    return 0;
}
