/*
 * Holds the geometry behind a screen selection and its loupe, plus a watcher for screen changes.
 * The mapping functions keep no state: they turn logical coordinates into image pixels by the
 * ratio of image size to logical bounds and return null for input they cannot use. magnifierRect
 * places the loupe, while sampleMagnifierPixels and renderMagnifier each fill a pixel block around
 * the cursor. trackScreen is the stateful part: it takes a snapshot, and four signal handlers then
 * compare with and update that one shared record before calling back.
 */
#include "capture/SelectionGeometry.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/identity/WindowIdentity.h"

#include <QJsonObject>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace orvanthelix {
namespace detail {

CaptureScreenSnapshot captureScreenSnapshot(const QScreen& screen)
{
    return {screen.geometry(), screen.virtualGeometry(), screen.logicalDotsPerInch(), screen.physicalDotsPerInch(),
            screen.devicePixelRatio()};
}

} // namespace detail

namespace {

bool isFinitePoint(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The function object behind the four notifications of one watched screen;
// every connection holds a copy, and the copies share the record.
struct ScreenWatcher {
    // Neither pointer is owned. Qt drops the connections when the screen or the context is
    // destroyed, so the handlers stop with them.
    QScreen* screen = nullptr;
    QObject* context = nullptr;
    // Shared so that a change stored by one handler is what the other three compare with; separate
    // copies would go stale.
    std::shared_ptr<detail::CaptureScreenSnapshot> record;
    std::function<void()> onGeometryChanged;
    std::function<void()> onScaleChanged;

    // candidate: the record with the notified field replaced.
    void notified(detail::CaptureScreenSnapshot candidate) const
    {
        // A reference into the record, not a copy: the comparisons and the diagnostic must be done
        // before the record is overwritten below.
        const detail::CaptureScreenSnapshot& before = *record;
        // No connection made here reports the device pixel ratio itself, so it is read afresh with
        // each of the four notifications.
        candidate.devicePixelRatio = screen->devicePixelRatio();
        const bool scaleChanged = !qFuzzyCompare(candidate.devicePixelRatio, before.devicePixelRatio)
            || !qFuzzyCompare(candidate.logicalDotsPerInch, before.logicalDotsPerInch)
            || !qFuzzyCompare(candidate.physicalDotsPerInch, before.physicalDotsPerInch);
        const bool virtualChanged = candidate.virtualGeometry != before.virtualGeometry;
        const bool geometryChanged = virtualChanged || candidate.geometry != before.geometry;
        if (geometryChanged) {
            if (auto* overlay = qobject_cast<CaptureSelectionOverlay*>(context)) {
                overlay->writeDiagnostic(QJsonObject{
                    {QStringLiteral("actual"),
                     rectToJsonArray(virtualChanged ? screen->virtualGeometry() : screen->geometry())},
                    {QStringLiteral("argument"),
                     rectToJsonArray(virtualChanged ? candidate.virtualGeometry : candidate.geometry)},
                    {QStringLiteral("before"), rectToJsonArray(virtualChanged ? before.virtualGeometry : before.geometry)},
                    {QStringLiteral("event"), QStringLiteral("capture-diagnostic")},
                    {QStringLiteral("reason"), QStringLiteral("qt_layout_notification")},
                    {QStringLiteral("source"),
                     virtualChanged ? QStringLiteral("virtualGeometryChanged") : QStringLiteral("geometryChanged")},
                });
            }
        }
        *record = candidate;
        // The record is already updated here, so a callback that sets off another notification
        // compares with the new state. A geometry change suppresses the scale callback, so
        // onGeometryChanged has to cover a ratio that changed with it.
        if (geometryChanged)
            onGeometryChanged();
        else if (scaleChanged && onScaleChanged)
            onScaleChanged();
    }
};

} // namespace

bool isFiniteRect(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

double clampUpperFirst(double value, double low, double high)
{
    return value > high ? high : (value < low ? low : value);
}

// The open right and bottom edges give a shared border to one rectangle only: x = 100 lies in one
// starting at 100, not in one ending there. QRectF::contains would accept both.
bool containsHalfOpen(const QRectF& rect, const QPointF& point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() && point.y() < rect.bottom();
}

// screen is dereferenced at once for the first snapshot, so it must not be null. Each handler
// captures its own copy of the watcher, callbacks included, and these copies live as long as the
// connections.
QList<QMetaObject::Connection> trackScreen(QScreen* screen, QObject* context, std::function<void()> onGeometryChanged,
                                           std::function<void()> onScaleChanged)
{
    const ScreenWatcher watcher{screen, context,
                                std::make_shared<detail::CaptureScreenSnapshot>(detail::captureScreenSnapshot(*screen)),
                                std::move(onGeometryChanged), std::move(onScaleChanged)};
    return {
        QObject::connect(screen, &QScreen::geometryChanged, context,
                         [watcher](const QRect& geometry) {
                             detail::CaptureScreenSnapshot candidate = *watcher.record;
                             candidate.geometry = geometry;
                             watcher.notified(candidate);
                         }),
        QObject::connect(screen, &QScreen::virtualGeometryChanged, context,
                         [watcher](const QRect& geometry) {
                             detail::CaptureScreenSnapshot candidate = *watcher.record;
                             candidate.virtualGeometry = geometry;
                             watcher.notified(candidate);
                         }),
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context,
                         [watcher](qreal dpi) {
                             detail::CaptureScreenSnapshot candidate = *watcher.record;
                             candidate.logicalDotsPerInch = dpi;
                             watcher.notified(candidate);
                         }),
        QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context,
                         [watcher](qreal dpi) {
                             detail::CaptureScreenSnapshot candidate = *watcher.record;
                             candidate.physicalDotsPerInch = dpi;
                             watcher.notified(candidate);
                         }),
    };
}

