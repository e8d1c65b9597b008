/*
 * Makes an opaque patterned picture and a copy of a picture with its four corners cut to
 * transparency, both from nothing but the arguments.
 */
#include "WindowPictures.h"

#include <algorithm>

namespace orvanthelix::test {

QImage patternPicture(const QSize& size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + seed) & 0xff, (y * 11 + seed * 3) & 0xff, (x * 3 + y * 5) & 0xff);
    }
    return image;
}

QImage roundedIsolatedPicture(const QImage& raster, int radius)
{
    QImage isolated = raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = isolated.width();
    const int height = isolated.height();
    const double r = radius;
    // Walks the top-left corner only, since each hit is mirrored into the other three; the bounds
    // keep a radius larger than the picture inside it.
    for (int y = 0; y < std::min(radius, height); ++y) {
        for (int x = 0; x < std::min(radius, width); ++x) {
            // The pixel's centre against the arc's centre at (radius, radius).
            const double dx = r - (x + 0.5);
            const double dy = r - (y + 0.5);
            // With radius 8, pixel (0, 0) gives 7.5² + 7.5² = 112.5 > 64 and is cleared, while (2,
            // 2) gives 60.5 and stays.
            if (dx * dx + dy * dy <= r * r)
                continue;
            for (const auto& [px, py] : {std::pair{x, y}, std::pair{width - 1 - x, y}, std::pair{x, height - 1 - y},
                                         std::pair{width - 1 - x, height - 1 - y}})
                isolated.setPixel(px, py, 0);
        }
    }
    return isolated;
}

} // namespace orvanthelix::test
