// The editor window's file tasks against the library calls they wrap:
// reading the largest PNG a document may hold (the limit checks before
// decoding, the document built around the pixels) against the image reader
// alone, and a private recovery copy of a 4K document against a plain
// project write. Each reading benchmark also reports the resident memory it
// added at its peak.

#include "support/BenchmarkRatios.h"
#include "support/PeakMemory.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"

#include "document/ProjectWriter.h"
#include "mainwindow/DocumentFileTasks.h"
#include "mainwindow/RecoveryCopies.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace orvanthelix;

namespace {

const QSize widestImage(32768, 1953);

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// An RGBA PNG of the largest pixel count a document may hold, whose rows
// repeat a screenshot-like run of colours.
const QString& widestPng()
{
    static const QString path = [] {
        QByteArray row(widestImage.width() * 4, '\0');
        for (int x = 0; x < widestImage.width(); ++x) {
            const int band = (x / 97) % 6;
            row[4 * x] = char(40 * band);
            row[4 * x + 1] = char(255 - 30 * band);
            row[4 * x + 2] = char((x / 7) % 5 ? 200 : 20);
            row[4 * x + 3] = char(255);
        }
        const QString file = folder().filePath(QStringLiteral("widest.png"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(test::pngOfRepeatedRow(widestImage.width(), widestImage.height(), 8, 6, row)) <= 0)
            return QString();
        return file;
    }();
    return path;
}

// The largest resident memory the step added, in MiB, over all iterations.
template <typename Step>
void measurePeak(benchmark::State& state, Step step)
{
    long peakKiB = 0;
    for (auto _ : state) {
        const long before = bench::startPeakUntimed(state);
        if (!step()) {
            state.SkipWithError("the picture was not read");
            return;
        }
        peakKiB = std::max(peakKiB, bench::peakGrowthSince(before));
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024.0;
}

void BM_imageReaderRead(benchmark::State& state)
{
    const QString path = widestPng();
    measurePeak(state, [&path] {
        QImageReader reader(path);
        const QImage image = reader.read();
        return image.size() == widestImage;
    });
}
BENCHMARK(BM_imageReaderRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_readDocumentFile(benchmark::State& state)
{
    const QString path = widestPng();
    measurePeak(state, [&path] {
        const LoadResult result = readDocumentFile(path);
        return result.document && result.document->baseImage.size() == widestImage;
    });
}
BENCHMARK(BM_readDocumentFile)->Unit(benchmark::kMillisecond)->UseRealTime();

const DocumentState& fourKDocument()
{
    static const DocumentState document = test::documentOf(test::sampleCapture(QSize(3840, 2160)));
    return document;
}

void BM_writeProject(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("plain.orvanthelix"));
    for (auto _ : state) {
        if (!writeProject(path, fourKDocument()))
            state.SkipWithError("the project was not written");
    }
}
BENCHMARK(BM_writeProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_writeRecoveryCopy(benchmark::State& state)
{
    const QString path = recoveryFolder(folder().path()) + QStringLiteral("/0123456789abcdef0123456789abcdef.orvanthelix");
    for (auto _ : state) {
        if (!writeRecoveryCopy(path, fourKDocument()).ok)
            state.SkipWithError("the copy was not written");
    }
}
BENCHMARK(BM_writeRecoveryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);
    // As the program runs: a read beyond this is refused, not measured.
    QImageReader::setAllocationLimit(256);
    if (widestPng().isEmpty()) {
        std::fprintf(stderr, "the test picture could not be written\n");
        return 1;
    }
    bench::runBenchmarksWithRatios(argc, argv, {
        {"readDocumentFile / QImageReader::read (32768 x 1953 PNG)", "BM_readDocumentFile/real_time",
            "BM_imageReaderRead/real_time"},
        {"recovery copy / writeProject (3840 x 2160)", "BM_writeRecoveryCopy/real_time", "BM_writeProject/real_time"},
    });
    return 0;
}
