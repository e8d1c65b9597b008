/*
 * Measures two costs as ratios: composing the editor's preview against calling the frame renderer
 * directly on the same inputs, and sending mouse moves with the editor installed as the
 * application's event filter against sending them without it. The first pair shares inputs built
 * once on first use. The second pair shares a scene of live widgets that main creates after the
 * QApplication and passes on through a global pointer, so neither mouse benchmark can run before
 * main has set it. main then names the benchmarks to divide by each other.
 */
#include "support/BenchmarkRatios.h"
#include "support/PrivateSettings.h"

#include "VideoModelFixtures.h"
#include "video/editor/PresentationPreview.h"
#include "video/editor/VideoEditor.h"
#include "video/model/VideoFrameRenderer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace orvanthelix;

namespace {

// A busy 1920 x 1080 frame with background, webcam, zoom, cursor effects and
// ten overlays, as one preview composes it.
const PresentationPreviewInputs& busyPreview()
{
    static const PresentationPreviewInputs inputs = [] {
        const test::VideoFrameScene scene = test::busyFrameScene(QSize(1920, 1080), true);
        PresentationPreviewInputs preview;
        preview.frame = scene.source;
        preview.webcam = scene.webcam;
        preview.webcamActive = scene.webcamActive;
        preview.presentation = scene.presentation;
        preview.cursorTrack = scene.cursorTrack;
        preview.timeMs = scene.outputTimeMs;
        preview.sourceMs = scene.sourceTimeMs;
        preview.overlays = scene.overlays;
        // Tops the list up to ten by cycling through the scene's own overlays, so the scene needs
        // at least one. With three of them, i runs from 0 to 6 and copies numbers 0, 1, 2, 0, 1,
        // 2, 0.
        for (qsizetype i = 0; preview.overlays.size() < 10; ++i) {
            VideoOverlay copy = scene.overlays.at(i % scene.overlays.size());
            // i differs for every copy, so two copies of one overlay still get different ids.
            copy.annotation.id += QStringLiteral("-%1").arg(i);
            copy.annotation.bounds.translate(40 * (i + 1), 30 * (i + 1));
            preview.overlays.append(copy);
        }
        return preview;
    }();
    return inputs;
}

void BM_PresentationPreview(benchmark::State& state)
{
    const PresentationPreviewInputs& inputs = busyPreview();
    // Runs once before the timed loop, since an empty result would otherwise count as a very fast
    // preview.
    if (renderPresentationPreview(inputs).image.isNull()) {
        state.SkipWithError("the preview composed nothing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(renderPresentationPreview(inputs));
}
BENCHMARK(BM_PresentationPreview)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_RenderVideoFrameAlone(benchmark::State& state)
{
    const PresentationPreviewInputs& in = busyPreview();
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderVideoFrame(in.frame, in.webcam, in.webcamActive, in.overlays, in.presentation,
            in.timeMs, in.cursorTrack, in.sourceMs, kPreviewMaxSize));
    }
}
BENCHMARK(BM_RenderVideoFrameAlone)->Unit(benchmark::kMillisecond)->Repetitions(7);

// A window of another program part and the editor's sidebar, each with a few
// nested widgets, and 10,000 mouse moves over them, half each.
struct MouseMoveScene {
    VideoEditor editor;
    QWidget other;
    QLabel* otherLabel = nullptr;
    QWidget* sidebarWidget = nullptr;

    MouseMoveScene()
    {
        auto* layout = new QVBoxLayout(&other);
        otherLabel = new QLabel(QStringLiteral("Anderes Fenster"), &other);
        layout->addWidget(otherLabel);
        other.show();
        editor.show();
        // The name has to match a QLabel below the sidebar: findChild returns null otherwise, and
        // moveMouse uses the pointer unchecked. The editor's widget tree owns the label.
        sidebarWidget = editor.sidebar()->findChild<QLabel*>(QStringLiteral("videoSourceDetails"));
    }

    void moveMouse()
    {
        for (int i = 0; i < 10000; ++i) {
            QWidget* target = i % 2 == 0 ? otherLabel : sidebarWidget;
            const QPointF position(5 + i % 7, 5);
            QMouseEvent move(QEvent::MouseMove, position, target->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
            // sendEvent delivers before it returns, so the event can live on the stack, and it
            // passes the application's event filters first, which is the cost compared here.
            QApplication::sendEvent(target, &move);
        }
    }
};

// Made and destroyed by main, while the application lives.
MouseMoveScene* g_mouseMoveScene = nullptr;

MouseMoveScene& mouseMoveScene()
{
    return *g_mouseMoveScene;
}

void BM_MouseMovesWithTheEditorsFilter(benchmark::State& state)
{
    MouseMoveScene& scene = mouseMoveScene();
    // Installing a filter that is already there moves it to the front and does not add it twice,
    // so repetitions all run with one.
    qApp->installEventFilter(&scene.editor);
    for (auto _ : state)
        scene.moveMouse();
}
BENCHMARK(BM_MouseMovesWithTheEditorsFilter)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_MouseMovesWithoutTheFilter(benchmark::State& state)
{
    MouseMoveScene& scene = mouseMoveScene();
    qApp->removeEventFilter(&scene.editor);
    for (auto _ : state)
        scene.moveMouse();
    // Puts the filter back, so the application leaves this benchmark with the editor filtering.
    qApp->installEventFilter(&scene.editor);
}
BENCHMARK(BM_MouseMovesWithoutTheFilter)->Unit(benchmark::kMillisecond)->Repetitions(7);

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    const bench::PrivateSettings settings;
    // Declared after app and settings, so its widgets are destroyed while both still exist.
    MouseMoveScene mouseMoves;
    g_mouseMoveScene = &mouseMoves;
    bench::runBenchmarksWithRatios(argc, argv,
        {{"presentation preview / the frame renderer alone, 1920 x 1080 into 1200 x 800 (goal <= 1.1)",
             "BM_PresentationPreview/repeats:7", "BM_RenderVideoFrameAlone/repeats:7"},
            {"10,000 mouse moves with the editor's filter / without it (goal <= 1.1)",
                "BM_MouseMovesWithTheEditorsFilter/repeats:7", "BM_MouseMovesWithoutTheFilter/repeats:7"}});
    return 0;
}
