#pragma once

#include "document/BackgroundStyle.h"

#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

namespace orvanthelix {

// Where the picture lies on the background canvas, in canvas pixels. An
// invalid geometry has an empty canvasSize.
struct BackgroundGeometry {
    QSize canvasSize;
    QRect imageRect; // the picture
    QRect frameRect; // the window: the picture plus the inset on every side
};

// Lays out the canvas for a picture of imageSize; invalid, with the reason in
// error (may be null), when the style or the size is refused.
BackgroundGeometry backgroundGeometry(QSize imageSize, const BackgroundStyle& style, QString* error = nullptr);

// The window outline in window coordinates. Only the corners that stay inside
// the canvas on both of their sides are rounded.
QPainterPath roundedRectPath(const BackgroundGeometry& geometry, double radius);

} // namespace orvanthelix
