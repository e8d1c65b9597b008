/*
 * Draws the rows of the settings dialog's page list: a rounded highlight, then an icon, then the
 * page name shortened to fit. The icon's number comes from the row's Qt::UserRole data and the
 * name from its display text. paint and sizeHint both take the icon size from iconSide, so a row's
 * hint matches what is drawn in it.
 */
#include "mainwindow/SettingsNavigationDelegate.h"

#include "app/ActionIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int kMinimumIconSide = 20;
constexpr int kIconInset = 12;
constexpr int kTextGap = 22;
constexpr int kTextInset = 12;
constexpr qreal kHighlightRadius = 6;

} // namespace

int SettingsNavigationDelegate::iconSide(const QFontMetrics& metrics)
{
    return std::max(metrics.height(), kMinimumIconSide);
}

void SettingsNavigationDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (selected || hovered) {
        QPainterPath background;
        background.addRoundedRect(QRectF(option.rect), kHighlightRadius, kHighlightRadius);
        // Selection wins over hovering when a row is both.
        painter->fillPath(background, option.palette.color(selected ? QPalette::Highlight : QPalette::AlternateBase));
    }

    const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    const int side = iconSide(option.fontMetrics);
    QRectF square(0, 0, side, side);
    // moveCenter sets the height position; moveLeft then changes just the horizontal one.
    square.moveCenter(QRectF(option.rect).center());
    square.moveLeft(option.rect.left() + kIconInset);
    // The icon takes its colour from the list's palette; actionIcon only reads it.
    auto* list = const_cast<QWidget*>(option.widget);
    const QIcon icon = actionIcon(static_cast<ActionIcon>(index.data(Qt::UserRole).toInt()), role, list);
    icon.paint(painter, square.toRect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    QRect textRect = option.rect;
    // Measured from the row's edge, not from the icon: with a side of 20 the icon spans 12 to 32
    // and the text starts at 42.
    textRect.setLeft(textRect.left() + side + kTextGap);
    textRect.setRight(textRect.right() - kTextInset);
    const QString text = option.fontMetrics.elidedText(
        index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(textRect.width(), 0));
    painter->setFont(option.font);
    painter->setPen(option.palette.color(role));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    painter->restore();
}

QSize SettingsNavigationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int side = iconSide(option.fontMetrics);
    // 34 equals kTextGap plus kTextInset, so at this width the text gets exactly its own advance.
    // Keep the three in step, or names are cut short.
    return {side + option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 34, side + 20};
}

} // namespace orvanthelix
