#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One scan of a folder of the archive: the names with their type, size and
// version, read with readdir and statx without following any link, so a
// listing needs no further query per file.

namespace orvanthelix {

// The version of a file as the system reports it. Every archive write
// publishes by rename, which gives a new inode; any write in place changes
// the change time, though only by the coarse tick of the file times (see
// ArchiveListingCache).
struct FileVersion {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

struct FolderItem {
    // Links (to anything), pipes, sockets and devices are Other.
    enum class Type { File, Folder, Other };
    QByteArray name; // as stored on disk
    Type type = Type::Other;
    FileVersion version;
};

// Every item of the folder but "." , ".." and hidden ones, unsorted. An item
// that vanishes between readdir and statx is left out. Empty when the folder
// cannot be opened.
QList<FolderItem> scanFolder(const QString& folder);

// The two steps of a scan, for a caller that queries only some items or
// does more work per item in the same parts: the names of the open folder
// from one readdir pass (types unknown yet; empty when it cannot be read),
// and one item's type and version, without following a link (false when it
// vanished meanwhile).
QList<FolderItem> readFolderNames(int folderDescriptor);
bool queryFolderItem(int folderDescriptor, FolderItem& item);

} // namespace orvanthelix
