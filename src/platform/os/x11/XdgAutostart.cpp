#include "platform/os/x11/XdgAutostart.h"

#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace orvanthelix::os::x11 {

QString XdgAutostart::entryPath()
{
    // Not QStandardPaths: its test mode would move the entry, and the
    // session reads it from here only.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(configHome) + QStringLiteral("/autostart/orvanthelix.desktop");
}

AutostartEntryRead XdgAutostart::readEntry() const
{
    const QFileInfo info(entryPath());
    if (!info.exists() && !info.isSymLink())
        return {true, std::nullopt};
    BoundedFileContents read = readBoundedFile(info.filePath(), kMaxEntryBytes);
    if (!read.isRead())
        return {};
    return {true, std::move(read.data)};
}

bool XdgAutostart::writeEntry(const QByteArray& entry)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails here and is never
    // committed as a shorter entry.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(entry) == entry.size()
           && file.commit();
}

bool XdgAutostart::removeEntry()
{
    const QFileInfo info(entryPath());
    if (!info.exists() && !info.isSymLink())
        return true;
    // A folder in the entry's place is not removed.
    return !info.isDir() && QFile::remove(info.filePath());
}

} // namespace orvanthelix::os::x11
