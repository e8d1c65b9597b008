// The gesture machine of the canvas: presses, moves, releases, double clicks.

#include "editor/EditorView.h"

#include "document/AnnotationLimits.h"
#include "document/Dimension.h"
#include "document/Document.h"
#include "editor/InlineTextItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

// Turns mouse events into gestures. A press picks an interactionMode, moves act according to that
// mode, and the release completes it. The checks in mousePressEvent form a ranking in which the
// first taker ends the event: open editors, colour pick, preview, panning, dimension labels and
// clicks, crop, presentation element, objects, background, and finally drawing. Object gestures
// change only dragDraft, and the document is written once, on release. PendingSelect leaves open
// whether a press becomes a click that selects or a drag that draws.
QPoint EditorView::trackPointer(const QSinglePointEvent* event)
{
    lastPointerPos = event->position().toPoint();
    pointerInside = true;
    return lastPointerPos;
}

// Needs tool and pressImagePos to be set. It builds the object in dragDraft only; the document
// learns of it on release.
void EditorView::beginDrawing()
{
    interactionMode = Draw;
    // The whole style is copied first, and fields that do not belong to the new kind are then put
    // back.
    dragDraft = newObjectStyle;
    dragDraft.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    dragDraft.kind = annotationKindForTool(tool);
    // Fields of other kinds keep their defaults.
    dragDraft.dimensionStyle = DimensionArchitectural;
    dragDraft.shortWitnessLines = false;
    dragDraft.labelBackgroundEnabled = false;
    dragDraft.labelBackgroundColor = QColor(Qt::white);
    if (dragDraft.kind != AnnotationArrow) {
        dragDraft.arrowHeadStyle = ArrowHeadClassic;
        dragDraft.doubleHeaded = false;
    }
    if (!isShapeKind(dragDraft.kind))
        dragDraft.shapeAppearance = ShapeAutomatic;
    if (dragDraft.kind != AnnotationStep)
        dragDraft.stepAppearance = StepOutlined;
    // Whatever the canvas creates may lie on the background around the picture.
    dragDraft.canvasOverlay = true;
    // Starts at 1 x 1, so a release without a drag is kept out by dragChanged and not by the size.
    dragDraft.bounds = QRectF(pressImagePos, QSizeF(1, 1));

    if (tool == Step) {
        // Centred on the pointer: with a diameter of 32, a press at (100, 100) gives bounds from
        // 84 to 116.
        dragDraft.bounds = QRectF(pressImagePos.x() - stepDiameter / 2, pressImagePos.y() - stepDiameter / 2,
            stepDiameter, stepDiameter);
        // A new step continues the highest number.
        int next = 1;
        // Gaps are not refilled: steps 1, 2 and 5 give 6, and a document without steps starts at
        // 1. Once kMaxSequenceValue is reached, further steps repeat it.
        for (const Annotation& object : document.state().annotations) {
            if (object.kind == AnnotationStep)
                next = std::max(next, std::min(object.sequenceValue + 1, kMaxSequenceValue));
        }
        dragDraft.sequenceValue = next;
    }
    // Both ends begin at the press, so these kinds have their two points from the start.
    if (tool == Arrow || tool == Line || tool == Highlight)
        dragDraft.points = {pressImagePos, pressImagePos};
    // A fully transparent fill would leave the highlight invisible, so it takes the stroke colour.
    if (tool == Highlight && dragDraft.fill.alpha() == 0)
        dragDraft.fill = dragDraft.stroke;
    // The current style may be coloured or translucent. A redaction ignores both, so the picture
    // does not show through.
    if (tool == Redaction) {
        dragDraft.fill = QColor(Qt::black);
        dragDraft.opacity = 1;
    }
}

