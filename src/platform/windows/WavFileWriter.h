#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvanthelix::windows {

// One WAV file being written (little-endian): "RIFF", its size, "WAVEfmt ",
// the format block's size and bytes, "data", the data size, then the frames.
// Both sizes stay 0 until close() fills them in, so a file cut short by a
// crash still shows where its data begin.
class WavFileWriter {
public:
    // Creates the file and writes the header. newOnly: an existing file is an
    // error instead of being truncated. False with the file's error text.
    bool open(const QString& path, bool newOnly, const QByteArray& formatBlock, QString* error);
    // Appends bytes; false with the file's error text on a short write.
    bool write(const char* data, qint64 bytes, QString* error);
    // Fills in both sizes and closes the file; false when that or flushing failed.
    bool close();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // The bytes written so far, header included.
    qint64 size() const { return m_file.pos(); }

private:
    QFile m_file;
    qint64 m_dataSizeAt = 0;
    qint64 m_dataStart = 0;
};

} // namespace orvanthelix::windows
