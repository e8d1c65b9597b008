#pragma once

// What the editor window's benchmarks share: a capture service that starts
// nothing, a window over it, a report of refused documents, the canvas's own
// re-render as the baseline, and a main with private settings.

#include "support/BenchmarkRatios.h"
#include "support/WidgetBenchmarks.h"

#include "editor/MixedObjects.h"

#include "capture/CaptureService.h"
#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

namespace orvanthelix::bench {

// A capture service that offers nothing and starts no capture.
class IdleCaptureService final : public CaptureService {
public:
    CaptureCapabilities capabilities() const override { return {}; }
    void refreshCapabilities() override {}
    void capture(const CaptureRequest&) override {}
    void cancel(const QString&) override {}
    bool isRecordingVideo() const override { return false; }
};

// The editor window over a capture service that starts nothing, with
// archive (or none), keeping its data in a temporary folder of its own.
struct WindowWithDataFolder {
    explicit WindowWithDataFolder(CaptureArchive* archive = nullptr)
        : window(service, nullptr, archive, nullptr, nullptr, nullptr, data.path())
    {
    }

    IdleCaptureService service;
    QTemporaryDir data;
    MainWindow window;
};

// A refused change would measure nothing; say so on standard error.
inline void reportRefusal(Document& document)
{
    QObject::connect(&document, &Document::operationFailed, [](const QString& message) {
        std::fprintf(stderr, "document refused: %s\n", qPrintable(message));
    });
}

// Gives a benchmark's document its first state, with its refusals reported
// from then on; false, and the benchmark skipped, when it is refused.
inline bool setFirstState(benchmark::State& state, Document& document, DocumentState first)
{
    reportRefusal(document);
    if (document.setState(std::move(first)))
        return true;
    state.SkipWithError("the document was refused");
    return false;
}

// The canvas alone following one change of its document, with count mixed
// objects on a picture of pictureSize in a view of viewSize: what the
// window's own handling of a change is compared with.
inline void canvasHandlesChanges(benchmark::State& state, QSize pictureSize, int count, QSize viewSize)
{
    Document document;
    EditorView view(document);
    setFirstState(state, document, annotatedCapture(pictureSize, count));
    view.resize(viewSize);
    view.show();
    view.fitToWindow();
    for (auto _ : state)
        Q_EMIT document.changed();
}

// Shows the window and grows it until its canvas, laid out inside the studio,
// has the standalone view's size, fitted to the window; false when it does
// not get there.
inline bool showWithCanvasSize(MainWindow& window, QSize viewSize)
{
    window.show();
    QCoreApplication::processEvents();
    window.resize(window.size() + viewSize - window.editorView()->size());
    QCoreApplication::processEvents();
    if (window.editorView()->size() != viewSize)
        return false;
    window.editorView()->fitToWindow();
    return true;
}

// Runs the selected benchmarks offscreen (unless a platform was chosen) with
// the window's settings in a temporary folder, then prints the ratios.
inline int runWindowBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    return runWidgetBenchmarks(argc, argv, ratios);
}

} // namespace orvanthelix::bench
