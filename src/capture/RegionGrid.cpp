/*
 * Sorts rectangles into equal cells once, in the constructor, so a lookup reads a single cell. The
 * constructor and candidatesAt both turn coordinates into cells through column and row, which
 * keeps border cases consistent. A rectangle is listed in each cell its bounds reach.
 */
#include "capture/RegionGrid.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// About four rectangles per cell for a list spread evenly.
int sideFor(qsizetype count)
{
    // 1024 rectangles give sqrt(256) = 16, so 16 x 16 cells; above 4096 the side stays at 32.
    return std::clamp(int(std::ceil(std::sqrt(double(count) / 4))), 1, 32);
}

} // namespace

RegionGrid::RegionGrid(const QList<QRectF>& rects)
{
    for (const QRectF& rect : rects) {
        if (!rect.isEmpty())
            m_area = m_area.isNull() ? rect : m_area.united(rect);
    }
    if (m_area.isEmpty())
        return;
    m_columns = m_rows = sideFor(rects.size());
    m_cells.resize(qsizetype(m_columns) * m_rows);
    // Going up by index keeps each cell's list ascending.
    for (int index = 0; index < int(rects.size()); ++index) {
        const QRectF& rect = rects.at(index);
        if (rect.isEmpty())
            continue;
        // A rectangle whose edge lies on a cell border belongs to both cells.
        for (int y = row(rect.top()); y <= row(rect.bottom()); ++y) {
            for (int x = column(rect.left()); x <= column(rect.right()); ++x)
                m_cells[qsizetype(y) * m_columns + x].append(index);
        }
    }
}

int RegionGrid::column(double x) const
{
    // The area's right edge computes to m_columns and is clamped into the last column.
    return std::clamp(int(std::floor((x - m_area.left()) * m_columns / m_area.width())), 0, m_columns - 1);
}

int RegionGrid::row(double y) const
{
    return std::clamp(int(std::floor((y - m_area.top()) * m_rows / m_area.height())), 0, m_rows - 1);
}

const QList<int>& RegionGrid::candidatesAt(const QPointF& point) const
{
    static const QList<int> none;
    if (m_cells.isEmpty() || !m_area.contains(point))
        return none;
    return m_cells.at(qsizetype(row(point.y())) * m_columns + column(point.x()));
}

} // namespace orvanthelix
