/*
 * Times a complete export of a cut recording with sound and three overlays against one ffmpeg run
 * of the filter graph planned for the same input. A shared fixture, made on first use, supplies
 * both sides with segments, media info and overlays, and makes both skip if its recording could
 * not be made. The direct side plans the graph and builds the arguments before its loop, so the
 * ratio shows what the job adds around ffmpeg, planning included.
 */
#include "ExportJobRun.h"
#include "ExportSource.h"
#include "support/BenchmarkRatios.h"

#include "ocr/ExecutableLookup.h"
#include "video/export/FilterGraphExport.h"
#include "video/recording/FfmpegSpellings.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// A 12 s recording of 1280 × 720 at 30 fps with sound, cut to 10 s in two
// segments, with a text, an arrow and a pixelation.
struct Fixture : bench::ExportSource {
    // Drops the second from 5,000 to 6,000 ms and everything from 11,000 ms on: 5 s + 5 s leave 10
    // s.
    QList<VideoSegment> segments{{0, 5000}, {6000, 11000}};
    QList<VideoOverlay> overlays;

    Fixture()
        : ExportSource({"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000", "-t", "12", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest"})
    {
        // The base class has already tried to make and probe the recording. After a failure the
        // overlays stay empty, and the benchmarks skip before using them.
        if (!error.isEmpty())
            return;

        VideoOverlay text;
        text.annotation.id = QStringLiteral("text");
        text.annotation.kind = AnnotationText;
        text.annotation.bounds = QRectF(80, 60, 600, 120);
        text.annotation.text = QStringLiteral("Neue Funktion");
        text.annotation.fontSize = 64;
        text.inMs = 500;
        text.outMs = 6000;
        VideoOverlay arrow;
        arrow.annotation.id = QStringLiteral("arrow");
        arrow.annotation.kind = AnnotationArrow;
        arrow.annotation.bounds = QRectF(700, 300, 300, 200);
        // Both points are corners of the bounds: 700 + 300 = 1000 and 300 + 200 = 500 give the
        // first, the rectangle's top left corner is the second.
        arrow.annotation.points = {QPointF(1000, 500), QPointF(700, 300)};
        arrow.annotation.strokeWidth = 8;
        arrow.inMs = 2000;
        arrow.outMs = 9000;
        VideoOverlay pixels;
        pixels.annotation.id = QStringLiteral("pixels");
        pixels.annotation.kind = AnnotationPixelate;
        pixels.annotation.bounds = QRectF(900, 80, 300, 160);
        // Lasts as long as the cut recording, 10,000 ms, while the text and the arrow each cover a
        // part of it.
        pixels.inMs = 0;
        pixels.outMs = 10000;
        overlays = {text, arrow, pixels};
    }
};

Fixture& fixture()
{
    // Built before either benchmark enters its loop, so making the recording is not timed. Its
    // folder lasts until the program ends.
    static Fixture shared;
    return shared;
}

// The whole job: checks, layers, one ffmpeg run, the probe and the copy.
void BM_exportJob(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.usableFor(state))
        return;
    const QString target = f.folder.filePath(QStringLiteral("export.mp4"));
    bench::measureExportJobs(state, [&](VideoExportJob& job) {
        // The presentation and the cursor track are left at their defaults, so the job differs
        // from a plain cut by its overlays.
        return job.start(f.source, target, f.segments, f.media, f.overlays, VideoPresentation(), VideoCursorTrack(),
            VideoExportOptions(), {});
    });
}
// Wall time, because ffmpeg's work is done in another process.
BENCHMARK(BM_exportJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same graph and command line run by ffmpeg alone.
void BM_ffmpegDirect(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.usableFor(state))
        return;
    // A folder inside the fixture's, with the X's replaced by random characters. It has to outlive
    // the loop: the plan, the graph's script and the output all use it.
    QTemporaryDir work(f.folder.filePath(QStringLiteral("direct-XXXXXX")));
    // Takes the sound flag and the output size from the same media info and default options the
    // job gets, so both sides encode the same content.
    const FilterGraphRequest request{
        f.segments, f.media, f.overlays, f.media.hasAudio, exportOutputSize(f.media.size, VideoExportOptions())};
    FilterGraphPlan plan;
    QString error;
    // A refused plan skips the benchmark with the planner's own message, before any process is
    // started.
    if (!planFilterGraph(request, work.path(), &plan, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString output = work.filePath(QStringLiteral("encoded.mp4"));
    const QStringList arguments =
        filterGraphScriptArguments(filterGraphArguments(request, plan, VideoExportOptions(), f.source, output),
            work.filePath(QStringLiteral("filter-graph.txt")));
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        QProcess run;
        run.start(ffmpeg, arguments);
        // Each run may take up to 300 s. A timeout or a nonzero exit code ends the benchmark, so a
        // broken run does not count as a fast one.
        if (!run.waitForFinished(300000) || run.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        benchmark::DoNotOptimize(run.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_ffmpegDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The names carry the suffixes the registration adds for three iterations and real time;
    // changing either there means changing it here.
    return bench::runWithRatios(argc, argv,
        {{"export job / the same graph run by ffmpeg alone", "BM_exportJob/iterations:3/real_time",
            "BM_ffmpegDirect/iterations:3/real_time"}});
}
