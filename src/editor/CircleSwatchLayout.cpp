#include "editor/CircleSwatchLayout.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int Cell = 20;
constexpr int PreferredGap = 8;

} // namespace

CircleSwatchLayout::CircleSwatchLayout(int columns, int rowSpacing)
    : m_columns(std::max(columns, 1))
    , m_rowSpacing(std::max(rowSpacing, 0))
{
}

CircleSwatchLayout::~CircleSwatchLayout()
{
    qDeleteAll(m_items);
}

void CircleSwatchLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int CircleSwatchLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* CircleSwatchLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CircleSwatchLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations CircleSwatchLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool CircleSwatchLayout::hasHeightForWidth() const
{
    return true;
}

int CircleSwatchLayout::heightForWidth(int) const
{
    const QMargins margins = contentsMargins();
    return contentHeight() + margins.top() + margins.bottom();
}

QSize CircleSwatchLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(m_columns * (Cell + PreferredGap) - PreferredGap + margins.left() + margins.right(),
                 heightForWidth(0));
}

QSize CircleSwatchLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    const int gap = std::max(spacing(), 0);
    return QSize(m_columns * Cell + (m_columns - 1) * gap + margins.left() + margins.right(), heightForWidth(0));
}

void CircleSwatchLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int travel = std::max(inner.width() - Cell, 0);
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        const int x = m_columns == 1 ? 0 : qRound(qreal(travel) * column / (m_columns - 1));
        m_items.at(i)->setGeometry(QRect(inner.left() + x, inner.top() + row * (Cell + m_rowSpacing), Cell, Cell));
    }
}

int CircleSwatchLayout::contentHeight() const
{
    if (m_items.isEmpty())
        return 0;
    const int rows = int((m_items.size() + m_columns - 1) / m_columns);
    return rows * Cell + (rows - 1) * m_rowSpacing;
}

CircleSwatchLayout* createCircleSwatchLayout(int columns, int rowSpacing)
{
    auto* layout = new CircleSwatchLayout(columns, rowSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace orvanthelix
