#include "capture/DesktopDimming.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orvanthelix {
namespace {

// Each thread's least share. On one thread the pass is no faster than the
// raster engine's copy and blend (which run on wider vectors), so smaller
// rectangles are left to it.
constexpr qsizetype kPixelsPerThread = 1 << 19;
constexpr unsigned kMaxThreads = 4;

// QPainter's source-over of a premultiplied colour c with alpha ca over a
// pixel x: c + x * (255 - ca) / 255 per channel, rounded as Qt's raster
// engine rounds (its BYTE_MUL), here as there on two channels at a time in
// 16-bit lanes.
quint32 dimmedPixel(quint32 x, quint32 color, quint32 keep)
{
    quint32 low = (x & 0xff00ffu) * keep;
    low = ((low + ((low >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 high = ((x >> 8) & 0xff00ffu) * keep;
    high = (high + ((high >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return color + (high | low);
}

void dimRow(const quint32* from, quint32* to, int count)
{
    const quint32 color = qPremultiply(kDesktopDimming.rgba());
    const quint32 keep = 255 - qAlpha(color);
    int i = 0;
#ifdef __SSE2__
    const __m128i colors = _mm_set1_epi32(int(color));
    const __m128i keeps = _mm_set1_epi16(short(keep));
    const __m128i channels = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto multiply = [&](__m128i lanes) {
        lanes = _mm_mullo_epi16(lanes, keeps);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lanes, _mm_srli_epi16(lanes, 8)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i low = multiply(_mm_and_si128(x, channels));
        const __m128i high = _mm_slli_epi16(multiply(_mm_srli_epi16(x, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi32(colors, _mm_or_si128(low, high)));
    }
#endif
    for (; i < count; ++i)
        to[i] = dimmedPixel(from[i], color, keep);
}

} // namespace

bool copyDimmed(QImage& target, const QRect& targetRect, const QImage& source, const QPoint& sourceTopLeft)
{
    // Asked of every band a repaint paints, most of them small: the size
    // first, and the system asked for its processors once.
    const qsizetype pixels = targetRect.isEmpty() ? 0 : qsizetype(targetRect.width()) * targetRect.height();
    if (pixels < 2 * kPixelsPerThread)
        return false;
    static const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = unsigned(std::min<qsizetype>(pixels / kPixelsPerThread, std::min(kMaxThreads, processors)));
    const bool formats = (target.format() == QImage::Format_RGB32
                          || target.format() == QImage::Format_ARGB32_Premultiplied)
        && source.format() == QImage::Format_RGB32;
    const QRect from(sourceTopLeft, targetRect.size());
    if (!formats || threads < 2 || !target.rect().contains(targetRect) || !source.rect().contains(from))
        return false;
    // The memory the painter draws into: scanLine() would detach a shared
    // image and leave the painter's pixels as they were.
    const auto rowOf = [&](int y) {
        return const_cast<quint32*>(reinterpret_cast<const quint32*>(target.constScanLine(targetRect.top() + y)))
            + targetRect.left();
    };
    const auto dimRows = [&](int first, int last) {
        for (int y = first; y < last; ++y)
            dimRow(reinterpret_cast<const quint32*>(source.constScanLine(from.top() + y)) + from.left(), rowOf(y),
                   targetRect.width());
    };
    const int rows = targetRect.height();
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) {
        const int first = int(rows * qsizetype(i) / threads);
        const int last = int(rows * qsizetype(i + 1) / threads);
        try {
            helpers.emplace_back(dimRows, first, last);
        } catch (const std::system_error&) {
            dimRows(first, last); // no thread to be had: done here
        }
    }
    dimRows(0, int(rows / threads));
    return true; // the helpers are joined before the caller goes on
}

} // namespace orvanthelix
