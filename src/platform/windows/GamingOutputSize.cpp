/*
 * Fits a source size into a capped 16:9 box, turned upright for upright sources, and makes both
 * sides even.
 */
#include "platform/windows/GamingOutputSize.h"

#include <algorithm>
#include <utility>

namespace orvanthelix::windows {

QSize outputVideoSize(const QSize& source, int maxVideoHeight)
{
    if (source.width() < 2 || source.height() < 2)
        return {};
    qint64 width = source.width();
    qint64 height = source.height();
    if (maxVideoHeight == 720 || maxVideoHeight == 1080) {
        qint64 boxWidth = qint64(maxVideoHeight) * 16 / 9;
        qint64 boxHeight = maxVideoHeight;
        if (width < height)
            std::swap(boxWidth, boxHeight);
        if (width > boxWidth || height > boxHeight) {
            // Whichever side meets the box first is the box's; the other follows.
            if (width * boxHeight >= height * boxWidth) {
                // The height is computed while width still holds the source's value. With 3440 x
                // 1440 and a cap of 1080 it is 1440 * 1920 / 3440 = 803, later evened to 802.
                height = height * boxWidth / width;
                width = boxWidth;
            } else {
                width = width * boxHeight / height;
                height = boxHeight;
            }
        }
    } else if (maxVideoHeight != 0) {
        return {};
    }
    // Clearing the lowest bit rounds down; the minimum keeps a very thin picture from reaching 0.
    const auto even = [](qint64 side) { return int(std::max<qint64>(2, side & ~qint64(1))); };
    return {even(width), even(height)};
}

} // namespace orvanthelix::windows
