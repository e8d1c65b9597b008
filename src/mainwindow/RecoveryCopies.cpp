/*
 * Writes a document's state as a private project file, finds the newest such copy and tells
 * whether two paths mean one file. The functions keep no state between calls; writeRecoveryCopy
 * reports failure through its WriteResult, newestRecoveryCopy through an empty string.
 */
#include "mainwindow/RecoveryCopies.h"

#include "archive/ArchiveFiles.h"
#include "document/ProjectWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace orvanthelix {

QString recoveryFolder(const QString& dataDirectory)
{
    return QDir::cleanPath(QDir(dataDirectory).absoluteFilePath(QStringLiteral("recovery")));
}

QString newRecoverySessionId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

WriteResult writeRecoveryCopy(const QString& path, const DocumentState& state)
{
    WriteResult result;
    // The archive's rule for its root serves this folder too: created when
    // missing, no link on the way, owner-only.
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    if (!openArchiveRoot(folder, nullptr)) {
        result.error = QCoreApplication::translate("orvanthelix::MainWindow",
            "Der Ordner %1 kann nicht als privater Ordner ohne Verknüpfungen angelegt werden.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Checked before the state is encoded, so a link at the target ends the call without that
    // work.
    if (!isPlainFileSlot(path)) {
        result.error = QCoreApplication::translate(
            "orvanthelix::MainWindow", "Verknüpfte oder ungültige Ziele werden nicht überschrieben.");
        return result;
    }
    // Empty bytes mean the encoding failed. Returning here leaves a copy already at path as it
    // was.
    const QByteArray bytes = encodeProject(state, &result.error);
    if (bytes.isEmpty())
        return result;
    result.ok = writePrivateFile(path, bytes);
    if (!result.ok)
        result.error = QCoreApplication::translate(
            "orvanthelix::MainWindow", "Die Kopie konnte nicht als private Datei geschrieben werden.");
    return result;
}

QString newestRecoveryCopy(const QString& folder)
{
    if (!isLinkFreePath(folder))
        return {};
    // QDir::Time sorts the latest modification first, which is why first() is the newest.
    const QFileInfoList copies = QDir(folder).entryInfoList(
        {QStringLiteral("*.orvanthelix")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
    return copies.isEmpty() ? QString() : copies.first().absoluteFilePath();
}

bool isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Compares text alone, so it also works for files that do not exist: "/d/x/../a" equals
    // "/d/a".
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    // canonicalFilePath resolves links but is empty for a missing file. Without the check, two
    // different missing files would count as the same one.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace orvanthelix
