#pragma once

#include <QStyledItemDelegate>

namespace orvanthelix {

// Paints the settings dialog's page list: a rounded highlight behind the
// selected (or hovered) page, the page's drawn icon in a square that grows
// with the font, and the title elided to the room left.
class SettingsNavigationDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The side of the icon square for a font: its height, at least 20.
    static int iconSide(const QFontMetrics& metrics);
};

} // namespace orvanthelix
