#pragma once

#include "foundation/FileDescriptor.h"

#include <QByteArray>
#include <QString>

// Reading a whole file whose size has a cap, without reserving the cap: the
// file's own size is checked before anything is read, and only that much is
// allocated, so a small file costs its few bytes and a file over the cap
// costs nothing. Re-entrant.

namespace orvanthelix::os {

struct BoundedFileContents {
    enum class Status {
        Read,       // data holds the whole file
        Unreadable, // missing, not a regular file, a refused link, or a read error
        TooLarge,   // refused before reading: more than the cap
    };
    Status status = Status::Unreadable;
    QByteArray data;
    qint64 fileSize = -1; // the size of the regular file found, also when TooLarge; else -1
    bool notRegular = false; // Unreadable because the path names a folder, pipe, device or socket

    bool isRead() const { return status == Status::Read; }
};

enum class FinalLink {
    Follow, // a symbolic link at the path is read through
    Refuse, // a symbolic link at the path is Unreadable, checked on the open file
};

// A regular file opened for reading, or why not. The name may hold escaped
// bytes (LocalPath.h).
struct RegularFile {
    FileDescriptor descriptor; // open only for a regular file
    qint64 size = -1;
    bool notRegular = false; // something else is there: a folder, pipe, device or socket
    bool folder = false;     // notRegular, and it is a folder
    int error = 0;           // errno of a failed open (ENOENT, ELOOP, EACCES …)
};
// Opens without blocking, so a named pipe in the file's place cannot stall
// the caller, and checks the open descriptor, so nothing can be swapped in
// between the check and the read.
RegularFile openRegularFile(const QString& path, FinalLink link = FinalLink::Follow);

// Opens without blocking (a named pipe in the file's place cannot stall the
// caller) and reads only a regular file. A file that grows while it is read
// is read on until its end or past the cap (TooLarge).
BoundedFileContents readBoundedFile(const QString& path, qint64 maxBytes, FinalLink link = FinalLink::Follow);
// The same for the item `name` of an open folder (a folder scan reads its
// small files without building and walking a path for each); a symbolic link
// there is refused.
BoundedFileContents readBoundedFileAt(int folderDescriptor, const char* name, qint64 maxBytes);

} // namespace orvanthelix::os
