#include "document/ImageFilters.h"

#include "document/ImagePixels.h"
#include "foundation/ParallelWork.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <utility>
#include <vector>

namespace orvanthelix {
namespace {

// Exact truncating division of a window sum by the window size through one
// multiplication: with m = ceil(2^32 / w), (n * m) >> 32 == n / w for every
// n < 2^20 as long as w < 4096. Sums stay below 2049 * 255 < 2^20. A window
// of at least 3 pixels keeps m below 2^32, so the product fits 32 x 32 -> 64
// bits, which the vertical pass can vectorise.
class WindowDivisor {
public:
    explicit WindowDivisor(quint32 window)
        : m_multiplier(quint32(((quint64(1) << 32) + window - 1) / window))
    {
    }
    quint32 operator()(quint32 sum) const { return quint32((quint64(sum) * m_multiplier) >> 32); }
    quint32 multiplier() const { return m_multiplier; }

private:
    quint32 m_multiplier;
};

constexpr quint32 alphaOf(quint32 pixel) { return pixel >> 24; }
constexpr quint32 redOf(quint32 pixel) { return (pixel >> 16) & 0xff; }
constexpr quint32 greenOf(quint32 pixel) { return (pixel >> 8) & 0xff; }
constexpr quint32 blueOf(quint32 pixel) { return pixel & 0xff; }

// Running sums of a box window; AlphaOnly keeps (and writes) alpha alone.
template <bool AlphaOnly>
struct WindowSum {
    quint32 a = 0, r = 0, g = 0, b = 0;

    void add(quint32 pixel, quint32 times = 1)
    {
        a += alphaOf(pixel) * times;
        if constexpr (!AlphaOnly) {
            r += redOf(pixel) * times;
            g += greenOf(pixel) * times;
            b += blueOf(pixel) * times;
        }
    }
    void slide(quint32 entering, quint32 leaving)
    {
        a += alphaOf(entering) - alphaOf(leaving);
        if constexpr (!AlphaOnly) {
            r += redOf(entering) - redOf(leaving);
            g += greenOf(entering) - greenOf(leaving);
            b += blueOf(entering) - blueOf(leaving);
        }
    }
    quint32 mean(const WindowDivisor& divide) const
    {
        quint32 pixel = divide(a) << 24;
        if constexpr (!AlphaOnly)
            pixel |= divide(r) << 16 | divide(g) << 8 | divide(b);
        return pixel;
    }
};

const quint32* rowOf(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constBits() + qsizetype(y) * image.bytesPerLine());
}

quint32* rowOf(uchar* bits, const QImage& image, int y)
{
    return reinterpret_cast<quint32*>(bits + qsizetype(y) * image.bytesPerLine());
}

// Each pass starts with the window around index 0, indices clamped to
// 0..count-1, summed in O(min(radius, count)) whatever the radius; then the
// window slides by adding the entering and removing the leaving pixel.

// How many parts a pass over this many pixels is split into: small images
// are not worth a second thread.
int partsForPixels(qint64 pixels)
{
    return partsFor(pixels, 256 * 1024);
}

#ifdef __SSE2__
static_assert(maxBlurRadius < 0x7fff, "edge counts are 16-bit factors");

// The four channels of a pixel as four 32-bit lanes, blue lowest.
inline __m128i channelLanes(quint32 pixel)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), zero), zero);
}

