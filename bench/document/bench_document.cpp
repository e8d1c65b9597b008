/*
 * Times blurring, background rendering and validation, each at a small and a large setting, to
 * show how the cost grows. Inputs are built before the timed loop, so the loops hold just the call
 * under test and, where there is one, its check. A failed check marks the run with SkipWithError.
 * main then hands pairs of benchmark names to runWithRatios, so those names must match the
 * registrations.
 */
#include "support/BenchmarkRatios.h"

#include "ImageFixtures.h"

#include "document/BackgroundRenderer.h"
#include "document/DocumentValidation.h"
#include "document/ImageFilters.h"

using namespace orvanthelix;

namespace {

// Converts up front, so the format change stays out of the timed loops of both callers.
QImage noise(QSize size)
{
    return test::noiseImage(size, 42).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BM_boxBlur(benchmark::State& state)
{
    const QImage image = noise(QSize(3840, 2160));
    const int radius = int(state.range(0));
    for (auto _ : state) {
        QImage blurred = boxBlur(image, radius);
        benchmark::DoNotOptimize(blurred.constBits());
    }
}
BENCHMARK(BM_boxBlur)->ArgName("radius")->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas is the picture plus the default padding of 64 on each side.
void BM_renderBackground(benchmark::State& state)
{
    const QSize canvas(int(state.range(0)), int(state.range(1)));
    // 1920x1080 gives a 1792x952 picture; 64 on each side brings it back to the canvas size that
    // the check in the loop compares.
    const QImage picture = noise(canvas - QSize(128, 128));
    BackgroundStyle style;
    style.enabled = true;
    style.shadow = 35;
    for (auto _ : state) {
        QImage composed = renderBackground(picture, style);
        if (composed.size() != canvas)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(composed.constBits());
    }
}
BENCHMARK(BM_renderBackground)->ArgNames({"width", "height"})->Args({1920, 1080})->Args({8000, 7800})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A document of the given number of mixed objects, each one valid.
DocumentState documentWith(int count)
{
    DocumentState document;
    document.id = QStringLiteral("bench");
    document.baseImage = QImage(1920, 1080, QImage::Format_ARGB32);
    document.background.enabled = true;
    for (int i = 0; i < count; ++i) {
        Annotation object;
        object.id = QStringLiteral("object-%1").arg(i);
        object.kind = i % 3 == 0 ? AnnotationArrow : i % 3 == 1 ? AnnotationText : AnnotationRectangle;
        // Wrapping keeps the objects inside the picture: at most 1899 + 20 = 1919 across and 999 +
        // 20 = 1019 down.
        object.bounds = QRectF(i % 1900, i % 1000, 20, 20);
        if (object.kind == AnnotationArrow)
            object.points = {QPointF(i % 1900, 10), QPointF(30, i % 1000)};
        if (object.kind == AnnotationText)
            object.text = QStringLiteral("Beschriftung %1").arg(i);
        document.annotations.append(object);
    }
    return document;
}

void BM_validateDocumentState(benchmark::State& state)
{
    const DocumentState document = documentWith(int(state.range(0)));
    for (auto _ : state) {
        if (!validateDocumentState(document))
            state.SkipWithError("document refused");
    }
}
// main looks the larger run up as objects:10000, so the name there must follow maxDocumentObjects.
BENCHMARK(BM_validateDocumentState)->ArgName("objects")->Arg(100)->Arg(maxDocumentObjects)
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // 62,400,000 / 2,073,600 pixels, about 30.1, so a cost that grows in step with the canvas
    // gives a ratio near 1.
    const double pixelRatio = (8000.0 * 7800.0) / (1920.0 * 1080.0);
    return orvanthelix::bench::runWithRatios(argc, argv, {
        {"boxBlur 3840x2160: radius 1024 / radius 1 (target <= 1.5)",
            "BM_boxBlur/radius:1024/real_time", "BM_boxBlur/radius:1/real_time"},
        {"renderBackground: 8000x7800 / 1920x1080 per canvas pixel",
            "BM_renderBackground/width:8000/height:7800/real_time",
            "BM_renderBackground/width:1920/height:1080/real_time", pixelRatio},
        {"validateDocumentState: 10,000 / 100 objects per object (linear: ~1)",
            "BM_validateDocumentState/objects:10000/real_time", "BM_validateDocumentState/objects:100/real_time", 100},
    });
}
