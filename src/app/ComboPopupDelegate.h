#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QComboBox;

namespace orvanthelix {

// Paints the items of a combo-box popup in the theme's colours, with their
// text where the closed box shows its text, separators as thin lines and
// every item as tall as the box. Font boxes keep their font previews.
// A child of the popup's view; owns neither the box nor the view.
class ComboPopupDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ComboPopupDelegate(QComboBox* combo, QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The distance of the closed box's text from the box's leading edge.
    int textInset(Qt::LayoutDirection direction) const;

private:
    // The view's delegate for all columns (font previews, item sizes).
    QAbstractItemDelegate* generalDelegate() const;

    QComboBox* combo;
    QAbstractItemView* view;
    bool isFontCombo;
};

// Qt's combo box marks the separators it inserts with the accessible
// description "separator".
bool isComboSeparator(const QModelIndex& index);

} // namespace orvanthelix
