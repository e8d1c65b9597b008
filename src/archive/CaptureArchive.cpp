/*
 * Queues archive writes on the object's thread and runs them one at a time on the writer thread.
 * enqueue keeps at most one waiting request per id, startNext hands the one at the front to the
 * worker, and finishWrite starts the next, records the origin and emits the signals. m_pending and
 * m_queueOrder hold the same ids and must change together. The worker gets its own copies of the
 * root and the request, so these members need no lock.
 */
#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveStaging.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveWriterThread.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <utility>

namespace orvanthelix {
namespace {

QString defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("archive"));
}

} // namespace

CaptureArchive::CaptureArchive(const QString& root, QObject* parent)
    : QObject(parent)
    , m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
    // Runs before anything can be queued, so it cannot remove a staging folder that this object is
    // using.
    if (openArchiveRoot(m_root, &m_lastError))
        reclaimStagingFolders(m_root);
    adoptEntriesOnDisk();
}

CaptureArchive::CaptureArchive(QObject* parent)
    : CaptureArchive(defaultRoot(), parent)
{
}

CaptureArchive::~CaptureArchive()
{
    m_closing = true;
    // Nothing archived just before quitting may lose its origin: the running
    // write and every flushed one record it, as the finish step would.
    if (m_watcher) {
        // Disconnected so that finishWrite does not also handle this write. It must end before the
        // queue is flushed, because a waiting request may hold a newer revision of the same entry.
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
        if (m_watcher->future().result().error.isEmpty())
            writeOrigin(m_root, m_running.id, m_running.application, m_running.website);
    }
    for (const QString& id : std::as_const(m_queueOrder)) {
        const auto it = m_pending.constFind(id);
        if (it == m_pending.constEnd())
            continue;
        if (writeEntry(m_root, *it).isEmpty())
            writeOrigin(m_root, id, it->application, it->website);
    }
}

QString CaptureArchive::addImage(
    DocumentState state, int revision, const QString& application, const QString& website)
{
    ArchiveWriteRequest request;
    request.id = newEntryId();
    request.state = std::move(state);
    request.revision = revision;
    request.application = application;
    request.website = website;
    // Registered at once, so updateImage accepts the id before the first write has finished. The
    // id is copied because the request is moved away, and enqueue's answer can be ignored since a
    // new id has no newer revision to lose against.
    m_managedIds.insert(request.id);
    const QString id = request.id;
    enqueue(std::move(request));
    return id;
}

bool CaptureArchive::updateImage(
    const QString& id, DocumentState state, int revision, const QString& application, const QString& website)
{
    // Picks up an entry that has reached the disk since the constructor looked. Videos are then
    // refused both by their known id and by a stored media copy.
    adoptIfOnDisk(id);
    if (m_closing || !isValidEntryId(id) || !m_managedIds.contains(id) || m_videoIds.contains(id)
        || !mediaPath(id).isEmpty()) {
        Q_EMIT failed(id, revision, tr("Der Eintrag gehört nicht zu diesem Aufnahmearchiv."));
        return false;
    }
    ArchiveWriteRequest request;
    request.id = id;
    request.state = std::move(state);
    request.revision = revision;
    request.application = application;
    request.website = website;
    return enqueue(std::move(request));
}

bool CaptureArchive::isBusy() const
{
    return m_watcher || !m_pending.isEmpty();
}

bool CaptureArchive::hasMainFile(const QString& id) const
{
    if (!isValidEntryId(id) || !isSafeArchiveRoot(m_root))
        return false;
    // Asked first, so a stored video counts even when its id is not in m_videoIds. An id known as
    // a video never falls through to the image test below.
    if (!readVideoManifestInSafeRoot(m_root, id).isEmpty())
        return true;
    const QFileInfo project(archiveFilePath(m_root, id, QStringLiteral(".orvanthelix")));
    return !m_videoIds.contains(id) && !project.isSymLink() && project.isFile();
}

void CaptureArchive::adoptIfOnDisk(const QString& id)
{
    if (hasMainFile(id))
        m_managedIds.insert(id);
}

// True only while the import waits; once startNext has taken it, the answer is false.
bool CaptureArchive::hasPendingImport(const QString& id) const
{
    const auto it = m_pending.constFind(id);
    return it != m_pending.constEnd() && it->mode == ArchiveWriteMode::VideoImport;
}

