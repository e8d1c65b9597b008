// The cost of one mouse move over the canvas: the hit test of every object,
// the hover update and the repaint it causes, on a 4K document.

#include "support/BenchmarkRatios.h"

#include "MixedObjects.h"

#include "document/Document.h"
#include "editor/AnnotationHitTester.h"
#include "editor/EditorView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWindow>

#include <cstdio>

#include <memory>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);

struct Canvas {
    // Returns only when the picture is on screen or the wait has run out, so that the benchmarks
    // do not time the first render. They have to check ready or loaded before they measure.
    explicit Canvas(int count)
        : view(document)
    {
        DocumentState state;
        state.id = QStringLiteral("bench");
        state.baseImage = QImage(documentSize, QImage::Format_ARGB32);
        state.baseImage.fill(Qt::white);
        state.annotations = bench::mixedObjects(documentSize, count);
        QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
            std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
        });
        loaded = document.setState(state);
        // Without a frame the viewport is not narrowed by a border, and the positions drawn below,
        // up to 1599 x 899, refer to the size set here.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1600, 900);
        view.show();
        view.fitToWindow();
        // Installed before the wait, so the first paints are counted as well; a benchmark
        // therefore takes the difference from its own starting count.
        view.viewport()->installEventFilter(&paints);
        // Nothing is painted before the window is exposed, and the picture
        // comes from the pool.
        QElapsedTimer clock;
        clock.start();
        // The window handle can be null until the window has been created, so it is tested first.
        // The limit of 120 seconds ends the wait if the picture never comes.
        while ((!view.windowHandle() || !view.windowHandle()->isExposed() || view.isDocumentDisplayPending())
            && clock.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The loop also ends on timeout, so the conditions are tested once more.
        ready = loaded && view.windowHandle() && view.windowHandle()->isExposed() && !view.isDocumentDisplayPending();
        QCoreApplication::processEvents();
        // A fixed seed gives the same 512 positions for every object count, so the runs compare
        // like with like.
        QRandomGenerator random(11);
        for (int i = 0; i < 512; ++i)
            positions << QPoint(random.bounded(1600), random.bounded(900));
    }

    void moveTo(QPoint pos)
    {
        // No button is held, which makes this a hover and not a drag. sendEvent handles the move
        // before it returns, so the event can live on the stack.
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    // Counts the paint events of the viewport.
    struct PaintCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            // Passes the event on; returning true would keep the viewport from painting.
            return false;
        }
        int count = 0;
    };

    Document document;
    EditorView view;
    // Declared after view and so destroyed before it; Qt drops a destroyed event filter by itself.
    PaintCounter paints;
    QList<QPoint> positions;
    bool loaded = false;
    bool ready = false;
};

// A move and the repaint it causes: the loop runs until the paint is done.
void BM_hoverMove(benchmark::State& state)
{
    Canvas canvas(int(state.range(0)));
    if (!canvas.ready)
        return state.SkipWithError("the document was refused or its picture did not come");
    qsizetype next = 0;
    const int paintsBefore = canvas.paints.count;
    for (auto _ : state) {
        canvas.moveTo(canvas.positions.at(next));
        // Handles the repaint that the move has posted, so that its cost falls into the same
        // iteration.
        QCoreApplication::processEvents();
        next = (next + 1) % canvas.positions.size();
    }
    // Divided by the number of iterations: 500 paints in 1000 moves show as 0.5.
    state.counters["repaints"] =
        benchmark::Counter(canvas.paints.count - paintsBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_hoverMove)->ArgName("objects")->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_annotationAt(benchmark::State& state)
{
    Canvas canvas(int(state.range(0)));
    if (!canvas.loaded)
        state.SkipWithError("the document was refused");
    qsizetype next = 0;
    for (auto _ : state) {
        // The positions are in viewport pixels and are converted for the hit test; that conversion
        // is part of the time.
        benchmark::DoNotOptimize(canvas.view.annotationAt(canvas.view.viewportToImage(canvas.positions.at(next))));
        next = (next + 1) % canvas.positions.size();
    }
}
BENCHMARK(BM_annotationAt)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The first hit test after a document change reconciles the kept geometry.
void BM_hitTestAfterChange(benchmark::State& state)
{
    const QList<Annotation> before = bench::mixedObjects(documentSize, int(state.range(0)));
    QList<Annotation> after = before;
    // Needs at least one object. Writing to the element detaches this list from before, so the two
    // differ in just this one object.
    after[0].bounds.translate(5, 5);
    AnnotationHitTester tester;
    bool flip = false;
    for (auto _ : state) {
        // Swaps the lists on every pass, so each call finds a change from the call before. With
        // one list only the first call would.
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
    // ArgName puts "objects:" into the names, so the counts here must be among those registered
    // with Arg. The count 0 serves as the empty document.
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
