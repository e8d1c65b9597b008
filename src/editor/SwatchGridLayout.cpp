/*
 * Computes the height of a grid of square cells and places its items row by row in list order.
 */
#include "editor/SwatchGridLayout.h"

#include <algorithm>

namespace orvanthelix {

SwatchGridLayout::SwatchGridLayout(int columns, QWidget* parent)
    : ItemListLayout(parent)
    , m_columns(std::max(columns, 1))
{
}

Qt::Orientations SwatchGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool SwatchGridLayout::hasHeightForWidth() const
{
    return true;
}

int SwatchGridLayout::rowsHeight(int side, int rowGap) const
{
    // Rounds up: 11 items in 5 columns make 3 rows, with 2 gaps between them.
    const int rowCount = int((items().size() + m_columns - 1) / m_columns);
    return rowCount == 0 ? 0 : rowCount * side + (rowCount - 1) * rowGap;
}

void SwatchGridLayout::placeCells(const QRect& inner, int side, int rowGap) const
{
    const int travel = std::max(inner.width() - side, 0);
    for (int i = 0; i < items().size(); ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        // Rounding each position avoids accumulated error: a travel of 232 over 5 columns gives 0,
        // 58, 116, 174, 232.
        const int x = m_columns == 1 ? 0 : qRound(qreal(travel) * column / (m_columns - 1));
        items().at(i)->setGeometry(QRect(inner.left() + x, inner.top() + row * (side + rowGap), side, side));
    }
}

} // namespace orvanthelix
