#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace orvanthelix {

// A coarse grid over a list of rectangles, so the ones under a point are
// found without testing them all: the pointer handling asks on every move
// which of a window's (up to 1024) regions lie under the pointer.
class RegionGrid {
public:
    RegionGrid() = default;
    // rects must be finite; empty ones are never returned.
    explicit RegionGrid(const QList<QRectF>& rects);

    // The indices of the rectangles that may contain point (edges included),
    // in ascending order; a superset of those that do.
    const QList<int>& candidatesAt(const QPointF& point) const;

private:
    int column(double x) const;
    int row(double y) const;

    QRectF m_area; // the union of the rectangles
    int m_columns = 0;
    int m_rows = 0;
    QList<QList<int>> m_cells; // row by row
};

} // namespace orvanthelix
