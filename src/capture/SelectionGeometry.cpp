#include "capture/SelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

bool isFiniteRect(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

QRect pixelRectForLogicalRect(const QRectF& logicalRect, const QRect& logicalBounds, const QSize& imageSize)
{
    if (logicalBounds.isEmpty() || imageSize.isEmpty() || !isFiniteRect(logicalRect))
        return QRect();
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
    const int left = int(std::floor(std::clamp((r.left() - bounds.left()) * sx, 0.0, width)));
    const int top = int(std::floor(std::clamp((r.top() - bounds.top()) * sy, 0.0, height)));
    const int right = r.width() == 0 ? std::min(imageSize.width(), left + 1)
                                     : int(std::ceil(std::clamp((r.right() - bounds.left()) * sx, 0.0, width)));
    const int bottom = r.height() == 0 ? std::min(imageSize.height(), top + 1)
                                       : int(std::ceil(std::clamp((r.bottom() - bounds.top()) * sy, 0.0, height)));
    return QRect(left, top, right - left, bottom - top).intersected(QRect(QPoint(0, 0), imageSize));
}

QRectF magnifierRect(const QPointF& cursor, const QRectF& bounds)
{
    if (!isFiniteRect(bounds) || bounds.width() < 24 || bounds.height() < 24 || !std::isfinite(cursor.x())
        || !std::isfinite(cursor.y()))
        return QRectF();
    const double side = std::min({136.0, bounds.width() - 16, bounds.height() - 16});
    double x = cursor.x() + 28;
    double y = cursor.y() + 28;
    if (x + side > bounds.right() - 8)
        x = cursor.x() - side - 28;
    if (y + side > bounds.bottom() - 8)
        y = cursor.y() - side - 28;
    // The far limit is tested first.
    const auto clampHighFirst = [](double value, double low, double high) {
        return value > high ? high : (value < low ? low : value);
    };
    x = clampHighFirst(x, bounds.left() + 8, bounds.right() - side - 8);
    y = clampHighFirst(y, bounds.top() + 8, bounds.bottom() - side - 8);
    return QRectF(x, y, side, side);
}

} // namespace orvanthelix
