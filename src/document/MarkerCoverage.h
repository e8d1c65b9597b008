#pragma once

#include "document/Annotation.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>

class QPainter;

namespace orvanthelix {

// Freehand marker strokes, multiplied onto opaque pictures from a coverage
// kept per stroke. Qt's raster engine takes some 20 ms to rasterise a long
// antialiased zigzag however few pixels it covers, and its coverage depends
// on nothing but the stroke's geometry, the transform and the image's size:
// once made, a stroke is blended onto new pixels beneath (a new capture, a new
// background, another colour) in one pass over its area.
//
// The coverage is Qt's own: the stroke is painted by the same painter calls,
// at the same device coordinates, into a zeroed mask of the image's size,
// where each pixel then holds the coverage of its span. The blend is the
// raster engine's solid Multiply with that coverage, bit for bit, which holds
// on opaque pixels (the renderers' side-by-side tests compare it with the
// painter). Safe on any thread; bounded to kCacheBytes of masks, the least
// recently used going first.
namespace markerCoverage {

inline constexpr qsizetype kCacheBytes = qsizetype(32) << 20;

// The colour a highlight paints in: its fill, or marker yellow when the fill
// is transparent.
QColor markerColour(const Annotation& object);

// Strokes the highlight object's points in colour with the painter's
// transform and opacity: the one way markers are painted.
void strokeMarker(QPainter& painter, const Annotation& object, const QColor& colour);

// Pens narrower than this many device pixels are painted by the painter.
inline constexpr double kLeastDeviceWidth = 2;

// Whether paint can take object on image: a highlight stroked through two or
// more points at least kLeastDeviceWidth wide under an affine transform, a
// 32-bit ARGB image and an area inside it.
bool takes(const Annotation& object, const QTransform& transform, const QImage& image, QRect area);

// Multiplies the marker object onto image as painting it with transform
// (document to image pixels, before the pixel ratio) would, when
// takes(object, image, area). Every pixel of image under area is opaque, and
// area holds every pixel the stroke covers. False when memory runs out.
bool paint(QImage& image, const Annotation& object, const QTransform& transform, QRect area);

} // namespace markerCoverage
} // namespace orvanthelix
