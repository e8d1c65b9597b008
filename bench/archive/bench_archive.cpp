#include "support/BenchmarkRatios.h"

#include "archive/GeneratedArchive.h"

#include "archive/ArchiveFolderScan.h"
#include "archive/CaptureArchive.h"
#include "document/ProjectWriter.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace orvanthelix;
using bench::generatedArchiveOnce;

namespace {

constexpr int Captures = 100;

void BM_entries(benchmark::State& state)
{
    const int images = int(state.range(0));
    const int videos = int(state.range(1));
    CaptureArchive archive(generatedArchiveOnce(images, videos).root());
    for (auto _ : state) {
        const QList<CaptureArchiveEntry> entries = archive.entries();
        if (entries.size() != images + videos)
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(entries.constData());
    }
}
BENCHMARK(BM_entries)->ArgNames({"images", "videos"})->Args({10000, 0})->Args({9000, 1000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The first listing of a freshly opened archive, the one a user meets after
// start-up: nothing of it is kept from an earlier listing.
void BM_firstEntries(benchmark::State& state)
{
    const int images = int(state.range(0));
    const int videos = int(state.range(1));
    const QString root = generatedArchiveOnce(images, videos).root();
    for (auto _ : state) {
        state.PauseTiming();
        auto archive = std::make_unique<CaptureArchive>(root);
        state.ResumeTiming();
        const QList<CaptureArchiveEntry> entries = archive->entries();
        if (entries.size() != images + videos)
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(entries.constData());
        state.PauseTiming();
        archive.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_firstEntries)->ArgNames({"images", "videos"})->Args({10000, 0})->Args({9000, 1000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// One scan of the root as every listing starts with it, in the same parallel
// parts: the floor of a listing.
void BM_scan(benchmark::State& state)
{
    const QString root = generatedArchiveOnce(int(state.range(0)), int(state.range(1))).root();
    for (auto _ : state) {
        const QList<FolderItem> items = scanFolder(root);
        if (items.isEmpty())
            state.SkipWithError("the root cannot be read");
        benchmark::DoNotOptimize(items.constData());
    }
}
BENCHMARK(BM_scan)->ArgNames({"images", "videos"})->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening an archive: start-up learns which entries it manages, but reads no
// sidecar, size or thumbnail.
void BM_open(benchmark::State& state)
{
    const QString root = generatedArchiveOnce(int(state.range(0)), int(state.range(1))).root();
    for (auto _ : state) {
        const CaptureArchive archive(root);
        benchmark::DoNotOptimize(archive.isBusy());
    }
}
BENCHMARK(BM_open)->ArgNames({"images", "videos"})->Args({9000, 1000})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor of any listing: one unsorted pass of readdir and statx over the
// root, summing the sizes.
void BM_readdirStatx(benchmark::State& state)
{
    const QByteArray root = QFile::encodeName(generatedArchiveOnce(int(state.range(0)), int(state.range(1))).root());
    for (auto _ : state) {
        qint64 total = 0;
        DIR* directory = opendir(root.constData());
        if (!directory) {
            state.SkipWithError("the root cannot be read");
            break;
        }
        while (const dirent* found = readdir(directory)) {
            struct statx status {};
            if (found->d_name[0] != '.'
                && statx(dirfd(directory), found->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &status) == 0)
                total += qint64(status.stx_size);
        }
        closedir(directory);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_readdirStatx)->ArgNames({"images", "videos"})->Args({10000, 0})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A screenshot-like 1920 x 1080 capture: flat areas, frames and text.
DocumentState capture(int variant)
{
    DocumentState state;
    state.id = QStringLiteral("capture-%1").arg(variant);
    state.baseImage = QImage(1920, 1080, QImage::Format_ARGB32);
    state.baseImage.fill(QColor(240, 240, 240));
    QPainter painter(&state.baseImage);
    painter.fillRect(0, 0, 1920, 40, QColor(40, 60, 90 + variant * 20));
    painter.fillRect(0, 40, 300, 1040, QColor(225, 228, 232));
    painter.setPen(Qt::black);
    for (int line = 0; line < 60; ++line)
        painter.drawText(320, 70 + line * 16, QStringLiteral("Zeile %1 der Aufnahme %2: Umsatz, Projekt, Rechnung")
                                                  .arg(line)
                                                  .arg(variant));
    for (int box = 0; box < 12; ++box)
        painter.drawRect(1300 + (box % 3) * 200, 80 + (box / 3) * 220, 180, 200);
    return state;
}

const QList<DocumentState>& captures()
{
    static const QList<DocumentState> list{capture(0), capture(1), capture(2), capture(3)};
    return list;
}

// The save queue against writeProject alone: the same captures, made before
// either is timed, written into a fresh folder of the same disk. Repetitions
// of 100 captures each, so the ratio of the medians resolves a tenth even on
// a shared machine; run with --benchmark_enable_random_interleaving=true so
// both see the same load.
void BM_writeProjectAlone(benchmark::State& state)
{
    captures();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        for (int i = 0; i < Captures; ++i) {
            if (!writeProject(dir.filePath(QStringLiteral("%1.orvanthelix").arg(i)), captures()[i % 4]))
                state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * Captures);
}
BENCHMARK(BM_writeProjectAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9);

// The same captures handed to the archive, until its queue is idle again:
// project file, thumbnail and the atomic publication of both.
void BM_saveQueue(benchmark::State& state)
{
    captures();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto archive = std::make_unique<CaptureArchive>(QFileInfo(dir.path()).canonicalFilePath() + "/archive");
        int failures = 0;
        QObject::connect(archive.get(), &CaptureArchive::failed, [&] { ++failures; });
        QEventLoop loop;
        QObject::connect(archive.get(), &CaptureArchive::idleChanged, &loop, [&](bool idle) {
            if (idle)
                loop.quit();
        });
        state.ResumeTiming();
        for (int i = 0; i < Captures; ++i)
            archive->addImage(captures()[i % 4], 1, QStringLiteral("Firefox"), QStringLiteral("example.org"));
        loop.exec();
        if (failures)
            state.SkipWithError("a write failed");
    }
    state.SetItemsProcessed(state.iterations() * Captures);
}
BENCHMARK(BM_saveQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"first listing of 10,000 images after opening / one scan (goal <= 1.5)",
             "BM_firstEntries/images:10000/videos:0/real_time", "BM_scan/images:10000/videos:0/real_time"},
            {"later listing of 10,000 images / one scan", "BM_entries/images:10000/videos:0/real_time",
                "BM_scan/images:10000/videos:0/real_time"},
            {"one scan / serial readdir and statx", "BM_scan/images:10000/videos:0/real_time",
                "BM_readdirStatx/images:10000/videos:0/real_time"},
            {"opening / entries of 9,000 images and 1,000 videos", "BM_open/images:9000/videos:1000/real_time",
                "BM_entries/images:9000/videos:1000/real_time"},
            {"save queue / writeProject alone (100 captures)", "BM_saveQueue/iterations:1/repeats:9/real_time",
                "BM_writeProjectAlone/iterations:1/repeats:9/real_time"}});
}
