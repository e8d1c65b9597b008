/*
 * Works out, as pure functions of their arguments, where an inserted image sits and when its video
 * overlay shows.
 */
#include "mainwindow/InsertedImagePlacement.h"

#include <algorithm>

namespace orvanthelix {

QRectF insertedImageBounds(QSize imageSize, const QRectF& area)
{
    constexpr double kAreaShare = 0.8;
    // A 2000 x 1000 image on a 1000 x 1000 area gives min(1, 0.4, 0.8) = 0.4, so 800 x 400.
    const double scale = std::min({1.0, kAreaShare * area.width() / imageSize.width(),
        kAreaShare * area.height() / imageSize.height()});
    QRectF bounds(QPointF(), QSizeF(imageSize) * scale);
    bounds.moveCenter(area.center());
    return bounds;
}

VideoOverlay insertedImageOverlay(
    const Annotation& object, qint64 playheadMs, qint64 editedDurationMs, qint64 frameDurationMs)
{
    constexpr qint64 kShownMs = 3000;
    VideoOverlay overlay;
    overlay.annotation = object;
    // The inner max keeps the upper bound of clamp from dropping below 0 when a frame outlasts the
    // edit.
    overlay.inMs = std::clamp<qint64>(playheadMs, 0, std::max<qint64>(editedDurationMs - frameDurationMs, 0));
    overlay.outMs = std::min(overlay.inMs + kShownMs, editedDurationMs);
    overlay.fadeInMs = 0;
    overlay.fadeOutMs = 0;
    return overlay;
}

} // namespace orvanthelix
