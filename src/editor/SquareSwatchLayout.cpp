/*
 * Derives the tile side from the available width and leaves row heights and cell positions to the
 * base grid. Height and placement both use tileSide, so they agree for the same width.
 */
#include "editor/SquareSwatchLayout.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int PreferredTile = 48;
constexpr int MinimumTile = 24;

} // namespace

SquareSwatchLayout::SquareSwatchLayout(QWidget* parent)
    : SwatchGridLayout(Columns, parent)
{
}

int SquareSwatchLayout::tileSide(int width) const
{
    const QMargins margins = contentsMargins();
    // Width 280 without margins and with a gap of 10 gives (280 - 40) / 5 = 48; too narrow a width
    // gives 0.
    return std::max((width - margins.left() - margins.right() - (Columns - 1) * gap()) / Columns, 0);
}

int SquareSwatchLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return margins.top() + rowsHeight(tileSide(width), gap()) + margins.bottom();
}

QSize SquareSwatchLayout::sizeHint() const
{
    return QSize((Columns - 1) * gap() + Columns * PreferredTile, rowsHeight(PreferredTile, gap()));
}

QSize SquareSwatchLayout::minimumSize() const
{
    return QSize((Columns - 1) * gap() + Columns * MinimumTile, rowsHeight(MinimumTile, gap()));
}

void SquareSwatchLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // tileSide takes the full width, because it subtracts the margins itself.
    placeCells(rect.marginsRemoved(contentsMargins()), tileSide(rect.width()), gap());
}

int SquareSwatchLayout::gap() const
{
    // A negative spacing counts as no gap.
    return std::max(spacing(), 0);
}

} // namespace orvanthelix
