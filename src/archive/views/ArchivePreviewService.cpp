/*
 * Answers a request for a card picture from a cost-bounded cache and, on a miss, queues one
 * background load per key. cached() notes the widget and calls startLoad(), whose worker runs
 * loadArchivePreview() on the private pool; the watcher's finished signal leads to finishLoad(),
 * which stores the picture, frees the key and updates the noted widgets, so that they paint and
 * ask again. The shared PreviewState has no lock: the worker never touches it and sees just its
 * own copy of the entry.
 */
#include "archive/views/ArchivePreviewService.h"

#include "archive/ArchiveFiles.h"
#include "archive/views/ArchivePreviewLoader.h"

#include <QCache>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QList>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace orvanthelix {
namespace archive_preview {
namespace {

struct LoadResult {
    QImage picture;
    bool stopped = false;
};

struct PreviewState {
    QCache<QString, QImage> cache{kCacheCostLimit};
    QSet<QString> inFlight;
    // A QPointer turns null when its widget is deleted, so a view closed during a load is skipped
    // by finishLoad() and pruned at the next miss.
    QList<QPointer<QWidget>> repaintTargets;
};

PreviewState& state()
{
    static PreviewState previews;
    return previews;
}

// A pool of its own: a slow ffmpeg run must not hold up the global pool's
// work, nor the global pool's work the previews.
QThreadPool& pool()
{
    static QThreadPool previewPool;
    static const bool configured = [] {
        previewPool.setMaxThreadCount(1);
        previewPool.setExpiryTimeout(1000);
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, &previewPool, [] { previewPool.clear(); });
        return true;
    }();
    Q_UNUSED(configured);
    return previewPool;
}

int costOf(const QImage& picture)
{
    // A 240 × 160 picture with 4 bytes a pixel has 153600 bytes and costs 150. The minimum of 1
    // keeps null pictures from being free.
    return int(std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
}

void finishLoad(QFutureWatcher<LoadResult>* watcher, const QString& key)
{
    PreviewState& previews = state();
    // A cancelled future can finish without a result, and result() must not be asked then; such a
    // load counts as stopped.
    const LoadResult result = watcher->future().resultCount() > 0 ? watcher->result() : LoadResult{{}, true};
    // A load that a removal cut short says nothing about its entry: the next
    // paint asks again instead of showing the fallback for good.
    if (!result.stopped)
        previews.cache.insert(key, new QImage(result.picture), costOf(result.picture));
    // Done for a stopped load too, or cached() would take the key as still loading and never start
    // it again.
    previews.inFlight.remove(key);
    watcher->deleteLater();
    for (const QPointer<QWidget>& target : std::as_const(previews.repaintTargets)) {
        if (target)
            target->update();
    }
}

void startLoad(const CaptureArchiveEntry& entry, const QString& key)
{
    state().inFlight.insert(key);
    auto* watcher = new QFutureWatcher<LoadResult>(QCoreApplication::instance());
    // Connected before setFuture(), so that a very quick load cannot finish unnoticed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, key] { finishLoad(watcher, key); });
    watcher->setFuture(QtConcurrent::run(&pool(), [entry] {
        LoadResult result;
        result.picture = loadArchivePreview(entry, &result.stopped);
        return result;
    }));
}

} // namespace

QImage cached(const CaptureArchiveEntry& entry, const QString& key, QPointer<QWidget> repaintTarget)
{
    PreviewState& previews = state();
    if (const QImage* hit = previews.cache.object(key))
        return *hit;

    previews.repaintTargets.removeIf([](const QPointer<QWidget>& target) { return target.isNull(); });
    if (repaintTarget && !previews.repaintTargets.contains(repaintTarget))
        previews.repaintTargets.append(repaintTarget);

    // With 16 loads in flight a further key gets no load, but its widget is already noted, so the
    // next finished load makes it ask again.
    if (QCoreApplication::instance() && !previews.inFlight.contains(key)
        && previews.inFlight.size() < kMaxLoadsInFlight)
        startLoad(entry, key);
    return {};
}

int loadsInFlight()
{
    return int(state().inFlight.size());
}

int cacheCost()
{
    return int(state().cache.totalCost());
}

} // namespace archive_preview

QString previewKey(const CaptureArchiveEntry& entry)
{
    QString key = QString::number(int(entry.kind));
    for (const QString* path : {&entry.thumbnailPath, &entry.filePath, &entry.mediaPath, &entry.projectPath}) {
        const FileStamp stamp = fileStamp(*path);
        key += QLatin1Char('\n') + *path + QLatin1Char(':') + QString::number(std::max<qint64>(stamp.size, 0))
            + QLatin1Char(':') + QString::number(stamp.modifiedMs);
    }
    return key;
}

} // namespace orvanthelix
