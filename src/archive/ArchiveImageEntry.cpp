#include "archive/ArchiveFiles.h"
#include "archive/ArchiveStaging.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveWriteRequest.h"

#include "document/DocumentRenderer.h"
#include "document/ProjectWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <future>

namespace orvanthelix {
namespace {

// Deletes the thumbnail slot's file, if any; a linked slot is left alone (the
// listing never shows it). False when a file there could not be deleted.
bool removeThumbnail(const QString& thumb)
{
    return !isPlainFileSlot(thumb) || !QFileInfo::exists(thumb) || QFile::remove(thumb);
}

QString writeImageEntry(const QString& root, const ArchiveWriteRequest& request)
{
    QString error;
    if (!openArchiveRoot(root, &error))
        return error;
    const QString target = archiveFilePath(root, request.id, QStringLiteral(".orvanthelix"));
    const QString thumb = archiveFilePath(root, request.id, QStringLiteral(".png"));
    if (!isPlainFileSlot(target))
        return QObject::tr("Verknüpfte oder ungültige Archivziele werden nicht überschrieben.");

    // Both files are made in the staging folder and published by rename, so
    // the new revision needs its own size once; the folder and whatever a
    // failed write left in it go with it.
    const ArchiveStagingFolder staging(root, StagingKind::Image);
    if (!staging.isValid())
        return QObject::tr("Der Archivspeicher ist nicht beschreibbar.");
    const QString project = staging.filePath(QStringLiteral("capture.orvanthelix"));
    const QString stagedThumb = staging.filePath(QStringLiteral("capture.png"));
    // The thumbnail is rendered, encoded and written to the disk while the
    // project is, on a thread of its own: a fresh one, as text rasterises a
    // little differently once a thread's glyph caches hold the glyphs. The
    // future waits for it when it goes, so the folder outlives the task on
    // every way out. Both only read the request.
    std::future<bool> thumbnail = std::async(std::launch::async | std::launch::deferred,
        [&state = request.state, &stagedThumb] {
            const QByteArray png = thumbnailPng(renderDocument(state));
            return !png.isEmpty() && writePrivateFile(stagedThumb, png);
        });
    if (!writeProject(project, request.state, &error))
        return error;
    if (!QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QObject::tr("Die privaten Dateirechte konnten nicht gesetzt werden.");
    const bool thumbStaged = thumbnail.get();

    // The old thumbnail goes before the new project comes and the new one
    // after it: a write cut short in between leaves an entry without a
    // thumbnail, never one beside a project of another revision.
    if (!isSafeArchiveRoot(root) || !isPlainFileSlot(target) || !removeThumbnail(thumb))
        return QObject::tr("Die Aufnahme konnte nicht im privaten Archiv abgelegt werden.");
    const QString reason = staging.publishFile(project, target);
    if (!reason.isEmpty())
        return QObject::tr("Die Archivdatei konnte nicht atomisch gespeichert werden: %1").arg(reason);
    // A thumbnail that cannot be published is no failure: the entry has none.
    if (thumbStaged && isSafeArchiveRoot(root) && isPlainFileSlot(thumb))
        staging.publishFile(stagedThumb, thumb);
    return {};
}

} // namespace

QString writeEntry(const QString& root, const ArchiveWriteRequest& request)
{
    if (request.mode == ArchiveWriteMode::Image)
        return writeImageEntry(root, request);
    return writeVideoEntry(root, request);
}

} // namespace orvanthelix