bool EditorView::beginDrawingFromPending()
{
    // Compares with lastPointerPos, so trackPointer must have run for this event. The length is
    // the sum of both axes: 6 across and 5 down make 11, enough for a start distance of 10.
    if ((lastPointerPos - pressViewportPos).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Dragging across an object the tool cannot move draws a new object on it.
    pendingSelectionId.clear();
    if (!selectedId.isEmpty())
        setSelectedId(QString());
    // pressImagePos still holds the place of the press, so the object starts there and not where
    // the threshold was passed.
    beginDrawing();
    return true;
}

void EditorView::startPan(QMouseEvent* event)
{
    interactionMode = Pan;
    panLastPos = event->position().toPoint();
    // Remembered so that only the release of this same button ends the pan.
    panButton = event->button();
    if (elementHovered) {
        elementHovered = false;
        viewport()->update();
    }
    setViewportCursor(Qt::ClosedHandCursor);
    event->accept();
}

// Returns false when the press does not belong to the element, and the caller then goes on to the
// objects.
bool EditorView::pressPresentationElement(QPoint viewportPos, QPointF imagePos)
{
    QRectF rect = elementRectHook();
    const bool precedence = elementPrecedenceHook ? elementPrecedenceHook() : false;
    const QPointF elementPos = viewportToElement(viewportPos);
    // Handles can be grabbed only while the frame is shown, so an unseen corner never takes a
    // press.
    const int handle = elementHovered ? elementHandleAt(viewportPos, rect) : -1;
    // A handle wins at once. Inside the element, an annotation under the pointer goes first unless
    // the precedence hook says otherwise.
    if (rect.isEmpty()
        || !(handle >= 0 || (elementContains(elementPos, rect) && (precedence || annotationAt(imagePos).isEmpty()))))
        return false;

    setSelectedId(QString());
    Q_EMIT presentationElementSelected();
    // In this gesture both positions are in the element's coordinates, the same ones that
    // dragElement receives later.
    lastDragPos = elementPos;
    pressImagePos = elementPos;
    if (elementRectInScene) {
        // An element larger than the scene is first fitted into it.
        const QRectF scene = sceneRect();
        if (rect.width() > scene.width() || rect.height() > scene.height()) {
            // The smaller factor makes both sides fit: 400 x 200 in a scene of 200 x 200 gives
            // min(1, 0.5) = 0.5 and so 200 x 100.
            const double scale = std::min(scene.height() / rect.height(), scene.width() / rect.width());
            const QPointF centre = rect.center();
            rect.setSize(rect.size() * scale);
            // setSize keeps the top left corner, so the centre has to be put back.
            rect.moveCenter(centre);
        }
        // Pushes the element fully into the scene. This works for both edges because it is no
        // larger than the scene by now.
        rect.moveLeft(std::min(std::max(rect.left(), scene.left()), scene.right() - rect.width()));
        rect.moveTop(std::min(std::max(rect.top(), scene.top()), scene.bottom() - rect.height()));
    }
    elementRectAtPress = rect;
    elementDragRect = rect;
    elementHovered = true;
    dragChanged = false;
    // A value of -1 stands for the whole element, which is moved; 0 and above name the corner
    // being resized.
    activeHandle = handle;
    if (handle < 0) {
        interactionMode = ElementMove;
        setViewportCursor(Qt::ClosedHandCursor);
    } else {
        interactionMode = ElementResize;
        setViewportCursor(handle == 0 || handle == 2 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    }
    viewport()->update();
    return true;
}

// Leaves the mode at PendingSelect, Move, Resize or Rotate, or unchanged when no object was hit.
// The caller relies on that to start a background gesture or a drawing.
void EditorView::pressAnnotation(QMouseEvent* event, QPoint viewportPos, QPointF imagePos)
{
    hoverSuppressedId.clear();
    // updateHover overwrites hoveredId, so the earlier value is read first. It shows whether the
    // handles were already visible before this press.
    const QString hoveredBefore = hoveredId;
    updateHover(viewportPos);
    const Annotation* hovered = hoveredAnnotation();
    const int handle = annotationHandleAt(viewportPos, hovered);
    const QString under = annotationAt(imagePos);
    QString pressedId = hovered ? hovered->id : QString();
    // Away from its handles, the hovered object counts only when it is hit.
    if (hovered && handle < 0 && under != hovered->id) {
        // The hover can still belong to an object the pointer has left. Such a press must not
        // select it.
        pressedId.clear();
        hovered = nullptr;
    }
    const bool movable = hovered && toolMoves(*hovered);
    // A handle that sticks out of its object, with nothing else under it.
    const bool handleFree = hovered && hovered->id == hoveredBefore && handle >= 0 && under.isEmpty();
    // A tool that does not grab the handles of this object can still use one that was already
    // showing and has no object beneath it. Otherwise the handle is ignored.
    activeHandle = (hovered && toolGrabsHandles(*hovered)) || handleFree ? handle : -1;

    // The tool cannot move this object, so a click is to select it and a drag is to draw over it.
    // The decision falls once the pointer has moved far enough or the button is released.
    if (hovered && !movable && activeHandle < 0) {
        interactionMode = PendingSelect;
        pendingSelectionId = pressedId;
        pressViewportPos = viewportPos;
        event->accept();
        return;
    }
    // An empty id clears the selection, and the mode then stays as it was.
    setSelectedId(pressedId);
    if (const Annotation* selected = selectedAnnotation()) {
        // dragOriginal keeps the state at the press, while dragDraft is the copy that the drag
        // changes.
        dragOriginal = *selected;
        dragDraft = *selected;
        // The rotation handle is tested first so that it is not taken for one of the resize
        // handles.
        interactionMode = activeHandle == RotationHandle ? Rotate : activeHandle >= 0 ? Resize : Move;
    }
}

void EditorView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = trackPointer(event);

    // A value that is not accepted keeps its input open and uses up the click, so nothing else
    // starts behind it.
    if (dimensionInput && !finishDimensionInput(true)) {
        event->accept();
        return;
    }
    if (textEditor) {
        // A click into the text belongs to the editor, which places its cursor; a click elsewhere
        // commits the text and then goes on as a normal press.
        if (textEditor->sceneBoundingRect().contains(mapToScene(pos))) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        if (!commitPendingEdits()) {
            event->accept();
            return;
        }
    }
    if (colorPick.isActive()) {
        // The pick can be over before the button comes up. The note lets the release and double
        // click handlers still recognise this press.
        colorPick.notePress();
        if (event->button() == Qt::RightButton)
            cancelColorPick();
        else if (event->button() == Qt::LeftButton)
            pickColorAt(mapToScene(pos));
        event->accept();
        return;
    }
    if (backgroundPreviewShown()) {
        event->accept();
        return;
    }
    const bool panButtonPressed =
        event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld);
    if (panButtonPressed) {
        // Without a render hook only the Select tool pans. In other tools the press is accepted
        // and has no effect, so it cannot start a drawing.
        if (tool == Select || renderHook)
            startPan(event);
        else
            event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || document.state().baseImage.isNull()) {
        QGraphicsView::mousePressEvent(event);
        return;
    }

    setFocus(Qt::OtherFocusReason);
    const QPointF imagePos = viewportToImage(pos);
    const bool inBounds = interactionBounds().contains(imagePos);
    if (!renderHook && (tool == Dimension || tool == Select) && inBounds) {
        // A dimension's label is dragged or clicked in both tools; every other
        // press of the Dimension tool is one of its placement clicks.
        const bool labelPressed = dimensionPlacement.phase == DimensionPhase::Idle && pressDimensionLabel(imagePos);
        if (labelPressed || tool == Dimension) {
            if (!labelPressed)
                dimensionClick(imagePos, event->modifiers());
            event->accept();
            return;
        }
    }

    // While a crop selection is active every left press ends here, also one that hits nothing.
    if (isCropSelectionActive()) {
        activeHandle = cropHandleAt(pos);
        if (activeHandle >= 0 || inBounds) {
            // A handle can be grabbed from just outside the picture, so the start is brought back
            // inside.
            pressImagePos = clampToInteractionBounds(imagePos);
            cropSelectionAtPress = cropSelection;
            dragChanged = false;
            // A selection that covers the whole image has nowhere to move, so a press inside it
            // starts a new one instead.
            const bool wholeImage = cropSelection == document.state().baseImage.rect();
            if (activeHandle >= 0) {
                interactionMode = CropResize;
            } else if (!wholeImage && QRectF(cropSelection).contains(imagePos)) {
                interactionMode = CropMove;
                setViewportCursor(Qt::ClosedHandCursor);
            } else {
                interactionMode = CropCreate;
            }
        }
        event->accept();
        return;
    }

    if (canInteractWithPresentationElement() && pressPresentationElement(pos, imagePos)) {
        event->accept();
        return;
    }

    // A handle may stick out beyond the bounds, so a press on one still counts although it is
    // outside.
    if (!inBounds && annotationHandleAt(pos, hoveredAnnotation()) < 0) {
        // A click beside the canvas deselects.
        updateHover(pos);
        setSelectedId(QString());
        return;
    }
    // The drag state is set before pressAnnotation and beginDrawing, which take the start of the
    // gesture from it.
    pressImagePos = imagePos;
    dragImagePos = imagePos;
    rawDragImagePos = imagePos;
    dragChanged = false;

    if (tool == Crop) {
        hoveredId.clear();
        interactionMode = CropCreate;
    } else {
        pressAnnotation(event, pos, imagePos);
        // The event is already accepted, and drawing must not begin before the pointer has moved.
        if (interactionMode == PendingSelect)
            return;
    }

    if (interactionMode == Idle && tool == Select) {
        const DocumentState& state = document.state();
        const BackgroundStyle background = backgroundCurrentHook ? backgroundCurrentHook() : state.background;
        // An empty crop means that the whole base image is shown.
        const QRect content = state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
        const bool onImage = background.enabled && QRectF(content).contains(imagePos);
        // Alt counts only on the picture with the background enabled; elsewhere a press with Alt
        // pans like a plain one.
        const bool alt = onImage && event->modifiers().testFlag(Qt::AltModifier);
        // At 1:1 with scroll bars a plain press pans and Alt+press drags the background.
        if (canPanByDrag() && !alt) {
            startPan(event);
            return;
        }
        if (onImage) {
            // Kept from the press, so the drag has the style and the scene position it started
            // with.
            backgroundAtPress = background;
            backgroundPressScenePos = mapToScene(pos);
            lastDragPos = backgroundPressScenePos;
            interactionMode = BackgroundDrag;
            setViewportCursor(Qt::ClosedHandCursor);
        }
    }
    // The press hit no object, or the mode would have changed, so a drawing tool starts a new one
    // here.
    if (interactionMode == Idle && tool != Select && tool != Crop)
        beginDrawing();
    event->accept();
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = trackPointer(event);

    if (textEditor) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (colorPick.isActive()) {
        setViewportCursor(Qt::CrossCursor);
        event->accept();
        return;
    }
    // Crop and background drags come before the preview test and so continue while a preview is
    // shown. The other gestures pause.
    switch (interactionMode) {
    case CropCreate:
    case CropMove:
    case CropResize:
        dragCrop(viewportToImage(pos));
        break;
    case BackgroundDrag:
        dragBackground(mapToScene(pos), false);
        break;
    default:
        if (backgroundPreviewShown())
            break;
        if (tool == Dimension && interactionMode == Idle) {
            // The position is clamped, so the draft stays in the picture when the pointer leaves
            // it.
            updateDimensionDraft(clampToInteractionBounds(viewportToImage(pos)), event->modifiers());
            // Objects are highlighted only before the first point is set, not while a dimension is
            // being placed.
            if (dimensionPlacement.phase == DimensionPhase::Idle)
                updateHover(pos);
            viewport()->update();
            break;
        }
        switch (interactionMode) {
        case ElementMove:
        case ElementResize:
            dragElement(viewportToElement(pos), false);
            break;
        case Pan: {
            // A pan started without a button counts as held while no button is down. For any
            // other, a release that never arrived is noticed here, and the pan ends at the next
            // move.
            const bool held = panButton == Qt::NoButton ? event->buttons() == Qt::NoButton
                                                        : event->buttons().testFlag(panButton);
            if (!held) {
                endPanning();
                break;
            }
            // Last minus current: 10 pixels to the right lower the scroll value by 10, so the
            // picture follows the pointer.
            const QPoint delta = panLastPos - pos;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
            panLastPos = pos;
            break;
        }
        case PendingSelect:
            // The move that passes the threshold also updates the new object, so it does not lag
            // one event behind.
            if (beginDrawingFromPending())
                updateDrag(viewportToImage(pos), event->modifiers());
            break;
        case Idle:
            hoverSuppressedId.clear();
            updateHover(pos);
            QGraphicsView::mouseMoveEvent(event);
            return;
        case Draw:
        case Move:
        case Resize:
        case Rotate:
        case DimensionLabel:
            updateDrag(viewportToImage(pos), event->modifiers());
            break;
        default:
            break;
        }
        break;
    }
    event->accept();
}

