// Selection surface: painting. Every frame is drawn from the overlay's
// state over the frozen desktop; nothing is grabbed or decoded here.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

const QColor kAccent(0xFE, 0xA4, 0x2E);
const QColor kDimming(0, 0, 0, 110);
const QColor kBadgeFill(0x07, 0x5b, 0x89);
const QColor kBadgeOutline(0x69, 0xcf, 0xff);
const QColor kLabelGround(15, 25, 40, 240);
const QColor kBannerGround(15, 25, 40, 225);
const QColor kScrollBandTint(50, 150, 255, 25);

QPen accentPen(double width, Qt::PenStyle style)
{
    QPen pen(kAccent, width, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// White bold text on a rounded plate: the label, the banner and the badges.
void paintTextPlate(QPainter& painter, const QRectF& plate, double radius, const QColor& ground, const QPen& outline,
                    int pixelSize, const QRectF& textArea, const QString& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(outline);
    painter.setBrush(ground);
    painter.drawRoundedRect(plate, radius, radius);
    painter.setFont(boldPixelFont(painter.font(), pixelSize));
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignCenter, text);
    painter.restore();
}

// The stretch of an axis-parallel dashed line that comes within reach, with
// the pattern laid as if all of the line were drawn, begun phase pixels
// before its start. The stroker handles a long dashed line slowly, and a
// partial repaint needs a few pixels of it.
void drawDashedStretch(QPainter& painter, QPen pen, const QLineF& line, double phase, const QRectF& reach)
{
    const bool horizontal = line.dy() == 0;
    const double across = horizontal ? line.y1() : line.x1();
    const bool near = horizontal ? across >= reach.top() && across <= reach.bottom()
                                 : across >= reach.left() && across <= reach.right();
    const double step = horizontal ? line.dx() : line.dy();
    if (!near || step == 0)
        return;
    // The stretch within reach, as fractions of the line.
    const double start = horizontal ? line.x1() : line.y1();
    double from = ((horizontal ? reach.left() : reach.top()) - start) / step;
    double to = ((horizontal ? reach.right() : reach.bottom()) - start) / step;
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0.0);
    to = std::min(to, 1.0);
    if (from >= to)
        return;
    pen.setDashOffset((phase + from * line.length()) / pen.widthF());
    painter.setPen(pen);
    painter.drawLine(line.pointAt(from), line.pointAt(to));
}

// The pixels lying wholly inside r.
QRect wholePixelsInside(const QRectF& r)
{
    const QPoint topLeft(int(std::ceil(r.left())), int(std::ceil(r.top())));
    const QPoint end(int(std::floor(r.right())), int(std::floor(r.bottom())));
    return end.x() > topLeft.x() && end.y() > topLeft.y() ? QRect(topLeft, end - QPoint(1, 1)) : QRect();
}

// The area a pen of that width may touch around part.
QRectF reachOf(const QRectF& part, double penWidth)
{
    return part.adjusted(-2 * penWidth, -2 * penWidth, 2 * penWidth, 2 * penWidth);
}

// The dashed frame as drawRect lays it: clockwise from the top-left corner,
// the pattern carried on around the corners.
void paintDashedFrame(QPainter& painter, const QRectF& frame, const QRectF& part)
{
    const QPen pen = accentPen(1.5, Qt::DashLine);
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft(),
                               frame.topLeft()};
    double travelled = 0;
    for (int i = 0; i < 4; ++i) {
        const QLineF edge(corners[i], corners[i + 1]);
        drawDashedStretch(painter, pen, edge, travelled, reachOf(part, pen.widthF()));
        travelled += edge.length();
    }
}

void paintCrosshair(QPainter& painter, const QPointF& c, const QSizeF& size, const QRectF& part)
{
    const QPen dashed = accentPen(1, Qt::DashLine);
    const QRectF reach = reachOf(part, 3);
    for (const QLineF& line : {QLineF(0, c.y(), c.x() - 19, c.y()), QLineF(c.x() + 19, c.y(), size.width(), c.y()),
                               QLineF(c.x(), 0, c.x(), c.y() - 19), QLineF(c.x(), c.y() + 19, c.x(), size.height())})
        drawDashedStretch(painter, dashed, line, 0, reach);
    // The solid arms leave the pointer's own spot free.
    if (!reach.intersects(QRectF(c - QPointF(17, 17), QSizeF(34, 34))))
        return;
    painter.setPen(accentPen(3, Qt::SolidLine));
    painter.drawLine(QPointF(c.x() - 17, c.y()), QPointF(c.x() - 5, c.y()));
    painter.drawLine(QPointF(c.x() + 5, c.y()), QPointF(c.x() + 17, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 17), QPointF(c.x(), c.y() - 5));
    painter.drawLine(QPointF(c.x(), c.y() + 5), QPointF(c.x(), c.y() + 17));
}

} // namespace

