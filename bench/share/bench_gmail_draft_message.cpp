// Writing "draft.eml" for a 25 MB attachment against Base64-encoding the
// same bytes in memory: the message file is the attachment's Base64 text cut
// into lines with a few headers around it, streamed in chunks, so it should
// cost little more than the encoding itself. Each run also reports how far
// its peak resident memory rose (the kernel's high-water mark, reset per
// run): the streamed message keeps that flat, while the in-memory baseline
// holds the file and its Base64 text.

#include "share/GmailDraftMessage.h"
#include "support/BenchmarkRatios.h"
#include "support/PatternFile.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvanthelix;

namespace {

constexpr qint64 kAttachmentSize = kMaxGmailAttachmentBytes;

QString attachmentPath;

void BM_PrepareDraftMessage(benchmark::State& state)
{
    GmailDraftRequest request{attachmentPath, QStringLiteral("Aufnahme.mp4"), QStringLiteral("Orvanthelix: Aufnahme.mp4"),
        QString(), QStringLiteral("someone@example.com")};
    const std::atomic<bool> cancel{false};
    long peak = 0;
    for (auto _ : state) {
        const long start = bench::startPeakUntimed(state);
        PreparedMime mime = prepareGmailDraftMessage(request, cancel);
        if (mime.path.isEmpty())
            state.SkipWithError("no message");
        benchmark::DoNotOptimize(mime.path);
        state.PauseTiming();
        peak += bench::peakGrowthSince(start);
        mime = PreparedMime(); // removes the folder outside the measured time
        state.ResumeTiming();
    }
    bench::reportPeakGrowth(state, peak);
    state.SetBytesProcessed(state.iterations() * kAttachmentSize);
}

void BM_Base64InMemory(benchmark::State& state)
{
    long peak = 0;
    for (auto _ : state) {
        const long start = bench::startPeakUntimed(state);
        QFile file(attachmentPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("unreadable");
        const QByteArray encoded = file.readAll().toBase64();
        benchmark::DoNotOptimize(encoded.constData());
        state.PauseTiming();
        peak += bench::peakGrowthSince(start);
        state.ResumeTiming();
    }
    bench::reportPeakGrowth(state, peak);
    state.SetBytesProcessed(state.iterations() * kAttachmentSize);
}

BENCHMARK(BM_PrepareDraftMessage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Base64InMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    attachmentPath = dir.filePath(QStringLiteral("attachment.mp4"));
    if (!dir.isValid() || !bench::writePatternFile(attachmentPath, kAttachmentSize)) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }
    bench::runBenchmarksWithRatios(argc, argv,
        {{"25 MB attachment: draft.eml written / Base64 in memory (real time)",
            "BM_PrepareDraftMessage/iterations:1/repeats:7/real_time",
            "BM_Base64InMemory/iterations:1/repeats:7/real_time"}});
    return 0;
}
