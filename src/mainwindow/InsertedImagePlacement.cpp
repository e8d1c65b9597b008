#include "mainwindow/InsertedImagePlacement.h"

#include <algorithm>

namespace orvanthelix {

QRectF insertedImageBounds(QSize imageSize, const QRectF& area)
{
    constexpr double kAreaShare = 0.8;
    const double scale = std::min({1.0, kAreaShare * area.width() / imageSize.width(),
        kAreaShare * area.height() / imageSize.height()});
    QRectF bounds(QPointF(), QSizeF(imageSize) * scale);
    bounds.moveCenter(area.center());
    return bounds;
}

} // namespace orvanthelix
