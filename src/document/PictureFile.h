#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures from outside the program (opened, inserted, dropped, handed over
// or laid behind the capture): read only from a regular file, opened without
// blocking and read within the document's byte budget, then decoded from
// memory as PNG or JPEG (decided by the content, whatever the name says)
// within the pixel budget, which is checked before any pixel is decoded.
// Re-entrant.

namespace orvanthelix {

struct PictureFile {
    enum class Status {
        Read,
        NotRegularFile, // a folder, named pipe, device or socket
        Unreadable,     // missing, no permission, or a read error
        Refused,        // over the byte or pixel budget, or neither PNG nor JPEG
        Undecodable,    // announced as a picture of a fitting size, but broken
    };
    Status status = Status::Unreadable;
    QImage image; // Read only: orientation applied, device pixel ratio 1
};

PictureFile readPictureFile(const QString& path);
// The decoding half, for bytes already read.
PictureFile decodePicture(const QByteArray& bytes);

// "Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet."
QString notRegularFileMessage();

} // namespace orvanthelix
