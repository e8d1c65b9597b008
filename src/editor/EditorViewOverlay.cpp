// What the canvas paints over the rendered document: outlines and handles,
// the presentation element frame, the crop shade, dimension guides, the loupe.

#include "editor/EditorView.h"

#include "capture/SelectionGeometry.h"
#include "document/ArrowPath.h"
#include "document/Dimension.h"
#include "document/Document.h"

#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Paints the editing aids over the rendered document. drawForeground chooses by state: nothing
// during a colour pick or background preview, only the crop shade while cropping, only the centre
// guide while a dimension label is dragged, and otherwise dimension guides, object outline and
// element frame in that order. Shapes are given in image coordinates and reach the screen through
// imageTransform, while dots, crop brackets and the loupe are painted in viewport pixels after the
// transform is reset. For that reason positions have to be mapped before the reset.
QPen cosmeticPen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine,
    Qt::PenCapStyle cap = Qt::SquareCap, Qt::PenJoinStyle join = Qt::BevelJoin)
{
    QPen pen(color, width, style, cap, join);
    // A cosmetic pen keeps its width in screen pixels at every zoom.
    pen.setCosmetic(true);
    return pen;
}

QPen outlinePen()
{
    return cosmeticPen(QColor(0x83, 0xbd, 0xf4), 2);
}

} // namespace

// The painter arrives in scene coordinates. Later calls paint over earlier ones, so the element
// frame ends up on top.
void EditorView::drawForeground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    if (colorPick.isActive() || backgroundPreviewShown())
        return;
    if (isCropSelectionActive()) {
        drawCropOverlay(painter);
        return;
    }
    if (interactionMode == DimensionLabel) {
        // Shows that the dragged label sits exactly in the middle.
        if (dimensionPlacement.labelMoved && dragDraft.labelFraction == 0.5) {
            painter->save();
            // Combined with the scene transform already set, because the guide is drawn in image
            // coordinates.
            painter->setWorldTransform(imageTransform, true);
            drawLabelCentreGuide(painter, dragDraft);
            painter->restore();
        }
        return;
    }
    // An open value input needs this overlay under other tools too, since a label can also be
    // opened with Select.
    if (tool == Dimension || dimensionInput)
        drawDimensionOverlay(painter);
    drawObjectOverlay(painter);
    drawElementOverlay(painter);
}

void EditorView::drawHandleDot(QPainter* painter, QPointF point) const
{
    // The point is in the painter's current coordinates, so it is mapped before the reset below.
    // After that the radius of 5 counts in screen pixels, whatever the zoom or rotation.
    const QPointF centre = painter->worldTransform().map(point);
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(cosmeticPen(Qt::white, 2));
    painter->setBrush(QColor(0x16, 0x85, 0xf8));
    painter->drawEllipse(centre, 5, 5);
    painter->restore();
}

