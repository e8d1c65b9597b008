#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace orvanthelix::windows {

// A Format_RGB32 copy of the screen pixels of a physical rectangle; a null
// image when the rectangle is empty, above the capture pixel limit (refused
// before the system is asked) or the grab fails.
QImage grabScreenRect(const QRect& physical);

// Whether the 1 x 1 grab at that physical point yields an image.
bool canReadScreenPixel(const QPoint& physical);

} // namespace orvanthelix::windows
