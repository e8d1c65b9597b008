#include "editor/SwatchGridLayout.h"

#include <algorithm>

namespace orvanthelix {

SwatchGridLayout::SwatchGridLayout(int columns, QWidget* parent)
    : QLayout(parent)
    , m_columns(std::max(columns, 1))
{
}

SwatchGridLayout::~SwatchGridLayout()
{
    qDeleteAll(m_items);
}

void SwatchGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int SwatchGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* SwatchGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* SwatchGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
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
    const int rowCount = int((m_items.size() + m_columns - 1) / m_columns);
    return rowCount == 0 ? 0 : rowCount * side + (rowCount - 1) * rowGap;
}

void SwatchGridLayout::placeCells(const QRect& inner, int side, int rowGap) const
{
    const int travel = std::max(inner.width() - side, 0);
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        const int x = m_columns == 1 ? 0 : qRound(qreal(travel) * column / (m_columns - 1));
        m_items.at(i)->setGeometry(QRect(inner.left() + x, inner.top() + row * (side + rowGap), side, side));
    }
}

} // namespace orvanthelix
