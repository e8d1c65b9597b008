#pragma once

#include "document/Annotation.h"
#include "document/BackgroundStyle.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QTransform>

namespace orvanthelix {

// Equality as painting sees it, for the caches of painted pixels: the values
// and the very bits of every number (0 and -0 can take different turns in the
// geometry), colours by their `QColor::Spec`, 16-bit channels and floats (QColor's
// own equality is fuzzy for extended colours), pictures by their pixels and
// their device pixel ratio.
bool identicalColour(const QColor& a, const QColor& b);
bool identicalPoints(const QList<QPointF>& a, const QList<QPointF>& b);
bool identicalTransform(const QTransform& a, const QTransform& b);
bool identicalAnnotation(const Annotation& a, const Annotation& b);
bool identicalBackground(const BackgroundStyle& a, const BackgroundStyle& b);

// A hash of what identicalAnnotation and identicalTransform compare (of the
// fields that tell objects apart most), for the caches' keys.
size_t paintingHash(const Annotation& object, const QTransform& transform);

} // namespace orvanthelix
