#pragma once

#include <QColor>

class QImage;
class QPoint;
class QRect;

namespace orvanthelix {

// The colour the selection lays over the frozen desktop.
inline const QColor kDesktopDimming(0, 0, 0, 110);

// Writes source's pixels from sourceTopLeft on into target's rectangle
// (in device pixels), dimmed to exactly the values painting them and then
// kDesktopDimming over them with QPainter gives, in one pass over the
// memory instead of a copy and a blend, shared among a few threads of its
// own. target is written in place, without detaching: it may be the image a
// painter is drawing into. Returns false, touching nothing, unless target is
// Format_RGB32 or Format_ARGB32_Premultiplied, source is Format_RGB32, both
// rectangles lie inside their images and the rectangle is large enough for
// two threads (on one the painter is as fast).
bool copyDimmed(QImage& target, const QRect& targetRect, const QImage& source, const QPoint& sourceTopLeft);

} // namespace orvanthelix
