/*
 * Creates, marks, locks and removes the folder of one recording, and clears away folders whose run
 * has ended without doing so. create first sweeps the root, where a folder must pass
 * isOwnedSessionFolder, contain no link and yield its lock before it is deleted. It then makes the
 * new folder, writes the marker and takes the lock. m_lock must be let go before m_folder, because
 * the lock file lies inside the folder.
 */
#include "platform/windows/GamingSessionDirectory.h"

#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orvanthelix::windows {
namespace {

const QString kOwnerFile = QStringLiteral("owner.txt");
const QString kLockFile = QStringLiteral("session.lock");
const QString kFolderPrefix = QStringLiteral("session-");

bool holdsSymbolicLink(const QString& folder)
{
    // System lists broken links too.
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileInfo().isSymLink())
            return true;
    }
    return false;
}

// A lock that is never stale by age: only a holder that is gone frees it.
std::unique_ptr<QLockFile> sessionLock(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + kLockFile);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

// Constructor and destructor are defined here because the header only declares QLockFile and
// QTemporaryDir, and unique_ptr needs the complete types to delete them.
GamingSessionDirectory::GamingSessionDirectory() = default;

GamingSessionDirectory::~GamingSessionDirectory()
{
    release();
}

QByteArray GamingSessionDirectory::markerText()
{
    return QByteArrayLiteral("Orvanthelix Windows Gaming v1\n");
}

QString GamingSessionDirectory::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/windows-gaming");
}

QString GamingSessionDirectory::path() const
{
    return m_folder ? m_folder->path() : QString();
}

bool GamingSessionDirectory::isOwnedSessionFolder(const QString& path, const QString& root)
{
    const QFileInfo folder(path);
    if (folder.isSymLink())
        return false;
    // Requires root to be the direct parent: "root/session-a" passes, "root/x/session-a" does not.
    // Both sides are made absolute and cleaned so that spelling differences do not matter.
    if (QDir::cleanPath(folder.absolutePath()) != QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
        return false;
    if (!folder.fileName().startsWith(kFolderPrefix))
        return false;
    const QByteArray marker = markerText();
    // The read is limited to the marker's own length, as nothing longer could match.
    const os::BoundedFileContents owner
        = os::readBoundedFile(path + QLatin1Char('/') + kOwnerFile, marker.size(), os::FinalLink::Refuse);
    return owner.isRead() && owner.data == marker;
}

void GamingSessionDirectory::removeStaleFolders(const QString& root) const
{
    const QDir rootFolder(root);
    const QStringList names = rootFolder.entryList({kFolderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);
    for (const QString& name : names) {
        const QString folder = rootFolder.absoluteFilePath(name);
        if (!isOwnedSessionFolder(folder, root) || holdsSymbolicLink(folder))
            continue;
        // A running session holds its lock, so its folder is skipped at once instead of being
        // waited for.
        const std::unique_ptr<QLockFile> lock = sessionLock(folder);
        if (!lock->tryLock(0))
            continue;
        // Unlocking closes the lock file first; Windows does not delete a file that is still held
        // open this way.
        lock->unlock();
        QDir(folder).removeRecursively();
    }
}

bool GamingSessionDirectory::create(const QString& root)
{
    if (QFileInfo(root).isSymLink() || !QDir().mkpath(root))
        return false;
    removeStaleFolders(root);

    // Ends a session that is still active. The sweep above passed over its folder because its lock
    // was held.
    m_lock.reset();
    m_folder.reset();
    auto folder = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder->isValid())
        return false;
    // Handed to the member before marking, so that release can remove the folder if a later step
    // fails.
    m_folder = std::move(folder);

    QFile owner(m_folder->filePath(kOwnerFile));
    if (!owner.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray marker = markerText();
    // The flush brings out write errors that buffering would hide, such as a full disk.
    const bool marked = owner.write(marker) == marker.size() && owner.flush();
    owner.close();
    if (!marked)
        return false;

    m_lock = sessionLock(m_folder->path());
    return m_lock->tryLock(0);
}

// Does nothing when no session is active, so an explicit call followed by the destructor's is
// fine.
void GamingSessionDirectory::release()
{
    m_lock.reset(); // unlocks and removes "session.lock"
    m_folder.reset(); // removes the folder and what it holds
}

} // namespace orvanthelix::windows
