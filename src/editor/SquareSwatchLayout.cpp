#include "editor/SquareSwatchLayout.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int PreferredTile = 48;
constexpr int MinimumTile = 24;

} // namespace

SquareSwatchLayout::SquareSwatchLayout(QWidget* parent)
    : QLayout(parent)
{
}

SquareSwatchLayout::~SquareSwatchLayout()
{
    qDeleteAll(m_items);
}

int SquareSwatchLayout::tileSide(int width) const
{
    const QMargins margins = contentsMargins();
    return std::max((width - margins.left() - margins.right() - (Columns - 1) * gap()) / Columns, 0);
}

void SquareSwatchLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int SquareSwatchLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* SquareSwatchLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* SquareSwatchLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations SquareSwatchLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool SquareSwatchLayout::hasHeightForWidth() const
{
    return true;
}

int SquareSwatchLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int rowCount = rows();
    const int gaps = rowCount > 1 ? (rowCount - 1) * gap() : 0;
    return margins.top() + gaps + rowCount * tileSide(width) + margins.bottom();
}

QSize SquareSwatchLayout::sizeHint() const
{
    const int rowCount = rows();
    const int gaps = rowCount > 1 ? (rowCount - 1) * gap() : 0;
    return QSize((Columns - 1) * gap() + Columns * PreferredTile, rowCount * PreferredTile + gaps);
}

QSize SquareSwatchLayout::minimumSize() const
{
    const int rowCount = rows();
    const int gaps = rowCount > 1 ? (rowCount - 1) * gap() : 0;
    return QSize((Columns - 1) * gap() + Columns * MinimumTile, rowCount * MinimumTile + gaps);
}

void SquareSwatchLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int side = tileSide(rect.width());
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % Columns;
        const int row = i / Columns;
        const int x = inner.left() + qRound(qreal(inner.width() - side) * column / (Columns - 1));
        const int y = inner.top() + row * (side + gap());
        m_items.at(i)->setGeometry(QRect(x, y, side, side));
    }
}

int SquareSwatchLayout::rows() const
{
    return int((m_items.size() + Columns - 1) / Columns);
}

int SquareSwatchLayout::gap() const
{
    return std::max(spacing(), 0);
}

} // namespace orvanthelix
