// The peak analysis of a 60-minute sine source by an audio lane, against the
// same ffmpeg command with its output thrown away (goal: at most 1.1 times),
// with the longest stall of the event loop while the lane reads the output
// (counter "stall_ms", goal: at most 50 ms).

#include "support/BenchmarkRatios.h"
#include "support/FfmpegMedia.h"

#include "video/widgets/AudioPeakTable.h"
#include "video/widgets/VideoAudioTrack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace orvanthelix;

namespace {

constexpr qint64 kSourceMs = 3600000;

QString source()
{
    static QTemporaryDir folder;
    static const QString path = bench::makeWithFfmpegOrAbort(
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=3600", "-c:a", "aac", "-b:a", "64k"},
        folder.filePath(QStringLiteral("sine.m4a")));
    return path;
}

// Runs the event loop until done holds; the longest gap between two turns
// of a 1 ms timer meanwhile, in ms.
double spinUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done())
            loop.quit();
    });
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    clock.start();
    loop.exec();
    return double(longest) / 1e6;
}

void BM_LaneAnalysis(benchmark::State& state)
{
    source();
    double stall = 0;
    for (auto _ : state) {
        VideoAudioTrack lane(nullptr);
        lane.setPeakSource(source(), kSourceMs, true, 0);
        stall = std::max(stall, spinUntil([&] { return !lane.isAnalysing(); }));
        if (lane.peaks().size() != kMaxAudioPeakBuckets) {
            state.SkipWithError(qPrintable(lane.analysisError()));
            return;
        }
    }
    state.counters["stall_ms"] = stall;
}
BENCHMARK(BM_LaneAnalysis)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_CommandAlone(benchmark::State& state)
{
    source();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(bench::ffmpegProgram(), audioPeakArguments(source(), 0, kSourceMs));
        spinUntil([&] { return process.state() == QProcess::NotRunning; });
        if (process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_CommandAlone)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv,
        {{"lane analysis / the command alone (goal <= 1.1)", "BM_LaneAnalysis/iterations:1/repeats:3/real_time",
            "BM_CommandAlone/iterations:1/repeats:3/real_time"}});
    return 0;
}
