#include "archive/ArchiveFiles.h"

#include "document/SaveFileCommit.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveWriteRequest.h"

#include "document/DocumentRenderer.h"
#include "document/ProjectWriter.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <future>

namespace orvanthelix {
namespace {

// Copies the finished temporary project over the target in one commit.
QString publishProject(const QString& root, const QString& temp, const QString& target)
{
    QFile source(temp);
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!isSafeArchiveRoot(root) || !isPlainFileSlot(target) || !source.open(QIODevice::ReadOnly)
        || !file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QObject::tr("Die Aufnahme konnte nicht im privaten Archiv abgelegt werden.");
    if (!copyInChunks(source, file))
        return QObject::tr("Das Schreiben der Archivdatei ist fehlgeschlagen: %1").arg(file.errorString());
    QString reason;
    if (!commitSaveFile(file, &reason))
        return QObject::tr("Die Archivdatei konnte nicht atomisch gespeichert werden: %1").arg(reason);
    return {};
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

    // The thumbnail is rendered and encoded while the project is written; it
    // is published only after the project file was committed.
    std::future<QByteArray> thumbnail = std::async(std::launch::async | std::launch::deferred,
        [state = request.state] { return thumbnailPng(renderDocument(state)); });

    // Removes itself with everything in it, whatever the outcome.
    const QTemporaryDir staging(QDir(root).filePath(QStringLiteral(".write-XXXXXX")));
    if (!staging.isValid())
        return QObject::tr("Der Archivspeicher ist nicht beschreibbar.");
    const QString temp = staging.filePath(QStringLiteral("capture.orvanthelix"));
    if (!writeProject(temp, request.state, &error))
        return error;
    if (!QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QObject::tr("Die privaten Dateirechte konnten nicht gesetzt werden.");

    error = publishProject(root, temp, target);
    if (!error.isEmpty())
        return error;
    // The thumbnail of the new revision, or none: never one of an older revision.
    const QByteArray png = thumbnail.get();
    if (isSafeArchiveRoot(root))
        replaceArchiveThumbnail(thumb, png);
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