QRect pixelRectForLogicalRect(const QRectF& logicalRect, const QRect& logicalBounds, const QSize& imageSize)
{
    if (logicalBounds.isEmpty() || imageSize.isEmpty() || !isFiniteRect(logicalRect))
        return QRect();
    // A rectangle may come with a negative width or height; normalizing makes left and top the
    // smaller edges that the tests below expect.
    const QRectF r = logicalRect.normalized();
    const QRectF bounds(logicalBounds);
    if (r.width() == 0 && !(bounds.left() <= r.x() && r.x() < bounds.right()))
        return QRect();
    if (r.height() == 0 && !(bounds.top() <= r.y() && r.y() < bounds.bottom()))
        return QRect();
    // A rectangle that only touches the left or top edge passes here and
    // ends empty below.
    if (r.right() < bounds.left() || r.left() >= bounds.right() || r.bottom() < bounds.top()
        || r.top() >= bounds.bottom())
        return QRect();

    const double width = imageSize.width();
    const double height = imageSize.height();
    const double sx = width / logicalBounds.width();
    const double sy = height / logicalBounds.height();
    // Rounds outward: with bounds 100 wide from 0 and an image 150 wide, x from 10 to 21 maps to
    // 15 to 31.5 and takes columns 15 to 31. Clamping comes before the cast, so far-off
    // coordinates cannot overflow an int.
    const int left = int(std::floor(std::clamp((r.left() - bounds.left()) * sx, 0.0, width)));
    const int top = int(std::floor(std::clamp((r.top() - bounds.top()) * sy, 0.0, height)));
    // Without the special case, a zero-width rectangle exactly at pixel 15 would floor and ceil to
    // 15 and cover nothing.
    const int right = r.width() == 0 ? std::min(imageSize.width(), left + 1)
                                     : int(std::ceil(std::clamp((r.right() - bounds.left()) * sx, 0.0, width)));
    const int bottom = r.height() == 0 ? std::min(imageSize.height(), top + 1)
                                       : int(std::ceil(std::clamp((r.bottom() - bounds.top()) * sy, 0.0, height)));
    // A rectangle touching only the left edge has left and right at 0; the intersection turns that
    // into a null rectangle.
    return QRect(left, top, right - left, bottom - top).intersected(QRect(QPoint(0, 0), imageSize));
}

QRectF magnifierRect(const QPointF& cursor, const QRectF& bounds)
{
    if (!isFiniteRect(bounds) || bounds.width() < 24 || bounds.height() < 24 || !isFinitePoint(cursor))
        return QRectF();
    const double side = std::min({136.0, bounds.width() - 16, bounds.height() - 16});
    double x = cursor.x() + 28;
    double y = cursor.y() + 28;
    // In bounds from 0 to 1920, a cursor at 1800 gives 1828 + 136 = 1964, past 1912, so the loupe
    // flips to 1800 - 136 - 28 = 1636.
    if (x + side > bounds.right() - 8)
        x = cursor.x() - side - 28;
    if (y + side > bounds.bottom() - 8)
        y = cursor.y() - side - 28;
    // In narrow bounds the flipped side may not fit either: 200 wide from 0 with the cursor at 100
    // gives -64, which is moved to 8. side is at most the bounds' size less 16, which leaves room
    // for both margins.
    x = clampUpperFirst(x, bounds.left() + 8, bounds.right() - side - 8);
    y = clampUpperFirst(y, bounds.top() + 8, bounds.bottom() - side - 8);
    return QRectF(x, y, side, side);
}

