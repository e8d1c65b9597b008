/*
 * Keeps private copies of files for the mail program, one folder per copy, each with a JSON
 * manifest. Staging prepares the store folder, prunes expired entries, checks the limits, copies
 * the file and writes the manifest last. Pruning trusts nothing but that manifest: an entry goes
 * only when its name, size, hash and age all agree with it. All state is on disk, so each call
 * measures and checks the store afresh.
 */
#include "share/EmailAttachmentStore.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/CompactJson.h"
#include "foundation/ErrorText.h"
#include "foundation/SaveFileCommit.h"
#include "video/model/CursorSidecar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace orvanthelix {

namespace {

// The execute bit is what lets the owner enter a folder on Unix.
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kEntryFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden | QDir::System;

QString manifestName()
{
    return QStringLiteral("attachment.json");
}

QString manifestKind()
{
    return QStringLiteral("orvanthelix-email-attachment-v1");
}

// Free functions have no tr(), so the dialog's translation context is named by hand.
QString generalFailure()
{
    return QCoreApplication::translate(
        "EmailShareDialog", "Die Datei für das E-Mail-Programm konnte nicht bereitgestellt werden.");
}

QString budgetFailure()
{
    return QCoreApplication::translate("EmailShareDialog",
        "Der lokale Anhangspeicher ist voll. Bitte die Datei speichern und selbst anhängen oder einen Cloud-Link "
        "verwenden.");
}

// The folder exists, is no symbolic link and has none on its way.
bool isPlainFolder(const QFileInfo& folder)
{
    // canonicalFilePath() resolves every link and is empty for a missing path, so it equals the
    // cleaned absolute path only when no link was involved.
    return !folder.isSymLink() && folder.isDir()
        && folder.canonicalFilePath() == QDir::cleanPath(folder.absoluteFilePath());
}

bool isEntryName(const QString& name)
{
    // The form QUuid::Id128 gives in stageEmailAttachment(): hex digits without braces or hyphens.
    static const QRegularExpression pattern(QStringLiteral("^[a-f0-9]{32}$"));
    return pattern.match(name).hasMatch();
}

// Whether the entry folder may go: its manifest describes it and the one
// file beside it, unchanged, staged at least the lifetime before now.
bool isExpiredEntry(const QDir& entry, const QDateTime& now, QString* stagedPath)
{
    const os::BoundedFileContents read = os::readBoundedFile(
        entry.filePath(manifestName()), kAttachmentManifestLimit, os::FinalLink::Refuse);
    if (!read.isRead())
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(read.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject manifest = document.object();
    const QString file = manifest.value(QStringLiteral("file")).toString();
    const QDateTime created =
        QDateTime::fromString(manifest.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
    // The file name is checked again because it comes from disk and is joined to the entry path
    // below; a slash in it could lead outside the entry. An entry exactly 604800 seconds old has
    // expired, one of 604799 seconds stays.
    if (manifest.value(QStringLiteral("kind")).toString() != manifestKind()
        || manifest.value(QStringLiteral("id")).toString() != entry.dirName() || !isValidAttachmentFileName(file)
        || !created.isValid() || created > now || created.addSecs(kAttachmentLifetimeSeconds) > now)
        return false;
    // Two files are the manifest and the copy; they cannot be the same one, as the name check
    // refuses the manifest's name. An extra file keeps the entry.
    if (entry.entryList(QDir::Files | QDir::Hidden | QDir::System).size() != 2)
        return false;
    // The size is stored as decimal text and compared as text. A JSON number here would read as an
    // empty string and not match.
    const QFileInfo staged(entry.filePath(file));
    if (staged.isSymLink() || !staged.isFile()
        || manifest.value(QStringLiteral("bytes")).toString() != QString::number(staged.size()))
        return false;
    const QString sha256 = manifest.value(QStringLiteral("sha256")).toString();
    // The length check matters when the file cannot be read: its hash is then empty and would
    // equal an empty manifest value. Hashing reads the whole file, so it comes after the cheap
    // checks.
    if (sha256.size() != 64 || sha256 != sha256HexOfStagedFile(staged.filePath()))
        return false;
    *stagedPath = staged.filePath();
    return true;
}

// The number of entry folders and the bytes of the regular files directly
// inside them, whatever the folders hold.
void measureStore(const QDir& store, int* folders, qint64* bytes)
{
    *folders = 0;
    *bytes = 0;
    // Folders that pruning skips, such as those with foreign names, count towards the limits as
    // well.
    for (const QFileInfo& folder : store.entryInfoList(kEntryFolders)) {
        ++*folders;
        const QDir entry(folder.filePath());
        for (const QFileInfo& file : entry.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System))
            *bytes += file.size();
    }
}

// Returns the empty path that means failure, so a caller can report and leave in one statement.
QString failStaging(QString* error, const QString& message)
{
    fail(error, message);
    return QString();
}

// Removes what a failed staging made.
QString discardEntry(QString* error, const QString& copyPath, QDir& store, const QString& id)
{
    // The copy goes first because rmdir() removes only empty folders.
    if (!copyPath.isEmpty())
        QFile::remove(copyPath);
    store.rmdir(id);
    return failStaging(error, generalFailure());
}

} // namespace

QString emailAttachmentsDirectory(const QString& override)
{
    if (!override.isEmpty())
        return override;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/email-attachments");
}

bool isValidAttachmentFileName(const QString& name)
{
    // The name must stay a single path component on each platform: "a/b.png" and "a:b.png" are
    // refused, "a b.png" passes.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:\\x00-\\x1f\\x7f]"));
    return !name.isEmpty() && name.size() <= kMaxAttachmentFileNameLength && name != QLatin1String(".")
        && name != QLatin1String("..") && name != manifestName() && !name.contains(forbidden);
}

QString sha256HexOfStagedFile(const QString& path)
{
    return QString::fromLatin1(sha256HexOfFile(path));
}

void pruneEmailAttachments(const QString& storeDir, const QDateTime& now)
{
    const QFileInfo folder(emailAttachmentsDirectory(storeDir));
    if (!isPlainFolder(folder))
        return;
    const QDir store(folder.absoluteFilePath());
    for (const QFileInfo& entryInfo : store.entryInfoList(kEntryFolders)) {
        if (!isEntryName(entryInfo.fileName()) || !isPlainFolder(entryInfo))
            continue;
        QDir entry(entryInfo.absoluteFilePath());
        QString stagedPath;
        if (!isExpiredEntry(entry, now, &stagedPath))
            continue;
        // The copy is removed before the manifest. If the copy cannot be deleted, for instance
        // because a program holds it open, the manifest is still there and a later prune can try
        // again.
        if (QFile::remove(stagedPath) && entry.remove(manifestName()))
            store.rmdir(entryInfo.fileName());
    }
}

QString stageEmailAttachment(const QString& sourcePath, const QString& fileName, QString* error,
    const QString& storeDir, const QDateTime& now)
{
    clearError(error);
    const QFileInfo source(sourcePath);
    if (!isValidAttachmentFileName(fileName) || !source.isFile())
        return failStaging(error, generalFailure());

    const QString storePath = emailAttachmentsDirectory(storeDir);
    const QFileInfo folder(storePath);
    if (folder.isSymLink() || !QDir().mkpath(storePath) || !QFile::setPermissions(storePath, kOwnerFolder))
        return failStaging(error, generalFailure());
    // A new QFileInfo is needed, since the first one may have cached the state from before
    // mkpath().
    if (!isPlainFolder(QFileInfo(storePath)))
        return failStaging(error, generalFailure());

    // Runs before measuring, so space held by expired entries is available to this file.
    pruneEmailAttachments(storePath, now);

    QDir store(QFileInfo(storePath).absoluteFilePath());
    int folders = 0;
    qint64 bytes = 0;
    measureStore(store, &folders, &bytes);
    // Subtracting from the budget avoids overflow in a sum. With 2147000000 bytes stored, 483648
    // remain: a source of that size fits, one byte more is refused. The folder limit allows a
    // hundredth entry but no further one.
    if (folders >= kMaxAttachmentEntries || kAttachmentStoreBudget - bytes < source.size())
        return failStaging(error, budgetFailure());

    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    if (!store.mkdir(id))
        return failStaging(error, generalFailure());
    QFile::setPermissions(store.filePath(id), kOwnerFolder);

    const QString copyPath = QDir(store.filePath(id)).filePath(fileName);
    if (!QFile::copy(sourcePath, copyPath))
        return discardEntry(error, copyPath, store, id);
    // QFile::copy() carries over the source's permissions, so they are narrowed here.
    if (!QFile::setPermissions(copyPath, kOwnerFile))
        return discardEntry(error, copyPath, store, id);
    // Hashes the copy, not the source, so the manifest describes the bytes the mail program will
    // read.
    const QString sha256 = sha256HexOfStagedFile(copyPath);
    if (sha256.isEmpty())
        return discardEntry(error, copyPath, store, id);

    const QJsonObject manifest{
        {QStringLiteral("kind"), manifestKind()},
        {QStringLiteral("id"), id},
        {QStringLiteral("file"), fileName},
        {QStringLiteral("bytes"), QString::number(QFileInfo(copyPath).size())},
        {QStringLiteral("sha256"), sha256},
        {QStringLiteral("created"), now.toUTC().toString(Qt::ISODateWithMs)},
    };
    const QByteArray text = compactJson(manifest);
    // Written after the copy is complete and hashed. Without a manifest an entry is never pruned,
    // so a copy still in progress cannot be taken for an expired one.
    QSaveFile file(QDir(store.filePath(id)).filePath(manifestName()));
    // Makes open() fail when no temporary file can be created, instead of writing the manifest in
    // place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerFile) || file.write(text) != text.size()
        || !commitSaveFile(file))
        return discardEntry(error, copyPath, store, id);
    return copyPath;
}

} // namespace orvanthelix
