#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <optional>
#include <utility>

namespace orvanthelix {

// The column and row of a picture of imageSize, shown stretched over rect in
// the scene, that lie under scenePos; none outside rect. The right and bottom
// edges belong to the outside, so a point exactly on them picks nothing.
std::optional<QPoint> colorPickPixel(QSize imageSize, const QRectF& rect, QPointF scenePos);

// A colour pick of the canvas: the picture frozen when the pick started and
// the scene rectangle it is shown over. The canvas routes its events here and
// keeps the display; the pick is active exactly while it holds a picture.
class CanvasColorPick {
public:
    bool isActive() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    const QRectF& rect() const { return m_rect; }

    // Freezes a picture that is not null over a rectangle that is not empty.
    void start(QImage image, const QRectF& rect);
    // Drops the picture; the press flag is left to its release.
    void end();

    // The scale that stretches the picture over the rectangle, for the item
    // placed at the rectangle's top-left corner.
    QTransform pictureScale() const;

    // The colour of the pixel under scenePos, alpha included; none outside.
    std::optional<QColor> colorAt(QPointF scenePos) const;

    // A press arrived during the pick, so its release must do nothing else.
    void notePress() { m_pressSeen = true; }
    bool pressSeen() const { return m_pressSeen; }
    // Whether a press was seen, forgetting it.
    bool takePress() { return std::exchange(m_pressSeen, false); }

private:
    QImage m_image;
    QRectF m_rect;
    bool m_pressSeen = false;
};

} // namespace orvanthelix
