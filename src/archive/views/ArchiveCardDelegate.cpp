#include "archive/views/ArchiveCardDelegate.h"

#include "archive/views/LookCache.h"

#include <QApplication>
#include <QCache>
#include <QIcon>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr QSize kCardSize(264, 212);
constexpr QRect kPictureRect(12, 12, 240, 160);
constexpr QRect kTitleRect(14, 177, 236, 23);
constexpr int kTitleCacheKiB = 8 * 1024; // some 370 titles at ratio 1

struct FrameLook {
    QSize size;
    QColor fill;
    QColor outline;
    int penWidth = 1;
    qreal ratio = 1;
    bool operator==(const FrameLook&) const = default;
};

// The frame and fill of a card, drawn once per look: an antialiased rounded
// outline costs far more than copying it.
QPixmap drawFrame(const FrameLook& look)
{
    QPixmap pixmap((QSizeF(look.size) * look.ratio).toSize());
    pixmap.setDevicePixelRatio(look.ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.outline, look.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(
        QRectF(QPointF(0, 0), QSizeF(look.size)).adjusted(6.5, 6.5, -6.5, -6.5), 7, 7, Qt::AbsoluteSize);
    return pixmap;
}

const QPixmap& cardFrame(QSize size, bool selected, qreal ratio)
{
    static LookCache<FrameLook> frames;
    const QPalette palette = QApplication::palette();
    FrameLook look{size, palette.color(selected ? QPalette::Highlight : QPalette::Base),
        palette.color(selected ? QPalette::Highlight : QPalette::Mid), selected ? 2 : 1, ratio};
    if (selected)
        look.fill.setAlpha(45);
    return frames.pixmap(look, [&look] { return drawFrame(look); });
}

// Copies the frame around the picture's place; the picture's own icon
// paints its whole place (the preview engine lays its dark ground there).
void paintFrameAround(QPainter* painter, const QRect& item, const QPixmap& frame)
{
    const QRect picture = kPictureRect;
    const int width = item.width();
    const int height = item.height();
    const qreal ratio = frame.devicePixelRatio();
    const auto copy = [&](const QRect& part) {
        if (part.isEmpty())
            return;
        if (ratio == 1) { // the whole-pixel copy is the fast one
            painter->drawPixmap(part.topLeft() + item.topLeft(), frame, part);
            return;
        }
        const QRectF source(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio);
        painter->drawPixmap(QRectF(part.translated(item.topLeft())), frame, source);
    };
    copy(QRect(0, 0, width, picture.top()));
    copy(QRect(0, picture.bottom() + 1, width, height - picture.bottom() - 1));
    copy(QRect(0, picture.top(), picture.left(), picture.height()));
    copy(QRect(picture.right() + 1, picture.top(), width - picture.right() - 1, picture.height()));
}

// A title drawn once per text and look: a grid of cards repaints the same
// titles over and over, and copying a title costs a fraction of laying it out.
struct Title {
    QFont font;
    QColor colour;
    qreal ratio = 1;
    QPixmap pixmap;
};

QPixmap titlePixmap(const QString& text, const QFont& font, const QColor& colour, qreal ratio)
{
    static QCache<QString, Title> titles(kTitleCacheKiB);
    if (const Title* known = titles.object(text);
        known && known->font == font && known->colour == colour && known->ratio == ratio)
        return known->pixmap;

    QPixmap pixmap((QSizeF(kTitleRect.size()) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the text as it is: names from other programs are never markup.
    painter.drawText(QRect(QPoint(0, 0), kTitleRect.size()), Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(text, Qt::ElideRight, kTitleRect.width()));
    painter.end();
    const int cost = std::max<int>(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
    titles.insert(text, new Title{font, colour, ratio, pixmap}, cost);
    return pixmap;
}

} // namespace

void ArchiveCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // Frame and title come antialiased from their pixmaps; copying them with
    // antialiasing on would only cost time.
    painter->setRenderHint(QPainter::Antialiasing, false);

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    paintFrameAround(painter, option.rect, cardFrame(option.rect.size(), selected, ratio));

    const QPoint origin = option.rect.topLeft();
    // The picture is not tinted for selection: the frame shows it.
    index.data(Qt::DecorationRole)
        .value<QIcon>()
        .paint(painter, kPictureRect.translated(origin), Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    painter->drawPixmap(kTitleRect.topLeft() + origin,
        titlePixmap(index.data(Qt::DisplayRole).toString(), option.font, option.palette.color(QPalette::Text), ratio));
    painter->restore();
}

QSize ArchiveCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return kCardSize;
}

} // namespace orvanthelix
