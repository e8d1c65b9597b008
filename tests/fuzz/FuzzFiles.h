#pragma once

// For targets whose reader takes a path: a private folder in memory (tmpfs
// where there is one) and a file written whole with the fuzzer's bytes.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace orvanthelix::fuzz {

// The folder lives as long as the process; a target that cannot have one
// stops at once rather than fuzz nothing.
inline const QTemporaryDir& scratchFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/orvanthelix-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/orvanthelix-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    return folder;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size())
        std::abort();
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace orvanthelix::fuzz
