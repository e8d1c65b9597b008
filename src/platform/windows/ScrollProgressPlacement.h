#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

namespace orvanthelix::windows {

// Where the progress dialog of an automatic scrolling capture goes, so that
// it never covers the content being scrolled and grabbed: screen by screen
// in the order given (their available geometries, global logical), the
// screen less the area (global logical, aligned outward and grown by 8
// pixels on every side; an empty area keeps nothing free) is split into rectangles in QRegion order, and the
// first one that holds size gives the dialog's top-left corner. None when no
// screen has such a place.
std::optional<QPoint> placeScrollProgress(const QList<QRect>& availableGeometries, const QRectF& area,
                                          const QSize& size);

} // namespace orvanthelix::windows
