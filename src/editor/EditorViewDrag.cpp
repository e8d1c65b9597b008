// The drag steps of the canvas gestures and the keys that change them.

#include "editor/EditorView.h"

#include "document/AnnotationLimits.h"
#include "document/ArrowPath.h"
#include "document/BackgroundStyleJson.h"
#include "document/Document.h"
#include "editor/CropDragGeometry.h"

#include <QKeyEvent>
#include <QUndoStack>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr double rotationSnapStep = 45;
constexpr double rotationSnapReach = 4;

double withSign(double magnitude, double sign)
{
    return sign >= 0 ? magnitude : -magnitude;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Horizontal or vertical from the anchor, whichever is closer.
QPointF axisLocked(QPointF anchor, QPointF pos)
{
    const QPointF d = pos - anchor;
    return std::abs(d.x()) >= std::abs(d.y()) ? QPointF(pos.x(), anchor.y()) : QPointF(anchor.x(), pos.y());
}

void translateObject(Annotation& object, QPointF delta)
{
    object.bounds.translate(delta);
    for (QPointF& point : object.points)
        point += delta;
}

// The angle snaps to a multiple of 45 degrees within 4 degrees of it.
double snappedRotation(double degrees)
{
    // 43 rounds to the multiple 45 and snaps, while 50 is 5 away from it and stays. 358 snaps to
    // 360, which fmod turns into 0.
    const double multiple = std::round(degrees / rotationSnapStep) * rotationSnapStep;
    if (std::abs(degrees - multiple) <= rotationSnapReach)
        return std::fmod(multiple, 360);
    return degrees;
}

} // namespace

bool EditorView::shiftConstrainsDraft() const
{
    const int kind = dragDraft.kind;
    return (interactionMode == Draw || interactionMode == Resize)
        && (kind == AnnotationArrow || kind == AnnotationLine || isShapeKind(kind) || kind == AnnotationImage);
}

// Runs one step of a drag: the pointer is brought into the frame of the gesture, constrained if
// Shift is held, and turned into a new dragDraft, of which a preview is requested. Modes without a
// case in the switch leave the draft alone.
void EditorView::updateDrag(QPointF imagePos, Qt::KeyboardModifiers modifiers)
{
    if (interactionMode == DimensionLabel) {
        dragDimensionLabel(imagePos, modifiers);
        return;
    }
    // The unconstrained image position is kept so that the Shift key handlers can run this step
    // again without a pointer move; dragImagePos is the one that gets mapped and constrained.
    rawDragImagePos = imagePos;
    dragImagePos = imagePos;
    // Resizing works in the unrotated frame of the object.
    const QTransform toLocal = annotationTransform(dragOriginal).inverted();
    if (interactionMode == Resize)
        dragImagePos = toLocal.map(imagePos);
    // Comes after the mapping, since the anchors used by the constraint are points and handles of
    // the unrotated object.
    if (modifiers.testFlag(Qt::ShiftModifier))
        constrainDrag();
    const QPointF press = interactionMode == Resize ? toLocal.map(pressImagePos) : pressImagePos;
    dragChanged = distance(press, dragImagePos) > 0.5;

    switch (interactionMode) {
    case Rotate: {
        const QPointF centre = dragOriginal.bounds.center();
        if (distance(dragImagePos, centre) < 2)
            return;
        const QPointF now = dragImagePos - centre;
        const QPointF start = pressImagePos - centre;
        const double angle = qRadiansToDegrees(std::atan2(now.y(), now.x()) - std::atan2(start.y(), start.x()));
        // Adding 720 keeps the operand of fmod positive for an original rotation of zero or more,
        // as the two atan2 values can differ by as much as -360. From 170 to -170 degrees the
        // angle is -340; with an original rotation of 30 the sum is 410, which gives 50.
        const double rotation = snappedRotation(std::fmod(angle + dragOriginal.rotationDegrees + 720, 360));
        dragDraft = dragOriginal;
        dragDraft.canvasOverlay = true;
        dragDraft.rotationDegrees = rotation;
        dragChanged = std::abs(rotation - dragOriginal.rotationDegrees) > 0.0001;
        break;
    }
    case Move:
        // The step starts from the original and applies the whole travel since the press, so
        // rounding or a skipped event cannot add up.
        dragDraft = dragOriginal;
        dragDraft.canvasOverlay = true;
        translateObject(dragDraft, dragImagePos - pressImagePos);
        break;
    case Resize:
        resizeDraft();
        break;
    case Draw:
        drawDraft(modifiers);
        break;
    default:
        return;
    }
    requestAnnotationPreview();
}