void EditorView::drawObjectOverlay(QPainter* painter)
{
    // At most one object is outlined. The text being edited comes first, then the draft of a
    // running drag, then the hovered object. While a new object is drawn there is none.
    const Annotation* outlined = nullptr;
    if (textEditor) {
        outlined = &textEdit.annotation;
    } else if (interactionMode == Move || interactionMode == Resize || interactionMode == Rotate) {
        // The outline follows the drag, not the stored object.
        if (selectedAnnotation())
            outlined = &dragDraft;
    } else if (interactionMode != Draw) {
        outlined = hoveredAnnotation();
    }
    if (!outlined || (selectableFilter && !selectableFilter(outlined->id)))
        return;
    const Annotation& object = *outlined;

    painter->save();
    painter->setWorldTransform(imageTransform, true);
    // With a crop bounds hook set, outline and handles are cut at the interaction bounds.
    if (cropBoundsHook)
        painter->setClipRect(interactionBounds());
    painter->setPen(outlinePen());
    painter->setBrush(Qt::NoBrush);

    const bool editingText = textEditor != nullptr;
    // The frame around the text being edited keeps clear of its letters.
    Annotation textFrame;
    // Only this copy grows, by 4 on each side: a text of 100 x 20 gets a frame of 108 x 28. The
    // session's annotation keeps its real bounds.
    if (editingText) {
        textFrame = object;
        textFrame.bounds.adjust(-4, -4, 4, 4);
    }
    const Annotation& framed = editingText ? textFrame : object;
    // Taken from the object without padding. The padding is equal on all sides, so the frame keeps
    // the same centre.
    const QTransform rotation = annotationTransform(object);
    painter->save();
    painter->setWorldTransform(rotation, true);
    if (object.kind == AnnotationArrow) {
        painter->drawPath(arrowPath(object));
    } else if (object.kind == AnnotationLine && object.points.size() > 1) {
        // The outline runs around the edge of the stroke and not along its middle. The floor of
        // 0.1 still gives a shape when the stroke width is 0.
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(object.strokeWidth, 0.1));
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath polyline;
        polyline.addPolygon(QPolygonF(object.points));
        painter->drawPath(stroker.createStroke(polyline));
    } else {
        painter->drawRect(framed.bounds);
    }
    // Ends the rotation. The handle points below are drawn as plain image coordinates, so they
    // must already include it.
    painter->restore();

    for (const QPointF& handle : annotationHandles(framed, true))
        drawHandleDot(painter, handle);
    // A text under edit and a dimension get no rotation handle.
    if (!editingText && object.kind != AnnotationDimension) {
        // The top centre comes from the unrotated bounds and is rotated here, while
        // rotationHandlePos is used as it is.
        const QPointF top = rotation.map(QPointF(object.bounds.center().x(), object.bounds.top()));
        const QPointF handle = rotationHandlePos(object);
        painter->drawLine(top, handle);
        drawHandleDot(painter, handle);
    }
    painter->restore();
}

// Gives the result in viewport pixels, and an empty rectangle for a null object. The outline is
// built from the same shapes as in drawObjectOverlay, so a change of shape there has to be
// repeated here.
QRect EditorView::objectOverlayBox(const Annotation* object) const
{
    if (!object)
        return {};
    // What drawObjectOverlay paints for it: the outline, the handles and the
    // rotation handle, with room for the dots and the pen.
    constexpr int dotMargin = 10;
    QRectF outline = object->bounds;
    if (object->kind == AnnotationArrow) {
        outline = arrowPath(*object).boundingRect();
    } else if (object->kind == AnnotationLine && object->points.size() > 1) {
        const double half = std::max(object->strokeWidth, 0.1) / 2;
        // The bounding box of the points ignores the stroke. A level line of width 4 has a box of
        // height 0 and gets 2 above and 2 below.
        outline = QPolygonF(object->points).boundingRect().adjusted(-half, -half, half, half);
    }
    QRectF box = annotationTransform(*object).mapRect(outline);
    QList<QPointF> points = annotationHandles(*object, true);
    if (object->kind != AnnotationDimension)
        points << rotationHandlePos(*object);
    for (const QPointF& point : points)
        box = box.united(QRectF(point, QSizeF(0, 0)));
    // toAlignedRect rounds outwards, so no partly covered pixel is left out.
    return imageToViewport().mapRect(box).toAlignedRect().adjusted(-dotMargin, -dotMargin, dotMargin, dotMargin);
}

