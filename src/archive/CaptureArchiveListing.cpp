#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveVideoEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace orvanthelix {
namespace {

int digits(const QString& id, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + id.at(i).digitValue();
    return value;
}

// The UTC creation time at the start of a valid id ("yyyyMMddTHHmmsszzz");
// invalid for a date such as month 13.
QDateTime creationTime(const QString& id)
{
    const QDate date(digits(id, 0, 4), digits(id, 4, 2), digits(id, 6, 2));
    const QTime time(digits(id, 9, 2), digits(id, 11, 2), digits(id, 13, 2), digits(id, 15, 3));
    return QDateTime(date, time, QTimeZone::utc());
}

// The creation time as local short date and time text.
class DateLabels {
public:
    QString operator()(const QDateTime& created) const
    {
        return m_locale.toString(created.toTimeZone(m_zone), QLocale::ShortFormat);
    }

private:
    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

// A regular file that is no link, inside a link-free root.
bool isPlainFileIn(const QString& root, const QFileInfo& info)
{
    return isLinkFreePathBelow(root, info) && info.isFile();
}

using RootItems = QHash<QString, QFileInfo>;

// Everything in the root but hidden items, by name, from one unsorted scan.
RootItems scanRoot(const QString& root)
{
    RootItems items;
    for (QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot); it.hasNext();) {
        it.next();
        items.insert(it.fileName(), it.fileInfo());
    }
    return items;
}

// An item of the root that is listed as an entry. A video comes with its
// manifest, which was read to tell.
struct ListedItem {
    QString id;
    QDateTime created;
    CaptureArchiveEntryKind kind = CaptureArchiveEntryKind::Image;
    QFileInfo file; // the project file or the video folder
    QJsonObject manifest;
};

// The items of a safe root that are listed as entries, unsorted.
QList<ListedItem> listedItems(const QString& root, const RootItems& items)
{
    QList<ListedItem> listed;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        ListedItem item;
        item.file = it.value();
        const bool isProject = it.key().endsWith(QLatin1String(".orvanthelix")) && item.file.isFile();
        const bool isVideo = it.key().endsWith(QLatin1String(".video")) && item.file.isDir();
        item.id = item.file.completeBaseName();
        if ((!isProject && !isVideo) || !isValidEntryId(item.id))
            continue;
        item.created = creationTime(item.id);
        if (!item.created.isValid())
            continue;
        if (isProject && (item.file.isSymLink() || item.file.size() <= 0))
            continue;
        if (isVideo) {
            item.kind = CaptureArchiveEntryKind::Video;
            item.manifest = readVideoManifestInSafeRoot(root, item.id);
            if (item.manifest.isEmpty())
                continue;
        }
        listed.append(item);
    }
    return listed;
}

CaptureArchiveEntry imageEntry(const QString& root, const ListedItem& item, const RootItems& items)
{
    CaptureArchiveEntry entry;
    entry.kind = CaptureArchiveEntryKind::Image;
    entry.filePath = item.file.absoluteFilePath();
    entry.sizeBytes = item.file.size();
    const auto thumb = items.constFind(item.id + QStringLiteral(".png"));
    if (thumb != items.cend() && isPlainFileIn(root, *thumb)) {
        entry.thumbnailPath = thumb->absoluteFilePath();
        entry.sizeBytes += thumb->size();
    }
    return entry;
}

CaptureArchiveEntry videoEntry(const QString& root, const ListedItem& item)
{
    CaptureArchiveEntry entry;
    entry.kind = CaptureArchiveEntryKind::Video;
    entry.label = item.manifest.value(QLatin1String("label")).toString();
    entry.mediaPath = videoMediaPath(root, item.id, item.manifest);
    entry.filePath = entry.mediaPath;
    entry.durationMs = item.manifest.value(QLatin1String("durationMs")).toInteger();
    const VideoFolderListing files = listVideoFolder(root, item.id, item.manifest);
    entry.projectPath = files.projectPath;
    entry.thumbnailPath = files.thumbnailPath;
    entry.sizeBytes = files.sizeBytes;
    return entry;
}

} // namespace

QList<CaptureArchiveEntry> CaptureArchive::entries() const
{
    QList<CaptureArchiveEntry> list;
    // Checked once: every path below is tested only for its own parts.
    if (!isSafeArchiveRoot(m_root))
        return list;
    const DateLabels dateLabel;
    // Also tells which thumbnails and sidecars exist, without a query per file.
    const RootItems items = scanRoot(m_root);
    for (const ListedItem& item : listedItems(m_root, items)) {
        CaptureArchiveEntry entry = item.kind == CaptureArchiveEntryKind::Image
            ? imageEntry(m_root, item, items)
            : videoEntry(m_root, item);
        entry.id = item.id;
        entry.created = item.created;
        if (entry.label.isEmpty())
            entry.label = dateLabel(entry.created);
        if (items.contains(item.id + QStringLiteral(".library.json")))
            applySidecar(m_root, entry);
        list.append(entry);
    }
    // Ids begin with their UTC creation time: newest first.
    std::sort(list.begin(), list.end(),
        [](const CaptureArchiveEntry& a, const CaptureArchiveEntry& b) { return a.id > b.id; });
    return list;
}

void CaptureArchive::adoptEntriesOnDisk()
{
    if (!isSafeArchiveRoot(m_root))
        return;
    for (const ListedItem& item : listedItems(m_root, scanRoot(m_root))) {
        m_managedIds.insert(item.id);
        if (item.kind == CaptureArchiveEntryKind::Video)
            m_videoIds.insert(item.id);
    }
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
    const QJsonObject manifest = readVideoManifestInSafeRoot(m_root, id);
    if (!manifest.isEmpty())
        return videoMediaPath(m_root, id, manifest);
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
