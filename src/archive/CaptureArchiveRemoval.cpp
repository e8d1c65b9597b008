#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchivePreviewGate.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveVideoProject.h"
#include "foundation/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace orvanthelix {
namespace {

// Nothing is there any more afterwards.
bool deleteIfPresent(const QString& path)
{
    return !pathOccupied(path) || QFile::remove(path);
}

// What a save of one of the managed files leaves behind when the program is
// killed before the rename: the file's name, a dot and six random letters or
// digits.
bool isSaveLeftover(const QString& name, const QStringList& managed)
{
    constexpr qsizetype randomPart = 6;
    const qsizetype dot = name.size() - randomPart - 1;
    if (dot <= 0 || name.at(dot) != QLatin1Char('.') || !managed.contains(name.left(dot)))
        return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

bool CaptureArchive::remove(const QString& id, QString* error)
{
    if (error)
        error->clear();
    adoptIfOnDisk(id);
    if (!m_managedIds.contains(id) || !isValidEntryId(id) || !isSafeArchiveRoot(m_root)) {
        return fail(error, tr("Kein verwalteter Archiveintrag."));
    }
    if (m_running.id == id || m_pending.contains(id)) {
        return fail(error, tr("Diese Aufnahme wird noch gespeichert. Bitte kurz warten."));
    }

    Removal removal = Removal::Refused;
    {
        const PreviewGateLock gate;
        const QString sidecar = sidecarPath(m_root, id);
        if (!isLinkFreePath(sidecar) || !isPlainFileSlot(sidecar)) {
            return fail(error, tr("Die Archivmetadaten sind nicht sicher löschbar."));
        }
        const QJsonObject manifest = readVideoManifest(m_root, id);
        removal = manifest.isEmpty() ? removeImage(id, error) : removeVideo(id, manifest, error);
    }
    if (removal == Removal::Refused)
        return false;

    // Once its main file is gone the entry is no longer listed, even when
    // something of it could not be deleted.
    m_managedIds.remove(id);
    m_videoIds.remove(id);
    m_revisions.remove(id);
    const QPointer<CaptureArchive> alive(this);
    Q_EMIT entryRemoved(id);
    if (alive)
        Q_EMIT entriesChanged();
    return removal == Removal::Removed;
}

// The project file goes first, so an entry that is still listed always keeps
// its thumbnail, tags and origin.
CaptureArchive::Removal CaptureArchive::removeImage(const QString& id, QString* error) const
{
    const QString file = filePath(id);
    const QString thumb = archiveFilePath(m_root, id, QStringLiteral(".png"));
    if (m_videoIds.contains(id) || file.isEmpty() || !isPlainFileSlot(thumb) || !QFileInfo(file).isFile()) {
        fail(error, tr("Der Archiveintrag ist nicht sicher löschbar."));
        return Removal::Refused;
    }
    if (!QFile::remove(file)) {
        fail(error, tr("Die Archivdatei konnte nicht gelöscht werden."));
        return Removal::Refused;
    }
    const bool thumbGone = deleteIfPresent(thumb);
    const bool sidecarGone = deleteIfPresent(sidecarPath(m_root, id));
    if (!thumbGone) {
        fail(error, tr("Die Aufnahme wurde gelöscht, ihr Vorschaubild konnte nicht gelöscht werden."));
        return Removal::PartlyRemoved;
    }
    if (!sidecarGone) {
        fail(error, tr("Die Aufnahme wurde gelöscht, ihre Archivmetadaten konnten nicht gelöscht werden."));
        return Removal::PartlyRemoved;
    }
    return Removal::Removed;
}

// The media copy goes first and the sidecar last, so an entry that is still
// listed always keeps its tags and origin.
CaptureArchive::Removal CaptureArchive::removeVideo(
    const QString& id, const QJsonObject& manifest, QString* error) const
{
    const QString folderPath = videoFolderPath(m_root, id);
    const QDir folder(folderPath);
    QStringList managed = videoEntryFileNames(manifest);
    const QString mediaFile = managed.constFirst();
    managed += archiveAssetNames(readStoredVideoProject(folder));

    // Save leftovers of a killed run go with the entry; nothing else unknown.
    QStringList leftovers;
    const QFileInfoList items =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        const bool leftover = !managed.contains(item.fileName()) && isSaveLeftover(item.fileName(), managed);
        if ((!managed.contains(item.fileName()) && !leftover) || item.isSymLink() || !item.isFile()
            || !isLinkFreePath(item.absoluteFilePath())) {
            fail(error, tr("Der Videoeintrag enthält unverwaltete oder verknüpfte Dateien und wurde nicht gelöscht."));
            return Removal::Refused;
        }
        if (leftover)
            leftovers.append(item.fileName());
    }

    QString failure;
    for (const QString& name : std::as_const(managed) + leftovers) {
        if (!deleteIfPresent(folder.filePath(name))) {
            if (name == mediaFile) {
                fail(error, tr("Eine private Archivdatei konnte nicht gelöscht werden."));
                return Removal::Refused;
            }
            failure = tr("Eine private Archivdatei konnte nicht gelöscht werden.");
            break;
        }
    }
    if (failure.isEmpty() && !QDir(m_root).rmdir(QFileInfo(folderPath).fileName()))
        failure = tr("Der leere Videoarchivordner konnte nicht entfernt werden.");
    if (!deleteIfPresent(sidecarPath(m_root, id)) && failure.isEmpty())
        failure = tr("Die Aufnahme wurde gelöscht, ihre Archivmetadaten konnten nicht gelöscht werden.");
    if (failure.isEmpty())
        return Removal::Removed;
    fail(error, failure);
    return Removal::PartlyRemoved;
}

} // namespace orvanthelix
