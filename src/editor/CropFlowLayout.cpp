/*
 * Wraps the items of an ItemListLayout into rows. doLayout alone decides where a row breaks, for
 * measuring in heightForWidth as well as for placing in setGeometry, so both agree at the same
 * width. Both size functions leave wrapping out and look at the items' hints or minimums alone.
 */
#include "editor/CropFlowLayout.h"

#include <algorithm>

namespace orvanthelix {

CropFlowLayout::CropFlowLayout(QWidget* parent)
    : ItemListLayout(parent)
{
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
    for (const QLayoutItem* item : items()) {
        const QSize hint = item->sizeHint();
        width += spacing() + hint.width();
        height = std::max(height, hint.height());
    }
    return QSize(width, margins.top() + margins.bottom() + height);
}

QSize CropFlowLayout::minimumSize() const
{
    // The widest single item sets the minimum width, since wrapping can give each item its own
    // row.
    QSize size;
    for (const QLayoutItem* item : items())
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
    for (QLayoutItem* item : items()) {
        const QSize hint = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1: an item ending exactly at the edge still
        // fits. lineHoldsItem stops an overlong item from leaving an empty row above it.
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
