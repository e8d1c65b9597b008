#include "support/BenchmarkRatios.h"

#include "ImageFixtures.h"

#include "document/AnnotationRenderer.h"
#include "document/Dimension.h"
#include "document/DocumentRenderer.h"
#include "document/DocumentValidation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>

#include <cstdio>
#include <cstring>

using namespace orvanthelix;

namespace {

const QSize captureSize(3840, 2160);

// 200 objects: every arrow head (straight, double and curved), text, steps,
// dimensions, shapes, highlights, a spotlight and 20 area effects of which 5
// are rotated.
DocumentState benchDocument(bool withObjects, bool withBackground)
{
    DocumentState state;
    state.id = QStringLiteral("bench");
    state.baseImage = test::sampleCapture(captureSize);
    state.background.enabled = withBackground;
    state.background.kind = BackgroundGradient;
    state.background.shadow = 35;
    if (!withObjects)
        return state;

    int serial = 0;
    const auto add = [&](Annotation object) {
        object.id = QStringLiteral("object-%1").arg(++serial);
        if (object.bounds.isEmpty())
            object.bounds = QPolygonF(object.points).boundingRect().adjusted(-1, -1, 1, 1);
        state.annotations.append(object);
    };
    // Spread objects over a 10 x 8 grid of 384 x 270 cells.
    const auto cell = [](int i) { return QPointF(20 + (i % 10) * 384, 20 + ((i / 10) % 8) * 270); };

    const int areaKinds[] = {AnnotationPixelate, AnnotationBlur, AnnotationBlurSmooth, AnnotationRedaction};
    for (int i = 0; i < 20; ++i) {
        Annotation area;
        area.kind = areaKinds[i % 4];
        area.bounds = QRectF(cell(i * 4), QSizeF(320, 70));
        area.fill = Qt::black;
        area.rotationDegrees = i % 4 != 3 && i % 3 == 0 ? 20 : 0; // filters 0, 6, 9, 12 and 18
        add(area);
    }

    Annotation spotlight;
    spotlight.kind = AnnotationSpotlight;
    spotlight.bounds = QRectF(900, 500, 1400, 700);
    spotlight.opacity = 0.55;
    add(spotlight);

    for (int i = 0; serial < 200; ++i) {
        const QPointF at = cell(i * 7 + 3);
        Annotation object;
        switch (i % 9) {
        case 0:
        case 1:
        case 2: {
            object.kind = AnnotationArrow;
            object.strokeWidth = 6;
            object.arrowHeadStyle = i % 4;
            object.doubleHeaded = i % 5 == 0;
            object.curvedArrow = i % 3 == 0;
            object.points = object.curvedArrow
                ? QList<QPointF>{at, at + QPointF(300, 150), at + QPointF(250, -20)}
                : QList<QPointF>{at, at + QPointF(280, 180)};
            break;
        }
        case 3:
            object.kind = AnnotationText;
            object.bounds = QRectF(at, QSizeF(340, 120));
            object.text = QStringLiteral("Hier klicken, um den Bericht %1 zu öffnen").arg(i);
            object.fontSize = 28;
            object.lineHeight = i % 2 ? 100 : 140;
            break;
        case 4:
            object.kind = AnnotationStep;
            object.bounds = QRectF(at, QSizeF(56, 56));
            object.sequenceValue = i;
            object.stepAppearance = i % 3;
            object.fill = QColor(0xdc, 0x35, 0x45);
            object.stroke = Qt::white;
            break;
        case 5:
            object.kind = i % 2 ? AnnotationRectangle : AnnotationEllipse;
            object.bounds = QRectF(at, QSizeF(260, 140));
            object.strokeWidth = 5;
            break;
        case 6:
            object.kind = AnnotationHighlight;
            object.bounds = QRectF(at, QSizeF(300, 36));
            if (i % 2)
                object.points = {at, at + QPointF(150, 4), at + QPointF(300, 0)};
            object.strokeWidth = 28;
            object.opacity = 0.5;
            break;
        case 7:
            object.kind = AnnotationLine;
            object.points = {at, at + QPointF(120, 60), at + QPointF(240, 0), at + QPointF(320, 90)};
            object.strokeWidth = 4;
            break;
        default:
            object.kind = AnnotationDimension;
            object.points = {at, at + QPointF(320, 0), at + QPointF(0, -30)};
            object.dimensionStyle = i % 2;
            object.labelBackgroundEnabled = i % 4 == 0;
            object.fontSize = 22;
            object.strokeWidth = 2;
            object.text = QStringLiteral("%1 px").arg(320 + i);
            object.bounds = dimensionOutline(object).boundingRect();
            break;
        }
        add(object);
    }
    return state;
}

// picture with every pixel changed in a way the render before did not see.
QImage withEveryPixelChanged(const QImage& picture, quint32 edit)
{
    QImage changed = picture.copy();
    const int width = changed.width();
    for (int y = 0; y < changed.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(changed.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] ^= edit % 255 + 1;
    }
    return changed;
}

void requireValid(benchmark::State& state, const DocumentState& document)
{
    QString error;
    if (!validateDocumentState(document, &error))
        state.SkipWithError(qPrintable(error));
}

// One render inside a benchmark's loop.
void render(benchmark::State& state, const DocumentState& document, RenderRoute route = RenderRoute::Shortcuts)
{
    QImage rendered = renderDocument(document, nullptr, route);
    if (rendered.isNull())
        state.SkipWithError("render failed");
    benchmark::DoNotOptimize(rendered.constBits());
}

void BM_drawBaseImage(benchmark::State& state)
{
    const QImage base = test::sampleCapture(captureSize);
    for (auto _ : state) {
        QImage canvas(base.size(), QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.drawImage(canvas.rect(), base);
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_drawBaseImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_renderDocument(benchmark::State& state)
{
    const DocumentState document = benchDocument(state.range(0) != 0, state.range(1) != 0);
    requireValid(state, document);
    for (auto _ : state)
        render(state, document);
}
BENCHMARK(BM_renderDocument)->ArgNames({"objects", "background"})
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's case: the document again after one edit, a text object in
// the middle of the list moved by a fraction of a pixel, so that it and the
// objects over it are painted and the rest comes from the render before.
void BM_renderDocumentAfterEdit(benchmark::State& state)
{
    DocumentState document = benchDocument(true, true);
    requireValid(state, document);
    qsizetype edited = document.annotations.size() / 2;
    while (document.annotations[edited].kind != AnnotationText)
        ++edited;
    const QRectF bounds = document.annotations[edited].bounds;
    int edit = 0;
    for (auto _ : state) {
        document.annotations[edited].bounds = bounds.translated(0.01 * (++edit % 5000), 0);
        render(state, document);
    }
}
BENCHMARK(BM_renderDocumentAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document rendered for the first time: every pixel of the picture and the
// background's glow differ from every render before, so nothing kept fits.
void BM_renderDocumentFirstTime(benchmark::State& state)
{
    DocumentState document = benchDocument(true, true);
    requireValid(state, document);
    const QImage base = document.baseImage;
    // Counted on over the repetitions, which would find the pictures of the
    // first one kept.
    static quint32 edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.baseImage = withEveryPixelChanged(base, ++edit);
        document.background.color3 = QColor::fromRgb(0xff000000u | edit);
        state.ResumeTiming();
        render(state, document);
    }
}
BENCHMARK(BM_renderDocumentFirstTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document of objects never rendered before: every object moved by a
// fraction of a pixel and every pixel changed, so nothing kept fits and the
// ink of every text, step number and dimension label is measured afresh.
void BM_renderDocumentNewObjects(benchmark::State& state)
{
    DocumentState document = benchDocument(true, true);
    requireValid(state, document);
    const DocumentState original = document;
    static quint32 edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.baseImage = withEveryPixelChanged(original.baseImage, ++edit);
        document.background.color3 = QColor::fromRgb(0xff000000u | edit);
        const QPointF shift(0.001 * (edit % 5000), 0);
        for (qsizetype i = 0; i < document.annotations.size(); ++i) {
            Annotation& object = document.annotations[i];
            object.bounds = original.annotations[i].bounds.translated(shift);
            for (qsizetype p = 0; p < object.points.size(); ++p)
                object.points[p] = original.annotations[i].points[p] + shift;
        }
        state.ResumeTiming();
        render(state, document);
    }
}
BENCHMARK(BM_renderDocumentNewObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// 25 markers drawn as zigzags of 24 points, multiplied onto the picture,
// every fifth rotated: each stroke costs Qt's rasteriser some 10 ms however
// little it covers. Painted on new pixels every time, so nothing kept fits;
// route 1 is the straight way.
void BM_renderZigzagMarkers(benchmark::State& state)
{
    QList<Annotation> markers;
    for (int i = 0; i < 25; ++i) {
        Annotation marker;
        marker.id = QStringLiteral("marker-%1").arg(i);
        marker.kind = AnnotationHighlight;
        const QPointF origin(40 + (i % 5) * 740, 40 + (i / 5) * 420);
        for (int p = 0; p < 24; ++p)
            marker.points << origin + QPointF(280.0 * p / 23, (p % 2) * 260);
        marker.bounds = QPolygonF(marker.points).boundingRect();
        marker.fill = QColor(255, 225, 0);
        marker.rotationDegrees = i % 5 == 0 ? 30 : 0;
        markers.append(marker);
    }
    const RenderRoute route = state.range(0) != 0 ? RenderRoute::Straight : RenderRoute::Shortcuts;
    // Opaque ARGB32, as the document renderer's canvas.
    QImage picture = test::sampleCapture(captureSize).convertToFormat(QImage::Format_ARGB32);
    quint32 edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage base = withEveryPixelChanged(picture, ++edit);
        state.ResumeTiming();
        QImage rendered = renderAnnotations(std::move(base), markers, QTransform(), route);
        if (rendered.isNull())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(rendered.constBits());
    }
}
BENCHMARK(BM_renderZigzagMarkers)->ArgName("straight")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same document the straight way, which gives the same bytes.
void BM_renderDocumentStraight(benchmark::State& state)
{
    const DocumentState document = benchDocument(true, true);
    requireValid(state, document);
    for (auto _ : state)
        render(state, document, RenderRoute::Straight);
}
BENCHMARK(BM_renderDocumentStraight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first render a user meets: the 4K document of 200 objects in a process
// that has rendered nothing yet, each iteration a new process of this program
// (kFirstRenderOption), which times the render itself.
constexpr const char* kFirstRenderOption = "--first-render";

void BM_firstRenderInFreshProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFirstRenderOption)});
        bool parsed = false;
        const double ms = child.waitForFinished(60000) && child.exitCode() == 0
            ? child.readAllStandardOutput().trimmed().toDouble(&parsed) : 0;
        if (!parsed) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_firstRenderInFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int firstRender(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const DocumentState document = benchDocument(true, true);
    QElapsedTimer timer;
    timer.start();
    const QImage rendered = renderDocument(document);
    const qint64 ns = timer.nsecsElapsed();
    if (rendered.isNull())
        return 1;
    std::printf("%.3f\n", ns / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kFirstRenderOption) == 0)
        return firstRender(argc, argv);
    return orvanthelix::bench::runWithRatios(argc, argv, {
        {"first render in a fresh process / first time in a warm process",
            "BM_firstRenderInFreshProcess/iterations:3/manual_time", "BM_renderDocumentFirstTime/real_time"},
        {"renderDocument 4K, 200 objects, background / the straight way",
            "BM_renderDocument/objects:1/background:1/real_time", "BM_renderDocumentStraight/real_time"},
        {"renderDocument 4K, 200 objects, background, after one edit / the straight way",
            "BM_renderDocumentAfterEdit/real_time", "BM_renderDocumentStraight/real_time"},
        {"renderDocument 4K, 200 objects, background, first time / the straight way",
            "BM_renderDocumentFirstTime/real_time", "BM_renderDocumentStraight/real_time"},
        {"renderDocument 4K, 200 objects never rendered before / the straight way",
            "BM_renderDocumentNewObjects/real_time", "BM_renderDocumentStraight/real_time"},
        {"25 zigzag markers on 4K, first time / the straight way", "BM_renderZigzagMarkers/straight:0/real_time",
            "BM_renderZigzagMarkers/straight:1/real_time"},
        {"renderDocument 4K, 200 objects, background / drawing the base image",
            "BM_renderDocument/objects:1/background:1/real_time", "BM_drawBaseImage/real_time"},
        {"renderDocument 4K, no objects, no background / drawing the base image",
            "BM_renderDocument/objects:0/background:0/real_time", "BM_drawBaseImage/real_time"},
    });
}

