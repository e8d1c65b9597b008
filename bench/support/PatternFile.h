#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

namespace orvanthelix::bench {

// Writes size bytes of a fixed byte pattern to path, in 1 MiB blocks, so a
// benchmark's large input costs no memory of its own; false when a write failed.
inline bool writePatternFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + i / 977) & 0xff);
    for (qint64 written = 0; written < size; written += block.size()) {
        const QByteArray part = block.left(qsizetype(std::min<qint64>(block.size(), size - written)));
        if (file.write(part) != part.size())
            return false;
    }
    return file.flush();
}

} // namespace orvanthelix::bench
