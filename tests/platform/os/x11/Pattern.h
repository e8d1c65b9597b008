#pragma once

#include <QImage>
#include <QRgb>

namespace orvanthelix::test {

// The picture the pattern window paints: no two neighbouring pixels alike,
// so that any shift, scaling or colour change shows.
inline QRgb patternPixel(int x, int y)
{
    return qRgb((x * 7 + y) & 0xff, (y * 5 + (x >> 3)) & 0xff, (((x >> 4) + (y >> 4)) & 1) ? 0xd0 : 0x30);
}

inline QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = patternPixel(x, y);
    }
    return image;
}

} // namespace orvanthelix::test
