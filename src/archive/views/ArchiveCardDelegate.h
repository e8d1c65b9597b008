#pragma once

#include <QStyledItemDelegate>

namespace orvanthelix {

// Paints an archive entry as a card: a rounded frame in the application
// palette's colours, the item's icon as its picture and the item's text as
// its title. The icon paints the whole 240 x 160 place of the picture, as an
// archive_preview::Engine does: the frame is not laid behind it. Frames and
// titles are drawn once per look and copied, so a grid of cards costs little
// more than its pictures.
class ArchiveCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace orvanthelix
