#include "document/PngCodec.h"

#include "document/ImageBudget.h"
#include "foundation/ErrorText.h"
#include "foundation/LimitedBuffer.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvanthelix {
namespace {

// Copies the rows of a 32-bit image into a newly allocated one, so that only
// the pixels travel: device pixel ratio 1, no colour space, no text keys.
QImage freshCopy(const QImage& source)
{
    if (source.isNull() || source.depth() != 32)
        return {};
    QImage fresh(source.size(), source.format());
    if (fresh.isNull())
        return {};
    const size_t rowBytes = size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(fresh.scanLine(y), source.constScanLine(y), rowBytes);
    return fresh;
}

// Only the pixels of the image: in place when nothing else shares it and it
// carries no text (which QImage cannot remove), otherwise as a fresh copy.
// Stripping in place spares a copy of the whole picture; the result is the
// same, down to the default resolution of a new image.
QImage plainPixels(QImage image)
{
    if (image.isNull() || image.depth() != 32)
        return {};
    if (!image.isDetached() || !image.textKeys().isEmpty())
        return freshCopy(image);
    const QImage fresh(1, 1, image.format());
    image.setColorSpace(QColorSpace());
    image.setDevicePixelRatio(1);
    image.setDotsPerMeterX(fresh.dotsPerMeterX());
    image.setDotsPerMeterY(fresh.dotsPerMeterY());
    return image;
}

// PNG and nothing else, without an orientation transform.
void restrictToPng(QImageReader& reader)
{
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
}

} // namespace

QByteArray encodePng(const QImage& image, qint64 byteLimit)
{
    if (image.isNull() || byteLimit <= 0)
        return {};
    LimitedBuffer buffer(byteLimit);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image) || buffer.overflowed())
        return {};
    return buffer.data();
}

QSize pngHeaderSize(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "PNG");
    restrictToPng(reader);
    return reader.size();
}

QByteArray annotationImagePng(const QImage& image, qint64 byteLimit, QString* error)
{
    clearError(error);
    if (image.isNull() || !fitsPixelBudget(image.size()) || image.sizeInBytes() > maxImageBytes
        || byteLimit <= 0) {
        fail(error, QObject::tr("Das eingefügte Bild ist leer oder überschreitet das Speicherbudget."));
        return {};
    }

    const QString overBudget =
        QObject::tr("Das eingefügte Bild kann nicht innerhalb des Speicherbudgets eingebettet werden.");
    QImage fresh = plainPixels(image.convertToFormat(QImage::Format_ARGB32));
    if (fresh.isNull()) {
        // Out of memory for the copy: as much a budget failure as an oversized PNG.
        fail(error, overBudget);
        return {};
    }
    clearImageResolution(fresh);

    const QByteArray png = encodePng(fresh, byteLimit);
    if (png.isEmpty())
        fail(error, overBudget);
    return png;
}

QImage decodeAnnotationImagePng(const QByteArray& png, qint64 byteLimit, QString* error)
{
    clearError(error);
    const auto refuse = [error] {
        fail(error, QObject::tr("Das eingebettete Bild ist beschädigt oder überschreitet das Speicherbudget."));
        return QImage();
    };
    if (png.isEmpty() || png.size() > maxImageBytes || byteLimit <= 0)
        return refuse();

    QBuffer buffer;
    buffer.setData(png);
    if (!buffer.open(QIODevice::ReadOnly))
        return refuse();
    QImageReader reader(&buffer, "PNG");
    restrictToPng(reader);

    // The header alone decides whether decoding may start: a small file may
    // announce a picture far larger than the caller's budget.
    const QSize size = reader.size();
    if (!fitsPixelBudget(size)
        || 4 * qint64(size.width()) * size.height() > std::min(byteLimit, maxImageBytes))
        return refuse();

    QImage decoded = reader.read();
    if (decoded.isNull() || decoded.size() != size || decoded.sizeInBytes() > byteLimit)
        return refuse();
    QImage fresh = plainPixels(std::move(decoded).convertToFormat(QImage::Format_ARGB32));
    if (fresh.isNull())
        return refuse();
    return fresh;
}

QImage plainRgbaCopy(const QImage& image)
{
    QImage fresh = plainPixels(image.convertToFormat(QImage::Format_RGBA8888));
    if (!fresh.isNull())
        clearImageResolution(fresh);
    return fresh;
}

void clearImageResolution(QImage& image)
{
    image.setDotsPerMeterX(-1);
    image.setDotsPerMeterY(-1);
}

} // namespace orvanthelix
