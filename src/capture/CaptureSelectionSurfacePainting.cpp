// Selection surface: painting. Every frame is drawn from the overlay's
// state over the frozen desktop; nothing is grabbed or decoded here.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

namespace orvanthelix {
namespace {

const QColor kAccent(0xFE, 0xA4, 0x2E);
const QColor kDimming(0, 0, 0, 110);
const QColor kBadgeFill(0x07, 0x5b, 0x89);
const QColor kBadgeOutline(0x69, 0xcf, 0xff);
const QColor kMagnifierRing(0, 0, 0, 170);
const QColor kMagnifierGround(24, 29, 36);
const QColor kMagnifierGrid(0, 0, 0, 70);
const QColor kLabelGround(15, 25, 40, 240);
const QColor kBannerGround(15, 25, 40, 225);
const QColor kScrollBandTint(50, 150, 255, 25);
constexpr int kZoomPixels = 17;

QPen accentPen(double width, Qt::PenStyle style)
{
    QPen pen(kAccent, width, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

QFont boldFont(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

void paintCrosshair(QPainter& painter, const QPointF& c, const QSizeF& size)
{
    painter.setPen(accentPen(1, Qt::DashLine));
    painter.drawLine(QPointF(0, c.y()), QPointF(c.x() - 19, c.y()));
    painter.drawLine(QPointF(c.x() + 19, c.y()), QPointF(size.width(), c.y()));
    painter.drawLine(QPointF(c.x(), 0), QPointF(c.x(), c.y() - 19));
    painter.drawLine(QPointF(c.x(), c.y() + 19), QPointF(c.x(), size.height()));
    // The solid arms leave the pointer's own spot free.
    painter.setPen(accentPen(3, Qt::SolidLine));
    painter.drawLine(QPointF(c.x() - 17, c.y()), QPointF(c.x() - 5, c.y()));
    painter.drawLine(QPointF(c.x() + 5, c.y()), QPointF(c.x() + 17, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 17), QPointF(c.x(), c.y() - 5));
    painter.drawLine(QPointF(c.x(), c.y() + 5), QPointF(c.x(), c.y() + 17));
}

void paintMagnifier(QPainter& painter, const QRectF& m, const QImage& zoom)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kMagnifierRing, 7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(kMagnifierGround);
    painter.drawEllipse(m);
    painter.save();
    QPainterPath lens;
    lens.addEllipse(m);
    painter.setClipPath(lens, Qt::IntersectClip);
    // One sharp block per pixel of the zoom image.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!zoom.isNull())
        painter.drawImage(m, zoom);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kMagnifierGrid, 1));
    for (int i = 1; i < kZoomPixels; ++i) {
        const double x = m.left() + m.width() * i / kZoomPixels;
        const double y = m.top() + m.height() * i / kZoomPixels;
        painter.drawLine(QPointF(x, m.top()), QPointF(x, m.bottom()));
        painter.drawLine(QPointF(m.left(), y), QPointF(m.right(), y));
    }
    painter.setPen(QPen(kAccent, 1));
    painter.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.right(), m.center().y()));
    painter.drawLine(QPointF(m.center().x(), m.top()), QPointF(m.center().x(), m.bottom()));
    painter.restore();
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m);
}

} // namespace

void CaptureSelectionSurface::paintEvent(QPaintEvent*)
{
    // Opaque: a surface that paints nothing keeps its last frame.
    if (!isLive())
        return;
    if (hasDevicePixelRatioChanged(devicePixelRatio())) {
        // Not from inside the paint: the check refreshes every surface.
        QMetaObject::invokeMethod(
            m_overlay, [overlay = m_overlay] { if (overlay) overlay->handleScreenChange(); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    const CaptureSelectionState& s = m_overlay->state();
    const bool drawable = !s.snapshotImage.isNull() && !s.snapshotRect.isEmpty() && !m_screenGeometry.isEmpty();
    // Black wherever the frozen desktop leaves anything uncovered; an opaque
    // one covering the whole screen needs no ground.
    if (!drawable || s.snapshotImage.hasAlphaChannel() || !s.snapshotRect.contains(m_screenGeometry))
        painter.fillRect(rect(), Qt::black);
    if (!drawable)
        return;

    // This screen's part of the frozen desktop, in image pixels.
    const QRectF source = mapRect(QRectF(m_screenGeometry), QRectF(s.snapshotRect),
                                  QRectF(0, 0, s.snapshotImage.width(), s.snapshotImage.height()));
    const WindowImage window = windowImage();
    const QRectF local(rect());
    painter.drawImage(local, s.snapshotImage, source);
    if (s.scrollEdgeMode && window.shown)
        painter.drawImage(toLocal(window.placement), window.image);
    painter.fillRect(local, kDimming);

    if (!s.selectionRect.isEmpty()) {
        const QRectF selection = toLocal(s.selectionRect);
        painter.save();
        painter.setClipRect(selection, Qt::ReplaceClip);
        painter.drawImage(local, s.snapshotImage, source);
        // The window's own image shows what other windows covered.
        if (window.shown)
            painter.drawImage(toLocal(window.placement), window.image);
        painter.restore();
        const QPen frame = accentPen(1.5, Qt::DashLine);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection.adjusted(1.5, 1.5, -1.5, -1.5));
        if (s.scrollEdgeMode) {
            painter.fillRect(selection.adjusted(3, 3, -3, -3), kScrollBandTint);
            painter.drawLine(selection.topLeft(), selection.bottomLeft());
            painter.drawLine(selection.topRight(), selection.bottomRight());
        }
    }

    const SurfacePointerLayout pointer = pointerLayout();
    if (pointer.crosshair) {
        painter.save();
        paintCrosshair(painter, pointer.cursor, local.size());
        if (!pointer.magnifier.isNull())
            paintMagnifier(painter, pointer.magnifier, pointer.zoom);
        if (!pointer.label.isNull()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kLabelGround);
            painter.drawRoundedRect(pointer.label, 5, 5);
            painter.setPen(Qt::white);
            painter.setFont(boldFont(font(), 14));
            painter.drawText(pointer.label, Qt::AlignCenter, pointer.labelText);
        }
        painter.restore();
    }

    paintBadge(&painter, m_overlay->scrollBadgeRect(),
               translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "↓ Scrollaufnahme")));
    paintBadge(&painter, m_overlay->scrollRegionBadgeRect(),
               translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Scrollbereich wählen")));

    if (s.selectionPending) {
        painter.setPen(accentPen(1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        for (const QPointF& point : m_overlay->handlePoints()) {
            const QPointF p = toLocal(QRectF(point, QSizeF())).topLeft();
            painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        }
    }

    if (!pointer.banner.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBannerGround);
        painter.drawRoundedRect(pointer.banner, 8, 8);
        painter.setPen(Qt::white);
        painter.setFont(boldFont(font(), 16));
        painter.drawText(pointer.banner.adjusted(8, 0, -8, 0), Qt::AlignCenter, pointer.bannerText);
    }
}

void CaptureSelectionSurface::paintBadge(QPainter* painter, const QRectF& globalRect, const QString& text) const
{
    if (globalRect.isEmpty())
        return;
    const QRectF badge = toLocal(globalRect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(kBadgeFill);
    painter->setPen(QPen(kBadgeOutline, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRoundedRect(badge, 8, 8);
    painter->setFont(boldFont(painter->font(), 16));
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
}

} // namespace orvanthelix
