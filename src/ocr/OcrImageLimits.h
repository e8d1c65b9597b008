#pragma once

#include <QImage>

namespace orvanthelix {

// The largest pictures the text and QR code recognition take on: 16384
// pixels a side and 32 million pixels in all.
inline bool fitsOcrImageLimits(const QImage& image)
{
    constexpr int maxSide = 16384;
    constexpr qint64 maxPixels = 32'000'000;
    return !image.isNull() && image.width() <= maxSide && image.height() <= maxSide
        && qint64(image.width()) * image.height() <= maxPixels;
}

} // namespace orvanthelix
