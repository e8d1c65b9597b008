// Proving a gaming clip equal to its archived copy reads both files whole;
// the check should cost no more than hashing the two files as such.

#include "support/BenchmarkRatios.h"

#include "gaming/ClipVerification.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// 268435456 bytes, a whole multiple of the 1 MiB chunk, so each file takes exactly 256 writes.
constexpr qint64 kClipBytes = qint64(256) << 20;

// A clip and its copy, written once for the whole run.
struct ClipPair {
    ClipPair()
    {
        // Left uninitialised because the loop below sets every byte, with a fixed seed for the
        // same content in each run.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        QRandomGenerator generator(70);
        for (char& byte : chunk)
            byte = char(generator.bounded(256));
        // Both files repeat the same chunk, so they are equal and a comparison cannot stop early
        // at a difference.
        for (const QString& path : {clip, media}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return;
            for (qint64 written = 0; written < kClipBytes; written += chunk.size()) {
                // A short write, as on a full disk, leaves valid false.
                if (file.write(chunk) != chunk.size())
                    return;
            }
        }
        // Read once, so that neither benchmark pays for filling the page cache.
        for (const QString& path : {clip, media}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            while (!file.read(chunk.size()).isEmpty()) {
            }
        }
        // Reached only when both files were written and could be opened again.
        valid = true;
    }

    // Must stay declared before the two paths, whose initialisers call it. Its destructor removes
    // the folder with both files.
    QTemporaryDir folder;
    QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    QString media = folder.filePath(QStringLiteral("media.mp4"));
    bool valid = false;
};

const ClipPair& clipPair()
{
    // Built on the first call, which both benchmarks make before their loop, and shared by all
    // repetitions after that.
    static const ClipPair pair;
    return pair;
}

void BM_clipsMatch(benchmark::State& state)
{
    const ClipPair& pair = clipPair();
    if (!pair.valid) {
        state.SkipWithError("the clips could not be written");
        return;
    }
    for (auto _ : state) {
        if (!clipsMatch(pair.clip, pair.media))
            state.SkipWithError("the copies do not match");
    }
    // Two files of 256 MiB make 512 MiB per iteration.
    state.SetBytesProcessed(state.iterations() * 2 * kClipBytes);
}
BENCHMARK(BM_clipsMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);

// The floor: one streamed SHA-256 pass over each file.
void BM_twoHashPasses(benchmark::State& state)
{
    const ClipPair& pair = clipPair();
    if (!pair.valid) {
        state.SkipWithError("the clips could not be written");
        return;
    }
    for (auto _ : state) {
        QByteArray digests[2];
        int index = 0;
        for (const QString& path : {pair.clip, pair.media}) {
            QFile file(path);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // addData reads the open file to its end in pieces, so the clip is not held in memory
            // as a whole.
            if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
                state.SkipWithError("a clip could not be read");
            digests[index++] = hash.result();
        }
        // Comparing the digests gives this floor the same answer to find as clipsMatch.
        if (digests[0] != digests[1])
            state.SkipWithError("the copies do not match");
    }
    state.SetBytesProcessed(state.iterations() * 2 * kClipBytes);
}
BENCHMARK(BM_twoHashPasses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The names carry the iterations and repetitions from the registrations above, so changing
    // those numbers means changing them here too.
    return bench::runWithRatios(argc, argv,
        {{"clipsMatch / two hash passes (goal <= 1.1)", "BM_clipsMatch/iterations:2/repeats:5/real_time",
            "BM_twoHashPasses/iterations:2/repeats:5/real_time"}});
}
