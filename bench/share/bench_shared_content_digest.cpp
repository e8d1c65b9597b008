// The content digest of a shared video against hashing the same file alone:
// everything beyond the file (media facts, the edit, the cursor track) must
// cost next to nothing, and the file must be read once.
#include "share/SharedContentDigest.h"

#include "support/BenchmarkRatios.h"
#include "support/PatternFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvanthelix;

namespace {

constexpr qint64 kFileSize = qint64(1) << 30; // 1 GiB

ShareContent* content = nullptr;

void BM_SharedContentDigest(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray digest = sharedContentDigest(*content, nullptr);
        if (digest.size() != 32)
            state.SkipWithError("no digest");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_FileSha256(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(content->videoPath);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_SharedContentDigest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_FileSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ShareContent video;
    video.videoPath = dir.filePath(QStringLiteral("recording.mp4"));
    if (!dir.isValid() || !bench::writePatternFile(video.videoPath, kFileSize)) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }
    // A small edit: two segments, one overlay, a few cursor samples.
    video.media.durationMs = 600000;
    video.media.size = QSize(1920, 1080);
    video.segments = {{0, 20000}, {30000, 600000}};
    VideoOverlay note;
    note.annotation.id = QStringLiteral("note");
    note.annotation.bounds = QRectF(100, 100, 300, 120);
    note.outMs = 5000;
    video.overlays = {note};
    video.cursorTrack.sourceSize = QSize(1920, 1080);
    for (int i = 0; i < 100; ++i)
        video.cursorTrack.samples.append({i * 100, QPointF(i, i), QImage(), QPoint(), true});
    content = &video;

    bench::runBenchmarksWithRatios(argc, argv,
        {{"1 GiB video: shared content digest / SHA-256 of the file (real time)",
            "BM_SharedContentDigest/iterations:1/repeats:5/real_time", "BM_FileSha256/iterations:1/repeats:5/real_time"}});
    return 0;
}
