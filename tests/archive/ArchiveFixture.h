#pragma once

#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

// Small helpers the archive tests share: a canonical temporary root, raw
// file access and owner-only mode checks.

namespace orvanthelix::test {

// A temporary folder whose canonical path is the path itself, with the
// archive root "archive" inside (not created).
class ArchiveRoot {
public:
    ArchiveRoot()
        : m_base(QFileInfo(m_dir.path()).canonicalFilePath())
    {
    }
    bool isValid() const { return m_dir.isValid() && !m_base.isEmpty(); }
    QString base() const { return m_base; }
    QString root() const { return m_base + QStringLiteral("/archive"); }
    QString file(const QString& name) const { return root() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
    QString m_base;
};

inline int posixMode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

inline bool writeJson(const QString& path, const QJsonObject& object)
{
    return writeFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A valid id of the given UTC time.
inline QString entryIdAt(const QDateTime& utc)
{
    return utc.toString(QStringLiteral("yyyyMMddTHHmmsszzz")) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Names in a folder, hidden ones included.
inline QStringList folderNames(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every name below the root that is a temporary write folder.
inline QStringList stagingFolders(const QString& root)
{
    return QDir(root).entryList({QStringLiteral(".write-*"), QStringLiteral(".video-write-*")},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs the event loop until the archive's queue is idle.
inline bool waitUntilIdle(CaptureArchive& archive)
{
    return QTest::qWaitFor([&] { return !archive.isBusy(); }, 60000);
}

} // namespace orvanthelix::test