// The pixel of the four window sums, each divided as WindowDivisor does:
// (sum * multiplier) >> 32, lane by lane.
inline quint32 meanPixel(__m128i sums, __m128i multiplier)
{
    const __m128i evenLanes = _mm_srli_epi64(_mm_mul_epu32(sums, multiplier), 32);
    const __m128i oddLanes = _mm_mul_epu32(_mm_srli_epi64(sums, 32), multiplier);
    const __m128i means = _mm_or_si128(evenLanes, _mm_and_si128(oddLanes, _mm_set_epi32(-1, 0, -1, 0)));
    const __m128i words = _mm_packs_epi32(means, means); // means are at most 255
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The horizontal pass of all four channels with the four sums in one
// register: the same integers as the scalar pass, in a third of the time.
void horizontalRowsOfChannels(const QImage& source, uchar* bits, const QImage& destination, int radius,
    const WindowDivisor& divide, int firstRow, int endRow)
{
    const int width = source.width();
    const int inside = std::min(radius, width - 1);
    const __m128i multiplier = _mm_set1_epi32(int(divide.multiplier()));
    // Between these the window lies wholly inside the row and no index needs clamping.
    const int middleBegin = std::min(radius, width);
    const int middleEnd = std::max(middleBegin, width - radius - 1);
    for (int y = firstRow; y < endRow; ++y) {
        const quint32* in = rowOf(source, y);
        quint32* out = rowOf(bits, destination, y);
        // Edge pixels repeated: lane times a count below 2^15 (the radius is at most maxBlurRadius).
        __m128i sums = _mm_madd_epi16(channelLanes(in[0]), _mm_set1_epi32(radius + 1));
        for (int x = 1; x <= inside; ++x)
            sums = _mm_add_epi32(sums, channelLanes(in[x]));
        sums = _mm_add_epi32(sums, _mm_madd_epi16(channelLanes(in[width - 1]), _mm_set1_epi32(radius - inside)));
        const auto slide = [&](int x) {
            out[x] = meanPixel(sums, multiplier);
            const __m128i entering = channelLanes(in[std::min(x + radius + 1, width - 1)]);
            const __m128i leaving = channelLanes(in[std::max(x - radius, 0)]);
            sums = _mm_sub_epi32(_mm_add_epi32(sums, entering), leaving);
        };
        for (int x = 0; x < middleBegin; ++x)
            slide(x);
        for (int x = middleBegin; x < middleEnd; ++x) {
            out[x] = meanPixel(sums, multiplier);
            sums = _mm_sub_epi32(_mm_add_epi32(sums, channelLanes(in[x + radius + 1])), channelLanes(in[x - radius]));
        }
        for (int x = middleEnd; x < width; ++x)
            slide(x);
    }
}
#endif

template <bool AlphaOnly>
void horizontalRows(const QImage& source, uchar* bits, const QImage& destination, int radius,
    const WindowDivisor& divide, int firstRow, int endRow)
{
#ifdef __SSE2__
    if constexpr (!AlphaOnly) {
        horizontalRowsOfChannels(source, bits, destination, radius, divide, firstRow, endRow);
        return;
    }
#endif
    const int width = source.width();
    const int inside = std::min(radius, width - 1);
    for (int y = firstRow; y < endRow; ++y) {
        const quint32* in = rowOf(source, y);
        quint32* out = rowOf(bits, destination, y);
        WindowSum<AlphaOnly> sum;
        sum.add(in[0], quint32(radius) + 1);
        for (int x = 1; x <= inside; ++x)
            sum.add(in[x]);
        sum.add(in[width - 1], quint32(radius - inside));
        for (int x = 0; x < width; ++x) {
            out[x] = sum.mean(divide);
            sum.slide(in[std::min(x + radius + 1, width - 1)], in[std::max(x - radius, 0)]);
        }
    }
}

// Writes destination through band(bits, first, end) over [0, count), the rows
// or columns of source, which are independent: large images go in parallel
// bands. False when the destination's pixels cannot be had.
template <typename Band>
bool inBands(const QImage& source, QImage& destination, int count, Band band)
{
    uchar* bits = destination.bits();
    if (!bits)
        return false;
    const int parts = partsForPixels(qint64(source.width()) * source.height());
    runInParallel(parts, [&](int part) {
        const auto [first, end] = partRange(count, part, parts);
        if (first < end)
            band(bits, first, end);
    });
    return true;
}

template <bool AlphaOnly>
bool horizontalPass(const QImage& source, QImage& destination, int radius, const WindowDivisor& divide)
{
    return inBands(source, destination, source.height(), [&](uchar* bits, int first, int end) {
        horizontalRows<AlphaOnly>(source, bits, destination, radius, divide, first, end);
    });
}

// One accumulator per column, kept channel by channel and advanced row by
// row, so the inner loop runs over contiguous memory and vectorises.
template <bool AlphaOnly>
class ColumnSums {
public:
    explicit ColumnSums(int width)
        : m_sums(std::size_t(width) * (AlphaOnly ? 1 : 4), 0)
        , m_width(std::size_t(width))
    {
    }

    // row: the pixels of this accumulator's first column.
    [[gnu::always_inline]] void add(const quint32* row, quint32 times)
    {
        quint32* a = m_sums.data();
        for (std::size_t x = 0; x < m_width; ++x)
            a[x] += alphaOf(row[x]) * times;
        if constexpr (!AlphaOnly) {
            quint32* r = a + m_width;
            quint32* g = r + m_width;
            quint32* b = g + m_width;
            for (std::size_t x = 0; x < m_width; ++x) {
                r[x] += redOf(row[x]) * times;
                g[x] += greenOf(row[x]) * times;
                b[x] += blueOf(row[x]) * times;
            }
        }
    }

    // The rows and the sums never overlap; saying so lets the loops vectorise.
    [[gnu::always_inline]] void writeAndSlide(quint32* __restrict out, const quint32* __restrict entering, const quint32* __restrict leaving,
        const WindowDivisor& divide)
    {
        quint32* __restrict a = m_sums.data();
        if constexpr (AlphaOnly) {
            for (std::size_t x = 0; x < m_width; ++x) {
                out[x] = divide(a[x]) << 24;
                a[x] += alphaOf(entering[x]) - alphaOf(leaving[x]);
            }
        } else {
            quint32* __restrict r = a + m_width;
            quint32* __restrict g = r + m_width;
            quint32* __restrict b = g + m_width;
            for (std::size_t x = 0; x < m_width; ++x) {
                out[x] = divide(a[x]) << 24 | divide(r[x]) << 16 | divide(g[x]) << 8 | divide(b[x]);
                a[x] += alphaOf(entering[x]) - alphaOf(leaving[x]);
                r[x] += redOf(entering[x]) - redOf(leaving[x]);
                g[x] += greenOf(entering[x]) - greenOf(leaving[x]);
                b[x] += blueOf(entering[x]) - blueOf(leaving[x]);
            }
        }
    }

private:
    std::vector<quint32> m_sums;
    std::size_t m_width;
};

template <bool AlphaOnly>
[[gnu::always_inline]] inline void verticalColumns(const QImage& source, uchar* bits, const QImage& destination, int radius,
    const WindowDivisor& divide, int firstColumn, int endColumn)
{
    const int height = source.height();
    ColumnSums<AlphaOnly> sums(endColumn - firstColumn);
    const auto in = [&](int y) { return rowOf(source, y) + firstColumn; };
    const int inside = std::min(radius, height - 1);
    sums.add(in(0), quint32(radius) + 1);
    for (int y = 1; y <= inside; ++y)
        sums.add(in(y), 1);
    sums.add(in(height - 1), quint32(radius - inside));
    for (int y = 0; y < height; ++y) {
        sums.writeAndSlide(rowOf(bits, destination, y) + firstColumn, in(std::min(y + radius + 1, height - 1)),
            in(std::max(y - radius, 0)), divide);
    }
}

// The vertical pass vectorises across columns: where the processor has AVX2
// it runs twice as many columns per instruction, with the same integers.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVANTHELIX_WIDER_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define ORVANTHELIX_WIDER_VECTORS
#endif

ORVANTHELIX_WIDER_VECTORS void verticalColumnsOfChannels(const QImage& source, uchar* bits, const QImage& destination,
    int radius, const WindowDivisor& divide, int firstColumn, int endColumn)
{
    verticalColumns<false>(source, bits, destination, radius, divide, firstColumn, endColumn);
}

ORVANTHELIX_WIDER_VECTORS void verticalColumnsOfAlpha(const QImage& source, uchar* bits, const QImage& destination,
    int radius, const WindowDivisor& divide, int firstColumn, int endColumn)
{
    verticalColumns<true>(source, bits, destination, radius, divide, firstColumn, endColumn);
}

template <bool AlphaOnly>
bool verticalPass(const QImage& source, QImage& destination, int radius, const WindowDivisor& divide)
{
    return inBands(source, destination, source.width(), [&](uchar* bits, int first, int end) {
        if constexpr (AlphaOnly)
            verticalColumnsOfAlpha(source, bits, destination, radius, divide, first, end);
        else
            verticalColumnsOfChannels(source, bits, destination, radius, divide, first, end);
    });
}

template <bool AlphaOnly>
QImage blurPasses(const QImage& image, int radius)
{
    if (image.isNull() || radius < 0 || radius > maxBlurRadius)
        return {};
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return {};
    if (radius == 0) {
        // A window of one pixel keeps every pixel through all passes.
        if constexpr (AlphaOnly) {
            uchar* bits = source.bits();
            if (!bits)
                return {};
            for (int y = 0; y < source.height(); ++y) {
                quint32* row = rowOf(bits, source, y);
                std::transform(row, row + source.width(), row, [](quint32 pixel) { return pixel & 0xff000000u; });
            }
        }
        return source;
    }
    QImage destination = allocateImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return {};
    const WindowDivisor divide(quint32(2 * radius + 1));
    for (int round = 0; round < 6; ++round) {
        // The converted source may still share the caller's pixels; a fresh
        // buffer is cheaper than the copy that writing into it would make.
        if (!destination.isDetached()) {
            destination = allocateImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            if (destination.isNull())
                return {};
        }
        const bool written = round % 2 == 0 ? horizontalPass<AlphaOnly>(source, destination, radius, divide)
                                            : verticalPass<AlphaOnly>(source, destination, radius, divide);
        if (!written)
            return {};
        std::swap(source, destination);
    }
    return source;
}

int clampedToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

namespace {

// Replaces the tiles of one row of tiles of area, the one at top, by their means.
void pixelateTileRow(uchar* bits, const QImage& image, QRect area, QSize block, int top)
{
    const int bottom = std::min(top + block.height() - 1, area.bottom());
    for (int left = area.left(); left <= area.right(); left += block.width()) {
        const int right = std::min(left + block.width() - 1, area.right());
        // 64 bits: a whole 32768 x 32768 image may form one tile.
        quint64 sumA = 0, sumR = 0, sumG = 0, sumB = 0;
        for (int y = top; y <= bottom; ++y) {
            const quint32* row = rowOf(bits, image, y);
            for (int x = left; x <= right; ++x) {
                const quint64 pixel = row[x];
                const quint64 alpha = pixel >> 24;
                sumA += alpha;
                sumR += ((pixel >> 16) & 0xff) * alpha;
                sumG += ((pixel >> 8) & 0xff) * alpha;
                sumB += (pixel & 0xff) * alpha;
            }
        }
        quint32 mean = 0;
        if (sumA != 0) {
            const quint64 count = quint64(bottom - top + 1) * quint64(right - left + 1);
            mean = quint32(((sumA / count) & 0xff) << 24 | ((sumR / sumA) & 0xff) << 16
                | ((sumG / sumA) & 0xff) << 8 | ((sumB / sumA) & 0xff));
        }
        for (int y = top; y <= bottom; ++y)
            std::fill(rowOf(bits, image, y) + left, rowOf(bits, image, y) + right + 1, mean);
    }
}

} // namespace

void pixelateRegion(QImage& image, QRect area, QSize block)
{
    area = area.intersected(image.rect());
    if (area.isEmpty() || block.width() < 1 || block.height() < 1)
        return;
    if (image.format() != QImage::Format_ARGB32) {
        QImage converted = image.convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            return;
        image = std::move(converted);
    }
    uchar* bits = image.bits();
    if (!bits)
        return;
    block = block.boundedTo(area.size());

    // Rows of tiles are independent: large areas are split into bands of them.
    const int tileRows = (area.height() + block.height() - 1) / block.height();
    const int parts = std::min(tileRows, partsForPixels(qint64(area.width()) * area.height()));
    runInParallel(parts, [&](int part) {
        const auto [firstTileRow, endTileRow] = partRange(tileRows, part, parts);
        for (int tileRow = firstTileRow; tileRow < endTileRow; ++tileRow) {
            const int top = area.top() + tileRow * block.height();
            pixelateTileRow(bits, image, area, block, top);
        }
    });
}

void blurRegion(QImage& image, QRect area, QSize strength, bool coarse)
{
    area = area.intersected(image.rect());
    if (area.isEmpty())
        return;
    QImage copy = image.copy(area);
    if (coarse) {
        const QSize block(clampedToInt(2 * qint64(strength.width())), clampedToInt(2 * qint64(strength.height())));
        pixelateRegion(copy, copy.rect(), block);
    }
    const int radius = std::clamp(std::max(strength.width(), strength.height()), 1, maxBlurRadius);
    const QImage blurred = blurImage(copy, radius);
    if (blurred.isNull()) {
        image = QImage();
        return;
    }

    // Replace the area's pixels, alpha included, in the target's own format;
    // formats with a colour table cannot take arbitrary colours and become ARGB32.
    if (image.colorCount() > 0 || image.depth() < 8) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            return;
    }
    const QImage patch = blurred.convertToFormat(image.format());
    uchar* bits = patch.isNull() ? nullptr : image.bits();
    if (!bits) {
        image = QImage();
        return;
    }
    const qsizetype pixelBytes = image.depth() / 8;
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(bits + qsizetype(area.top() + y) * image.bytesPerLine() + area.left() * pixelBytes,
            patch.constScanLine(y), std::size_t(area.width() * pixelBytes));
    }
}

QImage blurImage(const QImage& image, int radius)
{
    if (image.isNull() || radius < 1 || radius > maxBlurRadius)
        return {};
    return boxBlur(image, radius);
}

QImage boxBlur(const QImage& image, int radius)
{
    return blurPasses<false>(image, radius);
}

QImage blurAlpha(const QImage& image, int radius)
{
    return blurPasses<true>(image, radius);
}

} // namespace orvanthelix
