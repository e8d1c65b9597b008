/*
 * Paints a window-like sample picture and builds a document on it with annotations of many kinds,
 * all in inline functions. The objects are placed by the picture's coordinates: text effects lie
 * over its text lines and the rotated mosaic over one of its tiles, so moving something in the
 * picture calls for moving the objects too. The document is filled through local helpers that set
 * up an object, number it and append a copy. The dimensions come last, because their labels are
 * computed with the state's reference measure.
 */
#pragma once

#include "document/Dimension.h"
#include "document/DocumentState.h"

#include <QPainter>
#include <QPolygonF>

namespace orvanthelix::test {

// A window-like 480 x 320 picture: title bar, text lines and coloured tiles.
inline QImage sampleCapture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf5, 0xf7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 480, 28), QColor(0x2d, 0x33, 0x3b));
    painter.fillRect(QRect(0, 28, 110, 292), QColor(0xe3, 0xe6, 0xea));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text independent of the screen's density; a point size would
    // change with it.
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, 300, 28), Qt::AlignVCenter, QStringLiteral("Bericht – Quartal 3"));
    painter.setPen(QColor(0x30, 0x30, 0x30));
    for (int line = 0; line < 12; ++line) {
        // The point is the start of the baseline, not the top of the text. Baselines run from 52
        // to 52 + 21 * 11 = 283, inside the height of 320.
        painter.drawText(QPoint(124, 52 + 21 * line),
            QStringLiteral("Zeile %1: Umsatz, Kosten und Ergebnis je Standort").arg(line + 1));
    }
    const QColor tiles[] = {QColor(0x4c, 0x9a, 0xff), QColor(0x36, 0xb3, 0x7e), QColor(0xff, 0xab, 0x00),
        QColor(0xe5, 0x49, 0x3a)};
    // The tiles start at 40, 104, 168 and 232 with gaps of 10, and the last ends at 286. They stay
    // within the side strip, which is 110 wide.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect(10, 40 + 64 * i, 90, 54), tiles[i]);
    return image;
}

// Colours a pixel by the parity of its cell's column plus row. With cells of 2, pixel (0, 0) is
// white, (2, 0) blue and (2, 2) white again. The cell size must not be 0, since it's a divisor.
inline QImage checkerboard(QSize size, int cell)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(0x20, 0x60, 0xc0) : qRgb(0xff, 0xff, 0xff));
    }
    return image;
}

