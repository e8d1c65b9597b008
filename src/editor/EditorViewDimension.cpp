// The Dimension tool's clicks and the label drags of existing dimensions.

#include "editor/EditorView.h"

#include "document/Dimension.h"
#include "document/Document.h"

#include <QApplication>

namespace orvanthelix {
namespace {

bool snapsWith(Qt::KeyboardModifiers modifiers)
{
    return !modifiers.testFlag(Qt::AltModifier);
}

} // namespace

EditorView::DimensionPhase EditorView::currentDimensionPhase() const
{
    return dimensionPlacement.phase;
}

void EditorView::dimensionClick(QPointF imagePos, Qt::KeyboardModifiers modifiers)
{
    if (dimensionPlacement.phase == DimensionPhase::Idle) {
        setSelectedId(QString());
        hoveredId.clear();
    }
    const DocumentState& state = document.state();
    const DimensionPlacement::Click click =
        dimensionPlacement.click(imagePos, snapsWith(modifiers), newObjectStyle, state, imageToViewport());
    if (click == DimensionPlacement::Click::Ignored)
        return;
    if (click == DimensionPlacement::Click::Finished) {
        const Annotation created = dimensionPlacement.draft;
        if (!(state.dimensionScale.unitsPerPixel > 0)) {
            // The first dimension asks for the length it measures, which sets the scale.
            beginDimensionInput(created, true);
            return;
        }
        // The document change resets the tool; a refused command keeps the
        // label placement, so the click can be repeated.
        if (document.addObject(created))
            selectInsertedAnnotation(created);
    }
    viewport()->update();
}

void EditorView::updateDimensionDraft(QPointF imagePos, Qt::KeyboardModifiers modifiers)
{
    if (dimensionPlacement.update(imagePos, snapsWith(modifiers), document.state(), imageToViewport()))
        viewport()->update();
}

bool EditorView::pressDimensionLabel(QPointF imagePos)
{
    const QString id = annotationAt(imagePos);
    const Annotation* object = findAnnotation(id);
    if (!object || object->kind != AnnotationDimension || !dimensionLabelRect(*object).contains(imagePos))
        return false;
    dragOriginal = *object;
    dragDraft = *object;
    setSelectedId(id);
    pressImagePos = imagePos;
    interactionMode = DimensionLabel;
    dimensionPlacement.labelMoved = false;
    dragChanged = false;
    return true;
}

void EditorView::dragDimensionLabel(QPointF imagePos, Qt::KeyboardModifiers modifiers)
{
    const QTransform toViewport = imageToViewport();
    if (!dimensionPlacement.labelMoved) {
        // Below the drag distance the press stays a click on the label.
        if (QLineF(toViewport.map(pressImagePos), toViewport.map(imagePos)).length() < QApplication::startDragDistance())
            return;
        dimensionPlacement.labelMoved = true;
        setViewportCursor(dragOriginal.vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }
    const double fraction = draggedLabelFraction(
        dragOriginal, pressImagePos, clampToInteractionBounds(imagePos), snapsWith(modifiers), toViewport);
    if (fraction == dragDraft.labelFraction)
        return;
    dragDraft.labelFraction = fraction;
    updateDimensionLabel(dragDraft, document.state());
    dragChanged = fraction != dragOriginal.labelFraction;
    requestAnnotationPreview();
}

} // namespace orvanthelix
