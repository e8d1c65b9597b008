#include "video/model/VideoPresentation.h"

namespace orvanthelix {

bool isValidVideoSize(QSize size)
{
    constexpr int MaxSide = 16384;
    constexpr qint64 MaxPixels = 64'000'000;
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxSide && size.height() <= MaxSide
        && qint64(size.width()) * qint64(size.height()) <= MaxPixels;
}

} // namespace orvanthelix
