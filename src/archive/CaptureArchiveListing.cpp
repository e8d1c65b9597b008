#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveVideoEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace orvanthelix {
namespace {

// The UTC creation time written at the start of an id; invalid for a date
// such as month 13.
QDateTime creationTime(const QString& id)
{
    const QDate date = QDate::fromString(id.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(id.mid(9, 9), QStringLiteral("HHmmsszzz"));
    return QDateTime(date, time, QTimeZone::utc());
}

QString dateLabel(const QDateTime& created)
{
    return QLocale().toString(created.toLocalTime(), QLocale::ShortFormat);
}

bool isThumbnailFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

} // namespace

QList<CaptureArchiveEntry> CaptureArchive::entries() const
{
    QList<CaptureArchiveEntry> list;
    if (!isSafeArchiveRoot(m_root))
        return list;
    const QDir root(m_root);

    const QFileInfoList projects =
        root.entryInfoList({QStringLiteral("*.orvanthelix")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo& file : projects) {
        const QString id = file.completeBaseName();
        if (!isValidEntryId(id) || file.isSymLink() || file.size() <= 0)
            continue;
        const QDateTime created = creationTime(id);
        if (!created.isValid())
            continue;
        CaptureArchiveEntry entry;
        entry.id = id;
        entry.created = created;
        entry.label = dateLabel(created);
        entry.filePath = file.absoluteFilePath();
        entry.kind = CaptureArchiveEntryKind::Image;
        entry.sizeBytes = file.size();
        const QString thumb = archiveFilePath(m_root, id, QStringLiteral(".png"));
        if (isThumbnailFile(thumb)) {
            entry.thumbnailPath = thumb;
            entry.sizeBytes += QFileInfo(thumb).size();
        }
        list.append(entry);
    }

    const QFileInfoList folders =
        root.entryInfoList({QStringLiteral("*.video")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& folder : folders) {
        const QString id = folder.completeBaseName();
        const QJsonObject manifest = readVideoManifest(m_root, id);
        const QDateTime created = creationTime(id);
        if (manifest.isEmpty() || !created.isValid())
            continue;
        CaptureArchiveEntry entry;
        entry.id = id;
        entry.created = created;
        entry.label = manifest.value(QLatin1String("label")).toString();
        if (entry.label.isEmpty())
            entry.label = dateLabel(created);
        entry.kind = CaptureArchiveEntryKind::Video;
        entry.mediaPath = QDir(folder.absoluteFilePath()).filePath(manifest.value(QLatin1String("mediaFile")).toString());
        entry.filePath = entry.mediaPath;
        entry.projectPath = videoProjectPath(id);
        entry.durationMs = manifest.value(QLatin1String("durationMs")).toInteger();
        const QString thumb = QDir(folder.absoluteFilePath()).filePath(QStringLiteral("thumbnail.png"));
        if (isLinkFreePath(thumb) && QFileInfo(thumb).isFile())
            entry.thumbnailPath = thumb;
        entry.sizeBytes = videoEntrySize(m_root, id, manifest);
        list.append(entry);
    }

    for (CaptureArchiveEntry& entry : list)
        applySidecar(m_root, entry);
    std::sort(list.begin(), list.end(),
        [](const CaptureArchiveEntry& a, const CaptureArchiveEntry& b) { return a.id > b.id; });
    return list;
}

qint64 CaptureArchive::totalSize() const
{
    qint64 total = 0;
    for (const CaptureArchiveEntry& entry : entries())
        total += entry.sizeBytes;
    return total;
}

QString CaptureArchive::filePath(const QString& id) const
{
    if (!isValidEntryId(id) || !isSafeArchiveRoot(m_root))
        return {};
    const QString media = mediaPath(id);
    if (!media.isEmpty())
        return media;
    const QString project = archiveFilePath(m_root, id, QStringLiteral(".orvanthelix"));
    if (!isPlainFileSlot(project) || m_videoIds.contains(id))
        return {};
    return project;
}

QString CaptureArchive::idForPath(const QString& path) const
{
    if (QDir::isRelativePath(path) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    if (!isLinkFreePath(path) || !isSafeArchiveRoot(m_root))
        return {};
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (folder.suffix() == QLatin1String("video") && folder.absolutePath() == m_root) {
        const QString id = folder.completeBaseName();
        return isValidEntryId(id) && path == mediaPath(id) ? id : QString();
    }
    const QString id = info.completeBaseName();
    const bool matches = path == QDir::cleanPath(path) && info.absolutePath() == m_root
        && info.isFile() && info.suffix() == QLatin1String("orvanthelix") && isValidEntryId(id)
        && info.canonicalFilePath() == filePath(id);
    return matches ? id : QString();
}

} // namespace orvanthelix