void EditorView::constrainDrag()
{
    const int kind = dragDraft.kind;
    const bool drawing = interactionMode == Draw;
    const bool resizing = interactionMode == Resize;
    const bool polyline = kind == AnnotationArrow || kind == AnnotationLine;
    if (polyline && resizing) {
        // From the other end point; the bend handle is free.
        if (dragOriginal.points.size() < 2)
            return;
        // A curved arrow stores start, end and bend in that order, so its far end is points[1],
        // while last() would be the bend.
        const bool curved = isCurvedArrow(dragOriginal);
        if (activeHandle == 0)
            dragImagePos = axisLocked(curved ? dragOriginal.points.at(1) : dragOriginal.points.last(), dragImagePos);
        else if (activeHandle == 1)
            dragImagePos = axisLocked(dragOriginal.points.first(), dragImagePos);
        return;
    }
    if (drawing && (polyline || kind == AnnotationHighlight)) {
        dragImagePos = axisLocked(pressImagePos, dragImagePos);
        return;
    }
    if (isShapeKind(kind) && (drawing || (resizing && activeHandle >= 0 && activeHandle < 4))) {
        const QPointF anchor =
            drawing ? pressImagePos : annotationHandles(dragOriginal, false).at((activeHandle + 2) % 4);
        const QPointF d = dragImagePos - anchor;
        const double side = std::max(std::abs(d.x()), std::abs(d.y()));
        dragImagePos = anchor + QPointF(withSign(side, d.x()), withSign(side, d.y()));
        return;
    }
    if (kind == AnnotationImage && resizing && activeHandle >= 0 && activeHandle < 4
        && dragOriginal.bounds.height() > 0) {
        // An image keeps its aspect ratio from the opposite corner.
        const QPointF anchor = annotationHandles(dragOriginal, false).at((activeHandle + 2) % 4);
        const double ratio = dragOriginal.bounds.width() / dragOriginal.bounds.height();
        const QPointF d = dragImagePos - anchor;
        // Takes the wider of the two widths the pointer asks for. For a 200 by 100 image the ratio
        // is 2, so a distance of (50, 40) asks for 50 and 80, and the image becomes 80 by 40.
        const double width = std::max({1.0, std::abs(d.x()), ratio * std::abs(d.y())});
        dragImagePos = anchor + QPointF(withSign(width, d.x()), withSign(width / ratio, d.y()));
    }
}

// Rebuilds the draft from the original in its unrotated frame: boxes from the corner opposite the
// handle, lines and arrows by replacing one point. Any rotation is corrected last, once the new
// bounds are known.
void EditorView::resizeDraft()
{
    dragDraft = dragOriginal;
    dragDraft.canvasOverlay = true;
    const bool polyline = (dragOriginal.kind == AnnotationArrow || dragOriginal.kind == AnnotationLine)
        && dragOriginal.points.size() >= 2;
    if (!polyline) {
        if (activeHandle < 0 || activeHandle > 3)
            return;
        const QPointF anchor = annotationHandles(dragOriginal, false).at((activeHandle + 2) % 4);
        QPointF corner = dragImagePos;
        if (dragOriginal.kind == AnnotationStep) {
            // A step stays round, and its number grows with it.
            const QPointF d = corner - anchor;
            // The diameter is limited before the font size is derived from it, so both follow the
            // same side: a step 40 wide with font size 20, dragged to 60, gets font size 30 if the
            // limits allow it.
            const double side = std::clamp(std::max(std::abs(d.x()), std::abs(d.y())), 1.0, double(kMaxStepDiameter));
            corner = anchor + QPointF(withSign(side, d.x()), withSign(side, d.y()));
            if (dragOriginal.bounds.width() > 0)
                dragDraft.fontSize =
                    std::clamp(side * dragOriginal.fontSize / dragOriginal.bounds.width(), 1.0, double(kMaxFontSize));
        }
        QRectF bounds = QRectF(anchor, corner).normalized();
        bounds.setWidth(std::max(1.0, bounds.width()));
        bounds.setHeight(std::max(1.0, bounds.height()));
        dragDraft.bounds = bounds;
        const QRectF& old = dragOriginal.bounds;
        if (dragOriginal.kind == AnnotationHighlight && !dragDraft.points.isEmpty() && old.width() > 0
            && old.height() > 0) {
            // The points keep their relative place in the box: with the left edge at 10 and the
            // width going from 100 to 50, a point at x = 60 moves to 35.
            for (QPointF& point : dragDraft.points) {
                point = QPointF(bounds.left() + (point.x() - old.left()) * bounds.width() / old.width(),
                    bounds.top() + (point.y() - old.top()) * bounds.height() / old.height());
            }
        }
    } else {
        const bool curved = isCurvedArrow(dragOriginal);
        if (activeHandle == 0) {
            dragDraft.points.first() = dragImagePos;
        } else if (activeHandle == 1) {
            (curved ? dragDraft.points[1] : dragDraft.points.last()) = dragImagePos;
        } else if (activeHandle == 2 && dragOriginal.kind == AnnotationArrow) {
            // The quadratic curve passes through the pointer at t = 0.5.
            const QPointF start = dragOriginal.points.at(0);
            const QPointF end = dragOriginal.points.at(1);
            // At t = 0.5 the curve lies at (start + 2 * bend + end) / 4, and solving for the bend
            // gives this expression. With ends (0, 0) and (100, 0) and the pointer at (50, 20),
            // the bend is stored at (50, 40).
            dragDraft.points = {start, end, 2 * dragImagePos - (start + end) / 2};
            dragDraft.curvedArrow = true;
        }
        dragDraft.bounds = pointsBounds(dragDraft.points);
    }
    if (dragOriginal.rotationDegrees != 0) {
        // The new box turns about its own centre, placed where the old rotation
        // puts it, so the fixed corner stays where it is on screen.
        const QPointF centre = dragDraft.bounds.center();
        translateObject(dragDraft, annotationTransform(dragOriginal).map(centre) - centre);
    }
}