void EditorView::drawElementOverlay(QPainter* painter)
{
    // Stays empty when the element is neither dragged nor hovered, and then nothing is painted.
    QRectF element;
    // During a drag the frame follows elementDragRect; otherwise the hook supplies the current
    // place.
    if (interactionMode == ElementMove || interactionMode == ElementResize)
        element = elementDragRect;
    else if (elementHovered && canInteractWithPresentationElement())
        element = elementRectHook();
    if (element.isEmpty())
        return;
    painter->save();
    // The element's rectangle is in scene or in image coordinates. The clip is set after the
    // transform because it is read in the coordinates valid at that moment.
    if (elementRectInScene) {
        painter->setClipRect(sceneRect());
    } else {
        painter->setWorldTransform(imageTransform, true);
        painter->setClipRect(interactionBounds());
    }
    painter->setPen(outlinePen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(element);
    for (const QPointF& corner : {element.topLeft(), element.topRight(), element.bottomRight(), element.bottomLeft()})
        drawHandleDot(painter, corner);
    painter->restore();
}

void EditorView::drawCropOverlay(QPainter* painter)
{
    // Scene and image coordinates coincide while cropping.
    const QRectF s(cropSelection);
    painter->save();

    QPainterPath shade;
    // With the odd-even rule the selection, lying inside the outer rectangle, counts twice and
    // stays clear. Only the surroundings are darkened.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(mapToScene(viewport()->rect()).boundingRect());
    shade.addRect(s);
    painter->fillPath(shade, QColor(0, 0, 0, 145));

    painter->setPen(cosmeticPen(QColor(150, 150, 150, 105), 1));
    // Divides the selection into thirds: a width of 300 gives lines at 100 and 200 from the left.
    // s holds doubles, so the division does not round.
    for (int i = 1; i <= 2; ++i) {
        const double x = s.left() + s.width() * i / 3;
        const double y = s.top() + s.height() * i / 3;
        painter->drawLine(QPointF(x, s.top()), QPointF(x, s.bottom()));
        painter->drawLine(QPointF(s.left(), y), QPointF(s.right(), y));
    }
    painter->setPen(cosmeticPen(Qt::white, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(s);

    // Brackets and ticks keep their screen size at every zoom.
    const QRectF d = painter->worldTransform().mapRect(s);
    painter->resetTransform();
    // A quarter of the side, at most 12: 20 pixels give an arm of 5, 200 give 12. Two arms on one
    // side therefore leave at least half of it open.
    const double armX = std::min(d.width() * 0.25, 12.0);
    const double armY = std::min(d.height() * 0.25, 12.0);
    QPainterPath brackets;
    // Draws one L through the corner. The signs of the two lengths point the arms into the
    // selection.
    const auto bracket = [&](QPointF corner, double alongX, double alongY) {
        brackets.moveTo(corner + QPointF(alongX, 0));
        brackets.lineTo(corner);
        brackets.lineTo(corner + QPointF(0, alongY));
    };
    bracket(d.topLeft(), armX, armY);
    bracket(d.topRight(), -armX, armY);
    bracket(d.bottomRight(), -armX, -armY);
    bracket(d.bottomLeft(), armX, -armY);
    QPainterPath ticks;
    // At 56 the two arms take 24 and the tick 12, which leaves a gap of 10 on each side of the
    // tick. Smaller selections get no ticks.
    if (d.width() >= 56) {
        const double x = d.center().x();
        ticks.moveTo(x - 6, d.top());
        ticks.lineTo(x + 6, d.top());
        ticks.moveTo(x - 6, d.bottom());
        ticks.lineTo(x + 6, d.bottom());
    }
    if (d.height() >= 56) {
        const double y = d.center().y();
        ticks.moveTo(d.left(), y - 6);
        ticks.lineTo(d.left(), y + 6);
        ticks.moveTo(d.right(), y - 6);
        ticks.lineTo(d.right(), y + 6);
    }
    const QPen dark(QColor(0, 0, 0, 110), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen light(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The dark stroke of 6 goes under the light one of 4, so a rim of 1 pixel remains and the
    // marks stand out on bright pictures too.
    for (const QPainterPath& marks : {brackets, ticks}) {
        painter->setPen(dark);
        painter->drawPath(marks);
        painter->setPen(light);
        painter->drawPath(marks);
    }
    painter->restore();
}

// Expects the painter in image coordinates and leaves its pen changed, so both callers save and
// restore around it.
void EditorView::drawLabelCentreGuide(QPainter* painter, const Annotation& dimension)
{
    // Needs the two measured points and a third one that places the dimension line. An unfinished
    // draft has fewer and gets no guide.
    if (dimension.points.size() != 3)
        return;
    painter->setPen(cosmeticPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    const QPointF& first = dimension.points.at(0);
    const QPointF& second = dimension.points.at(1);
    const QPointF& line = dimension.points.at(2);
    const QRectF label = dimensionLabelRect(dimension);
    // A vertical dimension has its line at x = line.x() and its middle halfway between the two y
    // values: ends at 10 and 50 put the guide at 30. Otherwise the same holds with x and y
    // exchanged.
    if (dimension.vertical) {
        const double middle = (first.y() + second.y()) / 2;
        painter->drawLine(QPointF(line.x(), middle), QPointF(label.left(), middle));
    } else {
        const double middle = (first.x() + second.x()) / 2;
        painter->drawLine(QPointF(middle, line.y()), QPointF(middle, label.top()));
    }
}

void EditorView::drawDimensionOverlay(QPainter* painter)
{
    const DimensionPlacement& placement = dimensionPlacement;
    const Annotation& draft = placement.draft;
    painter->save();
    painter->setWorldTransform(imageTransform, true);
    painter->setClipRect(interactionBounds());
    painter->setPen(cosmeticPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // An existing dimension whose value is typed is shown by the document.
    const bool placing = placement.phase == DimensionPhase::LinePlacement
        || placement.phase == DimensionPhase::LabelPlacement
        || (placement.phase == DimensionPhase::ValueInput && placement.draftIsNew);
    // While the second point is being chosen there is no dimension line to paint yet, just the
    // dashed connection of the two points.
    if (placement.phase == DimensionPhase::EndPoint && draft.points.size() >= 2) {
        painter->drawLine(draft.points.at(0), draft.points.at(1));
    } else if (placing) {
        if (placement.snapGuideVisible)
            painter->drawLine(placement.snapGuide);
        // Opacity applies to the dimension alone; the restore brings back full strength and the
        // dashed pen for the centre guide.
        painter->save();
        painter->setOpacity(draft.opacity);
        paintDimension(painter, draft);
        painter->restore();
        if (placement.phase == DimensionPhase::LabelPlacement && draft.labelFraction == 0.5)
            drawLabelCentreGuide(painter, draft);
    }
    // Also lifts the clip to the interaction bounds, which would otherwise cut off a loupe that
    // reaches past the picture.
    painter->restore();
    // The loupe helps to hit the measured points, so it shows only before the first and before the
    // second click.
    if (placement.phase == DimensionPhase::Idle || placement.phase == DimensionPhase::EndPoint)
        drawLoupe(painter);
}

void EditorView::drawLoupe(QPainter* painter)
{
    if (!pointerInside || !isEnabled() || !interactionBounds().contains(viewportToImage(lastPointerPos)))
        return;
    const QPixmap pixmap = pixmapItem->pixmap();
    if (pixmap.isNull())
        return;
    const QRectF target = magnifierRect(lastPointerPos, viewport()->rect());
    if (target.isEmpty())
        return;
    // The loupe shows the composite's own pixels, not those of the copy
    // reduced for the screen.
    const bool fromComposite = display.onItem && !display.shown.composite.isNull();
    // Source pixels per unit of the item. With a displayScale of 0.5 one unit covers 2 pixels of
    // the composite.
    const double ratio = fromComposite ? 1 / display.shown.displayScale : pixmap.devicePixelRatio();
    const QPointF itemPos = pixmapItem->mapFromScene(mapToScene(lastPointerPos));
    // 17 is odd, so the pointer's pixel has 8 neighbours on each side. At ratio 2 and item
    // position 100.3 the pixel is floor(200.6) = 200 and the source begins at 192.
    const QRectF source(std::floor(ratio * itemPos.x()) - 8, std::floor(ratio * itemPos.y()) - 8, 17, 17);

    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(0, 0, 0, 170), 5));
    painter->setBrush(QColor(24, 29, 36));
    painter->drawEllipse(target);
    QPainterPath disc;
    disc.addEllipse(target);
    // Keeps the enlarged square of pixels inside the round disc.
    painter->setClipPath(disc);
    // Pixels become sharp blocks.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (fromComposite)
        painter->drawImage(target, display.shown.composite, source);
    else
        painter->drawPixmap(target, pixmap, source);
    // The cross passes through the middle block, which is the pixel under the pointer.
    painter->setPen(QPen(QColor(0xfe, 0xa4, 0x2e), 1));
    painter->drawLine(QPointF(target.left(), target.center().y()), QPointF(target.right(), target.center().y()));
    painter->drawLine(QPointF(target.center().x(), target.top()), QPointF(target.center().x(), target.bottom()));
    // The rim is centred on the edge of the disc, so with the clip still on its outer half would
    // be missing.
    painter->setClipping(false);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(target);
    painter->restore();
}

} // namespace orvanthelix
