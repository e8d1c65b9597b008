// Hit tests, handles and hover of the canvas.

#include "editor/EditorView.h"

#include "document/ArrowPath.h"
#include "document/Dimension.h"
#include "document/Document.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>
#include <QScrollBar>

#include <array>
#include <cmath>

namespace orvanthelix {
namespace {

// Handles and hover zones are this many viewport pixels wide.
constexpr int annotationHandleReach = 7;
// A reach is measured from the centre to each side and includes the limit, so 8 accepts offsets
// from -8 to 8 on both axes.
constexpr int cropHandleReach = 8;
// Compared with the straight-line distance, so this target is a circle, unlike the square ones
// tested by withinReach().
constexpr double rotationHandleReach = 8;
constexpr double rotationHandleDistance = 24;
// Used as the width of a stroke centred on the outline, so half of it, 7 pixels, lies outside.
constexpr double hoverZoneMargin = 14;
constexpr double hitReach = 6;

// An arrow or line with fewer than two points is refused here and treated as a box, so
// annotationHandles() can read first(), last() and at(1) of an accepted object.
bool isPolylineKind(const Annotation& object)
{
    return (object.kind == AnnotationArrow || object.kind == AnnotationLine) && object.points.size() >= 2;
}

// Clockwise from the top-left corner.
std::array<QPointF, 4> cornersOf(const QRectF& rect)
{
    // The position in this array is the handle number that elementHandleAt() returns, and
    // updateHover() picks the diagonal cursor from it, so the order must stay.
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
}

// Handles are square targets around their centre.
bool withinReach(QPoint handle, QPoint viewportPos, int reach)
{
    return std::abs(handle.x() - viewportPos.x()) <= reach && std::abs(handle.y() - viewportPos.y()) <= reach;
}

} // namespace

double EditorView::hitTolerance() const
{
    // Turns the viewport reach into image units by dividing by both scales: with an image scale of
    // 2 and a view scale of 1.5 the tolerance is 6 / 3 = 2. The horizontal scale stands for both
    // axes and must not be zero.
    return hitReach / (imageTransform.m11() * transform().m11());
}

QString EditorView::annotationAt(QPointF imagePos) const
{
    const QList<Annotation>& objects = document.state().annotations;
    const qsizetype index = hitTester.topmostAt(objects, imagePos, hitTolerance(), selectableFilter);
    return index < 0 ? QString() : objects.at(index).id;
}

// The index of a point in the result is its handle number: start, end and, for some arrows, bend;
// otherwise the box corners clockwise from the top left. Points are in image coordinates, and a
// dimension yields an empty list.
QList<QPointF> EditorView::annotationHandles(const Annotation& object, bool rotated) const
{
    QList<QPointF> handles;
    if (object.kind == AnnotationDimension)
        return handles;
    if (isPolylineKind(object)) {
        const QPointF start = object.points.first();
        // A straight arrow of two points offers its midpoint as the bend handle. For a curved one,
        // points 0 and 1 are the ends and point 2 is the control point of a quadratic curve: ends
        // (0, 0) and (100, 0) with control (50, 80) give (25, 0) + (25, 40) = (50, 40).
        if (object.kind == AnnotationArrow && (isCurvedArrow(object) || object.points.size() == 2)) {
            const QPointF end = object.points.at(1);
            // The bend handle sits on the curve at t = 0.5.
            const QPointF bend = isCurvedArrow(object) ? (start + end) / 4 + object.points.at(2) / 2 : (start + end) / 2;
            handles = {start, end, bend};
        } else {
            // Longer paths expose just their two ends, hence last() and not at(1).
            handles = {start, object.points.last()};
        }
    } else {
        const QRectF& box = object.bounds;
        handles = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    }
    if (rotated) {
        const QTransform transform = annotationTransform(object);
        for (QPointF& handle : handles)
            handle = transform.map(handle);
    }
    return handles;
}

// Works in viewport pixels, where the distance is fixed, and maps the result back to image
// coordinates. Callers map it forward again with imageToViewport().
QPointF EditorView::rotationHandlePos(const Annotation& object) const
{
    const QTransform transform = annotationTransform(object);
    const QTransform toViewport = imageToViewport();
    const QPointF top = toViewport.map(transform.map(QPointF(object.bounds.center().x(), object.bounds.top())));
    const QPointF centre = toViewport.map(transform.map(object.bounds.center()));
    const QPointF d = top - centre;
    // With a top at (100, 50) and a centre at (100, 90) the length is 40, the direction (0, -1)
    // and the handle lands at (100, 26). A box without height has no such direction to normalise,
    // so the handle then goes straight up.
    const double length = std::hypot(d.x(), d.y());
    // The handle keeps its screen distance at every zoom and turns with the object.
    const QPointF direction = length <= 1e-5 ? QPointF(0, -1) : d / length;
    return toViewport.inverted().map(top + rotationHandleDistance * direction);
}

// Returns RotationHandle, an index into annotationHandles(), or -1. Null is accepted, so
// updateHover() can pass the result of hoveredAnnotation() without a check. The rotation handle is
// tested first and wins where targets overlap.
int EditorView::annotationHandleAt(QPoint viewportPos, const Annotation* object) const
{
    if (!object || object->kind == AnnotationDimension)
        return -1;
    const QPointF rotation = imageToViewport().map(rotationHandlePos(*object));
    if (std::hypot(rotation.x() - viewportPos.x(), rotation.y() - viewportPos.y()) <= rotationHandleReach)
        return RotationHandle;
    const QList<QPointF> handles = annotationHandles(*object, true);
    // On small objects the corner targets overlap, and the lowest index wins.
    for (qsizetype i = 0; i < handles.size(); ++i) {
        if (withinReach(mapFromScene(imageTransform.map(handles.at(i))), viewportPos, annotationHandleReach))
            return int(i);
    }
    return -1;
}

// Handles are numbered clockwise from the top-left corner: even numbers are corners, odd ones are
// edge midpoints. The selection is already in scene coordinates, so imageTransform is not applied.
// updateHover() chooses its cursors by these numbers.
int EditorView::cropHandleAt(QPoint viewportPos) const
{
    const QRectF s(cropSelection);
    const QPointF points[] = {s.topLeft(), QPointF(s.center().x(), s.top()), s.topRight(),
        QPointF(s.right(), s.center().y()), s.bottomRight(), QPointF(s.center().x(), s.bottom()), s.bottomLeft(),
        QPointF(s.left(), s.center().y())};
    for (int i = 0; i < 8; ++i) {
        if (withinReach(mapFromScene(points[i]), viewportPos, cropHandleReach))
            return i;
    }
    return -1;
}

int EditorView::elementHandleAt(QPoint viewportPos, const QRectF& elementRect) const
{
    const std::array<QPointF, 4> corners = cornersOf(elementRect);
    for (int i = 0; i < 4; ++i) {
        if (withinReach(mapFromScene(elementToScene(corners[i])), viewportPos, annotationHandleReach))
            return i;
    }
    return -1;
}

// Upright box around the four mapped corners, so under a rotating transform it is larger than the
// element itself.
QRect EditorView::elementViewportBox(const QRectF& elementRect) const
{
    QPolygon corners;
    for (const QPointF& corner : cornersOf(elementRect))
        corners << mapFromScene(elementToScene(corner));
    return corners.boundingRect();
}

// The element rectangle is given either in scene or in image coordinates, as elementRectInScene
// says. This and viewportToElement() must branch the same way to remain inverses.
QPointF EditorView::elementToScene(QPointF elementPos) const
{
    return elementRectInScene ? elementPos : imageTransform.map(elementPos);
}

QPointF EditorView::viewportToElement(QPoint viewportPos) const
{
    const QPointF scenePos = mapToScene(viewportPos);
    return elementRectInScene ? scenePos : imageTransform.inverted().map(scenePos);
}

// The point must lie within the scene and the rectangle before the optional hook is asked, so the
// hook can narrow the element's shape but not extend it.
bool EditorView::elementContains(QPointF elementPos, const QRectF& elementRect) const
{
    return sceneRect().contains(elementToScene(elementPos)) && elementRect.contains(elementPos)
        && (!elementHitTestHook || elementHitTestHook(elementPos, elementRect));
}

bool EditorView::isOverPresentationElement(QPoint viewportPos) const
{
    if (!elementRectHook)
        return false;
    const QRectF rect = elementRectHook();
    if (rect.isEmpty())
        return false;
    if (elementContains(viewportToElement(viewportPos), rect))
        return true;
    // The corner targets reach beyond the rectangle and count only while the element is already
    // hovered.
    return elementHovered && elementHandleAt(viewportPos, rect) >= 0;
}

bool EditorView::isInHoverZone(QPoint viewportPos, const Annotation& object) const
{
    if (object.kind == AnnotationDimension)
        return false;
    // Qt applies the left factor first: the object's own transform, then the mapping to the
    // viewport. The zone is therefore tested in viewport pixels and keeps its margin at every
    // zoom.
    const QTransform toViewport = annotationTransform(object) * imageToViewport();
    const QRectF box = object.bounds.normalized();
    QPainterPath zone;
    zone.addPolygon(toViewport.map(QPolygonF(box)));
    zone.closeSubpath();
    // The wedge up to the rotation handle keeps the hover on the way there.
    QPolygonF wedge;
    wedge << toViewport.map(box.topLeft()) << imageToViewport().map(rotationHandlePos(object))
          << toViewport.map(box.topRight());
    zone.addPolygon(wedge);
    zone.closeSubpath();
    if (zone.contains(QPointF(viewportPos)))
        return true;
    // The stroke adds the margin around the outline; the interior was already covered by the test
    // above.
    QPainterPathStroker stroker;
    stroker.setWidth(hoverZoneMargin);
    return stroker.createStroke(zone).contains(QPointF(viewportPos));
}

// Checks run by priority, and each early return decides whether hoveredId is kept or cleared. A
// running pan and an active colour pick leave it as it was and set just the cursor.
void EditorView::updateHover(QPoint viewportPos)
{
    if (interactionMode == Pan) {
        setViewportCursor(Qt::ClosedHandCursor);
        return;
    }
    if (colorPick.isActive()) {
        setViewportCursor(Qt::CrossCursor);
        return;
    }
    // A held space bar arms panning only in the Select tool or when a render hook is set. It then
    // overrides the crop, element and object hover below.
    const bool panArmed = spaceHeld && (tool == Select || renderHook);
    if (isCropSelectionActive() && !panArmed) {
        // Opposite handles share a cursor: 0 and 4 lie on the falling diagonal, 2 and 6 on the
        // rising one, 1 and 5 move vertically, and the remaining 3 and 7 horizontally.
        switch (cropHandleAt(viewportPos)) {
        case -1:
            setViewportCursor(
                QRectF(cropSelection).contains(mapToScene(viewportPos)) ? Qt::OpenHandCursor : Qt::CrossCursor);
            break;
        case 0:
        case 4:
            setViewportCursor(Qt::SizeFDiagCursor);
            break;
        case 2:
        case 6:
            setViewportCursor(Qt::SizeBDiagCursor);
            break;
        case 1:
        case 5:
            setViewportCursor(Qt::SizeVerCursor);
            break;
        default:
            setViewportCursor(Qt::SizeHorCursor);
            break;
        }
        return;
    }
    if (backgroundPreviewShown())
        return;
    if (tool == Dimension && dimensionPlacement.phase != DimensionPhase::Idle) {
        setViewportCursor(Qt::CrossCursor);
        hoveredId.clear();
        viewport()->update();
        return;
    }

    const QPointF imagePos = viewportToImage(viewportPos);
    const bool inside = viewport()->rect().contains(viewportPos);
    // Outside the viewport or the interaction bounds no object is hit, which leaves the id empty
    // for the steps below.
    const bool inBounds = inside && interactionBounds().contains(imagePos);
    const QString hit = inBounds ? annotationAt(imagePos) : QString();

    if (tool == Dimension) {
        // Only a dimension's label is hovered: a click there opens its value.
        const Annotation* object = findAnnotation(hit);
        if (object && object->kind == AnnotationDimension && dimensionLabelRect(*object).contains(imagePos)) {
            hoveredId = hit;
            setViewportCursor(Qt::IBeamCursor);
        } else {
            hoveredId.clear();
            setViewportCursor(Qt::CrossCursor);
        }
        viewport()->update();
        return;
    }

    QRectF elementRect;
    // The rectangle stays empty when the element cannot be used now, and that switches off both
    // element tests below.
    if (inside && !panArmed && canInteractWithPresentationElement())
        elementRect = elementRectHook();
    // An object under the pointer wins over the element unless the precedence hook returns true.
    const bool overElement = !elementRect.isEmpty() && elementContains(viewportToElement(viewportPos), elementRect)
        && (hit.isEmpty() || (elementPrecedenceHook && elementPrecedenceHook()));
    // Hover is sticky: 5 pixels outside the box keeps an element hovered but does not start
    // hovering it. The margin of 7 equals annotationHandleReach, so the outer half of a corner
    // target stays usable.
    const bool nearElement = !elementRect.isEmpty() && elementHovered
        && elementViewportBox(elementRect).adjusted(-7, -7, 7, 7).contains(viewportPos);
    if (elementHovered != (overElement || nearElement)) {
        elementHovered = overElement || nearElement;
        viewport()->update();
    }
    const int elementHandle = elementHovered ? elementHandleAt(viewportPos, elementRect) : -1;
    if (overElement || elementHandle >= 0) {
        if (!hoveredId.isEmpty()) {
            hoveredId.clear();
            viewport()->update();
        }
        if (elementHandle < 0)
            setViewportCursor(Qt::OpenHandCursor);
        else
            setViewportCursor(elementHandle == 0 || elementHandle == 2 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        return;
    }

    QString hovered;
    int handle = -1;
    const Annotation* previous = nullptr;
    // When panning is armed or the Crop tool is active, the id stays empty and any object hovered
    // before is released.
    if (inside && !panArmed && tool != Crop) {
        previous = hoveredAnnotation();
        const int previousHandle = annotationHandleAt(viewportPos, previous);
        hovered = hit;
        if (previous && toolGrabsHandles(*previous)) {
            // A handle of the hovered object wins over another object under the pointer.
            handle = previousHandle;
            if (previousHandle >= 0)
                hovered = previous->id;
        }
        // With nothing else under the pointer, the previous object stays hovered on its handles
        // and in its zone, so the rotation handle can be reached across empty canvas.
        if (hovered.isEmpty() && previous && (previousHandle >= 0 || isInHoverZone(viewportPos, *previous)))
            hovered = previous->id;
        if (hovered == hoverSuppressedId)
            hovered.clear();
    }
    // The old outline must be marked before hoveredId changes, because hoveredAnnotation() looks
    // up the current id.
    if (hoveredId != hovered) {
        // Only the outlines that come and go are painted again.
        viewport()->update(objectOverlayBox(hoveredAnnotation()));
        hoveredId = hovered;
        viewport()->update(objectOverlayBox(hoveredAnnotation()));
    }

    const Annotation* object = hoveredAnnotation();
    const bool movable = object && toolMoves(*object);
    // The handles of the object hovered before were tested above.
    if (handle < 0 && object && object != previous && toolGrabsHandles(*object))
        handle = annotationHandleAt(viewportPos, object);
    const bool pannable = inBounds && canPanByDrag();
    // RotationHandle has to be tested before the general handle case, which would otherwise give
    // it the resize cursor.
    if (panArmed)
        setViewportCursor(Qt::OpenHandCursor);
    else if (handle == RotationHandle)
        setViewportCursor(Qt::CrossCursor);
    else if (handle >= 0)
        setViewportCursor(Qt::SizeAllCursor);
    else if (movable || pannable)
        setViewportCursor(Qt::OpenHandCursor);
    else if (tool != Select)
        setViewportCursor(Qt::CrossCursor);
    else
        setViewportCursor(Qt::ArrowCursor);
}

// Dragging empty canvas pans only in the Select tool, without a render hook and with an image
// loaded. The scale is compared as a rounded percentage: a view scale of 0.5 on a display with
// ratio 2 gives 100 and passes, 1.25 on ratio 1 gives 125 and does not.
bool EditorView::canPanByDrag() const
{
    if (tool != Select || renderHook || document.state().baseImage.isNull())
        return false;
    // One image pixel per device pixel.
    if (std::round(transform().m11() * viewport()->devicePixelRatioF() * 100) != 100)
        return false;
    return horizontalScrollBar()->minimum() < horizontalScrollBar()->maximum()
        || verticalScrollBar()->minimum() < verticalScrollBar()->maximum();
}

} // namespace orvanthelix
