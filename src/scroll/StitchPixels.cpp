#include "scroll/StitchPixels.h"

#include "document/ImagePixels.h"

#include <QImageReader>

#include <cstring>

namespace orvanthelix {
namespace {

bool withinAllocationLimit(QSize size)
{
    const int limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 || qint64(size.width()) * size.height() * 4 <= qint64(limitMb) << 20;
}

} // namespace

QImage allocateStitchImage(QSize size)
{
    if (size.isEmpty() || !withinAllocationLimit(size))
        return {};
    return allocateImage(size, QImage::Format_ARGB32);
}

QImage toStitchFormat(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.isNull())
        return image;
    if (!withinAllocationLimit(image.size()))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

void copyStitchRows(QImage& output, int target, const QImage& source, int from, int count)
{
    if (count <= 0)
        return;
    const qsizetype rowBytes = qsizetype(source.width()) * 4;
    uchar* bits = output.bits();
    const qsizetype outputStride = output.bytesPerLine();
    for (int i = 0; i < count; ++i)
        std::memcpy(bits + (target + i) * outputStride, source.constScanLine(from + i), rowBytes);
}

} // namespace orvanthelix
