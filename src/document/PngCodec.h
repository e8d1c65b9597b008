#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Bounded PNG encoding and decoding for images that enter or leave a project
// file. Nothing but the pixels travels: no resolution, colour space or text.
// All functions are re-entrant; failures clear and then set *error (when
// given) to one translated message.

namespace orvanthelix {

// The PNG of the image as 32-bit straight-alpha pixels, with no ancillary
// chunks. Empty when the image is null, over 32768 pixels per side, over
// 64,000,000 pixels or over 256 MiB, when byteLimit is not positive, or when
// the PNG would not fit into byteLimit bytes (encoding stops at the limit).
QByteArray annotationImagePng(const QImage& image, qint64 byteLimit, QString* error = nullptr);

// Decodes PNG bytes (never another format, no orientation transform) into a
// fresh 32-bit straight-alpha image (QImage::Format_ARGB32). Null when the
// bytes are empty, over 256 MiB or damaged, or when the picture would take
// more than byteLimit bytes at 4 bytes per pixel; the size announced by the
// header is checked before any pixel is decoded. The result keeps Qt's
// default resolution for a new image, so it can be painted on as usual.
QImage decodeAnnotationImagePng(const QByteArray& png, qint64 byteLimit, QString* error = nullptr);

// The PNG of the image as it stands. Empty when the image is null, byteLimit
// is not positive or the PNG would not fit into byteLimit bytes (encoding
// stops at the limit).
QByteArray encodePng(const QImage& image, qint64 byteLimit);

// The size the header of PNG bytes announces, read without decoding any
// pixel; invalid when the bytes are no readable PNG.
QSize pngHeaderSize(const QByteArray& png);

// A fresh 8-bit RGBA copy (QImage::Format_RGBA8888, straight alpha) for
// writing out: device pixel ratio 1, no colour space, no text and no
// resolution (see clearImageResolution). Null when the source is null or
// memory runs out.
QImage plainRgbaCopy(const QImage& image);

// Marks the image as having no resolution, so that Qt's image writers store
// none (no PNG pHYs chunk, a zero JPEG density). QImage ignores a request for
// 0 dots per metre, so this stores a negative value. Only for images that are
// written out: QPainter lays out point-sized text at 0 dpi on such an image.
void clearImageResolution(QImage& image);

} // namespace orvanthelix
