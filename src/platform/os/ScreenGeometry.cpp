/*
 * Scales a Qt screen's size by its device pixel ratio and leaves its top-left as Qt gives it.
 */
#include "platform/os/ScreenGeometry.h"

#include <QScreen>

#include <cmath>

namespace orvanthelix::os {

QRect physicalScreenRect(const QScreen& screen)
{
    const QRect logical = screen.geometry();
    const double scale = screen.devicePixelRatio();
    // Each side is rounded on its own, halves away from zero: 1707 x 960 at 1.5 becomes 2561 x
    // 1440.
    return QRect(logical.topLeft(),
                 QSize(int(std::lround(logical.width() * scale)), int(std::lround(logical.height() * scale))));
}

} // namespace orvanthelix::os
