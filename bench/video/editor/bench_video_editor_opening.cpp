// Opening a recording in the editor, from openVideo until videoOpened,
// against the ffprobe run that opening waits for, on the same 3 s recording
// with two sound streams, its options and a cursor sidecar. Goal: at most
// 1.5 times the bare probe.

#include "EditorBench.h"
#include "support/BenchmarkRatios.h"
#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/VideoEditor.h"
#include "video/export/VideoMediaInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace orvanthelix;

namespace {

// Both benchmarks share one fixture, made on the first call, so the ratio compares work on the
// same file.
QString recording()
{
    // Static because the folder deletes its files when destroyed: they have to last through every
    // repetition.
    static QTemporaryDir folder;
    static const QString path = [] {
        test::FixtureVideoSpec spec;
        spec.sounds = {{test::kFixtureSystemAudio, false}, {test::kFixtureMicrophone, true}};
        spec.recordingOptions = test::fixtureRecordingOptions();
        const QString video = test::makeFixtureVideo(folder.filePath(QStringLiteral("fixture.mp4")), spec);
        if (video.isEmpty() || !test::writeCursorSidecarFor(video))
            std::abort();
        return video;
    }();
    return path;
}

void BM_OpenRecording(benchmark::State& state)
{
    // Fetched before the loop so that making the fixture is not timed.
    const QString path = recording();
    VideoEditor editor;
    QEventLoop loop;
    QObject::connect(&editor, &VideoEditor::videoOpened, &loop, &QEventLoop::quit);
    QObject::connect(&editor, &VideoEditor::operationFailed, [&state](const QString& message) {
        state.SkipWithError(message.toStdString().c_str());
    });
    for (auto _ : state) {
        if (!editor.openVideo(path)) {
            state.SkipWithError("the open was refused");
            break;
        }
        // Waits for videoOpened, which has to arrive from this loop: a quit before exec() has no
        // effect.
        loop.exec();
    }
}
// Real time, since CPU time of this thread would leave out the waiting for ffprobe.
BENCHMARK(BM_OpenRecording)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// Each iteration pays for starting the process, its run and reading its output, but not for
// parsing it.
void BM_BareProbe(benchmark::State& state)
{
    const QString path = recording();
    const QString ffprobe = locateExecutable(QStringLiteral("ffprobe"));
    for (auto _ : state) {
        QProcess probe;
        probe.start(ffprobe, mediaInfoProbeArguments(path));
        // False after 30 s or when ffprobe could not start, so the exit code is read only from a
        // finished run.
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
            state.SkipWithError("ffprobe failed");
            break;
        }
        benchmark::DoNotOptimize(probe.readAllStandardOutput());
    }
}
BENCHMARK(BM_BareProbe)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered ones with their suffixes: Repetitions(5) adds
    // "/repeats:5" and UseRealTime() adds "/real_time", so a change there needs one here.
    return bench::runWidgetBenchmarks(argc, argv,
        {{"open until videoOpened / the bare probe (goal <= 1.5)", "BM_OpenRecording/repeats:5/real_time",
            "BM_BareProbe/repeats:5/real_time"}});
}