// Unlike moving and resizing, drawing grows the draft in place, because a freehand stroke has to
// keep the points of earlier steps. A step keeps the bounds it already has.
void EditorView::drawDraft(Qt::KeyboardModifiers modifiers)
{
    const int kind = dragDraft.kind;
    if (kind != AnnotationStep)
        dragDraft.bounds = QRectF(pressImagePos, dragImagePos).normalized();
    if (kind == AnnotationHighlight && !modifiers.testFlag(Qt::ShiftModifier)) {
        // Freehand: the two equal start points become the first segment.
        QList<QPointF>& points = dragDraft.points;
        if (points.isEmpty() || distance(dragImagePos, points.last()) >= 0.5) {
            if (points.size() == 2 && points.at(0) == points.at(1))
                points[1] = dragImagePos;
            else
                points.append(dragImagePos);
        }
    } else if (kind == AnnotationArrow || kind == AnnotationLine || kind == AnnotationHighlight) {
        // For a highlight under Shift this throws away the freehand points so far; after Shift is
        // released, the stroke goes on from this straight segment.
        dragDraft.points = {pressImagePos, dragImagePos};
    }
    if (kind == AnnotationArrow || kind == AnnotationLine || kind == AnnotationHighlight)
        dragDraft.bounds = pointsBounds(dragDraft.points);
}

void EditorView::dragCrop(QPointF imagePos)
{
    const QRectF image(document.state().baseImage.rect());
    const QPointF point(std::clamp(imagePos.x(), image.left(), image.right()),
        std::clamp(imagePos.y(), image.top(), image.bottom()));
    QRectF rect;
    bool apply = true;
    switch (interactionMode) {
    case CropMove:
        rect = movedCropRect(image, QRectF(cropSelectionAtPress), point - pressImagePos);
        break;
    case CropCreate:
        rect = createdCropRect(image, pressImagePos, point, cropAspectRatio);
        // A click leaves the old selection.
        apply = distance(point, pressImagePos) >= 1;
        break;
    case CropResize:
        rect = resizedCropRect(image, QRectF(cropSelectionAtPress), activeHandle, point, cropAspectRatio);
        break;
    default:
        return;
    }
    if (apply)
        setCropRect(roundedCropRect(rect));
    // Compared after rounding, so a drag that rounds to the old selection does not count as a
    // change.
    dragChanged = cropSelection != cropSelectionAtPress;
}

