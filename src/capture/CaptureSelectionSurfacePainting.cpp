// Selection surface: painting. Every frame is drawn from the overlay's
// state over the frozen desktop; nothing is grabbed or decoded here.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/DesktopDimming.h"

#include <QImage>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

const QColor kAccent(0xFE, 0xA4, 0x2E);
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

// Qt 6.4's raster engine hands a translucent fill of 96 device rows or more
// to its global thread pool in parts and waits for them, also behind
// whatever else keeps the pool busy; for fewer rows it fills on the painting
// thread. So translucent layers are painted in strips of at most this many
// rows, which also keeps a strip of the frozen desktop in the cache between
// its copy and its dimming.
constexpr int kStripDeviceRows = 64;

// Runs paint once per strip of area, under the painter's clip narrowed to
// the strip: the same pixels as painting all of area at once.
template <typename Paint>
void paintInStrips(QPainter& painter, const QRect& area, Paint paint)
{
    const double scale = std::max(1.0, std::abs(painter.deviceTransform().m22()));
    const int rows = std::max(1, int(kStripDeviceRows / scale));
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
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
// partial repaint needs a few pixels of it. The stretch is cut along the
// line's own axis, not by fractions of it: their rounding shifted the
// pattern by a pixel now and then, which showed where two repaints met.
void drawDashedStretch(QPainter& painter, QPen pen, const QLineF& line, double phase, const QRectF& reach)
{
    const bool horizontal = line.dy() == 0;
    const double across = horizontal ? line.y1() : line.x1();
    const bool near = horizontal ? across >= reach.top() && across <= reach.bottom()
                                 : across >= reach.left() && across <= reach.right();
    const double start = horizontal ? line.x1() : line.y1();
    const double end = horizontal ? line.x2() : line.y2();
    if (!near || start == end)
        return;
    const double low = horizontal ? reach.left() : reach.top();
    const double high = horizontal ? reach.right() : reach.bottom();
    const bool forward = end > start;
    const double first = forward ? std::max(start, low) : std::min(start, high);
    const double last = forward ? std::min(end, high) : std::max(end, low);
    if (forward ? first >= last : first <= last)
        return;
    const auto point = [&](double along) { return horizontal ? QPointF(along, across) : QPointF(across, along); };
    pen.setDashOffset((phase + std::abs(first - start)) / pen.widthF());
    painter.setPen(pen);
    painter.drawLine(point(first), point(last));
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
    const SurfacePointerLayout pointer = pointerLayout();
    const QImage lens = pointer.magnifier.isNull()
        ? QImage()
        : m_lens.render(pointer.magnifier.width(), devicePixelRatioF(), pointer.zoom);
    const WindowImage window = windowImage();
    QPainter painter(this);
    // One rectangle of the changed area at a time: under a clip of one
    // rectangle the raster engine blits directly, while a clip of several
    // sends every operation through span lists handed to its thread pool,
    // which costs far more than the few pixels a pointer move changes.
    for (const QRect& part : event->region()) {
        painter.save();
        painter.setClipRect(part);
        paintFrame(painter, part, pointer, lens, window);
        painter.restore();
    }
    // A whole frame is what later requests repaint the differences from.
    if (QRegion(rect()).subtracted(event->region()).isEmpty()) {
        m_requestedScene = sceneKey();
        m_requestedPointerArea = pointer.area(size());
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

bool CaptureSelectionSurface::needsGround() const
{
    const CaptureSelectionState& s = m_overlay->state();
    return s.snapshotImage.hasAlphaChannel() || !s.snapshotRect.contains(m_screenGeometry);
}

void CaptureSelectionSurface::paintDimmedDesktop(QPainter& painter, const QRect& band, const WindowImage& window) const
{
    const CaptureSelectionState& s = m_overlay->state();
    const QRectF local(rect());
    const QRectF source = snapshotSource();
    const bool ground = needsGround();
    // While scroll edges are chosen the window's own image lies under the
    // dimming too.
    const bool windowUnder = s.scrollEdgeMode && window.shown;
    if (!ground && !windowUnder && copyDimmedDesktop(painter, band))
        return;
    const QRectF placement = toLocal(window.placement);
    paintInStrips(painter, band, [&] {
        if (ground)
            painter.fillRect(local, Qt::black);
        painter.drawImage(local, s.snapshotImage, source);
        if (windowUnder)
            painter.drawImage(placement, window.image);
        painter.fillRect(local, kDesktopDimming);
    });
}

bool CaptureSelectionSurface::copyDimmedDesktop(QPainter& painter, const QRect& band) const
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    if (!device || device->devType() != QInternal::Image || toDevice.type() > QTransform::TxScale
        || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return false;
    // Only where the band covers whole device pixels and the frozen
    // desktop's pixels fall one to one on them.
    const QRectF deviceBand = toDevice.mapRect(QRectF(band));
    const QRect pixels = deviceBand.toRect();
    const QRectF deviceSurface = toDevice.mapRect(QRectF(rect()));
    const QRectF source = snapshotSource();
    const QPointF offset = source.topLeft() - deviceSurface.topLeft();
    if (QRectF(pixels) != deviceBand || source.size() != deviceSurface.size() || QPointF(offset.toPoint()) != offset)
        return false;
    return copyDimmed(*static_cast<QImage*>(device), pixels, m_overlay->state().snapshotImage,
                      pixels.topLeft() + offset.toPoint());
}

void CaptureSelectionSurface::paintFrame(QPainter& painter, const QRect& part, const SurfacePointerLayout& pointer,
                                         const QImage& lens, const WindowImage& window) const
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
    const QRectF local(rect());
    const QRectF selection = toLocal(s.selectionRect);
    const bool cutOut = !s.selectionRect.isEmpty() && meets(selection, 1);

    // The dimmed desktop around the cut-out: the pixels wholly inside it
    // are drawn undimmed below.
    const QRect inside = cutOut ? wholePixelsInside(selection) : QRect();
    for (const QRect& band : QRegion(part).subtracted(inside))
        paintDimmedDesktop(painter, band, window);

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
            paintInStrips(painter, part, [&] { painter.fillRect(selection.adjusted(3, 3, -3, -3), kScrollBandTint); });
            painter.setPen(accentPen(1.5, Qt::DashLine));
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
