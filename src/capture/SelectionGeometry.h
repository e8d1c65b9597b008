#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>

class QObject;
class QScreen;

namespace orvanthelix {

namespace detail {

// One screen's geometry and scale as last seen by its watcher (trackScreen).
struct CaptureScreenSnapshot {
    QRect geometry;
    QRect virtualGeometry;
    double logicalDotsPerInch = 0;
    double physicalDotsPerInch = 0;
    double devicePixelRatio = 0;
};

CaptureScreenSnapshot captureScreenSnapshot(const QScreen& screen);

} // namespace detail

// x, y, width and height are all finite (neither infinite nor NaN).
bool isFiniteRect(const QRectF& rect);

// value limited to [low, high], the upper bound tested first: when the range
// is empty (high < low) the result is low, which keeps a placed rectangle at
// the start of an area too small for it.
double clampUpperFirst(double value, double low, double high);

// left <= x < right and top <= y < bottom.
bool containsHalfOpen(const QRectF& rect, const QPointF& point);

// Watches one screen: records its geometry and scale now and connects its
// geometry, virtual geometry and both dots-per-inch notifications (in that
// order, with context as the receiver) to a watcher that compares each
// notification with the record. A changed geometry calls onGeometryChanged
// (required) and, when context is the selection overlay, writes the overlay's
// layout-notification diagnostic; otherwise a changed scale calls
// onScaleChanged (may be empty). A notification that repeats the record calls
// nothing. Returns the four connections in that order.
QList<QMetaObject::Connection> trackScreen(QScreen* screen, QObject* context, std::function<void()> onGeometryChanged,
                                           std::function<void()> onScaleChanged);

// The pixels of an image covering logicalBounds that a logical rectangle
// touches: rounded outward, so a zero-width or zero-height rectangle still
// gives one pixel column or row. A null rectangle when it covers none.
QRect pixelRectForLogicalRect(const QRectF& logicalRect, const QRect& logicalBounds, const QSize& imageSize);

// Where the square loupe goes beside the cursor inside bounds: below and to
// the right, flipped to the other side near the far edges, always 8 units
// inside bounds. A null rectangle when there is no room.
QRectF magnifierRect(const QPointF& cursor, const QRectF& bounds);

// A size x size block of the exact source pixels around the cursor (1..65,
// the cursor half-open inside logicalBounds, else a null image), ARGB32
// premultiplied. The source is preferredImage when the cursor lies in
// preferredRect (half-open), else the frozen image; pixels whose centres lie
// outside logicalBounds stay transparent, so an opaque pixel is one a screen
// shows. Precise enough to pick a colour (size 1).
QImage sampleMagnifierPixels(const QImage& image, const QRect& logicalBounds, const QPointF& cursor, int size,
                             const QImage& preferredImage = QImage(), const QRectF& preferredRect = QRectF());

// The same block for showing: the frozen image drawn unscaled around the
// cursor (also accepted on the right and bottom edge of logicalBounds), with
// the preferred image drawn over it scaled into its rectangle.
QImage renderMagnifier(const QImage& image, const QRect& logicalBounds, const QPointF& cursor, int size,
                       const QImage& preferredImage = QImage(), const QRectF& preferredRect = QRectF());

} // namespace orvanthelix
