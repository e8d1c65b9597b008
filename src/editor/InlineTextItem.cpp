/*
 * Turns key presses and focus changes in an editable text item into one question for its owner:
 * keep the text or not. Every way out goes through finish, which runs the callback set at that
 * moment and neither clears it nor deletes the item.
 */
#include "editor/InlineTextItem.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

namespace orvanthelix {

InlineTextItem::InlineTextItem()
{
    setObjectName(QStringLiteral("inlineAnnotationText"));
}

void InlineTextItem::finish(bool commit)
{
    // The callback may delete this item later; keep a copy while it runs.
    if (const auto callback = finishCallback)
        callback(commit);
}

void InlineTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // No selection or focus frame around the text.
    QStyleOptionGraphicsItem plain(*option);
    // The option is const, so the flags are removed from a copy.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

void InlineTextItem::focusOutEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusOutEvent(event);
    finish(true);
}

void InlineTextItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        finish(false);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ControlModifier)) {
        // Returns before the base class could insert a line break.
        event->accept();
        finish(true);
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

} // namespace orvanthelix
