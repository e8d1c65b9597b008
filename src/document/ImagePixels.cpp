/*
 * Makes pixel buffers, opens windows onto existing ones and puts pictures onto a canvas, by plain
 * copying where the pixels allow it. layPicture starts with the banded copy, which cuts picture
 * and target into matching views and runs the row copy on each pair. A failed copy may leave rows
 * behind, so layPicture clears the covered area before it falls back to QPainter. Views own no
 * pixels, so the band views live only within the call that made them.
 */
#include "document/ImagePixels.h"

#include "foundation/ParallelWork.h"

#include <QList>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace orvanthelix {
namespace {

constexpr qsizetype hugePageBytes = qsizetype(2) << 20;

// Only whole huge pages inside the buffer can be advised; a buffer too small
// for one is left alone. The advice is a hint: without huge pages the buffer
// simply faults in page by page.
void adviseHugePages([[maybe_unused]] uchar* bits, [[maybe_unused]] qsizetype bytes)
{
#ifdef Q_OS_LINUX
    // The start is rounded up and the end down to 2 MiB: a 4 MiB buffer at the 5 MiB mark gives 6
    // to 8, one huge page.
    const auto start = (reinterpret_cast<std::uintptr_t>(bits) + hugePageBytes - 1) & ~std::uintptr_t(hugePageBytes - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bits) + std::uintptr_t(bytes)) & ~std::uintptr_t(hugePageBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace

bool isArgb32(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

QImage allocateImage(QSize size, QImage::Format format)
{
    // From two huge pages up, one aligned page fits wherever the buffer starts. The pixels are
    // uninitialised until the caller writes them.
    QImage image(size, format);
    // A fresh image owns its untouched buffer, so bits() neither copies nor faults.
    if (!image.isNull() && image.sizeInBytes() >= 2 * hugePageBytes)
        adviseHugePages(image.bits(), image.sizeInBytes());
    return image;
}

QImage zeroedImage(QSize size, QImage::Format format)
{
    // An invalid format gives a null probe of depth 0, rejected below together with empty sizes,
    // which cannot be mapped.
    const QImage probe(QSize(1, 1), format);
    const int depth = probe.depth();
    if (size.isEmpty() || depth == 0 || size.width() > (1 << 20) || size.height() > (1 << 20))
        return {};
    // Whole 32-bit words per row, as QImage keeps its own rows.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const auto bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
#ifdef Q_OS_LINUX
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    // munmap needs the length too, but the cleanup callback gets a single pointer, so both travel
    // in a heap pair that the callback deletes.
    auto* mapping = new std::pair<void*, std::size_t>(memory, bytes);
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format,
        [](void* info) {
            auto* mapped = static_cast<std::pair<void*, std::size_t>*>(info);
            munmap(mapped->first, mapped->second);
            delete mapped;
        },
        mapping);
    // A null image never runs the cleanup, so the mapping and the pair are released here.
    if (image.isNull()) {
        munmap(memory, bytes);
        delete mapping;
    }
    return image;
#else
    void* memory = std::calloc(bytes, 1);
    if (!memory)
        return {};
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, format, std::free, memory);
    if (image.isNull())
        std::free(memory);
    return image;
#endif
}

QImage imageView(QImage& image, QRect rect, QImage::Format format)
{
    // bits() detaches an image that shares its buffer, so painting through the view does not reach
    // other copies.
    uchar* bits = image.bits();
    if (!bits)
        return {};
    // Keeping the parent's stride makes each row step over the pixels outside rect. At 400 bytes
    // per line, a rect at (3, 2) starts at byte 812.
    return QImage(bits + qsizetype(rect.y()) * image.bytesPerLine() + qsizetype(rect.x()) * 4, rect.width(),
        rect.height(), image.bytesPerLine(), format);
}

QImage imageView(const QImage& image, QRect rect)
{
    // The const pointer makes the view read-only: writing to it detaches a copy and leaves image
    // untouched.
    return QImage(image.constBits() + qsizetype(rect.y()) * image.bytesPerLine() + qsizetype(rect.x()) * 4,
        rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (!isArgb32(image.format()))
        return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        // The top byte stays ff only if each alpha in the row is ff; one pixel of 0x80123456
        // leaves 0x80000000.
        quint32 alpha = 0xff000000u;
        for (int x = 0; x < width; ++x)
            alpha &= row[x];
        if (alpha != 0xff000000u)
            return false;
    }
    return true;
}

bool copyOpaquePixels(const QImage& picture, QImage& target)
{
    const bool rgb = picture.format() == QImage::Format_RGB32;
    if (!rgb && !isArgb32(picture.format()))
        return false;
    uchar* bits = target.bits();
    if (!bits)
        return false;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(bits + qsizetype(y) * target.bytesPerLine());
        // The top byte of RGB32 is not a dependable alpha, so it is forced to ff.
        if (rgb) {
            for (int x = 0; x < width; ++x)
                out[x] = in[x] | 0xff000000u;
            continue;
        }
        // Each row is checked before it is copied, so a translucent pixel in row 5 leaves rows 0
        // to 4 written.
        quint32 alpha = 0xff000000u;
        for (int x = 0; x < width; ++x)
            alpha &= in[x];
        if (alpha != 0xff000000u)
            return false;
        std::memcpy(out, in, std::size_t(width) * 4);
    }
    return true;
}

bool copyOpaquePixelsInBands(const QImage& picture, QImage& target)
{
    // The views step four bytes per pixel, so other depths skip the bands.
    if (picture.depth() != 32 || target.depth() != 32 || !target.rect().contains(picture.rect()))
        return copyOpaquePixels(picture, target);
    const int height = picture.height();
    const int bands = std::min(partsFor(qint64(picture.width()) * height, 512 * 1024), std::max(height, 1));
    // Made here: taking the target's pixels on several threads would race.
    QList<QImage> from;
    QList<QImage> to;
    for (int band = 0; band < bands; ++band) {
        const auto [top, end] = partRange(height, band, bands);
        const QRect rows(0, top, picture.width(), end - top);
        from.append(imageView(picture, rows));
        to.append(imageView(target, rows, target.format()));
        if (to.last().isNull())
            return false;
    }
    // Bands only ever clear the flag, so their finishing order does not matter.
    std::atomic<bool> copied = true;
    runInParallel(bands, [&](int band) {
        if (!copyOpaquePixels(from[band], to[band]))
            copied = false;
    });
    return copied;
}

bool layPicture(const QImage& picture, QImage& target)
{
    if (copyOpaquePixelsInBands(picture, target))
        return true;
    // drawImage blends over what is there, so rows left by a failed copy would show through
    // translucent pixels.
    imageView(target, picture.rect(), target.format()).fill(Qt::transparent);
    QPainter painter(&target);
    painter.drawImage(picture.rect(), picture);
    return !picture.hasAlphaChannel();
}

} // namespace orvanthelix
