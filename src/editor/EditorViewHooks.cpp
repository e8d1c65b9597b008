// The hooks of a host that shows its own picture under the canvas objects
// (the video editor), and the operations that keep the canvas in step with it.

#include "editor/EditorView.h"

#include "document/Document.h"

namespace orvanthelix {

void EditorView::setRenderHooks(
    std::function<QImage(const DocumentState&)> render, std::function<bool(const QString&)> selectable)
{
    // Typed text is kept where it can be; a refusal does not stop the installation.
    if (finishDimensionInput(true))
        finishTextEdit(true);
    // refresh() returns early during a colour pick or a background preview, so both are ended
    // before it is called to show the new renderer.
    cancelColorPick();
    cancelBackgroundPreview();
    cancelAnnotationPreview();
    renderHook = std::move(render);
    selectableFilter = std::move(selectable);
    refresh();
}

// Replaces the hooks without calling refresh(), so a caller that needs the picture drawn with the
// new geometry has to ask for it.
void EditorView::setDisplayGeometryHooks(
    std::function<QTransform()> imageToScene, std::function<QSize()> displaySize, std::function<QRectF()> cropBounds)
{
    cancelColorPick();
    imageTransformHook = std::move(imageToScene);
    displaySizeHook = std::move(displaySize);
    cropBoundsHook = std::move(cropBounds);
}

void EditorView::setInteractionGeometryProvider(std::function<EditorView::InteractionGeometry()> provider)
{
    cancelColorPick();
    interactionGeometryProvider = std::move(provider);
}

void EditorView::setBackgroundHooks(std::function<BackgroundStyle()> current,
    std::function<void(const BackgroundStyle&, bool)> apply, std::function<void()> restore)
{
    backgroundCurrentHook = std::move(current);
    backgroundApplyHook = std::move(apply);
    backgroundRestoreHook = std::move(restore);
}

// The flag must describe the rectangle that the first hook returns, as all conversions of element
// positions depend on it. The old hover state belongs to the former element, so it is dropped
// before the hover is worked out again.
void EditorView::setPresentationElementHooks(std::function<QRectF()> elementRect, std::function<bool()> precedence,
    bool rectInSceneCoordinates, std::function<bool(QPointF, const QRectF&)> hitTest)
{
    elementRectHook = std::move(elementRect);
    elementPrecedenceHook = std::move(precedence);
    elementRectInScene = rectInSceneCoordinates;
    elementHitTestHook = std::move(hitTest);
    elementHovered = false;
    updateHoverAfterHookChange();
}

void EditorView::setPresentationElementInteractive(bool interactive)
{
    // Setting the same value again must not disturb the hover or a running drag.
    if (interactive == elementInteractive)
        return;
    elementInteractive = interactive;
    elementHovered = false;
    // A move or resize in progress is cancelled first, since the hover update below only acts in
    // the Idle mode.
    if (!interactive && (interactionMode == ElementMove || interactionMode == ElementResize))
        cancelInteraction();
    updateHoverAfterHookChange();
}

// The cursor and hover are recomputed only for an idle pointer inside the view with no text editor
// open; the repaint happens regardless.
void EditorView::updateHoverAfterHookChange()
{
    if (pointerInside && interactionMode == Idle && !textEditor)
        updateHover(lastPointerPos);
    viewport()->update();
}

void EditorView::setExternalUndoStack(QUndoStack* stack)
{
    externalUndoStack = stack;
}

void EditorView::refresh()
{
    if (colorPick.isActive() || backgroundPreviewShown())
        return;
    // A running gesture shows its own draft.
    if (interactionMode != Idle && interactionMode != PendingSelect && interactionMode != BackgroundDrag)
        return;
    // A selection that the host no longer accepts is dropped before drawing.
    if (!selectedId.isEmpty() && selectableFilter && !selectableFilter(selectedId))
        setSelectedId(QString());
    renderDocument(document.state());
}

// Unlike refresh(), this also draws during gestures and background previews and leaves the
// selection alone. The result tells whether a render was made.
bool EditorView::refreshExternalRender()
{
    if (!renderHook || colorPick.isActive())
        return false;
    renderDocument(document.state());
    return true;
}

// Ends an element or background drag at its last known position, as a release there would; other
// modes are left untouched.
void EditorView::finishPendingDrag()
{
    // Remembered up front, so the steps after the drag has ended do not depend on interactionMode,
    // which may have changed by then.
    const bool elementDrag = interactionMode == ElementMove || interactionMode == ElementResize;
    if (!elementDrag && interactionMode != BackgroundDrag)
        return;
    if (elementDrag)
        dragElement(lastDragPos, true);
    else
        dragBackground(lastDragPos, true);
    // The grab is released only if the viewport holds it, so another widget's grab is unaffected.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    if (elementDrag && pointerInside)
        updateHover(lastPointerPos);
    else
        setViewportCursor(Qt::ArrowCursor);
    viewport()->update();
}

} // namespace orvanthelix
