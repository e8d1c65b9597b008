#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace orvanthelix {

// x, y, width and height are all finite (neither infinite nor NaN).
bool isFiniteRect(const QRectF& rect);

// The pixels of an image covering logicalBounds that a logical rectangle
// touches: rounded outward, so a zero-width or zero-height rectangle still
// gives one pixel column or row. A null rectangle when it covers none.
QRect pixelRectForLogicalRect(const QRectF& logicalRect, const QRect& logicalBounds, const QSize& imageSize);

// Where the square loupe goes beside the cursor inside bounds: below and to
// the right, flipped to the other side near the far edges, always 8 units
// inside bounds. A null rectangle when there is no room.
QRectF magnifierRect(const QPointF& cursor, const QRectF& bounds);

} // namespace orvanthelix
