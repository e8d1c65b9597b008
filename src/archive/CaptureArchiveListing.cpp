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

// The id's 17 digits of date and time, which order valid ids as their text does.
quint64 sortTime(QByteArrayView id)
{
    return digits(id, 0, 8) * 1'000'000'000 + digits(id, 9, 9);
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

// An item of the root named <id> + an entry's suffix.
struct NamedItem {
    quint64 time; // sortTime(id)
    QByteArrayView id;
    FolderItem* item;
    FolderItem::Type type; // the type an entry's item of this name has
    const FolderItem* EntryItems::*slot;
};

// What the name alone tells of an item, nothing when no entry uses the name.
std::optional<NamedItem> namedItem(FolderItem& item)
{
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
    const QByteArrayView name(item.name);
    if (name.size() <= IdLength || name.at(IdLength) != '.')
        return std::nullopt;
    const QByteArrayView suffix = name.sliced(IdLength);
    for (const auto& kind : kinds) {
        if (suffix == kind.suffix) {
            const QByteArrayView id = name.first(IdLength);
            return NamedItem{sortTime(id), id, &item, kind.type, kind.slot};
        }
    }
    return std::nullopt;
}

// Ids begin with their UTC creation time: newest first.
bool isNewer(quint64 time, QByteArrayView id, quint64 otherTime, QByteArrayView otherId)
{
    return time != otherTime ? time > otherTime : otherId < id;
}

// The named items of the types their names ask for, grouped by id, newest
// first, only for valid ids.
QList<EntryItems> groupNamed(std::vector<NamedItem>& named)
{
    std::erase_if(named, [](const NamedItem& one) { return one.item->type != one.type; });
    std::sort(named.begin(), named.end(),
        [](const NamedItem& a, const NamedItem& b) { return isNewer(a.time, a.id, b.time, b.id); });
    QList<EntryItems> groups;
    for (const NamedItem& one : named) {
        if (groups.isEmpty() || groups.last().id != one.id)
            groups.append(EntryItems{one.id});
        groups.last().*one.slot = one.item;
    }
    // Checked once per id, not once per item.
    groups.removeIf([](const EntryItems& group) { return !isValidEntryId(QLatin1StringView(group.id)); });
    return groups;
}

// The scanned items of the root grouped by id, newest first.
QList<EntryItems> groupById(QList<FolderItem>& items)
{
    std::vector<NamedItem> named;
    named.reserve(std::size_t(items.size()));
    for (FolderItem& item : items) {
        if (const std::optional<NamedItem> one = namedItem(item))
            named.push_back(*one);
    }
    return groupNamed(named);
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
    entry.shareDateLabel();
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
    entry.shareDateLabel();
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

// One entry slot of a listing: the image entry kept from the last listing or
// made anew, and the video entry of the same id.
struct ListedGroup {
    quint64 time = 0;
    QByteArrayView id;
    const CaptureArchiveEntry* kept = nullptr;
    std::optional<CaptureArchiveEntry> image;
    std::optional<CaptureArchiveEntry> video;
};

} // namespace

// One pass over the root in parallel parts, each holding the ids of whole
// shards of the listing cache: a part queries the type and version of its
// items, groups them, takes each unchanged image entry from the last listing
// and makes the others, its sidecars read from the root's open descriptor
// without a path walk each. The parts' groups, each newest first, are then
// merged.
QList<CaptureArchiveEntry> CaptureArchive::entries() const
{
    QList<CaptureArchiveEntry> list;
    // Checked once: every path below is tested only for its own parts.
    if (!isSafeArchiveRoot(m_root))
        return list;
    const os::FileDescriptor rootFolder(
        ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!rootFolder.isOpen())
        return list;
    QList<FolderItem> items = readFolderNames(rootFolder.get());
    const int parts = partsFor(qint64(items.size()), 512);
    std::vector<std::vector<NamedItem>> named(static_cast<std::size_t>(parts));
    for (FolderItem& item : items) {
        if (const std::optional<NamedItem> one = namedItem(item))
            named[std::size_t(ArchiveListingCache::shardOf(one->id) % parts)].push_back(*one);
    }
    const RootPaths pathOf(m_root);
    ArchiveListingCache::Listing cache(m_listingCache);
    std::vector<std::vector<ListedGroup>> listed(static_cast<std::size_t>(parts));
    runInParallel(parts, [&](int part) {
        std::vector<NamedItem>& own = named[std::size_t(part)];
        for (NamedItem& one : own) {
            if (!queryFolderItem(rootFolder.get(), *one.item))
                one.item->type = FolderItem::Type::Other; // vanished meanwhile: matches no entry
        }
        const QList<EntryItems> groups = groupNamed(own);
        std::vector<ListedGroup>& out = listed[std::size_t(part)];
        out.reserve(std::size_t(groups.size()));
        for (const EntryItems& group : groups) {
            ListedGroup& slot = out.emplace_back();
            slot.time = sortTime(group.id);
            slot.id = group.id;
            if (hasProject(group)) {
                const ArchiveListingCache::Sources sources{
                    group.project->version, versionOf(group.thumbnail), versionOf(group.sidecar)};
                slot.kept = cache.find(group.id, sources);
                if (!slot.kept) {
                    slot.image = imageEntry(rootFolder.get(), group, pathOf);
                    if (slot.image)
                        cache.keep(group.id, sources, *slot.image);
                }
            }
            if (group.videoFolder)
                slot.video = videoEntry(m_root, rootFolder.get(), group);
        }
    });

    std::vector<std::size_t> next(static_cast<std::size_t>(parts), 0);
    std::size_t total = 0;
    for (const std::vector<ListedGroup>& out : listed)
        total += out.size();
    list.reserve(qsizetype(total));
    for (std::size_t taken = 0; taken < total; ++taken) {
        std::size_t newest = std::size_t(parts);
        for (std::size_t part = 0; part < std::size_t(parts); ++part) {
            if (next[part] == listed[part].size())
                continue;
            const ListedGroup& candidate = listed[part][next[part]];
            if (newest == std::size_t(parts)
                || isNewer(candidate.time, candidate.id, listed[newest][next[newest]].time,
                    listed[newest][next[newest]].id))
                newest = part;
        }
        ListedGroup& slot = listed[newest][next[newest]++];
        if (slot.kept) {
            list.append(*slot.kept);
        } else if (slot.image) {
            list.append(std::move(*slot.image));
        }
        if (slot.video)
            list.append(std::move(*slot.video));
    }
    return list;
}

void CaptureArchive::adoptEntriesOnDisk()
{
    if (!isSafeArchiveRoot(m_root))
        return;
    QList<FolderItem> items = scanFolder(m_root);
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
