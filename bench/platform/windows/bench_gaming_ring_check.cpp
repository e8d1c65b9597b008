// The gaming recorder's check every 250 ms touches the session folder: it
// reads the segment list (unchanged most of the time), prunes the history
// and walks the folder for the storage limit. Over the folder of a long run
// (a list of 1024 lines, 900 segments and 900 sound chunks kept) that
// should cost little more than one recursive listing of the folder with its
// files' sizes, which the storage limit needs anyway.

#include "support/BenchmarkRatios.h"

#include "platform/windows/GamingRingHistory.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace orvanthelix;
using windows::RingHistory;

namespace {

constexpr int kListLines = 1024;
constexpr int kSoundChunks = 900;
constexpr int kHistorySeconds = 1800;
constexpr double kAvailableSeconds = 2 * kListLines;
constexpr qint64 kSessionStartUs = 1798761600000000;

bool writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A session folder 34 minutes into a run that keeps 30 minutes: the list
// names 1024 segments, the older of which are pruned already.
struct RunFolder {
    RunFolder()
    {
        QByteArray list;
        for (int i = 0; i < kListLines; ++i) {
            const QString name = QStringLiteral("ring-%1.mp4").arg(i, 9, 10, QLatin1Char('0'));
            list += QStringLiteral("%1,%2.000000,%3.000000\n").arg(name).arg(2 * i).arg(2 * i + 2).toUtf8();
            if (!writeFile(folder.filePath(name), 1 << 20))
                return;
        }
        QList<windows::SystemAudioSegment> chunks;
        for (int i = 0; i < kSoundChunks; ++i) {
            const QString path = folder.filePath(QStringLiteral("audio-%1.wav").arg(i, 9, 10, QLatin1Char('0')));
            if (!writeFile(path, 384044))
                return;
            const qint64 startUs = kSessionStartUs + qint64(2 * (kListLines - kSoundChunks + i)) * 1000000;
            chunks.append({path, startUs, startUs + 2000000});
        }
        QFile segments(folder.filePath(QStringLiteral("segments.csv")));
        if (!writeFile(folder.filePath(QStringLiteral("owner.txt")), 30) || !segments.open(QIODevice::WriteOnly)
            || segments.write(list) != list.size())
            return;
        segments.close();
        history.addAudioChunks(chunks, kSessionStartUs);
        if (history.readSegmentList(folder.path()) != windows::RingHistoryError::None)
            return;
        history.prune(history.pruneCutoff(kAvailableSeconds, true, kHistorySeconds, false, {}));
        valid = history.audioChunks().size() == kSoundChunks && history.videoSegments().size() > kSoundChunks;
    }

    QTemporaryDir folder;
    RingHistory history;
    bool valid = false;
};

RunFolder& runFolder()
{
    static RunFolder folder;
    return folder;
}

void BM_ringCheck(benchmark::State& state)
{
    RunFolder& run = runFolder();
    if (!run.valid) {
        state.SkipWithError("the folder could not be made");
        return;
    }
    for (auto _ : state) {
        // What the check does with the folder when ffmpeg has added nothing.
        if (run.history.readSegmentList(run.folder.path()) != windows::RingHistoryError::None)
            state.SkipWithError("the list was read again");
        run.history.prune(run.history.pruneCutoff(kAvailableSeconds, true, kHistorySeconds, false, {}));
        if (!run.history.withinStorageBudget(run.folder.path()))
            state.SkipWithError("over the budget");
    }
}
BENCHMARK(BM_ringCheck)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

// The floor: one recursive listing of the folder with the size of each file.
void BM_folderListing(benchmark::State& state)
{
    RunFolder& run = runFolder();
    if (!run.valid) {
        state.SkipWithError("the folder could not be made");
        return;
    }
    for (auto _ : state) {
        qint64 total = 0;
        QDirIterator entries(run.folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            entries.next();
            total += entries.fileInfo().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_folderListing)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"ring check / one recursive listing (goal <= 1.5)", "BM_ringCheck/repeats:9/real_time",
            "BM_folderListing/repeats:9/real_time"}});
}
