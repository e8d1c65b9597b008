/*
 * Takes a snapshot of a file's size and times through stat and compares two snapshots field by
 * field.
 */
#include "share/FileFacts.h"

#include <QFile>

#include <sys/stat.h>

namespace orvanthelix {

bool FileFacts::operator==(const FileFacts& other) const
{
    return size == other.size && modified.tv_sec == other.modified.tv_sec
        && modified.tv_nsec == other.modified.tv_nsec && statusChanged.tv_sec == other.statusChanged.tv_sec
        && statusChanged.tv_nsec == other.statusChanged.tv_nsec;
}

bool regularFileFacts(const QString& path, FileFacts* facts)
{
    struct stat status {};
    // On failure, which includes directories and devices, *facts keeps its earlier values.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    facts->size = status.st_size;
    facts->modified = status.st_mtim;
    // The status change time also moves when a program sets the modification time back.
    facts->statusChanged = status.st_ctim;
    return true;
}

} // namespace orvanthelix
