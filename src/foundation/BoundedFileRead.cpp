#include "foundation/BoundedFileRead.h"

#include "foundation/FileDescriptor.h"

#include <QFile>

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

} // namespace

BoundedFileContents readBoundedFile(const QString& path, qint64 maxBytes, FinalLink link)
{
    BoundedFileContents contents;
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == FinalLink::Refuse ? O_NOFOLLOW : 0);
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), flags));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return contents;
    contents.fileSize = status.st_size;
    if (status.st_size > maxBytes) {
        contents.status = BoundedFileContents::Status::TooLarge;
        return contents;
    }

    QByteArray data(qsizetype(status.st_size), Qt::Uninitialized);
    qint64 filled = 0;
    while (true) {
        if (filled < data.size()) {
            const qint64 got = readSome(file.get(), data.data() + filled, data.size() - filled);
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
        const qint64 got = readSome(file.get(), more, qint64(sizeof more));
        if (got < 0)
            return contents;
        if (got == 0)
            break;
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

} // namespace orvanthelix::os
