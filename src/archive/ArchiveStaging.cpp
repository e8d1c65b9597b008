#include "archive/ArchiveStaging.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanthelix {
namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// ".write-" or ".video-write-" and six letters or digits. Tested for every
// name in the root when the archive opens, so without a regular expression.
bool isStagingName(const QByteArray& name)
{
    for (const QByteArrayView prefix : {QByteArrayView(".write-"), QByteArrayView(".video-write-")}) {
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            });
    }
    return false;
}

// flock, repeated when a signal interrupts a wait.
bool lockFolder(int folder, int operation)
{
    while (true) {
        if (::flock(folder, operation) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The names in an open folder without "." and ".."; nothing when it cannot
// be listed completely.
std::optional<QList<QByteArray>> namesIn(int folder)
{
    const int copy = ::dup(folder);
    if (copy < 0)
        return std::nullopt;
    DIR* const listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return std::nullopt;
    }
    QList<QByteArray> names;
    errno = 0;
    while (const dirent* item = ::readdir(listing)) {
        const QByteArray name(item->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    if (!complete)
        return std::nullopt;
    return names;
}

// Deletes the files of a staging folder, then the folder, which is name in
// parent. Writes leave only regular files there: anything else (a link, a
// folder) is not theirs, and the whole folder then stays.
void removeStagingFolder(int parent, const char* name, int folder)
{
    const std::optional<QList<QByteArray>> names = namesIn(folder);
    if (!names)
        return;
    for (const QByteArray& file : *names) {
        struct stat status {};
        if (::fstatat(folder, file.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            return;
    }
    for (const QByteArray& file : *names) {
        if (::unlinkat(folder, file.constData(), 0) != 0)
            return;
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

ArchiveStagingFolder::ArchiveStagingFolder(const QString& root, StagingKind kind)
{
    // The root is held shared while the folder is made and locked; a reclaim
    // holds it exclusively, so it never finds a folder not locked yet. Both
    // locks are taken on a best-effort basis: where the file system has no
    // locks, a reclaim cannot take them either and removes nothing.
    const os::FileDescriptor rootFolder(::open(QFile::encodeName(root).constData(), FolderFlags));
    if (!rootFolder.isOpen())
        return;
    lockFolder(rootFolder.get(), LOCK_SH);
    QByteArray path = QFile::encodeName(QDir(root).filePath(
        kind == StagingKind::Image ? QStringLiteral(".write-XXXXXX") : QStringLiteral(".video-write-XXXXXX")));
    if (!::mkdtemp(path.data()))
        return;
    os::FileDescriptor folder(::open(path.constData(), FolderFlags));
    if (!folder.isOpen() || ::fchmod(folder.get(), S_IRWXU) != 0) {
        ::rmdir(path.constData());
        return;
    }
    lockFolder(folder.get(), LOCK_EX | LOCK_NB);
    m_path = QFile::decodeName(path);
    m_folder = std::move(folder);
}

ArchiveStagingFolder::~ArchiveStagingFolder()
{
    if (m_folder.isOpen() && !m_moved)
        removeStagingFolder(AT_FDCWD, QFile::encodeName(m_path).constData(), m_folder.get());
}

QString ArchiveStagingFolder::filePath(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

QString ArchiveStagingFolder::publishFile(const QString& path, const QString& target) const
{
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    return qt_error_string(errno);
}

bool ArchiveStagingFolder::moveTo(const QString& target)
{
    // QDir::rename refuses a target that exists.
    m_moved = QDir().rename(m_path, target);
    return m_moved;
}

void reclaimStagingFolders(const QString& root)
{
    // Held exclusively, or not at all: a write that is making its folder right
    // now holds the root shared, and its folder is reclaimed another time.
    const os::FileDescriptor rootFolder(::open(QFile::encodeName(root).constData(), FolderFlags));
    if (!rootFolder.isOpen() || !lockFolder(rootFolder.get(), LOCK_EX | LOCK_NB))
        return;
    const std::optional<QList<QByteArray>> names = namesIn(rootFolder.get());
    if (!names)
        return;
    for (const QByteArray& name : *names) {
        if (!isStagingName(name))
            continue;
        const os::FileDescriptor folder(::openat(rootFolder.get(), name.constData(), FolderFlags));
        struct stat status {};
        // A folder locked by a running write, in this process or another, is in use.
        if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid()
            || !lockFolder(folder.get(), LOCK_EX | LOCK_NB))
            continue;
        removeStagingFolder(rootFolder.get(), name.constData(), folder.get());
    }
}

} // namespace orvanthelix