void CaptureSelectionSurface::paintEvent(QPaintEvent* event)
{
    // Opaque: a surface that paints nothing keeps its last frame.
    if (!isLive())
        return;
    if (hasDevicePixelRatioChanged(devicePixelRatio())) {
        // Not from inside the paint: the check refreshes every surface.
        QMetaObject::invokeMethod(
            m_overlay, [overlay = m_overlay] { if (overlay) overlay->handleScreenChange(); }, Qt::QueuedConnection);
    }
    // A first or whole frame paints straight from the frozen desktop; the
    // dimmed copy pays off from the first partial repaint on.
    refreshDimmedDesktop(event->region() != QRegion(rect()));
    const SurfacePointerLayout pointer = pointerLayout();
    const QImage lens = pointer.magnifier.isNull()
        ? QImage()
        : m_lens.render(pointer.magnifier.width(), devicePixelRatioF(), pointer.zoom);
    QPainter painter(this);
    // One rectangle of the changed area at a time: under a clip of one
    // rectangle the raster engine blits directly, while a clip of several
    // sends every operation through span lists handed to its thread pool,
    // which costs far more than the few pixels a pointer move changes.
    for (const QRect& part : event->region()) {
        painter.save();
        painter.setClipRect(part);
        paintFrame(painter, part, pointer, lens);
        painter.restore();
    }
}

QRectF CaptureSelectionSurface::snapshotSource() const
{
    const CaptureSelectionState& s = m_overlay->state();
    return mapRect(QRectF(m_screenGeometry), QRectF(s.snapshotRect),
                   QRectF(0, 0, s.snapshotImage.width(), s.snapshotImage.height()));
}

bool CaptureSelectionSurface::isDrawable() const
{
    const CaptureSelectionState& s = m_overlay->state();
    return !s.snapshotImage.isNull() && !s.snapshotRect.isEmpty() && !m_screenGeometry.isEmpty();
}

void CaptureSelectionSurface::refreshDimmedDesktop(bool make)
{
    const CaptureSelectionState& s = m_overlay->state();
    const QRect part = isDrawable() ? snapshotSource().toAlignedRect() : QRect();
    const bool current = !m_dimmedDesktop.isNull() && m_dimmedSnapshot == s.snapshotImage.cacheKey()
        && m_dimmedPart == part;
    if (current)
        return;
    m_dimmedDesktop = QImage();
    if (!make || part.isNull())
        return;
    QImage dimmed(part.size(), QImage::Format_RGB32);
    if ((part & s.snapshotImage.rect()) != part || s.snapshotImage.hasAlphaChannel())
        dimmed.fill(Qt::black); // where the frozen desktop leaves the screen uncovered
    QPainter painter(&dimmed);
    painter.drawImage(QPointF(0, 0), s.snapshotImage, QRectF(part));
    painter.fillRect(dimmed.rect(), kDimming);
    painter.end();
    m_dimmedDesktop = dimmed;
    m_dimmedSnapshot = s.snapshotImage.cacheKey();
    m_dimmedPart = part;
}

bool CaptureSelectionSurface::needsGround() const
{
    const CaptureSelectionState& s = m_overlay->state();
    return s.snapshotImage.hasAlphaChannel() || !s.snapshotRect.contains(m_screenGeometry);
}

void CaptureSelectionSurface::paintDimmedDesktop(QPainter& painter, const WindowImage& window) const
{
    const CaptureSelectionState& s = m_overlay->state();
    const QRectF local(rect());
    const QRectF source = snapshotSource();
    const bool copied = !m_dimmedDesktop.isNull();
    if (copied) {
        painter.drawImage(local, m_dimmedDesktop, source.translated(-QPointF(m_dimmedPart.topLeft())));
    } else {
        if (needsGround())
            painter.fillRect(local, Qt::black);
        painter.drawImage(local, s.snapshotImage, source);
    }
    const bool windowUnder = s.scrollEdgeMode && window.shown;
    if (windowUnder)
        painter.drawImage(toLocal(window.placement), window.image);
    if (!copied)
        painter.fillRect(local, kDimming);
    else if (windowUnder)
        painter.fillRect(toLocal(window.placement), kDimming);
}

