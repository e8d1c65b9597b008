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
#include <optional>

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

std::optional<CaptureArchiveEntry> imageEntry(
    const QString& root, const QString& id, const QFileInfo& project, const RootItems& items)
{
    if (project.isSymLink() || project.size() <= 0)
        return std::nullopt;
    CaptureArchiveEntry entry;
    entry.kind = CaptureArchiveEntryKind::Image;
    entry.filePath = project.absoluteFilePath();
    entry.sizeBytes = project.size();
    const auto thumb = items.constFind(id + QStringLiteral(".png"));
    if (thumb != items.cend() && isPlainFileIn(root, *thumb)) {
        entry.thumbnailPath = thumb->absoluteFilePath();
        entry.sizeBytes += thumb->size();
    }
    return entry;
}

std::optional<CaptureArchiveEntry> videoEntry(const QString& root, const QString& id)
{
    const QJsonObject manifest = readVideoManifestInSafeRoot(root, id);
    if (manifest.isEmpty())
        return std::nullopt;
    CaptureArchiveEntry entry;
    entry.kind = CaptureArchiveEntryKind::Video;
    entry.label = manifest.value(QLatin1String("label")).toString();
    entry.mediaPath = videoMediaPath(root, id, manifest);
    entry.filePath = entry.mediaPath;
    entry.durationMs = manifest.value(QLatin1String("durationMs")).toInteger();
    const VideoFolderListing files = listVideoFolder(root, id, manifest);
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
    for (auto item = items.cbegin(); item != items.cend(); ++item) {
        const QFileInfo& file = item.value();
        const bool isProject = item.key().endsWith(QLatin1String(".orvanthelix")) && file.isFile();
        const bool isVideo = item.key().endsWith(QLatin1String(".video")) && file.isDir();
        const QString id = file.completeBaseName();
        if ((!isProject && !isVideo) || !isValidEntryId(id))
            continue;
        std::optional<CaptureArchiveEntry> entry =
            isProject ? imageEntry(m_root, id, file, items) : videoEntry(m_root, id);
        if (!entry)
            continue;
        entry->id = id;
        entry->created = creationTime(id);
        if (!entry->created.isValid())
            continue;
        if (entry->label.isEmpty())
            entry->label = dateLabel(entry->created);
        if (items.contains(id + QStringLiteral(".library.json")))
            applySidecar(m_root, *entry);
        list.append(*entry);
    }
    // Ids begin with their UTC creation time: newest first.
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
