/*
 * Keeps one JSON file per account and content; the folder is the only state, with no index in
 * memory. The file name is a hash of account key and content digest, and the record repeats both,
 * so a reader can tell whether a file belongs under its name. Remembering a link writes the record
 * first and prunes the folder afterwards. Finding one treats a record that fails a check like a
 * missing one, and the caller gets an empty link.
 */
#include "share/SharedLinkStore.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/SaveFileCommit.h"
#include "share/PCloudShareLink.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvanthelix {

namespace {

// The execute right is what lets the owner enter the folder.
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The record's JSON object, or an empty one when it cannot be read: no link,
// a regular file of at most the limit, valid JSON.
QJsonObject readRecord(const QString& path)
{
    const os::BoundedFileContents contents = os::readBoundedFile(path, kSharedLinkRecordLimit, os::FinalLink::Refuse);
    if (!contents.isRead())
        return {};
    // Invalid JSON gives a null document, and object() is empty for that as well as for a
    // top-level array.
    return QJsonDocument::fromJson(contents.data).object();
}

bool isVersionOne(const QJsonObject& record)
{
    // A missing version and the text "1" are both refused, as neither is a number.
    const QJsonValue version = record.value(QStringLiteral("version"));
    return version.isDouble() && version.toDouble() == 1.0;
}

// The valid records of the folder, newest first by modification time;
// everything else in it is left alone.
void pruneRecords(const QString& dir)
{
    // QDir::Time puts the newest first, which the count below relies on.
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.json")},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    int valid = 0;
    for (const QFileInfo& file : files) {
        // The name is tested before the file is read, so foreign JSON files are not opened.
        if (!file.isFile() || file.isSymLink() || !isSha256Hex(file.completeBaseName()))
            continue;
        const QJsonObject record = readRecord(file.absoluteFilePath());
        if (!isVersionOne(record))
            continue;
        const QByteArray digest =
            QByteArray::fromHex(record.value(QStringLiteral("content")).toString().toLatin1());
        // Works the path out again from the record's own account and content. A file whose name
        // does not match is neither counted nor removed.
        const QString expected =
            sharedLinkRecordPath(dir, record.value(QStringLiteral("account")).toString(), digest);
        // Both sides are made absolute because dir may be relative.
        if (expected.isEmpty() || QFileInfo(expected).absoluteFilePath() != file.absoluteFilePath())
            continue;
        // With 2050 valid records, the two oldest are removed.
        if (++valid > kSharedLinkRecordsKept)
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace

bool isSha256Hex(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        // Upper case is refused because toHex() writes lower case and keys are compared as text.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString sharedLinksDirectory(const QString& override)
{
    if (!override.isEmpty())
        return override;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/shared-links");
}

QString sharedLinkRecordPath(const QString& dir, const QString& accountKey, const QByteArray& contentDigest)
{
    // The fixed lengths let both parts be hashed without a separator: 64 characters and 32 bytes,
    // 96 bytes in all.
    if (!isSha256Hex(accountKey) || contentDigest.size() != 32)
        return {};
    QCryptographicHash name(QCryptographicHash::Sha256);
    name.addData(accountKey.toLatin1());
    name.addData(contentDigest);
    return dir + QLatin1Char('/') + QString::fromLatin1(name.result().toHex()) + QStringLiteral(".json");
}

SharedLink findSharedLink(const QString& dir, const QString& accountKey, const QByteArray& contentDigest)
{
    const QString path = sharedLinkRecordPath(dir, accountKey, contentDigest);
    if (path.isEmpty() || QFileInfo(dir).isSymLink())
        return {};
    const QJsonObject record = readRecord(path);
    // The name is only a hash, so the record must also state the same key and digest; one copied
    // under another name is refused.
    if (!isVersionOne(record) || record.value(QStringLiteral("account")).toString() != accountKey
        || record.value(QStringLiteral("content")).toString().toLatin1() != contentDigest.toHex())
        return {};
    const QUrl url(record.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // Checked on reading as well as before writing, since the file may have changed in between.
    if (!isValidPCloudShareLink(url))
        return {};
    return {url, record.value(QStringLiteral("name")).toString(), record.value(QStringLiteral("fileId")).toString()};
}

bool rememberSharedLink(const QString& dir, const QString& accountKey, const QByteArray& contentDigest,
    const SharedLink& link)
{
    const QString path = sharedLinkRecordPath(dir, accountKey, contentDigest);
    if (path.isEmpty() || !isValidPCloudShareLink(link.url))
        return false;
    // QSaveFile follows a link and would replace its target, so a link as folder or as record is
    // refused before anything is created or changed.
    if (QFileInfo(dir).isSymLink() || QFileInfo(path).isSymLink())
        return false;
    // The permissions are set on a folder that already exists too, which narrows one created with
    // wider rights.
    if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerFolder))
        return false;
    const QJsonObject record{
        {QStringLiteral("version"), 1},
        {QStringLiteral("account"), accountKey},
        {QStringLiteral("content"), QString::fromLatin1(contentDigest.toHex())},
        {QStringLiteral("url"), QString::fromLatin1(link.url.toEncoded(QUrl::FullyEncoded))},
        {QStringLiteral("name"), link.name},
        {QStringLiteral("fileId"), link.fileId},
        {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    // The same limit readRecord() applies, so no record is written that could not be read back.
    if (bytes.size() > kSharedLinkRecordLimit)
        return false;
    QSaveFile file(path);
    // The rights are narrowed before the text is written. Returning before the commit drops the
    // temporary file, and an older record stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerFile) || file.write(bytes) != bytes.size()
        || !commitSaveFile(file))
        return false;
    // Runs after the commit, so the new record is among those counted. A file that cannot be
    // removed does not change the result.
    pruneRecords(dir);
    return true;
}

} // namespace orvanthelix
