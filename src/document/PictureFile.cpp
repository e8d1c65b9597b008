/*
 * Turns a file or a block of bytes into a decoded picture or a status saying why there is none.
 * Reading from a path hands its bytes to the same decoder that callers with bytes in memory use,
 * so both routes pass the same checks: signature, byte size, pixel size, then the decoding itself.
 */
#include "document/PictureFile.h"

#include "document/ImageBudget.h"
#include "foundation/BoundedFileRead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

namespace orvanthelix {
namespace {

// Decided by the signature, so that no other image plug-in ever sees the bytes.
QByteArray pictureFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

} // namespace

PictureFile readPictureFile(const QString& path)
{
    const os::BoundedFileContents contents = os::readBoundedFile(path, maxImageBytes);
    if (contents.isRead())
        return decodePicture(contents.data);
    // Any failure not singled out below keeps the default status, Unreadable.
    PictureFile picture;
    if (contents.status == os::BoundedFileContents::Status::TooLarge)
        picture.status = PictureFile::Status::Refused;
    else if (contents.notRegular)
        picture.status = PictureFile::Status::NotRegularFile;
    return picture;
}

PictureFile decodePicture(const QByteArray& bytes)
{
    PictureFile picture;
    // Set up front so that each early return before decoding reports Refused.
    picture.status = PictureFile::Status::Refused;
    const QByteArray format = pictureFormat(bytes);
    if (format.isEmpty() || bytes.size() > maxImageBytes)
        return picture;
    // QBuffer wants a non-const array and keeps a pointer to it, so this one is declared first and
    // outlives the buffer.
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return picture;
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    if (!fitsPixelBudget(reader.size()))
        return picture;
    QImage image = reader.read();
    if (image.isNull()) {
        picture.status = PictureFile::Status::Undecodable;
        return picture;
    }
    ensureUnitPixelRatio(image);
    picture.status = PictureFile::Status::Read;
    picture.image = std::move(image);
    return picture;
}

QString notRegularFileMessage()
{
    return QCoreApplication::translate("orvanthelix::PictureFile",
        "Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.");
}

} // namespace orvanthelix
