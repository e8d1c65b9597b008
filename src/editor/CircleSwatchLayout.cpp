/*
 * Supplies the measurements of a swatch grid: fixed 20-pixel cells, a preferred gap for the size
 * hint and a minimum width from the layout's own spacing. The base class turns them into row
 * heights and cell positions.
 */
#include "editor/CircleSwatchLayout.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int Cell = 20;
constexpr int PreferredGap = 8;

} // namespace

CircleSwatchLayout::CircleSwatchLayout(int columns, int rowSpacing)
    : SwatchGridLayout(columns)
    , m_rowSpacing(std::max(rowSpacing, 0))
{
}

int CircleSwatchLayout::heightForWidth(int) const
{
    const QMargins margins = contentsMargins();
    return rowsHeight(Cell, m_rowSpacing) + margins.top() + margins.bottom();
}

QSize CircleSwatchLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // There is one gap fewer than columns: 8 columns give 8 * 28 - 8 = 216 pixels before margins.
    return QSize(columns() * (Cell + PreferredGap) - PreferredGap + margins.left() + margins.right(),
                 heightForWidth(0));
}

QSize CircleSwatchLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // A negative spacing would push the minimum below the cells' own width. With 8 columns and a
    // spacing of 2 it is 160 + 14 = 174.
    const int gap = std::max(spacing(), 0);
    return QSize(columns() * Cell + (columns() - 1) * gap + margins.left() + margins.right(), heightForWidth(0));
}

void CircleSwatchLayout::setGeometry(const QRect& rect)
{
    // Records the rectangle that geometry() reports; the cells are placed separately.
    QLayout::setGeometry(rect);
    placeCells(rect.marginsRemoved(contentsMargins()), Cell, m_rowSpacing);
}

CircleSwatchLayout* createCircleSwatchLayout(int columns, int rowSpacing)
{
    auto* layout = new CircleSwatchLayout(columns, rowSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace orvanthelix
