/*
 * Times a complete export job that has a cursor track against two ffmpeg processes, one decoding
 * the same recording into the other, which encodes it. Both benchmarks draw on one fixture, made
 * on first use with its recording, media info, segment and cursor. If making it fails, the fixture
 * keeps the reason and both benchmarks skip with it. The job side starts a new job in each
 * iteration, while the ffmpeg side prepares its command lines once and starts two new processes.
 */
#include "ExportJobRun.h"
#include "ExportSource.h"
#include "support/BenchmarkRatios.h"

#include "ocr/ExecutableLookup.h"
#include "video/recording/FfmpegSpellings.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// A 10 s recording of 1280 × 720 at 30 fps without sound, and a cursor track
// of one sample: enough to send the export down the composed route, with
// almost nothing to draw on the frames.
struct Fixture : bench::ExportSource {
    VideoCursorTrack cursor;
    QList<VideoSegment> segments{{0, 10000}};

    Fixture()
        : ExportSource({"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t", "10", "-c:v",
            "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"})
    {
        // Without a usable recording the media info cannot be relied on, so the cursor track stays
        // empty; usableFor later reports the error.
        if (!error.isEmpty())
            return;
        // Uses the probed size, so the track and the recording agree. The sample at (640, 360) is
        // the middle of a 1280 × 720 picture.
        cursor.sourceSize = media.size;
        cursor.samples = {VideoCursorSample{0, QPointF(640, 360), QImage(), QPoint(), true}};
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// The whole job: checks, the worker thread's decoder, renderer and encoder,
// the probe and the copy.
void BM_composedExportJob(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.usableFor(state))
        return;
    const QString target = f.folder.filePath(QStringLiteral("export.mp4"));
    bench::measureExportJobs(state, [&](VideoExportJob& job) {
        return job.start(
            f.source, target, f.segments, f.media, {}, VideoPresentation(), f.cursor, VideoExportOptions(), {});
    });
}
// Wall time, since the job works in a thread and in processes of its own, which this thread's CPU
// time would miss.
BENCHMARK(BM_composedExportJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same frames decoded by one ffmpeg and piped straight into another that
// encodes them as the job's encoder does: what the job costs beyond ffmpeg.
void BM_ffmpegDecodeIntoEncode(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.usableFor(state))
        return;
    // Nine decimals keep fractional rates close: 30000/1001 becomes 29.970029970.
    const QString rate = QString::number(f.media.fps, 'f', 9);
    const QString size = QStringLiteral("%1x%2").arg(f.media.size.width()).arg(f.media.size.height());
    // Ten seconds at 30 fps give 300 frames.
    const qint64 frames = qRound64(10 * f.media.fps);
    // Brings the frames to a constant rate, keeps numbers 0 to 299, as end_frame is exclusive,
    // restarts their times at zero and scales to the recording's own size.
    const QString filter = QStringLiteral("fps=fps=%1:start_time=0:round=near,trim=start_frame=0:end_frame=%2,"
                                          "setpts=PTS-STARTPTS,scale=%3:%4")
                               .arg(rate)
                               .arg(frames)
                               .arg(f.media.size.width())
                               .arg(f.media.size.height());
    const QStringList decode = QStringList{"-v", "error", "-nostdin", "-threads", "2"}
        + ffmpegFileInput(f.source, FfmpegFileFormat::UserMedia)
        + QStringList{"-map", "0:v:0", "-an", "-vf", filter, "-frames:v", QString::number(frames), "-threads", "1",
            "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"};
    QTemporaryDir work(f.folder.filePath(QStringLiteral("direct-XXXXXX")));
    // Raw video has no header, so the pixel format, size and rate must repeat what the decoder
    // writes. One rgba frame is 1280 × 720 × 4 = 3,686,400 bytes.
    const QStringList encode{"-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pixel_format", "rgba",
        "-video_size", size, "-framerate", rate, "-i", "pipe:0", "-an", "-c:v", "libx264", "-threads", "2",
        "-preset", "veryfast", "-crf", QString::number(VideoExportOptions().crf()), "-pix_fmt", "yuv420p",
        "-map_metadata", "-1", "-movflags", "+faststart", "-f", "mp4", work.filePath(QStringLiteral("encoded.mp4"))};
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        QProcess decoder;
        QProcess encoder;
        // Has to be set before either process starts. The frames then go through a pipe between
        // the two and never pass through this program.
        decoder.setStandardOutputProcess(&encoder);
        encoder.start(ffmpeg, encode);
        decoder.start(ffmpeg, decode);
        // The encoder ends once the decoder has closed the pipe, so the decoder is awaited first.
        // If it fails, the encoder is not awaited, and its QProcess kills it on destruction.
        if (!decoder.waitForFinished(300000) || decoder.exitCode() != 0 || !encoder.waitForFinished(300000)
            || encoder.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_ffmpegDecodeIntoEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"composed export job / ffmpeg decode piped into ffmpeg encode", "BM_composedExportJob/iterations:3/real_time",
            "BM_ffmpegDecodeIntoEncode/iterations:3/real_time"}});
}
