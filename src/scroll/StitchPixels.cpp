/*
 * Allocates, converts and copies the 32-bit images that stitching works on. New buffers are
 * checked against the allocation limit first, and a refusal shows as a null image. The copies do
 * not clip, so their ranges must lie inside both images.
 */
#include "scroll/StitchPixels.h"

#include "document/ImagePixels.h"

#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace orvanthelix {
namespace {

bool withinAllocationLimit(QSize size)
{
    // The limit is in megabytes, zero or less meaning none: at 256, 67108864 pixels of four bytes
    // just fit. The 64-bit product keeps large sizes from overflowing.
    const int limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 || qint64(size.width()) * size.height() * 4 <= qint64(limitMb) << 20;
}

} // namespace

bool rowIsColour(const QImage& image, int y, QRgb colour)
{
    const QRgb* pixels = stitchRow(image, y);
    return std::all_of(pixels, pixels + image.width(), [colour](QRgb pixel) { return pixel == colour; });
}

QImage allocateStitchImage(QSize size)
{
    if (size.isEmpty() || !withinAllocationLimit(size))
        return {};
    return allocateImage(size, QImage::Format_ARGB32);
}

QImage toStitchFormat(const QImage& image)
{
    // Needs no new buffer, so the limit is not applied here.
    if (image.format() == QImage::Format_ARGB32 || image.isNull())
        return image;
    if (!withinAllocationLimit(image.size()))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

void copyStitchRows(QImage& output, int target, const QImage& source, int from, int count)
{
    copyStitchColumns(output, 0, target, source, 0, source.width(), from, count);
}

void copyStitchColumns(
    QImage& output, int targetX, int target, const QImage& source, int x, int width, int from, int count)
{
    if (count <= 0)
        return;
    // bits() may detach output, so it is called once, before the loop.
    const size_t bytes = size_t(width) * 4;
    uchar* bits = output.bits() + qsizetype(targetX) * 4;
    const qsizetype outputStride = output.bytesPerLine();
    for (int i = 0; i < count; ++i)
        std::memcpy(bits + (target + i) * outputStride, stitchRow(source, from + i) + x, bytes);
}

} // namespace orvanthelix
