/*
 * Saves the pending clips as a JSON array and loads them back. Reader and writer share
 * ledgerPath() and the size cap, and the reader keeps an entry only if its stored path agrees with
 * the one clipPathFor() builds from its id.
 */
#include "gaming/ClipLedger.h"

#include "archive/ArchiveFiles.h"
#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace orvanthelix {
namespace {

QString ledgerPath(const QString& clipDirectory)
{
    return QDir(clipDirectory).filePath(QStringLiteral("pending.json"));
}

} // namespace

QString clipPathFor(const QString& clipDirectory, const QString& id)
{
    // Absolute, but with links left unresolved. readClipLedger() compares stored paths with this
    // text exactly, so a change of form would drop entries already on disk.
    return QFileInfo(QDir(clipDirectory), id + QStringLiteral(".mp4")).absoluteFilePath();
}

QHash<QString, PendingClip> readClipLedger(const QString& clipDirectory)
{
    const os::BoundedFileContents contents =
        os::readBoundedFile(ledgerPath(clipDirectory), kMaxClipLedgerBytes, os::FinalLink::Refuse);
    if (!contents.isRead())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(contents.data);
    QHash<QString, PendingClip> clips;
    // Invalid JSON gives an empty array here, and an element that is no object gives an empty id,
    // which the UUID check drops.
    for (const QJsonValue& element : document.array()) {
        const QJsonObject entry = element.toObject();
        const QString id = entry.value(QLatin1String("id")).toString();
        const QString path = entry.value(QLatin1String("path")).toString();
        const QFileInfo file(path);
        // Links are tested separately because exists() follows them to their target.
        if (QUuid::fromString(id).isNull() || path != clipPathFor(clipDirectory, id) || file.isSymLink()
            || !file.exists())
            continue;
        PendingClip clip;
        clip.path = path;
        clip.archiveId = entry.value(QLatin1String("archiveId")).toString();
        clip.blackbox = entry.value(QLatin1String("blackbox")).toBool();
        // For a repeated id the later entry wins.
        clips.insert(id, clip);
    }
    return clips;
}

bool writeClipLedger(const QString& clipDirectory, const QHash<QString, PendingClip>& clips)
{
    QJsonArray entries;
    for (auto clip = clips.cbegin(); clip != clips.cend(); ++clip) {
        entries.append(QJsonObject{
            {QLatin1String("id"), clip.key()},
            {QLatin1String("path"), clip->path},
            {QLatin1String("archiveId"), clip->archiveId},
            {QLatin1String("blackbox"), clip->blackbox},
        });
    }
    const QByteArray text = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    // The reader treats a ledger above this cap as empty, so writing one would lose every entry.
    if (text.size() > kMaxClipLedgerBytes)
        return false;
    return writePrivateFile(ledgerPath(clipDirectory), text);
}

} // namespace orvanthelix
