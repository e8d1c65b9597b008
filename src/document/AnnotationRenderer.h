#pragma once

#include "document/Annotation.h"
#include "document/RenderRoute.h"

#include <QImage>
#include <QList>
#include <QTransform>

namespace orvanthelix {

// Paints the objects onto a copy of base, first object lowest, and returns it
// in the base's format (formats with a colour table come back as ARGB32).
// transform maps document pixels to pixels of base; its scale also scales the
// block sizes and blur radii, so a reduced preview filters proportionally.
// Area filters act on whatever lies beneath them when they are painted. A null
// image when base is null or memory runs out; nothing else can fail. Safe on
// any thread. On opaque pictures objects that paint disjoint areas are
// painted side by side on the pool, and what each object painted is kept for
// the next render (PaintedAreaCache.h): both give the same bytes faster.
QImage renderAnnotations(QImage base, const QList<Annotation>& objects, const QTransform& transform);
QImage renderAnnotations(QImage base, const QList<Annotation>& objects, const QTransform& transform, RenderRoute route);

// The shortcut for a base the caller knows to be fully opaque ARGB32 or
// premultiplied ARGB32, which spares looking at every pixel. Painting keeps
// opaque pixels opaque; a base held nowhere else is painted in place.
QImage renderAnnotationsOnOpaque(QImage base, const QList<Annotation>& objects, const QTransform& transform);

} // namespace orvanthelix
