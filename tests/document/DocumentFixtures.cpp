/*
 * Builds the documents that tests load, store, draw or compare. Small helpers make one annotation
 * or a bare document, and two larger functions put together documents with objects of many kinds.
 * Both larger functions copy annotations into the state, so a change made to a local object after
 * that doesn't reach the document. Both also hand the reference dimension to setReferenceMeasure
 * before they update dimension labels, as the labels are computed with the state.
 */
#include "DocumentFixtures.h"

#include "ImageFixtures.h"

#include "document/Dimension.h"

#include <QPolygonF>

namespace orvanthelix::test {

Annotation annotation(int kind, QRectF bounds, const QString& id)
{
    Annotation object;
    object.id = id;
    object.kind = kind;
    object.bounds = bounds;
    return object;
}

// Leaves id and bounds at their defaults. Whoever needs them must fill them in, as the add step of
// everyKindShowcase() does.
Annotation arrowAnnotation(QList<QPointF> points, double strokeWidth, int headStyle, bool doubleHeaded, bool curved)
{
    Annotation object;
    object.kind = AnnotationArrow;
    object.points = std::move(points);
    object.strokeWidth = strokeWidth;
    object.arrowHeadStyle = headStyle;
    object.doubleHeaded = doubleHeaded;
    object.curvedArrow = curved;
    return object;
}

// Gives fields values that are easy to tell apart, such as offsets of different sign and colours
// with partial alpha, so that a lost or swapped field shows up in a comparison. Bounds are written
// out here and aren't derived from the points.
DocumentState everyKindDocument(QSize baseSize, QSize objectImageSize)
{
    DocumentState state;
    state.id = QStringLiteral("9b2f4c1e-5d6a-4e3b-8f7c-1a2b3c4d5e6f");
    state.baseImage = patternImage(baseSize, 1);
    // With the default 64 x 48 this is (4, 3, 54, 42), leaving 4 on the left but 6 on the right.
    // The base image must be wider than 10 and higher than 6, or the crop is empty.
    state.crop = QRect(4, 3, baseSize.width() - 10, baseSize.height() - 6);

    Annotation arrow = annotation(AnnotationArrow, QRectF(2, 2, 30, 20), QStringLiteral("arrow"));
    // Fractions such as 30.5, 20.25 and 2.25 are exact in binary, so a value that comes back
    // different wasn't merely rounded by the double.
    arrow.points = {QPointF(2, 2), QPointF(30.5, 20.25), QPointF(10, 18)};
    arrow.curvedArrow = true;
    arrow.doubleHeaded = true;
    arrow.arrowHeadStyle = ArrowHeadStealth;
    arrow.stroke = QColor(0x12, 0x34, 0x56, 0x78);
    arrow.strokeWidth = 2.25;

    Annotation line = annotation(AnnotationLine, QRectF(1, 1, 20, 10), QStringLiteral("line"));
    line.points = {QPointF(1, 1), QPointF(21, 11)};
    line.rotationDegrees = 359.5;

    Annotation firstImage = annotation(AnnotationImage, QRectF(5, 5, 12, 9), QStringLiteral("image-a"));
    // Only the pixel size follows the parameter; the bounds stay 12 x 9. A caller can thus ask for
    // a large picture without moving anything in the document.
    firstImage.image = noiseImage(objectImageSize, 7);
    firstImage.opacity = 0.75;

    Annotation rectangle = annotation(AnnotationRectangle, QRectF(3.5, 4, 15, 10), QStringLiteral("rectangle"));
    rectangle.shapeAppearance = ShapeOutlineAndFill;
    rectangle.fill = QColor(0, 255, 0, 64);
    // A sequence number on a rectangle, like the arrow head on the ellipse below, puts a field on
    // an object of a different kind from those that the showcase sets it on.
    rectangle.sequenceValue = 3;

    // Ends at x = -20 + 15 = -5, so it lies wholly to the left of the base image.
    Annotation ellipse = annotation(AnnotationEllipse, QRectF(-20, -10, 15, 12), QStringLiteral("ellipse"));
    ellipse.canvasOverlay = true;
    ellipse.arrowHeadStyle = ArrowHeadOpen;

    Annotation text = annotation(AnnotationText, QRectF(8, 8, 40, 20), QStringLiteral("text"));
    // Umlauts, typographic quotes and a line break take the text beyond plain ASCII on a single
    // line.
    text.text = QStringLiteral("Größe „Ä“\nzweite Zeile");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontSize = 18.5;
    text.textAlignment = Qt::AlignHCenter;
    text.lineHeight = 120;
    text.bold = text.italic = text.underline = text.strikeOut = true;

    Annotation highlight = annotation(AnnotationHighlight, QRectF(0, 20, 30, 5), QStringLiteral("highlight"));
    highlight.points = {QPointF(0, 20), QPointF(15, 22), QPointF(30, 21)};
    highlight.fill = QColor(255, 230, 0, 128);

    Annotation redaction = annotation(AnnotationRedaction, QRectF(40, 30, 10, 5), QStringLiteral("redaction"));
    redaction.fill = QColor(0, 0, 0);

    Annotation pixelate = annotation(AnnotationPixelate, QRectF(10, 30, 20, 10), QStringLiteral("pixelate"));
    pixelate.blockSize = 8;

    Annotation step = annotation(AnnotationStep, QRectF(50, 5, 10, 10), QStringLiteral("step"));
    step.sequenceValue = 7;
    step.stepAppearance = StepRaised;

    Annotation secondImage = annotation(AnnotationImage, QRectF(20, 20, 6, 4), QStringLiteral("image-b"));
    secondImage.image = patternImage(QSize(6, 4), 3);

    Annotation blur = annotation(AnnotationBlur, QRectF(0, 0, 8, 8), QStringLiteral("blur"));
    blur.blockSize = 5;
    Annotation smooth = annotation(AnnotationBlurSmooth, QRectF(8, 0, 8, 8), QStringLiteral("blur-smooth"));
    smooth.blockSize = 20;
    Annotation spotlight = annotation(AnnotationSpotlight, QRectF(12, 12, 20, 12), QStringLiteral("spotlight"));
    spotlight.opacity = 0.6;

    // The first two points lie 40 apart and the input gives that distance as a length, with a
    // decimal comma. The other dimension has no input of its own.
    Annotation reference = annotation(AnnotationDimension, QRectF(), QStringLiteral("dimension"));
    reference.points = {QPointF(5, 40), QPointF(45, 40), QPointF(25, 44)};
    reference.input = QStringLiteral("2,24 m");
    reference.dimensionStyle = DimensionMechanical;
    reference.shortWitnessLines = true;
    reference.labelBackgroundEnabled = true;
    reference.labelBackgroundColor = QColor(250, 250, 240, 200);
    reference.labelFraction = 0.25;
    Annotation measured = annotation(AnnotationDimension, QRectF(), QStringLiteral("dimension-2"));
    measured.points = {QPointF(55, 5), QPointF(55, 35), QPointF(60, 20)};
    measured.vertical = true;

    // The order fixes the positions that the header promises for the two image objects. An object
    // inserted before secondImage would move it away from position 10.
    state.annotations = {arrow, line, firstImage, rectangle, ellipse, text, highlight, redaction, pixelate, step,
        secondImage, blur, smooth, spotlight, reference, measured};
    setReferenceMeasure(state, reference);
    // Works on the copies in the state, by reference; updating the locals would come too late,
    // since the list was filled above.
    for (Annotation& annotation : state.annotations) {
        if (annotation.kind == AnnotationDimension)
            updateDimensionLabel(annotation, state);
    }

    BackgroundStyle& background = state.background;
    background.enabled = true;
    background.kind = BackgroundImage;
    background.image = patternImage(QSize(20, 10), 5);
    background.color = QColor(1, 2, 3);
    background.color2 = QColor(250, 128, 0, 10);
    background.padding = 10;
    background.inset = 2;
    background.shadow = 50;
    background.radius = 8;
    background.alignment = Qt::AlignLeft | Qt::AlignTop;
    background.offsetX = -5;
    background.offsetY = 7;
    background.aspectRatio = QSize(16, 9);
    return state;
}

DocumentState documentOf(const QImage& base, const QString& id)
{
    DocumentState state;
    state.id = id;
    state.baseImage = base;
    return state;
}

DocumentState plainDocument(QSize baseSize)
{
    return documentOf(patternImage(baseSize, 2), QStringLiteral("plain"));
}

// Lays the objects out over the sample capture to be looked at. The background gets only its
// switch and padding here, and the rest stays at its defaults.
DocumentState everyKindShowcase()
{
    DocumentState state;
    state.id = QStringLiteral("every-kind");
    state.baseImage = sampleCapture();
    state.background.enabled = true;
    state.background.padding = 40;

    int serial = 0;
    // Takes a copy, so the caller's object keeps its own id and bounds. Ids count up in the order
    // of the calls, and an object inserted in the middle renumbers those after it.
    const auto add = [&](Annotation object) {
        object.id = QStringLiteral("object-%1").arg(++serial);
        // A level arrow from (350, 200) to (460, 200) has a bounding rectangle of height 0. One
        // unit on each side makes it (349, 199, 112, 2), which is no longer empty. Bounds that
        // were set by hand are kept.
        if (!object.points.isEmpty() && object.bounds.isEmpty())
            object.bounds = QPolygonF(object.points).boundingRect().adjusted(-1, -1, 1, 1);
        state.annotations.append(object);
    };
    const auto arrow = [&](QList<QPointF> points, int head, bool doubled = false, bool curved = false) {
        add(arrowAnnotation(std::move(points), 4, head, doubled, curved));
    };

    Annotation blur = annotation(AnnotationBlur, QRectF(124, 40, 150, 36));
    add(blur);
    Annotation smooth = annotation(AnnotationBlurSmooth, QRectF(124, 82, 150, 36));
    smooth.blockSize = 6;
    add(smooth);
    Annotation pixelate = annotation(AnnotationPixelate, QRectF(300, 40, 120, 40));
    pixelate.blockSize = 8;
    add(pixelate);
    Annotation turned = annotation(AnnotationPixelate, QRectF(10, 232, 90, 54));
    turned.rotationDegrees = 30;
    add(turned);
    Annotation redaction = annotation(AnnotationRedaction, QRectF(300, 90, 120, 18));
    redaction.fill = QColor(0x11, 0x11, 0x11);
    add(redaction);

    Annotation spotlight = annotation(AnnotationSpotlight, QRectF(118, 124, 250, 60));
    spotlight.opacity = 0.35;
    add(spotlight);

    Annotation marker = annotation(AnnotationHighlight, QRectF(124, 187, 200, 18));
    marker.opacity = 0.5;
    add(marker);
    // The second way to give a highlight: a path with a stroke width instead of a box. Its bounds
    // come from the points alone, (123, 235, 198, 6), and don't include the width of 14.
    Annotation stroke = annotation(AnnotationHighlight, QRectF());
    stroke.points = {{124, 238}, {200, 236}, {320, 240}};
    stroke.fill = QColor(0x7c, 0xff, 0x7c);
    stroke.strokeWidth = 14;
    add(stroke);

    arrow({{210, 300}, {300, 250}}, ArrowHeadClassic);
    arrow({{330, 300}, {420, 250}}, ArrowHeadOpen);
    arrow({{350, 200}, {460, 200}}, ArrowHeadStealth);
    arrow({{360, 230}, {460, 290}}, ArrowHeadBlock);
    arrow({{130, 290}, {190, 290}}, ArrowHeadClassic, true);
    // The third point is the control point of the curve, not its end: the arrow runs from (380,
    // 130) to (470, 160).
    arrow({{380, 130}, {470, 160}, {400, 120}}, ArrowHeadClassic, false, true);
    arrow({{20, 300}, {100, 300}, {60, 250}}, ArrowHeadOpen, true, true);

    Annotation line = annotation(AnnotationLine, QRectF());
    line.points = {{300, 120}, {330, 112}, {360, 120}, {390, 112}};
    line.stroke = QColor(0x00, 0x7a, 0xcc);
    add(line);

    // Frames the pixelated area and the redaction with 4 units to spare on each side: 300 - 4 =
    // 296 and 420 + 4 = 424.
    Annotation rectangle = annotation(AnnotationRectangle, QRectF(296, 36, 128, 76));
    add(rectangle);
    Annotation ellipse = annotation(AnnotationEllipse, QRectF(400, 4, 70, 20));
    ellipse.shapeAppearance = ShapeFill;
    ellipse.fill = QColor(0xff, 0xd2, 0x4d);
    add(ellipse);
    Annotation tilted = annotation(AnnotationRectangle, QRectF(200, 250, 80, 40));
    tilted.shapeAppearance = ShapeOutlineAndFill;
    tilted.fill = QColor(255, 255, 255, 120);
    // The same position as 15 degrees the other way, written as a positive angle.
    tilted.rotationDegrees = 345;
    add(tilted);

    Annotation text = annotation(AnnotationText, QRectF(130, 130, 230, 50));
    text.text = QStringLiteral("Hier klicken, um den Bericht zu öffnen");
    text.fontSize = 18;
    text.bold = true;
    add(text);
    Annotation laidOut = annotation(AnnotationText, QRectF(362, 130, 110, 60));
    laidOut.text = QStringLiteral("Blocksatz mit anderthalbfachem Zeilenabstand\nund Absatz");
    laidOut.fontSize = 11;
    laidOut.lineHeight = 150;
    laidOut.textAlignment = Qt::AlignJustify;
    laidOut.italic = true;
    laidOut.underline = true;
    add(laidOut);

    // Uses the counter itself as the appearance, so 0, 1 and 2 must remain valid values. The boxes
    // start at 118, 158 and 198 with gaps of 8.
    for (int i = 0; i < 3; ++i) {
        Annotation step = annotation(AnnotationStep, QRectF(118 + 40 * i, 250, 32, 32));
        step.stepAppearance = i;
        step.sequenceValue = i + 1;
        // The outlined appearance swaps the two colours: red on white instead of white on red.
        step.fill = i == StepOutlined ? QColor(Qt::white) : QColor(0xdc, 0x35, 0x45);
        step.stroke = i == StepOutlined ? QColor(0xdc, 0x35, 0x45) : QColor(Qt::white);
        add(step);
    }

    Annotation image = annotation(AnnotationImage, QRectF(430, 40, 40, 40));
    // Eight pixels drawn over 40 units enlarge the picture five times, so each 2-pixel cell is 10
    // units wide.
    image.image = checkerboard(QSize(8, 8), 2);
    image.rotationDegrees = 10;
    add(image);

    Annotation reference = annotation(AnnotationDimension, QRectF());
    reference.points = {{124, 300}, {300, 300}, {124, 312}};
    reference.input = QStringLiteral("2,24 m");
    reference.fontSize = 11;
    reference.strokeWidth = 1.5;
    // Set before setReferenceMeasure gets the object, and kept because the object doesn't go
    // through add, which would replace the id.
    reference.id = QStringLiteral("reference");
    Annotation measured = annotation(AnnotationDimension, QRectF());
    measured.points = {{8, 36}, {8, 290}, {106, 60}};
    measured.vertical = true;
    measured.dimensionStyle = DimensionMechanical;
    measured.labelBackgroundEnabled = true;
    measured.fontSize = 11;
    measured.strokeWidth = 1.5;
    setReferenceMeasure(state, reference);
    // Both labels must be ready before the objects are appended, as the list takes copies.
    updateDimensionLabel(reference, state);
    updateDimensionLabel(measured, state);
    // Goes in directly and so keeps its empty bounds. The measured one goes through add and gets
    // (7, 35, 100, 256) from its points.
    state.annotations.append(reference);
    add(measured);
    return state;
}

} // namespace orvanthelix::test
