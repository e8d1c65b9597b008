// What the archive adds to one edit of the shown video: moving one overlay of
// a filed minute-long video with 128 overlays (the most a video holds), from
// the push of its undo step until it returns, against the same move on the
// same video when it is not filed. Handing the revision over is one edit
// state, the thumbnail the editor keeps and one step of the archive's queue;
// nothing lists the archive, and the write itself runs later on the
// archive's worker.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"
#include "video/editor/EditorBench.h"
#include "video/editor/LongRecording.h"

#include "archive/ArchiveWriterThread.h"
#include "archive/CaptureArchive.h"
#include "editor/MixedObjects.h"
#include "mainwindow/MainWindow.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace orvanthelix;

namespace {

constexpr int kOverlays = 128;

// The archive's writes are done and their answers have arrived.
bool archiveSettled(const CaptureArchive& archive)
{
    return bench::spinUntil(
        [&archive] {
            QThreadPool::globalInstance()->waitForDone();
            archiveWriterThread().waitForDone();
            return !archive.isBusy();
        },
        120000, 5);
}

void moveOverlayOfOpenedVideo(benchmark::State& state, bool filed)
{
    QTemporaryDir root;
    CaptureArchive archive(root.filePath(QStringLiteral("archive")));
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, &archive, nullptr, nullptr, nullptr, QString());
    window.show();
    VideoEditor& editor = *window.videoEditor();
    window.loadImage(bench::longRecording());
    if (!bench::spinUntil([&] { return window.isVideoMode() && !editor.isEditingBusy(); }, 60000, 5))
        return state.SkipWithError("the video did not open");

    QList<VideoOverlay> overlays;
    const qint64 durationMs = editor.timeline().editedDurationMs();
    for (const Annotation& object : bench::mixedObjects(editor.mediaInfo().size, kOverlays)) {
        VideoOverlay overlay;
        overlay.annotation = object;
        overlay.inMs = 0;
        overlay.outMs = durationMs;
        overlays.append(overlay);
    }
    if (!editor.timeline().setOverlays(overlays))
        return state.SkipWithError("the overlays were refused");

    if (filed) {
        auto* file = editor.findChild<QAction*>(QStringLiteral("videoSaveToArchive"));
        if (!file || !file->isEnabled())
            return state.SkipWithError("filing the video is not offered");
        file->trigger();
        if (!archiveSettled(archive) || archive.entries().size() != 1 || !editor.undoStack()->isClean())
            return state.SkipWithError("the video was not filed");
    }

    // One move beforehand: the archive leaves its idle state and starts no
    // write, as no event loop runs below, so each measured move replaces the
    // waiting revision, as in a burst.
    VideoOverlay moved = overlays.first();
    const QRectF start = moved.annotation.bounds;
    int step = 0;
    const auto move = [&] {
        moved.annotation.bounds = start.translated(++step % 2 ? 8 : 0, 0);
        return editor.timeline().updateOverlay(moved.annotation.id, moved);
    };
    if (!move())
        return state.SkipWithError("the move was refused");
    if (archive.isBusy() != filed)
        return state.SkipWithError("the move was not handed to the archive as asked");
    for (auto _ : state) {
        if (!move())
            return state.SkipWithError("the move was refused");
    }
    // The archive writes the newest revision once, when it is destroyed.
}

void BM_moveOverlayOfUnfiledVideo(benchmark::State& state)
{
    moveOverlayOfOpenedVideo(state, false);
}
BENCHMARK(BM_moveOverlayOfUnfiledVideo)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

void BM_moveOverlayOfFiledVideo(benchmark::State& state)
{
    moveOverlayOfOpenedVideo(state, true);
}
BENCHMARK(BM_moveOverlayOfFiledVideo)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"moving one overlay, filed / unfiled video (60 s, 128 overlays) (goal <= 1.2)",
            "BM_moveOverlayOfFiledVideo/min_time:2.000/real_time",
            "BM_moveOverlayOfUnfiledVideo/min_time:2.000/real_time"},
    });
}