bool CaptureArchive::enqueue(ArchiveWriteRequest request)
{
    const QString id = request.id;
    const int revision = request.revision;
    const auto accepted = m_revisions.constFind(id);
    // Only an older revision is refused: after revision 5, a 4 fails, while another 5 replaces the
    // waiting request.
    if (accepted != m_revisions.constEnd() && revision < *accepted) {
        Q_EMIT failed(id, revision, tr("Eine veraltete Bearbeitung wurde nicht über die neuere Archivfassung geschrieben."));
        return false;
    }
    const bool wasIdle = !isBusy();
    m_revisions.insert(id, revision);

    const auto waiting = m_pending.constFind(id);
    if (waiting != m_pending.constEnd()) {
        // An update cannot replace a waiting import, as the source path and label would be lost.
        // An import of revision 1 lasting 8000 ms, met by an update of revision 2 with -1, stays
        // an import with the new edit, revision 2 and 8000 ms.
        if (request.mode == ArchiveWriteMode::VideoUpdate && waiting->mode == ArchiveWriteMode::VideoImport) {
            // The import has not started: it carries the newer edit instead.
            ArchiveWriteRequest import = *waiting;
            import.project = request.project;
            import.revision = revision;
            if (request.durationMs >= 0)
                import.durationMs = request.durationMs;
            if (!request.thumbnail.isNull())
                import.thumbnail = request.thumbnail;
            request = std::move(import);
        }
        if (request.application.isEmpty())
            request.application = waiting->application;
        if (request.website.isEmpty())
            request.website = waiting->website;
        if (request.mode == ArchiveWriteMode::VideoUpdate && waiting->mode == ArchiveWriteMode::VideoUpdate) {
            // What the replaced update would still have changed.
            if (request.thumbnail.isNull())
                request.thumbnail = waiting->thumbnail;
            if (request.durationMs < 0)
                request.durationMs = waiting->durationMs;
        }
    } else {
        // Only a new id is appended, so a replaced request keeps its place in the queue.
        m_queueOrder.append(id);
    }
    m_pending.insert(id, std::move(request));

    // Starting from the event loop lets several calls made in one go merge into a single write.
    // The flag prevents a second timer.
    if (!m_startScheduled && !m_watcher) {
        m_startScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_startScheduled = false;
            startNext();
        });
    }
    if (wasIdle)
        Q_EMIT idleChanged(false);
    return true;
}

void CaptureArchive::startNext()
{
    if (m_watcher || m_pending.isEmpty() || m_closing)
        return;
    const QString id = m_queueOrder.takeFirst();
    ArchiveWriteRequest request = m_pending.take(id);
    // Filled before the request moves into the task, as finishWrite needs these values afterwards.
    m_running = {id, request.revision, request.application, request.website};

    m_watcher = new QFutureWatcher<Result>(this);
    // Connected before setFuture, so that a task that ends quickly cannot finish unnoticed.
    connect(m_watcher, &QFutureWatcher<Result>::finished, this, &CaptureArchive::finishWrite);
    m_watcher->setFuture(QtConcurrent::run(&archiveWriterThread(),
        [root = m_root, request = std::move(request)] { return Result{writeEntry(root, request)}; }));
}

QString CaptureArchive::originFailure(const RunningWrite& write) const
{
    if (writeOrigin(m_root, write.id, write.application, write.website))
        return {};
    return tr("Die Aufnahme wurde gespeichert, ihre Herkunft konnte nicht gespeichert werden.");
}

void CaptureArchive::finishWrite()
{
    // Both members are emptied first, because startNext does nothing while m_watcher is set and
    // fills m_running anew.
    QFutureWatcher<Result>* const watcher = std::exchange(m_watcher, nullptr);
    const RunningWrite write = std::exchange(m_running, {});
    QString error = watcher->future().result().error;
    // Not deleted directly, since this slot is called from the watcher's own signal.
    watcher->deleteLater();
    // The next write starts before the origin is recorded, so it encodes while
    // the sidecar goes to the disk here; writes never touch a sidecar.
    startNext();
    if (error.isEmpty())
        error = originFailure(write);
    m_lastError = error;

    // A receiver may destroy the archive; nothing after that touches it.
    const QPointer<CaptureArchive> alive(this);
    if (error.isEmpty()) {
        Q_EMIT entriesChanged();
        if (alive)
            Q_EMIT saved(write.id, write.revision);
    } else {
        Q_EMIT failed(write.id, write.revision, error);
    }
    // Asked again after the signals, because a receiver may have queued another write.
    if (alive && !isBusy())
        Q_EMIT idleChanged(true);
}

} // namespace orvanthelix
