/*
 * Writes a WAV file front to back and patches its header at the end. open() notes where the data
 * size and the data lie, write() appends at the current position, and close() derives both sizes
 * from the final position.
 */
#include "platform/windows/WavFileWriter.h"

#include <QtEndian>

namespace orvanthelix::windows {

namespace {

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

bool WavFileWriter::open(const QString& path, bool newOnly, const QByteArray& formatBlock, QString* error)
{
    m_file.setFileName(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (newOnly ? QIODevice::NewOnly : QIODevice::Truncate);
    if (!m_file.open(mode)) {
        *error = m_file.errorString();
        return false;
    }
    const QByteArray header = "RIFF" + littleEndian32(0) + "WAVEfmt " + littleEndian32(quint32(formatBlock.size()))
        + formatBlock + "data" + littleEndian32(0);
    m_dataStart = header.size();
    // The data size is the header's last four bytes: a 16-byte format block gives a 44-byte
    // header, so the data start at 44 and their size sits at 40.
    m_dataSizeAt = m_dataStart - 4;
    if (write(header.constData(), header.size(), error))
        return true;
    m_file.close();
    return false;
}

bool WavFileWriter::write(const char* data, qint64 bytes, QString* error)
{
    if (m_file.write(data, bytes) == bytes)
        return true;
    *error = m_file.errorString();
    return false;
}

bool WavFileWriter::close()
{
    // Taken before the seeks below move the position. With a 44-byte header and 1000 data bytes it
    // is 1044, which gives a RIFF size of 1036 and a data size of 1000.
    const qint64 end = m_file.pos();
    const bool written = m_file.seek(4) && m_file.write(littleEndian32(quint32(end - 8))) == 4
        && m_file.seek(m_dataSizeAt) && m_file.write(littleEndian32(quint32(end - m_dataStart))) == 4
        && m_file.flush();
    m_file.close();
    return written && m_file.error() == QFileDevice::NoError;
}

} // namespace orvanthelix::windows
