// The editor's seventeen source pictures of a 60 s 1280 × 720 recording
// (a key frame every second, as the recorder writes), from the moment the
// recording has opened until the last picture is on the filmstrip, against
// seventeen runs of the same command at 0 s one after the other (goal: at
// most 1.5 times).

#include "EditorBench.h"
#include "support/BenchmarkRatios.h"
#include "support/FfmpegMedia.h"

#include "video/editor/SourceThumbnails.h"
#include "video/editor/VideoEditor.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = 60000;

bool spinUntil(const std::function<bool()>& done)
{
    return bench::spinUntil(done, kWaitMs, 1);
}

QString recording()
{
    // Declared before path, so the folder exists when ffmpeg writes into it. Both last until the
    // program ends, and later calls return the same file.
    static QTemporaryDir folder;
    static const QString path = bench::makeWithFfmpegOrAbort(
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=60:size=1280x720:rate=30",
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p"},
        folder.filePath(QStringLiteral("recording.mp4")));
    return path;
}

void BM_EditorSeries(benchmark::State& state)
{
    recording();
    for (auto _ : state) {
        VideoEditor editor;
        auto* strip = editor.findChild<VideoFilmstrip*>(QStringLiteral("videoFilmstrip"));
        QElapsedTimer clock;
        // Connected before openVideo is called, so the signal cannot be missed. The clock leaves
        // out the time spent opening the recording.
        QObject::connect(&editor, &VideoEditor::videoOpened, &editor, [&] { clock.start(); });
        if (!editor.openVideo(recording()) || !spinUntil([&] { return strip->thumbnails().size() == 17; })) {
            state.SkipWithError("the pictures did not come");
            return;
        }
        // Manual time is given in seconds: 1,700,000,000 ns becomes 1.7. This value replaces the
        // loop's own timing, so making and destroying the editor does not count.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_EditorSeries)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();

void BM_RunsAtTheStart(benchmark::State& state)
{
    QTemporaryDir folder;
    // Has the recording made before the loop, whose wall time would otherwise include encoding it
    // if this benchmark ran first.
    recording();
    for (auto _ : state) {
        // The last index is included. Each run writes a picture of its own, and the next process
        // starts after the wait for the previous one has ended.
        for (int index = 0; index <= kLastSourceThumbnail; ++index) {
            QProcess process;
            process.start(bench::ffmpegProgram(),
                sourceThumbnailArguments(recording(), index, 0, folder.filePath(QStringLiteral("%1.jpg").arg(index))));
            if (!spinUntil([&] { return process.state() == QProcess::NotRunning; }) || process.exitCode() != 0) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
        }
    }
}
// Wall time is needed because the work happens in child processes, whose CPU time is not this
// process's own.
BENCHMARK(BM_RunsAtTheStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The names must equal the registered ones with their suffixes: one iteration, five
    // repetitions and the kind of time, manual for the editor and real for the plain runs.
    return bench::runWidgetBenchmarks(argc, argv,
        {{"17 pictures in the editor / 17 runs at 0 s (goal <= 1.5)",
            "BM_EditorSeries/iterations:1/repeats:5/manual_time",
            "BM_RunsAtTheStart/iterations:1/repeats:5/real_time"}});
}
