/*
 * Lists a folder in two steps: one readdir pass collects the names, then statx fills in type and
 * version. scanFolder opens the folder once and hands that descriptor to both steps, so names are
 * resolved in the same folder even if its path is renamed meanwhile. An item whose query fails is
 * marked by an empty name and removed after the parallel parts have ended.
 */
#include "archive/ArchiveFolderScan.h"

#include "foundation/FileDescriptor.h"
#include "foundation/ParallelWork.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanthelix {
namespace {

qint64 nanoseconds(const statx_timestamp& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

FolderItem::Type typeOf(quint16 mode)
{
    if (S_ISREG(mode))
        return FolderItem::Type::File;
    if (S_ISDIR(mode))
        return FolderItem::Type::Folder;
    return FolderItem::Type::Other;
}

} // namespace

// The duplicate shares its read position with folderDescriptor, hence the rewind: without it a
// second pass would begin where the last one stopped.
QList<FolderItem> readFolderNames(int folderDescriptor)
{
    // The pass reads through a descriptor of its own: closedir closes it.
    const int own = ::fcntl(folderDescriptor, F_DUPFD_CLOEXEC, 0);
    DIR* directory = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!directory) {
        // fdopendir takes over the descriptor only when it succeeds, so after a failure it is
        // still ours to close.
        if (own >= 0)
            ::close(own);
        return {};
    }
    ::rewinddir(directory);
    QList<FolderItem> items;
    while (const dirent* found = ::readdir(directory)) {
        if (found->d_name[0] == '.') // ".", ".." and hidden items
            continue;
        FolderItem item;
        item.name = QByteArray(found->d_name);
        items.append(std::move(item));
    }
    ::closedir(directory);
    return items;
}

bool queryFolderItem(int folderDescriptor, FolderItem& item)
{
    constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    struct statx status {};
    if (::statx(folderDescriptor, item.name.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, mask, &status)
        != 0)
        return false;
    item.type = typeOf(status.stx_mode);
    item.version = {quint64(status.stx_dev_major) << 32 | status.stx_dev_minor, status.stx_ino,
        qint64(status.stx_size), nanoseconds(status.stx_mtime), nanoseconds(status.stx_ctime)};
    return true;
}

// The names come from one readdir pass; the status queries, the bulk of the
// time, run in parallel parts, each on the folder's open descriptor.
QList<FolderItem> scanFolder(const QString& folder)
{
    const os::FileDescriptor descriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen())
        return {};
    QList<FolderItem> items = readFolderNames(descriptor.get());
    constexpr qsizetype partSize = 2048;
    // Rounds up: 5000 names give (5000 + 2047) / 2048 = 3 parts, if maxParallelParts allows, with
    // the bounds 0, 1666, 3333 and 5000.
    const int parts = int(std::min<qsizetype>(maxParallelParts, (items.size() + partSize - 1) / partSize));
    // Taken before the parts start, as data() may detach the list; the parts then write to
    // separate elements through a plain pointer.
    FolderItem* const first = items.data();
    const qsizetype count = items.size();
    runInParallel(parts, [&](int part) {
        for (qsizetype i = count * part / parts; i < count * (part + 1) / parts; ++i) {
            if (!queryFolderItem(descriptor.get(), first[i]))
                first[i].name.clear(); // vanished meanwhile
        }
    });
    items.removeIf([](const FolderItem& item) { return item.name.isEmpty(); });
    return items;
}

} // namespace orvanthelix
