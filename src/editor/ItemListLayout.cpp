/*
 * Stores the items of a QLayout in the order they were added and leaves their placement to
 * subclasses. The layout owns what is in the list; takeAt passes an item to the caller.
 */
#include "editor/ItemListLayout.h"

namespace orvanthelix {

ItemListLayout::ItemListLayout(QWidget* parent)
    : QLayout(parent)
{
}

ItemListLayout::~ItemListLayout()
{
    // Items handed out by takeAt are no longer listed.
    qDeleteAll(m_items);
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int ItemListLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

} // namespace orvanthelix