// Handles both the moves and the release of an element drag. A finished call always returns the
// mode to Idle and emits one of two signals: the rectangle if the element has moved during the
// gesture, otherwise the cancellation.
void EditorView::dragElement(QPointF elementPos, bool finished)
{
    lastDragPos = elementPos;
    const QRectF bounds = elementRectInScene ? sceneRect() : QRectF(QPointF(0, 0), QSizeF(document.state().baseImage.size()));
    if (bounds.isEmpty() || elementRectAtPress.isEmpty()) {
        // Nothing to drag; a finished step still ends the gesture.
        if (finished) {
            interactionMode = Idle;
            Q_EMIT presentationElementCancelled();
        }
        return;
    }
    QRectF rect;
    if (interactionMode == ElementMove) {
        rect = elementRectAtPress.translated(elementPos - pressImagePos);
        // The inner max keeps the upper limit from falling below the left edge when the element is
        // wider than the bounds. In bounds from 0 to 100, a width of 30 may start between 0 and
        // 70, and a width of 120 is held at 0.
        rect.moveLeft(std::min(std::max(rect.left(), bounds.left()), std::max(bounds.left(), bounds.right() - rect.width())));
        rect.moveTop(std::min(std::max(rect.top(), bounds.top()), std::max(bounds.top(), bounds.bottom() - rect.height())));
    } else {
        // The element keeps its aspect ratio about the opposite corner.
        const int corner = activeHandle;
        const QPointF corners[] = {elementRectAtPress.topLeft(), elementRectAtPress.topRight(),
            elementRectAtPress.bottomRight(), elementRectAtPress.bottomLeft()};
        const QPointF anchor = corners[(corner + 2) % 4];
        const double ratio = elementRectAtPress.width() / elementRectAtPress.height();
        const bool towardLeft = corner == 0 || corner == 3;
        const bool towardTop = corner == 0 || corner == 1;
        const double roomWidth = towardLeft ? anchor.x() - bounds.left() : bounds.right() - anchor.x();
        const double roomHeight = towardTop ? anchor.y() - bounds.top() : bounds.bottom() - anchor.y();
        // The widest size that fits in both directions, with the height turned into a width by the
        // ratio: at a ratio of 2, room of 300 by 100 allows min(300, 200) = 200.
        const double most = std::max(1.0, std::min(roomWidth, ratio * roomHeight));
        const double demand = std::max(ratio * std::abs(elementPos.y() - anchor.y()), std::abs(elementPos.x() - anchor.x()));
        const double width = std::min(std::max(demand, std::min(most, 16.0)), most);
        const QPointF moved(anchor.x() + (towardLeft ? -width : width), anchor.y() + (towardTop ? -width / ratio : width / ratio));
        rect = QRectF(anchor, moved).normalized();
    }
    elementDragRect = rect;
    const bool moved = distance(rect.topLeft(), elementRectAtPress.topLeft()) > 0.5
        || std::abs(rect.width() - elementRectAtPress.width()) > 0.5
        || std::abs(rect.height() - elementRectAtPress.height()) > 0.5;
    // dragChanged stays set once the element has moved, so bringing it back to its start still
    // reports the rectangle and the host is not left with an older one.
    if (moved || dragChanged) {
        dragChanged = true;
        if (finished)
            interactionMode = Idle;
        Q_EMIT presentationElementRectChanged(rect, finished);
    } else if (finished) {
        // A click without a drag changes nothing.
        interactionMode = Idle;
        Q_EMIT presentationElementCancelled();
    } else {
        return;
    }
    viewport()->update();
}

void EditorView::dragBackground(QPointF scenePos, bool finished)
{
    lastDragPos = scenePos;
    BackgroundStyle style = backgroundAtPress;
    // Rounds to a whole offset and keeps it within the range of the key: an offset of 10 at the
    // press and a travel of 4.6 give 15 if the range allows it. Measuring from the press keeps the
    // rounding from adding up.
    const auto offset = [](int atPress, double travel, const BackgroundIntegerKey& range) {
        return int(std::clamp<double>(std::round(atPress + travel), range.minimum, range.maximum));
    };
    style.offsetX = offset(backgroundAtPress.offsetX, scenePos.x() - backgroundPressScenePos.x(), backgroundOffsetXKey);
    style.offsetY = offset(backgroundAtPress.offsetY, scenePos.y() - backgroundPressScenePos.y(), backgroundOffsetYKey);
    dragChanged = style.offsetX != backgroundAtPress.offsetX || style.offsetY != backgroundAtPress.offsetY;
    if (finished)
        interactionMode = Idle;
    if (backgroundApplyHook) {
        backgroundApplyHook(style, finished);
        refresh();
        return;
    }
    if (finished) {
        // The preview ends first, because installPicture does not put a new picture on the item
        // while a background preview is shown.
        endBackgroundPreview();
        document.setBackground(style);
    } else {
        previewBackground(style);
    }
}

