#include "editor/CropFlowLayout.h"

#include <algorithm>

namespace orvanthelix {

CropFlowLayout::CropFlowLayout(QWidget* parent)
    : QLayout(parent)
{
}

CropFlowLayout::~CropFlowLayout()
{
    qDeleteAll(m_items);
}

void CropFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int CropFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* CropFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CropFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations CropFlowLayout::expandingDirections() const
{
    return {};
}

bool CropFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CropFlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void CropFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QSize CropFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = margins.left() + margins.right();
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        width += spacing() + hint.width();
        height = std::max(height, hint.height());
    }
    return QSize(width, margins.top() + margins.bottom() + height);
}

QSize CropFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int CropFlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    int x = inner.x();
    int y = inner.y();
    int lineHeight = 0;
    bool lineHoldsItem = false;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        if (lineHoldsItem && x + hint.width() > inner.right() + 1) {
            x = inner.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        lineHeight = std::max(lineHeight, hint.height());
        lineHoldsItem = true;
    }
    return y + lineHeight + contentsMargins().bottom() - rect.y();
}

} // namespace orvanthelix
