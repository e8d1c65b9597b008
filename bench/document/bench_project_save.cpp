#include "support/BenchmarkRatios.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "ProjectFixtures.h"

#include "document/PngCodec.h"
#include "document/ProjectWriter.h"

#include <QTemporaryDir>

// Saving the project of an opaque 4K screenshot against encoding that
// screenshot alone. The project stores the picture as 8-bit RGBA, so two
// baselines: the screenshot as captured (RGB32, which Qt writes as a
// 3-channel PNG) and the same RGBA picture the project stores (4 channels,
// the same PNG bytes as the project's member). The CPU column is the whole
// process's, helpers included.

using namespace orvanthelix;

namespace {

const DocumentState& captureDocument()
{
    static const DocumentState state = test::documentOf(test::sampleCapture(QSize(3840, 2160)));
    return state;
}

void BM_saveProject(benchmark::State& run)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.orvanthelix"));
    const DocumentState& document = captureDocument(); // drawn before the timing
    for (auto _ : run) {
        if (!writeProject(path, document))
            run.SkipWithError("save failed");
    }
}

void BM_encodeProject(benchmark::State& run)
{
    const DocumentState& document = captureDocument();
    QByteArray bytes;
    for (auto _ : run) {
        bytes = encodeProject(document);
        if (bytes.isEmpty())
            run.SkipWithError("encode failed");
        benchmark::DoNotOptimize(bytes.constData());
    }
    // The stored picture is the RGBA baseline's PNG, byte for byte.
    if (test::zipMember(bytes, QStringLiteral("raster/original.png"))
        != test::encodedImage(plainRgbaCopy(document.baseImage)))
        run.SkipWithError("the stored picture differs from Qt's PNG of its RGBA copy");
}

void encodeEach(benchmark::State& run, const QImage& image)
{
    for (auto _ : run) {
        const QByteArray png = test::encodedImage(image);
        if (png.isEmpty())
            run.SkipWithError("encode failed");
        benchmark::DoNotOptimize(png.constData());
    }
}

// The screenshot as captured, written by Qt's PNG writer.
void BM_bareEncodeRgb32(benchmark::State& run)
{
    encodeEach(run, captureDocument().baseImage);
}

// The RGBA picture the project stores, converted beforehand.
void BM_bareEncodeRgba(benchmark::State& run)
{
    encodeEach(run, plainRgbaCopy(captureDocument().baseImage));
}

BENCHMARK(BM_saveProject)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_encodeProject)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_bareEncodeRgb32)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_bareEncodeRgba)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return orvanthelix::bench::runWithRatios(argc, argv, {
        {"project save 4K capture / bare encode as captured (goal <= 1.10)",
            "BM_saveProject/process_time/real_time", "BM_bareEncodeRgb32/process_time/real_time"},
        {"project save 4K capture / bare encode of its RGBA copy",
            "BM_saveProject/process_time/real_time", "BM_bareEncodeRgba/process_time/real_time"},
        {"project bytes in memory / bare encode as captured",
            "BM_encodeProject/process_time/real_time", "BM_bareEncodeRgb32/process_time/real_time"},
        {"project bytes in memory / bare encode of its RGBA copy",
            "BM_encodeProject/process_time/real_time", "BM_bareEncodeRgba/process_time/real_time"},
        {"bare encode of the RGBA copy / bare encode as captured",
            "BM_bareEncodeRgba/process_time/real_time", "BM_bareEncodeRgb32/process_time/real_time"},
    });
}