// The order of the tests matters, as the first activity that claims the key ends the handling:
// dimension work, then text input, the colour pick, the crop and at last the general commands.
// Escape during a dimension placement therefore cancels only that, and the branch that clears the
// selection and the tool is not reached.
void EditorView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Alt switches the snapping of dimension lines and labels off at once.
    if (interactionMode == DimensionLabel && (key == Qt::Key_Escape || (key == Qt::Key_Alt && pointerInside))) {
        if (key == Qt::Key_Escape)
            cancelInteraction();
        else
            dragDimensionLabel(viewportToImage(lastPointerPos), event->modifiers() | Qt::AltModifier);
        event->accept();
        return;
    }
    if (dimensionPlacement.phase != DimensionPhase::Idle) {
        if (key == Qt::Key_Escape) {
            cancelDimensionDraft();
            event->accept();
            return;
        }
        // Alt is added by hand below, as the modifiers of a key event may not yet include the key
        // being pressed.
        if (key == Qt::Key_Alt && pointerInside && dimensionPlacement.placesLineOrLabel()) {
            updateDimensionDraft(clampToInteractionBounds(viewportToImage(lastPointerPos)),
                event->modifiers() | Qt::AltModifier);
            event->accept();
            return;
        }
    }
    // The editor gets the keys before the shortcuts below, so Space, Delete and undo act on the
    // text and not on the canvas.
    if (textEditor) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    if (colorPick.isActive()) {
        if (key == Qt::Key_Escape)
            cancelColorPick();
        // A key that gets here is swallowed whatever it is, so no shortcut below can change the
        // document behind the frozen picture.
        event->accept();
        return;
    }
    if (isCropSelectionActive()) {
        if (key == Qt::Key_Escape) {
            setTool(Select); // the selection is dropped
            event->accept();
            return;
        }
        // Consumed without effect, or the key would reach the deletion of the selected object
        // below.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            event->accept();
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyCrop();
            event->accept();
            return;
        }
    }
    if (key == Qt::Key_Shift && shiftConstrainsDraft()) {
        // The constraint applies at once, without a pointer move.
        updateDrag(rawDragImagePos, event->modifiers() | Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld = true;
        if ((tool == Select || renderHook) && interactionMode != Pan) {
            if (elementHovered && pointerInside && interactionMode == Idle)
                updateHover(lastPointerPos);
            else
                setViewportCursor(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        cancelDimensionDraft();
        cancelInteraction();
        hoveredId.clear();
        setSelectedId(QString());
        setTool(Select);
        event->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        cancelDimensionDraft();
        // A running drag is dropped first so that its draft does not outlive the object being
        // deleted.
        cancelInteraction();
        deleteSelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        const bool undo = event->matches(QKeySequence::Undo);
        cancelDimensionDraft();
        cancelInteraction();
        QUndoStack* stack = externalUndoStack ? externalUndoStack : document.undoStack();
        if (undo)
            stack->undo();
        else
            stack->redo();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void EditorView::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Alt && pointerInside && (interactionMode == DimensionLabel || dimensionPlacement.placesLineOrLabel())) {
        // Alt is removed by hand, the counterpart of the press, so that snapping returns with the
        // replayed step.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::AltModifier;
        if (interactionMode == DimensionLabel)
            dragDimensionLabel(viewportToImage(lastPointerPos), modifiers);
        else
            updateDimensionDraft(clampToInteractionBounds(viewportToImage(lastPointerPos)), modifiers);
        event->accept();
        return;
    }
    if (textEditor) {
        QGraphicsView::keyReleaseEvent(event);
        return;
    }
    if (colorPick.isActive()) {
        // spaceHeld needs no update here, since startColorPick cleared it and presses during a
        // pick do not set it.
        event->accept();
        return;
    }
    if (key == Qt::Key_Shift && shiftConstrainsDraft()) {
        updateDrag(rawDragImagePos, event->modifiers() & ~Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld = false;
        if (pointerInside)
            updateHover(lastPointerPos);
        else if (interactionMode != Pan)
            setViewportCursor(tool == Select ? Qt::ArrowCursor : Qt::CrossCursor);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

} // namespace orvanthelix
