/*
 * Opens a file, checks the open descriptor and reads the content up to a cap. The public functions
 * differ only in how they name the file and treat a final link; both readers pass the opened file
 * to readWholeFile. Its status stays Unreadable until a limit is exceeded or the end is reached,
 * so an early return reports failure.
 */
#include "foundation/BoundedFileRead.h"

#include "foundation/LocalPath.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanthelix::os {
namespace {

// One read, repeated when a signal interrupts it; -1 on an error.
qint64 readSome(int descriptor, char* buffer, qint64 bytes)
{
    while (true) {
        const ssize_t got = ::read(descriptor, buffer, size_t(bytes));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

RegularFile openRegularFileAt(int folderDescriptor, const char* name, FinalLink link)
{
    RegularFile file;
    // With O_NOFOLLOW a symbolic link as the last component makes openat fail; links in earlier
    // folders are still followed.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == FinalLink::Refuse ? O_NOFOLLOW : 0);
    FileDescriptor descriptor(::openat(folderDescriptor, name, flags));
    struct stat status {};
    if (!descriptor.isOpen() || ::fstat(descriptor.get(), &status) != 0) {
        // Both openat and fstat leave their reason in errno, so it is read before another call can
        // change it.
        file.error = errno;
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.notRegular = true;
        file.folder = S_ISDIR(status.st_mode);
        return file;
    }
    // The descriptor is handed over only here, so an open one tells readWholeFile that the file is
    // regular.
    file.descriptor = std::move(descriptor);
    file.size = status.st_size;
    return file;
}

BoundedFileContents readWholeFile(const RegularFile& file, qint64 maxBytes)
{
    BoundedFileContents contents;
    contents.notRegular = file.notRegular;
    if (!file.descriptor.isOpen())
        return contents;
    contents.fileSize = file.size;
    if (file.size > maxBytes) {
        contents.status = BoundedFileContents::Status::TooLarge;
        return contents;
    }

    // The bytes start uninitialized; each is either filled by a read or cut off by truncate before
    // data is handed out.
    QByteArray data(qsizetype(file.size), Qt::Uninitialized);
    qint64 filled = 0;
    // A file of 100 bytes that grows to 150 fills data first, then delivers 50 bytes through more,
    // and the next read returns 0 and ends the loop. A file that reports size 0 but has content is
    // read wholly through more.
    while (true) {
        if (filled < data.size()) {
            const qint64 got = readSome(file.descriptor.get(), data.data() + filled, data.size() - filled);
            if (got < 0)
                return contents;
            if (got == 0) { // shrank meanwhile
                data.truncate(qsizetype(filled));
                break;
            }
            filled += got;
            continue;
        }
        // The end of the size found, or more when the file grew meanwhile.
        char more[4096];
        const qint64 got = readSome(file.descriptor.get(), more, qint64(sizeof more));
        if (got < 0)
            return contents;
        if (got == 0)
            break;
        // Checked before appending, so data never exceeds the cap. In that example a cap of 120
        // gives TooLarge, and contents.data stays empty.
        if (filled + got > maxBytes) {
            contents.status = BoundedFileContents::Status::TooLarge;
            return contents;
        }
        data.append(more, qsizetype(got));
        filled += got;
    }
    contents.status = BoundedFileContents::Status::Read;
    contents.data = std::move(data);
    return contents;
}

} // namespace

RegularFile openRegularFile(const QString& path, FinalLink link)
{
    // AT_FDCWD resolves a relative path against the working directory. The temporary bytes live
    // until the call returns, so the pointer stays valid.
    return openRegularFileAt(AT_FDCWD, localPathBytes(path).constData(), link);
}

BoundedFileContents readBoundedFile(const QString& path, qint64 maxBytes, FinalLink link)
{
    return readWholeFile(openRegularFile(path, link), maxBytes);
}

BoundedFileContents readBoundedFileAt(int folderDescriptor, const char* name, qint64 maxBytes)
{
    return readWholeFile(openRegularFileAt(folderDescriptor, name, FinalLink::Refuse), maxBytes);
}

} // namespace orvanthelix::os
