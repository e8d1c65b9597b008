// The cost of one mouse move over the canvas: the hit test of every object
// plus the hover update, on a 4K document.

#include "support/BenchmarkRatios.h"

#include "document/Document.h"
#include "editor/AnnotationHitTester.h"
#include "editor/EditorView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>

#include <memory>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);

// Objects of eight kinds spread over the picture, every fifth one rotated.
QList<Annotation> mixedObjects(int count)
{
    QRandomGenerator random(7);
    const auto coordinate = [&](int limit) { return random.bounded(limit); };
    const int kinds[] = {AnnotationRectangle, AnnotationEllipse, AnnotationLine, AnnotationArrow, AnnotationText,
        AnnotationStep, AnnotationHighlight, AnnotationRedaction};
    QList<Annotation> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        Annotation object;
        object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        object.kind = kinds[i % 8];
        const QPointF origin(coordinate(documentSize.width() - 300), coordinate(documentSize.height() - 300));
        const QSizeF size(20 + coordinate(280), 20 + coordinate(280));
        object.bounds = QRectF(origin, size);
        if (object.kind == AnnotationLine || object.kind == AnnotationArrow) {
            object.points = {origin, origin + QPointF(size.width(), size.height())};
        } else if (object.kind == AnnotationHighlight) {
            for (int p = 0; p < 24; ++p)
                object.points << origin + QPointF(size.width() * p / 23, (p % 2) * size.height());
            object.fill = QColor(255, 225, 0);
        } else if (object.kind == AnnotationRedaction) {
            object.fill = QColor(Qt::black);
        } else if (object.kind == AnnotationText) {
            object.text = QStringLiteral("Hinweis %1").arg(i);
        }
        if (object.kind == AnnotationLine || object.kind == AnnotationArrow || object.kind == AnnotationHighlight)
            object.bounds = EditorView::pointsBounds(object.points);
        if (i % 5 == 0)
            object.rotationDegrees = 30;
        objects << object;
    }
    return objects;
}

struct Canvas {
    explicit Canvas(int count)
        : view(document)
    {
        DocumentState state;
        state.id = QStringLiteral("bench");
        state.baseImage = QImage(documentSize, QImage::Format_ARGB32);
        state.baseImage.fill(Qt::white);
        state.annotations = mixedObjects(count);
        QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
            std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
        });
        loaded = document.setState(state);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1600, 900);
        view.show();
        view.fitToWindow();
        QRandomGenerator random(11);
        for (int i = 0; i < 512; ++i)
            positions << QPoint(random.bounded(1600), random.bounded(900));
    }

    void moveTo(QPoint pos)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    Document document;
    EditorView view;
    QList<QPoint> positions;
    bool loaded = false;
};

void BM_hoverMove(benchmark::State& state)
{
    Canvas canvas(int(state.range(0)));
    if (!canvas.loaded)
        state.SkipWithError("the document was refused");
    qsizetype next = 0;
    for (auto _ : state) {
        canvas.moveTo(canvas.positions.at(next));
        next = (next + 1) % canvas.positions.size();
    }
}
BENCHMARK(BM_hoverMove)->ArgName("objects")->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_annotationAt(benchmark::State& state)
{
    Canvas canvas(int(state.range(0)));
    if (!canvas.loaded)
        state.SkipWithError("the document was refused");
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas.view.annotationAt(canvas.view.viewportToImage(canvas.positions.at(next))));
        next = (next + 1) % canvas.positions.size();
    }
}
BENCHMARK(BM_annotationAt)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The first hit test after a document change reconciles the kept geometry.
void BM_hitTestAfterChange(benchmark::State& state)
{
    const QList<Annotation> before = mixedObjects(int(state.range(0)));
    QList<Annotation> after = before;
    after[0].bounds.translate(5, 5);
    AnnotationHitTester tester;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(tester.topmostAt(flip ? after : before, QPointF(1000, 1000), 14, {}));
    }
}
BENCHMARK(BM_hitTestAfterChange)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    orvanthelix::bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    orvanthelix::bench::runBenchmarksWithRatios(argc, argv, {
        {"hover move, 1000 objects / empty document", "BM_hoverMove/objects:1000/real_time",
            "BM_hoverMove/objects:0/real_time"},
        {"hover move, 10000 / 1000 objects", "BM_hoverMove/objects:10000/real_time",
            "BM_hoverMove/objects:1000/real_time"},
        {"hit test after a change / hover move, 10000 objects", "BM_hitTestAfterChange/objects:10000/real_time",
            "BM_hoverMove/objects:10000/real_time"},
    });
    return 0;
}
