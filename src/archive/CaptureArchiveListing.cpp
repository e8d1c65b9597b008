#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveFolderScan.h"
#include "archive/ArchiveListingCache.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveVideoEntry.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/FileDescriptor.h"
#include "foundation/ParallelWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

#include <fcntl.h>

namespace orvanthelix {
namespace {

constexpr qsizetype IdLength = 55;

quint64 digits(QByteArrayView id, qsizetype from, qsizetype count)
{
    quint64 value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + quint64(id.at(i) - '0');
    return value;
}

// The UTC creation time at the start of a valid id ("yyyyMMddTHHmmsszzz");
// invalid for a date such as month 13.
QDateTime creationTime(QByteArrayView id)
{
    const QDate date(int(digits(id, 0, 4)), int(digits(id, 4, 2)), int(digits(id, 6, 2)));
    const QTime time(int(digits(id, 9, 2)), int(digits(id, 11, 2)), int(digits(id, 13, 2)), int(digits(id, 15, 3)));
    return QDateTime(date, time, Qt::UTC);
}

// The items of the root named after one valid entry id, each only when it
// is of the type an entry uses (links and special files never are).
struct EntryItems {
    QByteArrayView id; // inside the name of one of the items
    const FolderItem* project = nullptr;
    const FolderItem* thumbnail = nullptr;
    const FolderItem* sidecar = nullptr;
    const FolderItem* videoFolder = nullptr;
};

// The items of the root named <id> + an entry's suffix, grouped by id,
// newest first.
QList<EntryItems> groupById(const QList<FolderItem>& items)
{
    struct Named {
        quint64 time; // the id's 17 digits of date and time, which order valid ids as their text does
        QByteArrayView id;
        const FolderItem* item;
        const FolderItem* EntryItems::*slot;
    };
    static constexpr struct {
        QByteArrayView suffix;
        FolderItem::Type type;
        const FolderItem* EntryItems::*slot;
    } kinds[] = {
        {".orvanthelix", FolderItem::Type::File, &EntryItems::project},
        {".png", FolderItem::Type::File, &EntryItems::thumbnail},
        {".library.json", FolderItem::Type::File, &EntryItems::sidecar},
        {".video", FolderItem::Type::Folder, &EntryItems::videoFolder},
    };
    std::vector<Named> named;
    named.reserve(std::size_t(items.size()));
    for (const FolderItem& item : items) {
        const QByteArrayView name(item.name);
        if (name.size() <= IdLength || name.at(IdLength) != '.')
            continue;
        const QByteArrayView suffix = name.sliced(IdLength);
        for (const auto& kind : kinds) {
            if (suffix == kind.suffix && item.type == kind.type) {
                const QByteArrayView id = name.first(IdLength);
                named.push_back({digits(id, 0, 8) * 1'000'000'000 + digits(id, 9, 9), id, &item, kind.slot});
            }
        }
    }
    // Ids begin with their UTC creation time: newest first.
    std::sort(named.begin(), named.end(),
        [](const Named& a, const Named& b) { return a.time != b.time ? a.time > b.time : b.id < a.id; });
    QList<EntryItems> groups;
    for (const Named& one : named) {
        if (groups.isEmpty() || groups.last().id != one.id)
            groups.append(EntryItems{one.id});
        groups.last().*one.slot = one.item;
    }
    // Checked once per id, not once per item.
    groups.removeIf([](const EntryItems& group) { return !isValidEntryId(QLatin1StringView(group.id)); });
    return groups;
}

bool hasProject(const EntryItems& items)
{
    return items.project && items.project->version.size > 0;
}

QString idText(const EntryItems& items)
{
    return QLatin1StringView(items.id).toString();
}

// root + "/" + name.
class RootPaths {
public:
    explicit RootPaths(const QString& root)
        : m_prefix(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
    {
    }
    QString operator()(const FolderItem& item) const { return m_prefix + QLatin1StringView(item.name); }

private:
    QString m_prefix;
};

std::optional<FileVersion> versionOf(const FolderItem* item)
{
    return item ? std::optional(item->version) : std::nullopt;
}

// A fresh image entry, nothing when its id holds no valid time.
std::optional<CaptureArchiveEntry> imageEntry(int rootFolder, const EntryItems& items, const RootPaths& pathOf)
{
    CaptureArchiveEntry entry;
    entry.created = creationTime(items.id);
    if (!entry.created.isValid())
        return std::nullopt;
    entry.id = idText(items);
    entry.kind = CaptureArchiveEntryKind::Image;
    entry.filePath = pathOf(*items.project);
    entry.sizeBytes = items.project->version.size;
    if (const FolderItem* thumbnail = items.thumbnail) {
        entry.thumbnailPath = pathOf(*thumbnail);
        entry.sizeBytes += thumbnail->version.size;
    }
    if (items.sidecar)
        applySidecarContents(os::readBoundedFileAt(rootFolder, items.sidecar->name.constData(), MaxSidecarBytes), entry);
    return entry;
}

// A video entry, nothing when its id holds no valid time or the folder no
// valid manifest.
std::optional<CaptureArchiveEntry> videoEntry(const QString& root, int rootFolder, const EntryItems& items)
{
    CaptureArchiveEntry entry;
    entry.created = creationTime(items.id);
    if (!entry.created.isValid())
        return std::nullopt;
    entry.id = idText(items);
    const QJsonObject manifest = readVideoManifestInSafeRoot(root, entry.id);
    if (manifest.isEmpty())
        return std::nullopt;
    entry.kind = CaptureArchiveEntryKind::Video;
    entry.setLabel(manifest.value(QLatin1String("label")).toString());
    entry.mediaPath = videoMediaPath(root, entry.id, manifest);
    entry.filePath = entry.mediaPath;
    entry.durationMs = manifest.value(QLatin1String("durationMs")).toInteger();
    const VideoFolderListing files = listVideoFolder(root, entry.id, manifest);
    entry.projectPath = files.projectPath;
    entry.thumbnailPath = files.thumbnailPath;
    entry.sizeBytes = files.sizeBytes;
    if (items.sidecar)
        applySidecarContents(os::readBoundedFileAt(rootFolder, items.sidecar->name.constData(), MaxSidecarBytes), entry);
    return entry;
}

} // namespace

// One scan of the root gives every file's type, size and version; an image entry whose files are unchanged since the last
// listing is taken from it, and the others are made in parallel parts.
QList<CaptureArchiveEntry> CaptureArchive::entries() const
{
    QList<CaptureArchiveEntry> list;
    // Checked once: every path below is tested only for its own parts.
    if (!isSafeArchiveRoot(m_root))
        return list;
    const QList<FolderItem> items = scanFolder(m_root);
    const QList<EntryItems> groups = groupById(items);
    const RootPaths pathOf(m_root);
    ArchiveListingCache::Listing cache(m_listingCache);
    // Sidecars are read from the root's descriptor, without a path walk each.
    const os::FileDescriptor rootFolder(
        ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));

    // One slot per group: the entries kept from the last listing, and those
    // made anew in the parts.
    const std::size_t count = std::size_t(groups.size());
    std::vector<const CaptureArchiveEntry*> kept(count, nullptr);
    std::vector<ArchiveListingCache::Sources> sources(count);
    for (std::size_t i = 0; i < count; ++i) {
        const EntryItems& group = groups.at(qsizetype(i));
        if (hasProject(group)) {
            sources[i] = {group.project->version, versionOf(group.thumbnail), versionOf(group.sidecar)};
            kept[i] = cache.find(group.id, sources[i]);
        }
    }
    std::vector<std::optional<CaptureArchiveEntry>> images(count);
    std::vector<std::optional<CaptureArchiveEntry>> videos(count);
    const int parts = partsFor(qint64(count), 512);
    runInParallel(parts, [&](int part) {
        const auto [first, end] = partRange(int(count), part, parts);
        for (std::size_t i = std::size_t(first); i < std::size_t(end); ++i) {
            const EntryItems& group = groups.at(qsizetype(i));
            if (hasProject(group) && !kept[i])
                images[i] = imageEntry(rootFolder.get(), group, pathOf);
            if (group.videoFolder)
                videos[i] = videoEntry(m_root, rootFolder.get(), group);
        }
    });

    list.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        if (kept[i]) {
            list.append(*kept[i]);
        } else if (images[i]) {
            cache.keep(groups.at(qsizetype(i)).id, sources[i], *images[i]);
            list.append(std::move(*images[i]));
        }
        if (videos[i])
            list.append(std::move(*videos[i]));
    }
    return list;
}

void CaptureArchive::adoptEntriesOnDisk()
{
    if (!isSafeArchiveRoot(m_root))
        return;
    const QList<FolderItem> items = scanFolder(m_root);
    for (const EntryItems& group : groupById(items)) {
        if ((!hasProject(group) && !group.videoFolder) || !creationTime(group.id).isValid())
            continue;
        const QString id = idText(group);
        if (hasProject(group))
            m_managedIds.insert(id);
        if (group.videoFolder && !readVideoManifestInSafeRoot(m_root, id).isEmpty()) {
            m_managedIds.insert(id);
            m_videoIds.insert(id);
        }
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
