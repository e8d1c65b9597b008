/*
 * Draws and measures combo-box popup items so that their text lines up with the text in the closed
 * box. Both painting and sizing start from the inset measured on the live box, and painting then
 * subtracts the distance the popup frame already adds. The view's general delegate still supplies
 * font previews and base sizes, while this delegate handles the colours, separators, check marks,
 * icons and plain text. The box is used without a null check, so it must exist whenever these
 * methods run.
 */
#include "app/ComboPopupDelegate.h"

#include "app/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace orvanthelix {
namespace {

// Narrows rect on its leading side.
void shrinkLeading(QRect& rect, int amount, Qt::LayoutDirection direction)
{
    // The leading side is the right one in right-to-left layouts, so there the right edge moves
    // inwards and the left one stays.
    if (direction == Qt::RightToLeft)
        rect.setRight(rect.right() - amount);
    else
        rect.setLeft(rect.left() + amount);
}

} // namespace

bool isComboSeparator(const QModelIndex& index)
{
    return index.model() && index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1StringView("separator");
}

ComboPopupDelegate::ComboPopupDelegate(QComboBox* combo, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , combo(combo)
    , view(view)
    , isFontCombo(qobject_cast<QFontComboBox*>(combo) != nullptr)
{
}

QAbstractItemDelegate* ComboPopupDelegate::generalDelegate() const
{
    // Returns null when this object is itself the general delegate; forwarding to it would
    // otherwise recurse without end.
    QAbstractItemDelegate* general = view ? view->itemDelegate() : nullptr;
    return general == this ? nullptr : general;
}

int ComboPopupDelegate::textInset(Qt::LayoutDirection direction) const
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);

    // In an editable box the line edit draws the text, so its contents rectangle replaces the one
    // from the combo style.
    if (const QLineEdit* edit = combo->lineEdit()) {
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        if (edit->isReadOnly())
            frame.state |= QStyle::State_ReadOnly;
        frame.features = QStyleOptionFrame::None;
        const QMargins margins = edit->textMargins();
        text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
        text.adjust(margins.left() + 2, 0, -(margins.right() + 2), 0);
        // The rectangle was relative to the line edit; this moves it into the box's coordinates,
        // which the return value is measured in.
        text.translate(edit->pos());
    }
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a box 200 wide
    // with text ending at pixel 179, pixels 180 to 199 remain, an inset of 20.
    return direction == Qt::RightToLeft ? combo->width() - text.right() - 1 : text.left();
}

void ComboPopupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The popup's frame already moves the viewport away from the window edge.
    int viewportOffset = 0;
    if (view) {
        const QWidget* viewport = view->viewport();
        const QWidget* window = viewport->window();
        const int x = viewport->mapTo(window, QPoint(0, 0)).x();
        viewportOffset = option.direction == Qt::RightToLeft ? window->width() - x - viewport->width() : x;
    }
    // With a text inset of 10 and a viewport starting 1 pixel inside the window, items are
    // indented by 9. A frame wider than the inset would give a negative value, which becomes 0 so
    // that the text never starts outside the item.
    int inset = textInset(option.direction) - viewportOffset;
    if (inset < 1)
        inset = 0;
    QRect textRect = option.rect.adjusted(inset, 0, -inset, 0);

    const bool dark = isDarkTheme();
    const ThemeColors colors = themeColors(dark);
    if (isComboSeparator(index)) {
        painter->fillRect(QRect(textRect.left(), option.rect.top() + option.rect.height() / 2, textRect.width(), 1),
                          neutralBorderColor(dark));
        // Leaves before the painter is saved, so there is nothing to restore here.
        return;
    }

    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool enabled = (option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
    QColor textColor;
    // Hover and selection look the same and take precedence over the item's own background brush.
    // Disabled items get neither the highlight nor the link colour.
    if (enabled && (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))) {
        painter->fillRect(option.rect, colors.accentSoft);
        textColor = colors.link;
    } else {
        if (item.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(option.rect, item.backgroundBrush);
        textColor = enabled ? item.palette.color(QPalette::Text) : colors.disabledText;
    }

    // Clip, pen and font change from here on, so each way out below has to restore the painter.
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setPen(textColor);
    painter->setFont(item.font);

    // A font box whose view has no other delegate falls through to the plain drawing below.
    if (isFontCombo && generalDelegate()) {
        // The font delegate draws the previews; the fill above is the theme's.
        item.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        item.rect = textRect;
        generalDelegate()->paint(painter, item, index);
        painter->restore();
        return;
    }

    const QWidget* widget = item.widget ? item.widget : view;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &item, widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &item, widget));
        QStyleOptionViewItem check = item;
        check.rect = QStyle::alignedRect(item.direction, Qt::AlignLeft | Qt::AlignVCenter, size, textRect);
        // Clears all three flags first, so that exactly the one matching checkState is set for the
        // style.
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        switch (item.checkState) {
        case Qt::Checked:
            check.state |= QStyle::State_On;
            break;
        case Qt::PartiallyChecked:
            check.state |= QStyle::State_NoChange;
            break;
        case Qt::Unchecked:
            check.state |= QStyle::State_Off;
            break;
        }
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        // Takes the indicator and a gap of 6 off the space left for icon and text: from a left
        // edge of 10, an indicator 16 wide moves it to 32.
        shrinkLeading(textRect, size.width() + 6, item.direction);
    }
    if (!item.icon.isNull()) {
        const QSize size = combo->iconSize();
        const QRect iconRect = QStyle::alignedRect(item.direction, Qt::AlignLeft | Qt::AlignVCenter, size, textRect);
        item.icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // Reserves the full icon size even if the icon is drawn smaller, so texts of items with
        // icons stay in line.
        shrinkLeading(textRect, size.width() + 6, item.direction);
    }
    // Has to follow the check mark and icon steps, because only then is textRect the width really
    // left for the text.
    const QString text = QFontMetrics(item.font).elidedText(item.text, item.textElideMode, textRect.width());
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(item.direction, item.displayAlignment) & Qt::AlignHorizontal_Mask;
    painter->drawText(textRect, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    painter->restore();
}

QSize ComboPopupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QAbstractItemDelegate* general = generalDelegate();
    QSize size = general ? general->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    // Leaves room for the inset on both sides, as paint trims both: a hint of 80 with an inset of
    // 10 becomes 100.
    size.rwidth() += 2 * textInset(option.direction);
    size.setHeight(isComboSeparator(index) ? 11 : combo->height());
    return size;
}

} // namespace orvanthelix
