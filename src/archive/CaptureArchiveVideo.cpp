/*
 * Turns requests to store a video or change its edit into write requests for the archive's queue,
 * and reads the stored edit back. An id is registered as managed and as a video before its request
 * is queued, so an edit can follow while the import is still waiting or running. Whether a video
 * is already stored is judged by its manifest, through a non-empty media path.
 */
#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveVideoProject.h"
#include "foundation/ErrorText.h"

#include <QDir>
#include <QFileInfo>

namespace orvanthelix {

QString CaptureArchive::addVideo(const QString& sourcePath, const QImage& thumbnail, qint64 durationMs,
    const QJsonObject& project, int revision, const QString& label, const QString& application,
    const QString& website, const QString& existingId)
{
    const QString id = existingId.isEmpty() ? newEntryId() : existingId;
    // A new id needs only an open archive. A given one must be a known video with no write running
    // or pending; otherwise the failure is signalled and an empty id returned.
    const bool acceptable = !m_closing
        && (existingId.isEmpty()
            || (isValidEntryId(id) && m_managedIds.contains(id) && m_videoIds.contains(id) && m_running.id != id
                && !m_pending.contains(id)));
    if (!acceptable) {
        Q_EMIT failed(id, revision, tr("Der Videoeintrag kann gerade nicht im Archiv gespeichert werden."));
        return {};
    }

    ArchiveWriteRequest request;
    request.id = id;
    request.revision = revision;
    request.thumbnail = thumbnail;
    request.durationMs = durationMs;
    request.project = project;
    request.application = application;
    request.website = website;
    // A stored video is not copied again: only its edit changes.
    if (existingId.isEmpty() || mediaPath(id).isEmpty()) {
        request.mode = ArchiveWriteMode::VideoImport;
        request.sourcePath = sourcePath;
        request.label = label;
    } else {
        // The source path and label are left out of an update, so values passed for a stored video
        // have no effect.
        request.mode = ArchiveWriteMode::VideoUpdate;
    }
    m_managedIds.insert(id);
    m_videoIds.insert(id);
    enqueue(std::move(request));
    return id;
}

bool CaptureArchive::updateVideo(const QString& id, const QJsonObject& project, int revision,
    const QImage& thumbnail, const QString& application, const QString& website, qint64 durationMs)
{
    // During a first import there may be no manifest yet, so mediaPath() is empty; this lets the
    // edit queue behind that import instead of being refused.
    const bool importing = m_managedIds.contains(id) && m_videoIds.contains(id)
        && (m_running.id == id || hasPendingImport(id));
    if (m_closing || !isValidEntryId(id) || (mediaPath(id).isEmpty() && !importing)) {
        Q_EMIT failed(id, revision, tr("Kein gespeicherter oder gerade importierter Videoeintrag im Archiv."));
        return false;
    }
    // An entry found only through its manifest on disk becomes managed here.
    m_managedIds.insert(id);
    m_videoIds.insert(id);
    ArchiveWriteRequest request;
    request.id = id;
    request.mode = ArchiveWriteMode::VideoUpdate;
    request.revision = revision;
    request.project = project;
    request.thumbnail = thumbnail;
    request.application = application;
    request.website = website;
    request.durationMs = durationMs;
    return enqueue(std::move(request));
}

QString CaptureArchive::mediaPath(const QString& id) const
{
    const QJsonObject manifest = readVideoManifest(m_root, id);
    return manifest.isEmpty() ? QString() : videoMediaPath(m_root, id, manifest);
}

QString CaptureArchive::videoProjectPath(const QString& id) const
{
    // The manifest check includes the root's.
    return mediaPath(id).isEmpty() ? QString() : videoProjectFile(m_root, id);
}

// Refusal yields an empty object and sets the error text.
QJsonObject CaptureArchive::videoProject(const QString& id, QString* error) const
{
    if (error)
        error->clear();
    const auto refuse = [error] {
        fail(error, tr("Die Videobearbeitung konnte nicht sicher gelesen werden."));
        return QJsonObject();
    };
    const QString path = videoProjectPath(id);
    std::optional<QJsonObject> stored;
    if (!path.isEmpty())
        stored = readPrivateJsonFileBelow(m_root, QFileInfo(path), MaxVideoProjectBytes);
    if (!stored)
        return refuse();
    QJsonObject project = std::move(*stored);
    // The names must be taken before the key holding them is removed; they are then resolved
    // against the folder of the project file, and one failure there refuses the whole edit.
    const QStringList names = archiveAssetNames(project);
    project.remove(QLatin1String("archiveAssets"));
    if (!resolveClipAssets(project, names, QFileInfo(path).absoluteDir()))
        return refuse();
    return project;
}

} // namespace orvanthelix
