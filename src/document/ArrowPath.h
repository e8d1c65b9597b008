#pragma once

#include "document/Annotation.h"

#include <QPainterPath>

namespace orvanthelix {

// The closed outline of an arrow object (its stroked shaft united with its
// heads) in the object's own coordinates, before rotation. The renderer fills
// it with the stroke colour; the canvas hit-tests and marks it. An empty path
// for an object that is not an arrow or has too few points.
QPainterPath arrowPath(const Annotation& arrow);

// An arrow bent through its third point: points are start, tip and bend.
bool isCurvedArrow(const Annotation& object);

// A single classic head at the last point (the tip of a curved arrow).
QPainterPath classicArrowPath(const Annotation& arrow);

// Open, stealth and block heads, and heads at both ends of any style.
QPainterPath styledArrowPath(const Annotation& arrow);

} // namespace orvanthelix
