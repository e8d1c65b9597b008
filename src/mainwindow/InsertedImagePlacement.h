#pragma once

#include <QRectF>
#include <QSize>

namespace orvanthelix {

// Where an image inserted as an object goes: scaled down (never up) to at
// most 80 % of the area's width and height, centred on the area.
QRectF insertedImageBounds(QSize imageSize, const QRectF& area);

} // namespace orvanthelix
