/*
 * Draws the countdown disc over a blurred piece of the frozen desktop. placeOver only stores the
 * region and its picture, showEvent turns them into the blurred square once, and paintEvent layers
 * blur, dark tint and the label's text. placeOver therefore has to come before the show that
 * should use its backdrop.
 */
#include "video/recording/CountdownLabel.h"

#include "document/ImageFilters.h"

#include <QPainter>

namespace orvanthelix {
namespace {

constexpr int kSide = 132;
// The blur reaches this far beyond the disc, so its edge shows the desktop
// around it rather than the transparent outside.
constexpr int kBlurReach = 72;
constexpr int kBlurRadius = 24;

} // namespace

CountdownLabel::CountdownLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("videoCountdown"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color:white; background:transparent; border:0; font-size:76px; font-weight:600;"));
    setFixedSize(kSide, kSide);
}

void CountdownLabel::placeOver(const QRect& region, const QImage& backdrop)
{
    move(region.center() - QPoint(kSide / 2, kSide / 2));
    m_region = region;
    m_backdrop = backdrop;
    // Drops the blur of an earlier placement, which would show the wrong part of the desktop.
    m_blurred = QImage();
}

void CountdownLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // Also the case when the disc is shown again: the backdrop was released after the first blur,
    // and m_blurred stays in use.
    if (m_backdrop.isNull())
        return;
    // 132 + 2 x 72 gives a square of 276. The backdrop is scaled to the region's size in it,
    // whatever its own pixel size; parts outside the region stay transparent.
    const QRect widened = geometry().adjusted(-kBlurReach, -kBlurReach, kBlurReach, kBlurReach);
    QImage around(widened.size(), QImage::Format_ARGB32_Premultiplied);
    around.fill(Qt::transparent);
    {
        QPainter painter(&around);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(m_region.translated(-widened.topLeft())), m_backdrop);
    }
    m_backdrop = QImage();
    const QImage blurred = blurImage(around, kBlurRadius);
    if (!blurred.isNull())
        m_blurred = blurred.copy(kBlurReach, kBlurReach, kSide, kSide);
}

void CountdownLabel::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (!m_blurred.isNull()) {
            painter.setBrush(QBrush(m_blurred));
            painter.drawEllipse(rect());
        }
        // An alpha of 102 out of 255 darkens by 40 percent; without a blur this tint is the whole
        // disc.
        painter.setBrush(QColor(15, 20, 28, 102));
        painter.drawEllipse(rect());
    }
    QLabel::paintEvent(event);
}

} // namespace orvanthelix
