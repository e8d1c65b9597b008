/*
 * Builds a 240 by 128 document in memory, with a gradient background, a shadow and six objects,
 * and sends it once through renderDocument. The pixels are dropped; only what the process keeps
 * from that render matters.
 */
#include "document/RenderWarmUp.h"

#include "document/Dimension.h"
#include "document/DocumentRenderer.h"

#include <QPolygonF>

namespace orvanthelix {

bool warmUpRendering()
{
    DocumentState state;
    state.id = QStringLiteral("warm-up");
    state.baseImage = QImage(240, 128, QImage::Format_RGB32);
    state.baseImage.fill(QColor(0x40, 0x60, 0x80));
    state.background.enabled = true;
    state.background.kind = BackgroundGradient;
    state.background.shadow = 35;

    // Numbers the objects from warm-up-0 by the count so far. An object without bounds gets those
    // of its points, widened by 1 on each side: the arrow from (34, 40) to (80, 70) gets x 33, y
    // 39, width 48, height 32. The margin also keeps a level or upright line from having empty
    // bounds.
    const auto add = [&state](Annotation object) {
        object.id = QStringLiteral("warm-up-%1").arg(state.annotations.size());
        if (object.bounds.isEmpty())
            object.bounds = QPolygonF(object.points).boundingRect().adjusted(-1, -1, 1, 1);
        state.annotations.append(object);
    };
    Annotation blur;
    blur.kind = AnnotationBlur;
    blur.bounds = QRectF(4, 4, 40, 20);
    add(blur);
    Annotation text;
    text.kind = AnnotationText;
    text.bounds = QRectF(50, 4, 180, 40);
    text.text = QStringLiteral("Äg 12");
    add(text);
    Annotation step;
    step.kind = AnnotationStep;
    step.bounds = QRectF(4, 40, 24, 24);
    step.sequenceValue = 1;
    step.fill = QColor(0xdc, 0x35, 0x45);
    step.stroke = Qt::white;
    add(step);
    Annotation arrow;
    arrow.kind = AnnotationArrow;
    arrow.strokeWidth = 4;
    arrow.points = {QPointF(34, 40), QPointF(80, 70)};
    add(arrow);
    Annotation highlight;
    highlight.kind = AnnotationHighlight;
    highlight.points = {QPointF(90, 44), QPointF(110, 60), QPointF(130, 44), QPointF(150, 60)};
    highlight.strokeWidth = 10;
    highlight.fill = QColor(255, 225, 0);
    add(highlight);
    Annotation dimension;
    dimension.kind = AnnotationDimension;
    dimension.points = {QPointF(10, 118), QPointF(230, 118), QPointF(10, 100)};
    dimension.strokeWidth = 1;
    dimension.text = QStringLiteral("220 px");
    // Comes after the other fields, since dimensionOutline works from the object as filled in so
    // far.
    dimension.bounds = dimensionOutline(dimension).boundingRect();
    add(dimension);

    return !renderDocument(state).isNull();
}

} // namespace orvanthelix
