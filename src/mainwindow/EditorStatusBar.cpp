/*
 * Paints a temporary message over the bar's own panel, shortened to the free width, and leaves all
 * painting to QStatusBar while there is no message.
 */
#include "mainwindow/EditorStatusBar.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace orvanthelix {

EditorStatusBar::EditorStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setContentsMargins(18, 4, 18, 4);
}

void EditorStatusBar::paintEvent(QPaintEvent* event)
{
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);

    QRect textRect = contentsRect();
    // The tracked pointer turns null when the widget is destroyed. With its left edge at 500, text
    // ends at 488.
    if (m_trailingWidget && m_trailingWidget->isVisible())
        textRect.setRight(m_trailingWidget->geometry().left() - 12);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(message, Qt::ElideRight, std::max(0, textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace orvanthelix
