#pragma once

#include "archive/ArchiveListingCache.h"
#include "archive/ArchiveWriteRequest.h"
#include "archive/CaptureArchiveEntry.h"

#include "document/DocumentState.h"

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// The program's private library of captures on disk. Images become entries
// of a project file, a thumbnail and a sidecar of tags and origin; videos
// become entry folders. Every write runs through one queue on the archive's
// long-lived writer thread (ArchiveWriterThread.h), one at a time, and only
// the newest waiting revision of an entry is written. Lives on the user-interface thread; its signals arrive
// there. Folders are 0700, files 0600, and no symbolic link is followed.
class CaptureArchive : public QObject {
    Q_OBJECT

public:
    // The worker's answer: the error text, empty when the write succeeded.
    struct Result {
        QString error;
    };

    // Opens (creates and secures) the root and removes the staging folders
    // that writes cut short by a crash or a kill left in it.
    explicit CaptureArchive(const QString& root, QObject* parent = nullptr);
    // The folder "archive" in the per-user application-data location.
    explicit CaptureArchive(QObject* parent = nullptr);
    // Writes every waiting request before it returns; emits nothing.
    ~CaptureArchive() override;

    QString lastError() const { return m_lastError; }
    QString rootPath() const { return m_root; }

    // Queues a new image entry and returns its id at once.
    QString addImage(DocumentState state, int revision, const QString& application, const QString& website);
    // Queues a new revision of an image entry of this archive.
    bool updateImage(const QString& id, DocumentState state, int revision, const QString& application,
        const QString& website);

    // Queues the import of a video file as a new entry (or as existingId); for
    // an existingId whose video is stored, an update of its edit. The id, or
    // empty when refused.
    QString addVideo(const QString& sourcePath, const QImage& thumbnail, qint64 durationMs, const QJsonObject& project,
        int revision, const QString& label, const QString& application, const QString& website,
        const QString& existingId = QString());
    // Queues a new revision of the edit of a stored or importing video.
    bool updateVideo(const QString& id, const QJsonObject& project, int revision, const QImage& thumbnail,
        const QString& application, const QString& website, qint64 durationMs);

    // A write runs or a request waits.
    bool isBusy() const;

    // Read afresh from the disk on every call, newest first.
    QList<CaptureArchiveEntry> entries() const;
    qint64 totalSize() const;

    // The main file of an entry: the media copy of a video, the project file
    // of an image (also before its first write has finished).
    QString filePath(const QString& id) const;
    // The id whose main file is exactly this path; empty for any other path.
    QString idForPath(const QString& path) const;
    // The media copy of a stored video, or empty.
    QString mediaPath(const QString& id) const;
    // The stored edit of a video with its asset names turned into paths.
    QJsonObject videoProject(const QString& id, QString* error = nullptr) const;
    QString videoProjectPath(const QString& id) const;

    bool remove(const QString& id, QString* error = nullptr);
    // Gives every listed entry exactly these tags; checks all before writing any.
    bool setTags(const QStringList& ids, const QStringList& tags, QString* error = nullptr);

Q_SIGNALS:
    void saved(const QString& id, int revision);
    void failed(const QString& id, int revision, const QString& error);
    void idleChanged(bool idle);
    void entriesChanged();
    void entryRemoved(const QString& id);

private:
    // The write on the worker, remembered for its origin record.
    struct RunningWrite {
        QString id;
        int revision = 0;
        QString application;
        QString website;
    };

    bool enqueue(ArchiveWriteRequest request);
    void startNext();
    void finishWrite();
    QString originFailure(const RunningWrite& write) const;
    // The entry's main file is on disk: a stored video's media copy or, for an
    // id not known as a video, a regular project file.
    bool hasMainFile(const QString& id) const;
    void adoptIfOnDisk(const QString& id);
    // Manages every entry that entries() would list, without reading what
    // only a listing shows (sidecars, sizes, thumbnails).
    void adoptEntriesOnDisk();
    bool hasPendingImport(const QString& id) const;
    // Removed: every file is gone; PartlyRemoved: the main file is gone, so the
    // entry is no longer listed, but something else could not be deleted.
    enum class Removal { Refused, Removed, PartlyRemoved };
    Removal removeImage(const QString& id, QString* error) const;
    Removal removeVideo(const QString& id, const QJsonObject& manifest, QString* error) const;

    QString m_root;
    QString m_lastError;
    QSet<QString> m_managedIds;
    QSet<QString> m_videoIds;
    mutable ArchiveListingCache m_listingCache;

    QHash<QString, int> m_revisions;
    QHash<QString, ArchiveWriteRequest> m_pending;
    QList<QString> m_queueOrder;
    RunningWrite m_running; // its id is empty when no write runs
    QFutureWatcher<Result>* m_watcher = nullptr;
    bool m_startScheduled = false;
    bool m_closing = false;
};

} // namespace orvanthelix
