/*
 * Shrinks a picture to fit given bounds in two stages. Whole blocks of pixels are averaged first,
 * which reads each source pixel once, and Qt's smooth scaling then does the remaining reduction to
 * the exact size. When the reduction is small or an intermediate image is missing, Qt scales the
 * original directly.
 */
#include "scroll/SmoothPreview.h"

#include "scroll/StitchPixels.h"

#include <algorithm>
#include <vector>

namespace orvanthelix {
namespace {

// The mean of every factor × factor block (smaller at the right and bottom
// edges), colours weighted by their alpha. Factors up to 16 keep the sums of
// a block within 32 bits.
QImage averagedBlocks(const QImage& source, int factor)
{
    const int width = source.width();
    const int height = source.height();
    // Rounds up so that a partial block keeps its own pixel: width 35 with factor 16 gives 3
    // columns, the last averaging 3 source columns.
    const int columns = (width + factor - 1) / factor;
    QImage result = allocateStitchImage(QSize(columns, (height + factor - 1) / factor));
    if (result.isNull())
        return result;
    // Four sums per block (red, green, blue, alpha) for one output row, cleared and reused for the
    // next.
    std::vector<quint32> sums(size_t(columns) * 4);
    for (int row = 0; row < result.height(); ++row) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int top = row * factor;
        const int rows = std::min(height, top + factor) - top;
        for (int y = top; y < top + rows; ++y) {
            const QRgb* pixels = stitchRow(source, y);
            quint32* sum = sums.data();
            for (int x = 0; x < width; x += factor, sum += 4) {
                const QRgb* block = pixels + x;
                const int count = std::min(factor, width - x);
                for (int i = 0; i < count; ++i) {
                    const QRgb pixel = block[i];
                    const quint32 alpha = pixel >> 24;
                    sum[0] += ((pixel >> 16) & 0xff) * alpha;
                    sum[1] += ((pixel >> 8) & 0xff) * alpha;
                    sum[2] += (pixel & 0xff) * alpha;
                    sum[3] += alpha;
                }
            }
        }
        auto* target = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int x = 0; x < columns; ++x) {
            const quint32* sum = &sums[size_t(x) * 4];
            const quint32 alpha = sum[3];
            const quint32 pixels = quint32(rows * std::min(factor, width - x * factor));
            // Colours are divided by the alpha sum, so transparent pixels don't tint the result.
            // One opaque red pixel among three transparent ones gives red 65025 / 255 = 255 and
            // alpha 255 / 4 = 63. A block without alpha would divide by zero and becomes 0.
            target[x] = alpha == 0
                ? 0u
                : qRgba(int(sum[0] / alpha), int(sum[1] / alpha), int(sum[2] / alpha), int(alpha / pixels));
        }
    }
    return result;
}

} // namespace

QImage smoothPreview(const QImage& image, QSize bounds)
{
    if (image.isNull() || bounds.isEmpty())
        return {};
    const QSize target = image.size().scaled(bounds, Qt::KeepAspectRatio);
    // The 2 leaves the averaged image at least twice the target size, so the final scaling still
    // shrinks. 4000 × 3000 into 200 × 200 has the target 200 × 150 and factor 10, hence 400 × 300
    // in between. max guards against a side that rounds to 0 for very long pictures.
    const int factor = std::min(
        {16, image.width() / (2 * std::max(1, target.width())), image.height() / (2 * std::max(1, target.height()))});
    const QImage argb = toStitchFormat(image);
    if (factor < 2 || argb.isNull())
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage reduced = averagedBlocks(argb, factor);
    if (reduced.isNull())
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace orvanthelix