// Objects of every kind, with every arrow head, on an enabled gradient
// background with a shadow. The document validates.
inline DocumentState everyKindDocument()
{
    DocumentState state;
    state.id = QStringLiteral("every-kind");
    state.baseImage = sampleCapture();
    state.background.enabled = true;
    state.background.padding = 40;

    int serial = 0;
    // Works on its own copy and gives out ids object-1, object-2 and so on in the order of the
    // calls, replacing an id that was set before.
    const auto add = [&](Annotation object) {
        object.id = QStringLiteral("object-%1").arg(++serial);
        // Only objects made of points without a box are given bounds. The extra unit on each side
        // keeps a level or upright line from ending up with an empty rectangle.
        if (!object.points.isEmpty() && object.bounds.isEmpty())
            object.bounds = QPolygonF(object.points).boundingRect().adjusted(-1, -1, 1, 1);
        state.annotations.append(object);
    };
    // Leaves the bounds empty on purpose, so that add derives them from the points.
    const auto arrow = [&](QList<QPointF> points, int head, bool doubled = false, bool curved = false) {
        Annotation object;
        object.kind = AnnotationArrow;
        object.points = std::move(points);
        object.arrowHeadStyle = head;
        object.doubleHeaded = doubled;
        object.curvedArrow = curved;
        object.strokeWidth = 4;
        add(object);
    };
    const auto boxed = [&](int kind, QRectF bounds) {
        Annotation object;
        object.kind = kind;
        object.bounds = bounds;
        return object;
    };

    // Rows 40 to 76 hold the baselines 52 and 73, the first two text lines. The smooth blur below
    // takes the next two, at 94 and 115.
    Annotation blur = boxed(AnnotationBlur, QRectF(124, 40, 150, 36));
    add(blur);
    Annotation smooth = boxed(AnnotationBlurSmooth, QRectF(124, 82, 150, 36));
    smooth.blockSize = 6;
    add(smooth);
    Annotation pixelate = boxed(AnnotationPixelate, QRectF(300, 40, 120, 40));
    pixelate.blockSize = 8;
    add(pixelate);
    // Before it's turned, this is exactly the last tile of the sample picture: 40 + 64 * 3 = 232.
    Annotation turned = boxed(AnnotationPixelate, QRectF(10, 232, 90, 54));
    turned.rotationDegrees = 30;
    add(turned);
    Annotation redaction = boxed(AnnotationRedaction, QRectF(300, 90, 120, 18));
    redaction.fill = QColor(0x11, 0x11, 0x11);
    add(redaction);

    Annotation spotlight = boxed(AnnotationSpotlight, QRectF(118, 124, 250, 60));
    spotlight.opacity = 0.35;
    add(spotlight);

    // Lies over the eighth text line, whose baseline is 52 + 21 * 7 = 199.
    Annotation marker = boxed(AnnotationHighlight, QRectF(124, 187, 200, 18));
    marker.opacity = 0.5;
    add(marker);
    Annotation stroke = boxed(AnnotationHighlight, QRectF());
    // Follows the tenth text line, with its baseline at 241. The points give the bounds, as the
    // box is left empty.
    stroke.points = {{124, 238}, {200, 236}, {320, 240}};
    stroke.fill = QColor(0x7c, 0xff, 0x7c);
    stroke.strokeWidth = 14;
    add(stroke);

    arrow({{210, 300}, {300, 250}}, ArrowHeadClassic);
    arrow({{330, 300}, {420, 250}}, ArrowHeadOpen);
    arrow({{350, 200}, {460, 200}}, ArrowHeadStealth);
    arrow({{360, 230}, {460, 290}}, ArrowHeadBlock);
    arrow({{130, 290}, {190, 290}}, ArrowHeadClassic, true);
    arrow({{380, 130}, {470, 160}, {400, 120}}, ArrowHeadClassic, false, true);
    arrow({{20, 300}, {100, 300}, {60, 250}}, ArrowHeadOpen, true, true);

    Annotation line = boxed(AnnotationLine, QRectF());
    line.points = {{300, 120}, {330, 112}, {360, 120}, {390, 112}};
    line.stroke = QColor(0x00, 0x7a, 0xcc);
    add(line);

    Annotation rectangle = boxed(AnnotationRectangle, QRectF(296, 36, 128, 76));
    add(rectangle);
    Annotation ellipse = boxed(AnnotationEllipse, QRectF(400, 4, 70, 20));
    ellipse.shapeAppearance = ShapeFill;
    ellipse.fill = QColor(0xff, 0xd2, 0x4d);
    add(ellipse);
    Annotation tilted = boxed(AnnotationRectangle, QRectF(200, 250, 80, 40));
    tilted.shapeAppearance = ShapeOutlineAndFill;
    tilted.fill = QColor(255, 255, 255, 120);
    tilted.rotationDegrees = 345;
    add(tilted);

    Annotation text = boxed(AnnotationText, QRectF(130, 130, 230, 50));
    text.text = QStringLiteral("Hier klicken, um den Bericht zu öffnen");
    text.fontSize = 18;
    text.bold = true;
    add(text);
    Annotation laidOut = boxed(AnnotationText, QRectF(362, 130, 110, 60));
    laidOut.text = QStringLiteral("Blocksatz mit anderthalbfachem Zeilenabstand\nund Absatz");
    laidOut.fontSize = 11;
    laidOut.lineHeight = 150;
    laidOut.textAlignment = Qt::AlignJustify;
    laidOut.italic = true;
    laidOut.underline = true;
    add(laidOut);

    for (int i = 0; i < 3; ++i) {
        Annotation step = boxed(AnnotationStep, QRectF(118 + 40 * i, 250, 32, 32));
        step.stepAppearance = i;
        step.sequenceValue = i + 1;
        // In the outlined appearance the fill is white and the stroke red; the others have it the
        // other way round, so the number's disc stays visible either way.
        step.fill = i == StepOutlined ? QColor(Qt::white) : QColor(0xdc, 0x35, 0x45);
        step.stroke = i == StepOutlined ? QColor(0xdc, 0x35, 0x45) : QColor(Qt::white);
        add(step);
    }

    Annotation image = boxed(AnnotationImage, QRectF(430, 40, 40, 40));
    image.image = checkerboard(QSize(8, 8), 2);
    image.rotationDegrees = 10;
    add(image);

    Annotation reference = boxed(AnnotationDimension, QRectF());
    reference.points = {{124, 300}, {300, 300}, {124, 312}};
    reference.input = QStringLiteral("2,24 m");
    reference.fontSize = 11;
    reference.strokeWidth = 1.5;
    // This id is in place before setReferenceMeasure gets the object. Calling add for it later
    // would put a running number in its place.
    reference.id = QStringLiteral("reference");
    Annotation measured = boxed(AnnotationDimension, QRectF());
    measured.points = {{8, 36}, {8, 290}, {106, 60}};
    measured.vertical = true;
    measured.dimensionStyle = DimensionMechanical;
    measured.labelBackgroundEnabled = true;
    measured.fontSize = 11;
    measured.strokeWidth = 1.5;
    // The measure comes first, since both label updates are given the state that it changes.
    setReferenceMeasure(state, reference);
    updateDimensionLabel(reference, state);
    updateDimensionLabel(measured, state);
    // The label is already in the copy that the list takes. The reference stands between object-25
    // and object-26, with its own id and without derived bounds.
    state.annotations.append(reference);
    add(measured);
    return state;
}

} // namespace orvanthelix::test
