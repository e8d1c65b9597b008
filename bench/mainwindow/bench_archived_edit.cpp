// What the archive adds to one edit of the shown image: Document::changed of
// an archived 4K document with 200 objects, until it returns, against the
// same change of the same document when it is not in the archive. Handing
// the revision over is a shared copy of the state and one step of the
// archive's queue; the write itself runs later on the archive's worker.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "editor/MixedObjects.h"

#include "archive/ArchiveWriterThread.h"
#include "archive/CaptureArchive.h"
#include "document/Document.h"
#include "document/ProjectWriter.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace orvanthelix;

namespace {

const QSize documentSize(3840, 2160);
const QSize viewSize(1600, 900);

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The document as a project file, written once for every benchmark.
const QString& projectFile()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("capture.orvanthelix"));
        return writeProject(file, bench::annotatedCapture(documentSize, 200)) ? file : QString();
    }();
    return path;
}

// Runs the event loop until the window's load and the archive's writes are done.
bool settle(const MainWindow& window, const CaptureArchive& archive)
{
    for (int round = 0; round < 1000 && (window.isBusy() || archive.isBusy()); ++round) {
        QThreadPool::globalInstance()->waitForDone();
        archiveWriterThread().waitForDone();
        QCoreApplication::processEvents();
    }
    return !window.isBusy() && !archive.isBusy();
}

// The window opens the project into an archive in a fresh root; with
// automatic archiving on, the opened image becomes an entry.
void editOpenedImage(benchmark::State& state, bool archived)
{
    QSettings().setValue(QStringLiteral("preferences/autoArchiveImages"), archived);
    QTemporaryDir root;
    CaptureArchive archive(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/archive"));
    bench::IdleCaptureService service;
    MainWindow window(service, nullptr, &archive, nullptr, nullptr, nullptr, QString());
    Document& document = window.document();
    bench::reportRefusal(document);
    if (projectFile().isEmpty())
        return state.SkipWithError("the project file could not be written");
    window.loadImage(projectFile());
    if (!settle(window, archive) || document.state().annotations.size() != 200)
        return state.SkipWithError("the project did not open");
    if (archive.entries().size() != (archived ? 1 : 0))
        return state.SkipWithError("the opened image was not filed as asked");

    if (!bench::showWithCanvasSize(window, viewSize))
        return state.SkipWithError("the canvas did not get the view's size");
    // One edit beforehand: the archive leaves its idle state (the archive bar
    // refreshes once) and starts no write, as no event loop runs below, so
    // each measured edit replaces the waiting revision, as in a burst.
    Q_EMIT document.changed();
    if (archive.isBusy() != archived)
        return state.SkipWithError("the edit was not handed to the archive as asked");
    for (auto _ : state)
        Q_EMIT document.changed();
    // The archive writes the newest revision once, when it is destroyed.
}

void BM_editOfUnarchivedImage(benchmark::State& state)
{
    editOpenedImage(state, false);
}
BENCHMARK(BM_editOfUnarchivedImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_editOfArchivedImage(benchmark::State& state)
{
    editOpenedImage(state, true);
}
BENCHMARK(BM_editOfArchivedImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"edit of an archived / an unarchived image (4K, 200 objects)", "BM_editOfArchivedImage/min_time:2.000/real_time",
            "BM_editOfUnarchivedImage/min_time:2.000/real_time"},
    });
}
