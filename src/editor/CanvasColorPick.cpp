/*
 * Maps a scene point to a pixel of a frozen picture and reads its colour. start stores the picture
 * with the rectangle it covers, colorAt and pictureScale work from that pair, and end clears both.
 */
#include "editor/CanvasColorPick.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// The cell of count cells spread over [start, start + length) that holds position.
int cellAt(int count, double start, double length, double position)
{
    // With 4 cells over [10, 30), position 25 gives floor(4 * 15 / 20) = 3. The clamp keeps a
    // quotient that rounds up to count in the last cell.
    return std::clamp(int(std::floor(count * (position - start) / length)), 0, count - 1);
}

} // namespace

std::optional<QPoint> colorPickPixel(QSize imageSize, const QRectF& rect, QPointF scenePos)
{
    if (imageSize.isEmpty() || rect.isEmpty())
        return std::nullopt;
    if (scenePos.x() < rect.left() || scenePos.y() < rect.top() || scenePos.x() >= rect.right()
        || scenePos.y() >= rect.bottom())
        return std::nullopt;
    return QPoint(cellAt(imageSize.width(), rect.x(), rect.width(), scenePos.x()),
        cellAt(imageSize.height(), rect.y(), rect.height(), scenePos.y()));
}

void CanvasColorPick::start(QImage image, const QRectF& rect)
{
    m_image = std::move(image);
    m_rect = rect;
}

void CanvasColorPick::end()
{
    m_image = QImage();
    m_rect = QRectF();
}

QTransform CanvasColorPick::pictureScale() const
{
    // Without a picture the divisions below would be by zero.
    if (!isActive())
        return QTransform();
    return QTransform::fromScale(m_rect.width() / m_image.width(), m_rect.height() / m_image.height());
}

std::optional<QColor> CanvasColorPick::colorAt(QPointF scenePos) const
{
    // After end the image size is empty, so this yields nothing and no pixel is read.
    const std::optional<QPoint> pixel = colorPickPixel(m_image.size(), m_rect, scenePos);
    if (!pixel)
        return std::nullopt;
    return m_image.pixelColor(*pixel);
}

} // namespace orvanthelix
