/*
 * Streams a transfer through one reused buffer into a save file and a running hash; callers open
 * it, feed it, then commit or discard.
 */
#include "mainwindow/InstallerDownload.h"

#include "foundation/SaveFileCommit.h"

#include <QIODevice>

namespace orvanthelix {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

} // namespace

InstallerDownload::InstallerDownload(const QString& path, qint64 byteLimit)
    : m_file(path)
    , m_chunk(kChunkBytes, Qt::Uninitialized)
    , m_byteLimit(byteLimit)
{
}

bool InstallerDownload::open()
{
    return m_file.open(QIODevice::WriteOnly);
}

void InstallerDownload::writeAvailable(QIODevice& source)
{
    while (!m_failed && source.bytesAvailable() > 0) {
        const qint64 length = source.read(m_chunk.data(), kChunkBytes);
        // An empty or failed read ends this call without marking the download as failed.
        if (length <= 0)
            return;
        // Tested before writing, so a chunk that would cross the cap never reaches the file, while
        // exactly m_byteLimit bytes still pass.
        if (m_received + length > m_byteLimit || m_file.write(m_chunk.constData(), length) != length) {
            m_failed = true;
            return;
        }
        // Hash and count advance only after a full write.
        m_hash.addData(QByteArrayView(m_chunk.constData(), length));
        m_received += length;
    }
}

bool InstallerDownload::commit()
{
    return commitSaveFile(m_file);
}

void InstallerDownload::discard()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    // A cancelled commit removes the unfinished file instead of renaming it.
    m_file.commit();
}

} // namespace orvanthelix
