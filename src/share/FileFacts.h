#pragma once

#include <QString>

#include <ctime>

namespace orvanthelix {

// What says that a file was changed while it was read: its size and both of
// its times, to the nanosecond.
struct FileFacts {
    qint64 size = -1;
    timespec modified{};
    timespec statusChanged{};

    bool operator==(const FileFacts& other) const;
};

// The facts of the regular file at path (a symbolic link is followed); false
// when there is none.
bool regularFileFacts(const QString& path, FileFacts* facts);

} // namespace orvanthelix
