// Saving a paused take of three 20 s parts of 1280 × 720, each with its
// cursor sidecar (the sidecars read and merged, ffmpeg's concat copy, the
// probe, the hash and the merged sidecar written and read back), against
// one bare ffmpeg concat copy of the same parts. Goal: at most 1.5 times
// the bare copy.

#include "support/BenchmarkRatios.h"
#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"
#include "video/recording/TakePartJoin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

using namespace orvanthelix;

namespace {

// Both benchmarks work on this many parts, so the ratio in main() compares like with like.
constexpr int kParts = 3;

// The temporary folder owns the files on disk and deletes them when it is destroyed. parts() keeps
// it in a static, so the paths in files stay valid until the process exits.
struct Parts {
    QTemporaryDir folder;
    QStringList files;
};

const Parts& parts()
{
    // Made on the first call and shared by both benchmarks, which call parts() before their loops,
    // so the encoding is never timed.
    static const std::unique_ptr<Parts> made = [] {
        auto parts = std::make_unique<Parts>();
        test::FixtureVideoSpec spec;
        spec.seconds = 20;
        spec.size = QSize(1280, 720);
        spec.sounds = {{test::kFixtureMicrophone}};
        test::FixtureCursorData cursor;
        cursor.sourceSize = spec.size;
        // 20 s as milliseconds; it has to follow spec.seconds, or the sidecars describe another
        // length than the videos.
        cursor.durationMs = 20000;
        for (int i = 0; i < kParts; ++i) {
            const QString part = parts->folder.filePath(QStringLiteral("part-%1.mp4").arg(i));
            if (test::makeFixtureVideo(part, spec).isEmpty()
                || !test::writeCursorSidecarFor(part, cursor))
                return std::unique_ptr<Parts>();
            parts->files << part;
        }
        return parts;
    }();
    return *made;
}

// A fresh take directory holding links to the parts and their sidecars,
// made outside the timed region.
std::unique_ptr<QTemporaryDir> freshTake()
{
    auto take = std::make_unique<QTemporaryDir>();
    for (const QString& part : parts().files) {
        const QString name = QFileInfo(part).fileName();
        // The videos are linked because copying them would be slow, while the sidecars are real
        // copies, so rewriting one in a take leaves the fixture's as it was.
        QFile::link(part, take->filePath(name));
        QFile::copy(part + QStringLiteral(".cursor.json"), take->filePath(name + QStringLiteral(".cursor.json")));
    }
    return take;
}

void BM_JoinTakeParts(benchmark::State& state)
{
    if (parts().files.size() != kParts) {
        state.SkipWithError("the parts could not be made");
        return;
    }
    const std::atomic<bool> cancelled = false;
    for (auto _ : state) {
        // A directory for each iteration keeps files left by one join from influencing the next.
        state.PauseTiming();
        const auto take = freshTake();
        QStringList files;
        for (const QString& part : parts().files)
            files << take->filePath(QFileInfo(part).fileName());
        state.ResumeTiming();
        if (joinTakeParts(files, {}, QDir(take->path()), cancelled).isEmpty()) {
            state.SkipWithError("the join failed");
            return;
        }
    }
}
// Real time, because the work of a child process does not show in this process's CPU time. The
// options also become part of the reported name, BM_JoinTakeParts/repeats:5/real_time, which
// main() has to spell the same way.
BENCHMARK(BM_JoinTakeParts)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_BareConcatCopy(benchmark::State& state)
{
    if (parts().files.size() != kParts) {
        state.SkipWithError("the parts could not be made");
        return;
    }
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    for (auto _ : state) {
        state.PauseTiming();
        const auto take = freshTake();
        QFile list(take->filePath(QStringLiteral("parts.ffconcat")));
        list.open(QIODevice::WriteOnly);
        for (const QString& part : parts().files)
            list.write("file " + QFileInfo(part).fileName().toLatin1() + "\n");
        // Closing flushes the list; ffmpeg could otherwise read it empty or cut short.
        list.close();
        state.ResumeTiming();
        QProcess process;
        // With -safe 1 the concat demuxer takes only plain relative names such as part-0.mp4,
        // which it resolves against the list's own directory.
        process.start(ffmpeg, {"-nostdin", "-v", "error", "-f", "concat", "-safe", "1", "-i", list.fileName(), "-c",
                                  "copy", take->filePath(QStringLiteral("joined.mp4"))});
        // -1 waits without limit, where the default gives up after 30 s.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_BareConcatCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv,
        {{"joining a take of three parts / a bare concat copy (goal <= 1.5)",
            "BM_JoinTakeParts/repeats:5/real_time", "BM_BareConcatCopy/repeats:5/real_time"}});
    return 0;
}
