#include "document/ImageFilters.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace orvanthelix {
namespace {

constexpr int maxBlurRadius = 1024;

// Exact truncating division of a window sum by the window size through one
// multiplication: with m = ceil(2^32 / w), (n * m) >> 32 == n / w for every
// n < 2^20 as long as w < 4096. Sums stay below 2049 * 255 < 2^20.
class WindowDivisor {
public:
    explicit WindowDivisor(quint32 window)
        : m_multiplier(((quint64(1) << 32) + window - 1) / window)
    {
    }
    quint32 operator()(quint32 sum) const { return quint32((sum * m_multiplier) >> 32); }

private:
    quint64 m_multiplier;
};

// Running sums of a box window; AlphaOnly keeps (and writes) alpha alone.
template <bool AlphaOnly>
struct WindowSum {
    quint32 a = 0, r = 0, g = 0, b = 0;

    void add(quint32 pixel, quint32 times = 1)
    {
        a += (pixel >> 24) * times;
        if constexpr (!AlphaOnly) {
            r += ((pixel >> 16) & 0xff) * times;
            g += ((pixel >> 8) & 0xff) * times;
            b += (pixel & 0xff) * times;
        }
    }
    void remove(quint32 pixel)
    {
        a -= pixel >> 24;
        if constexpr (!AlphaOnly) {
            r -= (pixel >> 16) & 0xff;
            g -= (pixel >> 8) & 0xff;
            b -= pixel & 0xff;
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

// The sums of the window around index 0 with indices clamped to 0..count-1,
// in O(min(radius, count)) whatever the radius.
template <bool AlphaOnly, typename PixelAt>
void initialiseWindow(WindowSum<AlphaOnly>& sum, int radius, int count, PixelAt pixelAt)
{
    sum.add(pixelAt(0), quint32(radius) + 1);
    const int inside = std::min(radius, count - 1);
    for (int i = 1; i <= inside; ++i)
        sum.add(pixelAt(i));
    if (radius > inside)
        sum.add(pixelAt(count - 1), quint32(radius - inside));
}

const quint32* rowOf(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constBits() + qsizetype(y) * image.bytesPerLine());
}

quint32* rowOf(uchar* bits, const QImage& image, int y)
{
    return reinterpret_cast<quint32*>(bits + qsizetype(y) * image.bytesPerLine());
}

template <bool AlphaOnly>
bool horizontalPass(const QImage& source, QImage& destination, int radius, const WindowDivisor& divide)
{
    uchar* bits = destination.bits();
    if (!bits)
        return false;
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const quint32* in = rowOf(source, y);
        quint32* out = rowOf(bits, destination, y);
        WindowSum<AlphaOnly> sum;
        initialiseWindow(sum, radius, width, [in](int x) { return in[x]; });
        for (int x = 0; x < width; ++x) {
            out[x] = sum.mean(divide);
            sum.add(in[std::min(x + radius + 1, width - 1)]);
            sum.remove(in[std::max(x - radius, 0)]);
        }
    }
    return true;
}

template <bool AlphaOnly>
bool verticalPass(const QImage& source, QImage& destination, int radius, const WindowDivisor& divide)
{
    uchar* bits = destination.bits();
    if (!bits)
        return false;
    const int width = source.width();
    const int height = source.height();
    // One accumulator per column, all columns advanced row by row.
    std::vector<WindowSum<AlphaOnly>> sums(static_cast<std::size_t>(width));
    const auto addRow = [&](int y, quint32 times) {
        const quint32* in = rowOf(source, y);
        for (int x = 0; x < width; ++x)
            sums[std::size_t(x)].add(in[x], times);
    };
    // The same window as initialiseWindow, walked row by row for the cache.
    addRow(0, quint32(radius) + 1);
    const int inside = std::min(radius, height - 1);
    for (int y = 1; y <= inside; ++y)
        addRow(y, 1);
    if (radius > inside)
        addRow(height - 1, quint32(radius - inside));
    for (int y = 0; y < height; ++y) {
        quint32* out = rowOf(bits, destination, y);
        const quint32* entering = rowOf(source, std::min(y + radius + 1, height - 1));
        const quint32* leaving = rowOf(source, std::max(y - radius, 0));
        for (int x = 0; x < width; ++x) {
            WindowSum<AlphaOnly>& sum = sums[std::size_t(x)];
            out[x] = sum.mean(divide);
            sum.add(entering[x]);
            sum.remove(leaving[x]);
        }
    }
    return true;
}

template <bool AlphaOnly>
QImage blurPasses(const QImage& image, int radius)
{
    if (image.isNull() || radius < 0 || radius > maxBlurRadius)
        return {};
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage destination(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || destination.isNull())
        return {};
    const WindowDivisor divide(quint32(2 * radius + 1));
    for (int round = 0; round < 6; ++round) {
        // The converted source may still share the caller's pixels; a fresh
        // buffer is cheaper than the copy that writing into it would make.
        if (!destination.isDetached()) {
            destination = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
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

    for (int top = area.top(); top <= area.bottom(); top += block.height()) {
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