void EditorView::releaseObjectGesture(QMouseEvent* event, QPoint viewportPos)
{
    // The release may lie beyond the last move, so its position is taken over before anything is
    // stored.
    updateDrag(viewportToImage(viewportPos), event->modifiers());
    // The mode is back to Idle before the document changes, so whatever reacts to the change sees
    // no running gesture. The branches below use this saved value.
    const InteractionMode finished = interactionMode;
    interactionMode = Idle;
    cancelAnnotationPreview();

    if (finished == DimensionLabel && !dimensionPlacement.labelMoved) {
        // A click on the label opens its value.
        if (dimensionLabelRect(dragOriginal).contains(viewportToImage(viewportPos)))
            beginDimensionInput(dragOriginal, false);
        event->accept();
        return;
    }
    if (finished == Draw) {
        bool added = false;
        // Text and step are placed by a plain click. The other kinds need a drag, so a stray click
        // adds nothing.
        if (dragChanged || tool == Text || tool == Step) {
            if (tool == Text) {
                // The object is added when the inline editor commits.
                beginTextEdit(dragDraft, true);
                event->accept();
                return;
            }
            // Drops objects narrower or lower than 1 pixel of the image.
            if (dragDraft.bounds.width() >= 1 && dragDraft.bounds.height() >= 1) {
                const Annotation created = dragDraft;
                added = document.addObject(created);
                if (added)
                    selectInsertedAnnotation(created);
            }
        }
        // Nothing was stored, so no document change will replace the draft on the canvas. The
        // handler is called directly instead.
        if (!added)
            handleDocumentChanged();
    } else if (dragChanged) {
        const Annotation edited = dragDraft;
        // A refused edit is handled like an unchanged one. Only a stored resize of a step reports
        // its shorter side and its font size.
        if (!document.editObject(edited.id, edited))
            handleDocumentChanged();
        else if (finished == Resize && edited.kind == AnnotationStep)
            Q_EMIT stepResized(std::min(edited.bounds.width(), edited.bounds.height()), edited.fontSize);
    } else {
        handleDocumentChanged();
    }
    updateHover(viewportPos);
    event->accept();
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = trackPointer(event);

    if (textEditor) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // Dimension clicks and colour picks act on the press only.
    const bool pressOfAColorPick = colorPick.takePress() || colorPick.isActive();
    if ((tool == Dimension && interactionMode == Idle) || dimensionInput || pressOfAColorPick) {
        event->accept();
        return;
    }
    const bool left = event->button() == Qt::LeftButton;
    switch (interactionMode) {
    case CropCreate:
    case CropMove:
    case CropResize:
        // Another button coming up does not end the gesture. The mode stays, and the event goes to
        // the base class.
        if (!left)
            break;
        // The selection is applied by the crop bar or Return, not by the release.
        dragCrop(viewportToImage(pos));
        interactionMode = Idle;
        updateHover(pos);
        event->accept();
        return;
    case ElementMove:
    case ElementResize:
        if (!left)
            break;
        // The true marks the last step of the drag, in contrast to the false passed while moving.
        dragElement(viewportToElement(pos), true);
        updateHover(pos);
        event->accept();
        return;
    case BackgroundDrag:
        if (!left)
            break;
        dragBackground(mapToScene(pos), true);
        setViewportCursor(Qt::ArrowCursor);
        updateHover(pos);
        event->accept();
        return;
    case Pan:
        event->accept();
        if (event->button() == panButton)
            endPanning();
        return;
    case PendingSelect: {
        if (!left)
            break;
        // The pointer may have jumped past the threshold without a move event, so the release can
        // still turn the press into a drawing.
        if (beginDrawingFromPending()) {
            releaseObjectGesture(event, pos);
            return;
        }
        // A click selects the object the tool could not move.
        const QString id = pendingSelectionId;
        pendingSelectionId.clear();
        interactionMode = Idle;
        // The selection happens only if the pointer is still over the canvas, the object still
        // exists and the filter allows it.
        if (viewport()->rect().contains(pos) && interactionBounds().contains(viewportToImage(pos)) && findAnnotation(id)
            && (!selectableFilter || selectableFilter(id)))
            setSelectedId(id);
        updateHover(pos);
        event->accept();
        return;
    }
    case Draw:
    case Move:
    case Resize:
    case Rotate:
    case DimensionLabel:
        if (!left)
            break;
        releaseObjectGesture(event, pos);
        return;
    default:
        break;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second of two quick presses as a double click. Passing it on as a press
    // keeps fast placement clicks from getting lost.
    if (dimensionInput || (tool == Dimension && dimensionPlacement.phase != DimensionPhase::Idle)) {
        mousePressEvent(event);
        return;
    }
    if (textEditor) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    // If the first click made a colour pick, the second must not open a text or select an object,
    // even when the pick is already over.
    if (colorPick.isActive() || colorPick.pressSeen() || backgroundPreviewShown()) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPointF imagePos = viewportToImage(pos);
    if (event->button() == Qt::LeftButton && tool != Crop && !spaceHeld && interactionBounds().contains(imagePos)) {
        // The first click may have left a gesture running, which must end before the selection
        // changes.
        cancelInteraction();
        const QString id = annotationAt(imagePos);
        if (!id.isEmpty()) {
            setSelectedId(id);
            // Looked up after the selection has changed, so the pointer is fresh. beginTextEdit
            // copies the object before it commits other edits.
            const Annotation* object = findAnnotation(id);
            if (object && object->kind == AnnotationText)
                beginTextEdit(*object, false);
        }
        event->accept();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

} // namespace orvanthelix
