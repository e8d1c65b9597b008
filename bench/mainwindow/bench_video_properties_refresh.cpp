// The properties refresh on the video page against the same refresh on the
// image page: a window with many overlays on a video, one of them selected,
// and a window with 200 objects on an image, a rectangle selected. The
// refresh reads the selected overlay from the video canvas's document; it
// never walks the timeline, so both cost about the same. A video holds at
// most 128 overlays (the timeline's own limit), so the video side has those.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ToolProperties.h"
#include "support/FixtureVideo.h"
#include "video/editor/VideoEditor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

using namespace orvanthelix;

namespace {

const QSize pictureSize(1920, 1080);
constexpr int kImageObjects = 200;
constexpr int kVideoOverlays = 128;

QString recording()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        test::FixtureVideoSpec spec;
        spec.seconds = 2;
        spec.size = pictureSize;
        const QString video = test::makeFixtureVideo(folder.filePath(QStringLiteral("fixture.mp4")), spec);
        if (video.isEmpty())
            std::abort();
        return video;
    }();
    return path;
}

// The first rectangle of objects; empty when there is none.
QString firstRectangle(const QList<Annotation>& objects)
{
    for (const Annotation& object : objects) {
        if (object.kind == AnnotationRectangle)
            return object.id;
    }
    return {};
}

void BM_imagePageRefresh(benchmark::State& state)
{
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    bench::setFirstState(state, document, bench::annotatedCapture(pictureSize, kImageObjects));
    window.show();
    QCoreApplication::processEvents();
    window.editorView()->selectAnnotation(firstRectangle(document.state().annotations));
    if (!window.editorView()->selectedAnnotation())
        state.SkipWithError("nothing selected");

    auto* properties = window.findChild<ToolProperties*>();
    for (auto _ : state)
        properties->refreshPropertiesPanel();
}
BENCHMARK(BM_imagePageRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_videoPageRefresh(benchmark::State& state)
{
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    window.show();
    VideoEditor& editor = *window.videoEditor();
    {
        QEventLoop loop;
        QObject::connect(&editor, &VideoEditor::videoOpened, &loop, &QEventLoop::quit);
        QObject::connect(&editor, &VideoEditor::operationFailed, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        window.loadImage(recording());
        loop.exec();
    }
    if (!window.isVideoMode()) {
        state.SkipWithError("the video did not open");
        return;
    }

    QList<VideoOverlay> overlays;
    for (const Annotation& object : bench::mixedObjects(pictureSize, kVideoOverlays)) {
        VideoOverlay overlay;
        overlay.annotation = object;
        overlay.inMs = 0;
        overlay.outMs = editor.timeline().editedDurationMs();
        overlays.append(overlay);
    }
    if (!editor.timeline().setOverlays(overlays)) {
        state.SkipWithError("the overlays were refused");
        return;
    }
    QCoreApplication::processEvents();
    editor.annotationView()->selectAnnotation(firstRectangle(editor.overlayDocument().state().annotations));
    if (!editor.annotationView()->selectedAnnotation() || editor.overlayDocument().state().annotations.size() != kVideoOverlays)
        state.SkipWithError("the overlays are not on the canvas");

    auto* properties = window.findChild<ToolProperties*>();
    for (auto _ : state)
        properties->refreshPropertiesPanel();
}
BENCHMARK(BM_videoPageRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"properties refresh, video page (128 overlays) / image page (200 objects) (goal <= 1.2)",
            "BM_videoPageRefresh/real_time", "BM_imagePageRefresh/real_time"},
    });
}