QImage sampleMagnifierPixels(const QImage& image, const QRect& logicalBounds, const QPointF& cursor, int size,
                             const QImage& preferredImage, const QRectF& preferredRect)
{
    const QRectF bounds(logicalBounds);
    if (image.isNull() || logicalBounds.isEmpty() || size < 1 || size > 65 || !isFinitePoint(cursor)
        || !containsHalfOpen(bounds, cursor))
        return QImage();
    // isValid means a width and height above 0, which the divisions below rely on.
    const bool preferred = !preferredImage.isNull() && isFiniteRect(preferredRect) && preferredRect.isValid()
        && containsHalfOpen(preferredRect, cursor);
    const QImage& source = preferred ? preferredImage : image;
    const QRectF sourceRect = preferred ? preferredRect : bounds;
    const double sx = source.width() / sourceRect.width();
    const double sy = source.height() / sourceRect.height();
    // The cursor's own pixel lands at index size / 2, the middle for an odd size: 17 puts it at 8,
    // 1 at 0. The start may be negative near an edge.
    const int ox = int(std::floor(sx * (cursor.x() - sourceRect.x()))) - size / 2;
    const int oy = int(std::floor(sy * (cursor.y() - sourceRect.y()))) - size / 2;

    QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int width = image.width();
    const int height = image.height();
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            // The centre of the source pixel, looked up in the frozen image.
            const QPointF centre(sourceRect.x() + (ox + i + 0.5) / sx, sourceRect.y() + (oy + j + 0.5) / sy);
            if (!containsHalfOpen(bounds, centre))
                continue;
            // Goes from source pixel through logical units to frozen pixel: with a preferred image
            // at 2 pixels per unit over a frozen one at 1, both starting at 0, source pixel 21 has
            // its centre at 10.75 and takes frozen pixel 10.
            const int x = std::clamp(int(std::floor(width * (centre.x() - bounds.x()) / bounds.width())), 0, width - 1);
            const int y = std::clamp(int(std::floor(height * (centre.y() - bounds.y()) / bounds.height())), 0, height - 1);
            result.setPixel(i, j, qPremultiply(image.pixel(x, y)));
        }
    }
    if (preferred) {
        // Where the preferred image has pixels of its own, they win.
        QPainter painter(&result);
        painter.drawImage(QPoint(-ox, -oy), preferredImage);
    }
    return result;
}

QImage renderMagnifier(const QImage& image, const QRect& logicalBounds, const QPointF& cursor, int size,
                       const QImage& preferredImage, const QRectF& preferredRect)
{
    const QRectF bounds(logicalBounds);
    if (image.isNull() || logicalBounds.isEmpty() || size < 1 || size > 65 || !isFinitePoint(cursor)
        || !bounds.contains(cursor))
        return QImage();
    const double sx = image.width() / bounds.width();
    const double sy = image.height() / bounds.height();
    // With the cursor on the right edge of an image 100 pixels wide and size 17, ox is 92: columns
    // 0 to 7 show pixels 92 to 99 and the rest stay transparent.
    const int ox = int(std::floor((cursor.x() - bounds.x()) * sx)) - size / 2;
    const int oy = int(std::floor((cursor.y() - bounds.y()) * sy)) - size / 2;

    QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Nothing is drawn where the frozen desktop has no pixels.
    painter.setClipRect(QRect(-ox, -oy, image.width(), image.height()));
    const QRectF block(0, 0, size, size);
    // Only the part of each image that lands in the block is handed to the
    // painter: the frozen desktop may be far larger than the block.
    const QRect frozenPart = QRect(ox, oy, size, size).intersected(image.rect());
    if (!frozenPart.isEmpty())
        painter.drawImage(frozenPart.topLeft() - QPoint(ox, oy), image, frozenPart);
    if (!preferredImage.isNull() && isFiniteRect(preferredRect) && preferredRect.isValid()) {
        // The preferred rectangle in block units: logical to frozen pixels, less the block's
        // start. It is drawn wherever it meets the block, even with the cursor outside it.
        const QRectF target((preferredRect.x() - bounds.x()) * sx - ox, (preferredRect.y() - bounds.y()) * sy - oy,
                            preferredRect.width() * sx, preferredRect.height() * sy);
        const QRectF visible = target.intersected(block);
        if (!visible.isEmpty()) {
            // Preferred pixels per block unit: 800 pixels over a target 400 wide give 2, so a
            // visible part starting 30 in reads from pixel 60.
            const double scaleX = preferredImage.width() / target.width();
            const double scaleY = preferredImage.height() / target.height();
            painter.drawImage(visible, preferredImage,
                              QRectF((visible.x() - target.x()) * scaleX, (visible.y() - target.y()) * scaleY,
                                     visible.width() * scaleX, visible.height() * scaleY));
        }
    }
    return result;
}

} // namespace orvanthelix
