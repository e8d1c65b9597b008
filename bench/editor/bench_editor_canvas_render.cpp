// What the canvas adds to a render: the start of a colour pick against the
// composite it samples, and a host's refresh against its render hook alone.

#include "support/BenchmarkRatios.h"

#include "MixedObjects.h"

#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "editor/CanvasPicture.h"
#include "editor/EditorView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
const QSize frameSize(1280, 720);

// A shown canvas over a document whose state the caller gives.
struct Canvas {
    explicit Canvas(DocumentState state)
        : view(document)
    {
        // Connected before setState, so that a refusal of this first state is already printed.
        QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
            std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
        });
        // Kept for the benchmarks, which report an error instead of timing a canvas without its
        // document.
        loaded = document.setState(std::move(state));
        view.resize(1600, 900);
        view.show();
        view.fitToWindow();
    }

    // Must stay declared before view, which is built on it: members are destroyed in reverse
    // order, so the view goes first.
    Document document;
    EditorView view;
    bool loaded = false;
};

// What a video host draws for each frame: its decoded picture into a new frame.
struct FrameHook {
    // Paints the gradient once, so that its cost stays out of the frames that are timed.
    FrameHook()
        : decoded(frameSize, QImage::Format_ARGB32_Premultiplied)
    {
        QPainter painter(&decoded);
        QLinearGradient gradient(0, 0, frameSize.width(), frameSize.height());
        gradient.setColorAt(0, QColor(20, 40, 90));
        gradient.setColorAt(1, QColor(200, 120, 40));
        painter.fillRect(decoded.rect(), gradient);
    }

    QImage operator()(const DocumentState&) const
    {
        QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        // A new QImage holds uninitialised pixels. Source mode writes the decoded pixels over them
        // without blending.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, decoded);
        return frame;
    }

    QImage decoded;
};

// A transparent picture of the frame's size without annotations, used for both the refresh and the
// hook alone, so that the two differ only in what the canvas does around the hook.
DocumentState videoOverlayDocument()
{
    DocumentState state;
    state.id = QStringLiteral("overlays");
    state.baseImage = QImage(frameSize, QImage::Format_ARGB32);
    state.baseImage.fill(Qt::transparent);
    return state;
}

void BM_startColorPick(benchmark::State& state)
{
    // Window, document and first fit are set up outside the loop and are not timed. An error set
    // before the loop keeps it from running at all.
    Canvas canvas(bench::annotatedCapture(documentSize, 200));
    if (!canvas.loaded)
        state.SkipWithError("the document was refused");
    for (auto _ : state) {
        if (!canvas.view.startColorPick()) {
            state.SkipWithError("the pick did not start");
            break;
        }
        // Each iteration needs a canvas without a running pick, so the last pick is ended here
        // with the clock stopped.
        state.PauseTiming();
        canvas.view.cancelColorPick(); // shows the document again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_startColorPick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_renderDocument(benchmark::State& state)
{
    // The same 4K document with 200 objects as in the colour pick, which makes the ratio of the
    // two times meaningful.
    const DocumentState capture = bench::annotatedCapture(documentSize, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderDocument(capture, nullptr));
}
BENCHMARK(BM_renderDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the pool adds to a render before the picture goes on screen: the
// composite reduced to the zoom of a 1600 x 900 view.
void BM_prepareForScreen(benchmark::State& state)
{
    const QImage composite = renderDocument(bench::annotatedCapture(documentSize, 200), nullptr);
    // A composite 3840 wide gives 1600 / 3840, about 0.417. The composite is rendered once before
    // the loop, so only the reduction is timed.
    const double scale = 1600.0 / composite.width();
    for (auto _ : state)
        benchmark::DoNotOptimize(preparedPicture(composite, scale));
}
BENCHMARK(BM_prepareForScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_refreshWithRenderHook(benchmark::State& state)
{
    Canvas canvas(videoOverlayDocument());
    if (!canvas.loaded)
        state.SkipWithError("the document was refused");
    // The temporary hook paints its gradient here, before the loop; the second hook stays empty.
    canvas.view.setRenderHooks(FrameHook(), {});
    for (auto _ : state)
        canvas.view.refresh();
}
BENCHMARK(BM_refreshWithRenderHook)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_renderHookAlone(benchmark::State& state)
{
    // Built outside the loop like the hook in the refresh benchmark, so that each iteration pays
    // for one new frame and one copy of the picture.
    const FrameHook hook;
    const DocumentState overlays = videoOverlayDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(hook(overlays));
}
BENCHMARK(BM_renderHookAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen while QApplication is constructed, so this has to come first.
    orvanthelix::bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    // The names must match the registered ones exactly; UseRealTime adds the "/real_time" ending.
    // A renamed benchmark has to be renamed here too.
    orvanthelix::bench::runBenchmarksWithRatios(argc, argv, {
        {"colour pick start / renderDocument (4K, 200 objects)", "BM_startColorPick/real_time",
            "BM_renderDocument/real_time"},
        {"reduced for the screen / renderDocument (4K, 200 objects)", "BM_prepareForScreen/real_time",
            "BM_renderDocument/real_time"},
        {"refresh with a render hook / the hook alone (720p)", "BM_refreshWithRenderHook/real_time",
            "BM_renderHookAlone/real_time"},
    });
    return 0;
}
