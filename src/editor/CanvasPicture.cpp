#include "editor/CanvasPicture.h"

#include "document/DocumentRenderer.h"
#include "document/ImagePixels.h"
#include "foundation/ParallelWork.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orvanthelix {
namespace {

// The mean of two pixels, channel by channel, rounded up.
inline quint32 meanOfTwo(quint32 a, quint32 b)
{
    return (a | b) - (((a ^ b) >> 1) & 0x7f7f7f7fu);
}

// One row of halved: each pixel the mean of a 2 x 2 block of the two source rows.
void halveRow(const quint32* upper, const quint32* lower, quint32* out, int width)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 4 <= width; x += 4) {
        const __m128i first = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * x)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * x)));
        const __m128i second = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * x + 4)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * x + 4)));
        const __m128 a = _mm_castsi128_ps(first);
        const __m128 b = _mm_castsi128_ps(second);
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_avg_epu8(even, odd));
    }
#endif
    for (; x < width; ++x)
        out[x] = meanOfTwo(meanOfTwo(upper[2 * x], lower[2 * x]), meanOfTwo(upper[2 * x + 1], lower[2 * x + 1]));
}

// image (32 bits, premultiplied or opaque) at half its size by 2 x 2 means,
// in bands on the pool; null when memory runs out.
QImage halved(const QImage& image)
{
    QImage half = allocateImage(QSize(image.width() / 2, image.height() / 2), image.format());
    uchar* bits = half.isNull() ? nullptr : half.bits();
    if (!bits)
        return {};
    const int parts = partsFor(qint64(half.width()) * half.height(), 256 * 1024);
    runInParallel(parts, [&](int part) {
        const auto [first, end] = partRange(half.height(), part, parts);
        for (int y = first; y < end; ++y) {
            halveRow(reinterpret_cast<const quint32*>(image.constScanLine(2 * y)),
                reinterpret_cast<const quint32*>(image.constScanLine(2 * y + 1)),
                reinterpret_cast<quint32*>(bits + qsizetype(y) * half.bytesPerLine()), half.width());
        }
    });
    return half;
}

} // namespace

double displayScaleFor(double deviceScale)
{
    return std::isfinite(deviceScale) && deviceScale > 0 && deviceScale < 1 ? deviceScale : 1;
}

QImage reducedPicture(const QImage& image, QSize size, bool opaque)
{
    // Opaque: read as RGB32 in place, since a shared image would be copied to change its format.
    QImage work = opaque ? QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                               QImage::Format_RGB32)
                         : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Halved while that stays at least as large, then smoothly scaled the
    // rest of the way, which is then a small step on a small picture.
    while (!work.isNull() && work.width() / 2 >= size.width() && work.height() / 2 >= size.height())
        work = halved(work);
    if (!work.isNull() && work.size() != size)
        work = work.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!work.isNull() && work.constBits() == image.constBits())
        work = work.copy(); // never a view of the caller's pixels
    return work;
}

CanvasPicture preparedPicture(QImage composite, double deviceScale)
{
    CanvasPicture picture;
    if (composite.isNull())
        return picture;
    picture.displayScale = displayScaleFor(deviceScale);
    // The pixmap then needs neither a conversion nor a scan for transparency
    // on the interface thread. Opaque straight pixels are premultiplied ones
    // already, and stay opaque when averaged.
    const bool opaque = isOpaque(composite);
    QImage display;
    if (picture.displayScale < 1) {
        const QSize size(std::max(1, int(std::lround(composite.width() * picture.displayScale))),
            std::max(1, int(std::lround(composite.height() * picture.displayScale))));
        display = reducedPicture(composite, size, opaque);
    } else {
        display = composite.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    }
    if (display.isNull())
        picture.displayScale = 1;
    picture.display = std::move(display);
    picture.composite = std::move(composite);
    return picture;
}

CanvasPicture renderCanvasPicture(const DocumentState& state, double deviceScale)
{
    return preparedPicture(renderDocument(state, nullptr), deviceScale);
}

} // namespace orvanthelix
