// The cost of the live object preview on a 4K document with 200 objects: the
// first preview of a drag and the pool's render over the cached base against
// the whole reduced composite,
// and what the user-interface thread spends per preview (the request on a
// pointer move and taking the result back) against one full-size render.

#include "support/BenchmarkRatios.h"

#include "MixedObjects.h"
#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "editor/EditorView.h"
#include "editor/PreviewRendering.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
constexpr int objectCount = 200;
// The dragged object, topmost, where the canvas finds it.
const QRectF draggedBox(1800, 1000, 240, 160);

DocumentState benchDocument()
{
    DocumentState state;
    state.id = QStringLiteral("bench");
    state.baseImage = QImage(documentSize, QImage::Format_ARGB32);
    state.baseImage.fill(QColor(235, 240, 245));
    state.annotations = bench::mixedObjects(documentSize, objectCount - 1);
    Annotation dragged;
    dragged.id = QStringLiteral("dragged");
    dragged.bounds = draggedBox;
    dragged.fill = QColor(40, 120, 220);
    dragged.canvasOverlay = true;
    state.annotations << dragged;
    state.background.enabled = true;
    return state;
}

void BM_renderDocument(benchmark::State& state)
{
    const DocumentState document = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderDocument(document));
}
BENCHMARK(BM_renderDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dragged object that is not in the document makes every preview a full one.
void BM_previewFullPath(benchmark::State& state)
{
    const DocumentState document = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAnnotationPreview(document, QStringLiteral("elsewhere"), QImage()));
}
BENCHMARK(BM_previewFullPath)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_previewOverCachedBase(benchmark::State& state)
{
    DocumentState document = benchDocument();
    const QImage base = renderAnnotationPreview(document, QStringLiteral("dragged"), QImage()).base;
    if (base.isNull())
        state.SkipWithError("no base was built");
    bool flip = false;
    for (auto _ : state) {
        // Every pointer move gives the dragged object a new place.
        flip = !flip;
        document.annotations.last().bounds = draggedBox.translated(flip ? 12 : 0, 0);
        benchmark::DoNotOptimize(renderAnnotationPreview(document, QStringLiteral("dragged"), base));
    }
}
BENCHMARK(BM_previewOverCachedBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first preview of a drag, which builds the base below the dragged object.
void BM_firstPreview(benchmark::State& state)
{
    DocumentState document = benchDocument();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        document.annotations.last().bounds = draggedBox.translated(flip ? 12 : 0, 0);
        benchmark::DoNotOptimize(renderAnnotationPreview(document, QStringLiteral("dragged"), QImage()));
    }
}
BENCHMARK(BM_firstPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// A canvas in the middle of a move of the topmost object.
struct DraggingCanvas {
    DraggingCanvas()
        : view(document)
    {
        QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
            std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
        });
        loaded = document.setState(benchDocument());
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1600, 900);
        view.show();
        view.fitToWindow();
        // The coalescing timer fires at the next pass of the event loop.
        for (QTimer* timer : view.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            if (timer->objectName().isEmpty())
                coalescing = timer;
        }
        if (coalescing)
            coalescing->setInterval(0);
        QObject::connect(&view, &EditorView::annotationPreviewDisplayed, [this] { ++displayed; });
        const QPoint grip = view.mapFromScene(draggedBox.center());
        send(QEvent::MouseMove, grip, Qt::NoButton);
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        dragging = view.currentInteractionMode() == EditorView::Move;
    }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress || dragging ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), button, held, {});
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Starts the render of the last request and waits until it is done.
    void renderOnPool()
    {
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
    }

    Document document;
    EditorView view;
    QTimer* coalescing = nullptr;
    int displayed = 0;
    bool loaded = false;
    bool dragging = false;
};

void BM_previewOnUserInterfaceThread(benchmark::State& state)
{
    DraggingCanvas canvas;
    if (!canvas.loaded || !canvas.dragging || !canvas.coalescing)
        state.SkipWithError("the drag did not start");
    const QPoint grip = canvas.view.mapFromScene(draggedBox.center());
    // The first render builds the base that the drag keeps.
    canvas.send(QEvent::MouseMove, grip + QPoint(5, 0), Qt::NoButton);
    canvas.renderOnPool();
    QCoreApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        canvas.send(QEvent::MouseMove, grip + QPoint(flip ? 10 : 5, 0), Qt::NoButton);
        state.PauseTiming();
        canvas.renderOnPool();
        state.ResumeTiming();
        // Only the result comes back here; the repaint it asks for follows below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (canvas.displayed < int(state.iterations()))
        state.SkipWithError("a preview was not shown");
}
BENCHMARK(BM_previewOnUserInterfaceThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv, {
        {"preview over the cached base / full preview (goal <= 0.2)", "BM_previewOverCachedBase/real_time",
            "BM_previewFullPath/real_time"},
        {"first preview of a drag over the canvas / renderDocument", "BM_firstPreview/real_time",
            "BM_renderDocument/real_time"},
        {"user-interface thread per preview / renderDocument (goal <= 0.1)",
            "BM_previewOnUserInterfaceThread/real_time", "BM_renderDocument/real_time"},
    });
    return 0;
}