void CaptureSelectionSurface::paintFrame(QPainter& painter, const QRect& part, const SurfacePointerLayout& pointer,
                                         const QImage& lens) const
{
    const CaptureSelectionState& s = m_overlay->state();
    if (!isDrawable()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // What lies outside the part is skipped: the painter would clip it
    // anyway, but only after stroking and filling it in full.
    const QRectF area(part);
    const auto meets = [&area](const QRectF& bounds, double reach) {
        return area.intersects(bounds.adjusted(-reach, -reach, reach, reach));
    };
    const WindowImage window = windowImage();
    const QRectF local(rect());
    const QRectF selection = toLocal(s.selectionRect);
    const bool cutOut = !s.selectionRect.isEmpty() && meets(selection, 1);

    // The dimmed desktop around the cut-out: the pixels wholly inside it
    // are drawn undimmed below.
    const QRect inside = cutOut ? wholePixelsInside(selection) : QRect();
    for (const QRect& band : QRegion(part).subtracted(inside)) {
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        paintDimmedDesktop(painter, window);
        painter.restore();
    }

    if (cutOut) {
        painter.save();
        painter.setClipRect(selection, Qt::IntersectClip);
        // The window's own image shows what other windows covered; where it
        // covers the whole cut-out the frozen desktop under it is not drawn.
        const QRectF placement = toLocal(window.placement);
        if (!window.shown || window.image.hasAlphaChannel() || !placement.contains(selection)) {
            if (needsGround())
                painter.fillRect(selection, Qt::black);
            painter.drawImage(local, s.snapshotImage, snapshotSource());
        }
        if (window.shown)
            painter.drawImage(placement, window.image);
        painter.restore();
        paintDashedFrame(painter, selection.adjusted(1.5, 1.5, -1.5, -1.5), area);
        if (s.scrollEdgeMode) {
            painter.setPen(accentPen(1.5, Qt::DashLine));
            painter.fillRect(selection.adjusted(3, 3, -3, -3), kScrollBandTint);
            painter.drawLine(selection.topLeft(), selection.bottomLeft());
            painter.drawLine(selection.topRight(), selection.bottomRight());
        }
    }

    if (pointer.crosshair) {
        painter.save();
        paintCrosshair(painter, pointer.cursor, local.size(), area);
        constexpr double reach = MagnifierLens::kReach;
        if (!lens.isNull() && meets(pointer.magnifier, reach))
            painter.drawImage(pointer.magnifier.topLeft() - QPointF(reach, reach), lens);
        if (!pointer.label.isNull() && meets(pointer.label, 2))
            paintTextPlate(painter, pointer.label, 5, kLabelGround, Qt::NoPen, kLabelTextPixels, pointer.label,
                           pointer.labelText);
        painter.restore();
    }

    const QRectF scrollBadge = m_overlay->scrollBadgeRect();
    if (!scrollBadge.isEmpty() && meets(toLocal(scrollBadge), 2))
        paintBadge(&painter, scrollBadge,
                   translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "↓ Scrollaufnahme")));
    const QRectF regionBadge = m_overlay->scrollRegionBadgeRect();
    if (!regionBadge.isEmpty() && meets(toLocal(regionBadge), 2))
        paintBadge(&painter, regionBadge,
                   translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Scrollbereich wählen")));

    if (s.selectionPending) {
        painter.setPen(accentPen(1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        for (const QPointF& point : m_overlay->handlePoints()) {
            const QPointF p = toLocal(QRectF(point, QSizeF())).topLeft();
            const QRectF handle(p.x() - 3, p.y() - 3, 6, 6);
            if (meets(handle, 1))
                painter.drawRect(handle);
        }
    }

    if (!pointer.banner.isNull() && meets(pointer.banner, 2))
        paintTextPlate(painter, pointer.banner, 8, kBannerGround, Qt::NoPen, kBannerTextPixels,
                       pointer.banner.adjusted(8, 0, -8, 0), pointer.bannerText);
}

void CaptureSelectionSurface::paintBadge(QPainter* painter, const QRectF& globalRect, const QString& text) const
{
    const QRectF badge = toLocal(globalRect);
    paintTextPlate(*painter, badge, 8, kBadgeFill, QPen(kBadgeOutline, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                   kBannerTextPixels, badge, text);
}

} // namespace orvanthelix
