// The commands of the canvas on its selection: delete, paint order, centring.

#include "editor/EditorView.h"

#include "document/Document.h"

#include <cmath>

namespace orvanthelix {
namespace {

// Below this a centring moves nothing.
constexpr double centringTolerance = 1e-12;

} // namespace

void EditorView::deleteSelection()
{
    if (backgroundPreviewShown() || selectedId.isEmpty())
        return;
    document.removeObject(selectedId);
}

// A negative delta moves the object towards the back and a positive one towards the front. With
// nothing selected, or while a background preview is shown, the call does nothing.
void EditorView::reorderSelection(int delta)
{
    if (backgroundPreviewShown() || selectedId.isEmpty())
        return;
    // The document clamps the move to its list and issues no command when nothing moves.
    document.reorderObject(selectedId, delta);
}

void EditorView::sendBackward()
{
    reorderSelection(-1);
}

void EditorView::bringForward()
{
    reorderSelection(1);
}

void EditorView::sendToBack()
{
    // The list size is at least the distance left to the back, so the clamp in the document puts
    // the object at the end: with five objects the step is -5, though four is the furthest it can
    // need.
    reorderSelection(-int(document.state().annotations.size()));
}

void EditorView::bringToFront()
{
    reorderSelection(int(document.state().annotations.size()));
}

void EditorView::centerHorizontally()
{
    centerOnCanvas(true);
}

void EditorView::centerVertically()
{
    centerOnCanvas(false);
}

// Centres the first target that applies, in this order: the selected annotation, the host's
// presentation element, then the picture on its background. A branch that applies returns even if
// nothing has to move, so an annotation already in the middle does not pass the command on to the
// background.
void EditorView::centerOnCanvas(bool horizontal)
{
    // Must come before the geometry is read, because a running pick has replaced the scene
    // rectangle and the image transform, and cancelling gives them back.
    cancelColorPick();
    const DocumentState& state = document.state();
    if (backgroundPreviewShown() || interactionMode != Idle || state.baseImage.isNull() || sceneRect().isEmpty())
        return;
    const InteractionGeometry geometry =
        interactionGeometryProvider ? interactionGeometryProvider() : InteractionGeometry {imageTransform, sceneRect()};
    if (geometry.bounds.isEmpty())
        return;
    const QPointF middle = geometry.bounds.center();
    // The move in scene coordinates that brings centre onto the middle, along one axis.
    const auto travel = [&](QPointF centre) {
        return horizontal ? QPointF(middle.x() - centre.x(), 0) : QPointF(0, middle.y() - centre.y());
    };
    const auto negligible = [](QPointF d) {
        return std::abs(d.x()) <= centringTolerance && std::abs(d.y()) <= centringTolerance;
    };
    bool invertible = false;
    const QTransform toImage = geometry.transform.inverted(&invertible);

    const Annotation* selected = selectedAnnotation();
    // A selected annotation that the filter refuses does not end the command; the element or the
    // background is centred instead.
    if (selected && (!selectableFilter || selectableFilter(selected->id))) {
        const QPointF centre = geometry.transform.map(selected->bounds.center());
        const QPointF d = travel(centre);
        if (negligible(d) || !invertible)
            return;
        // The difference of two mapped points cancels the translation of the transform and leaves
        // only its scale or turn: at a scale of 2, a travel of 10 in the scene becomes 5 in the
        // image.
        const QPointF delta = toImage.map(centre + d) - toImage.map(centre);
        // From now on the object is placed relative to the whole canvas.
        Annotation centred = *selected;
        centred.canvasOverlay = true;
        centred.bounds.translate(delta);
        for (QPointF& point : centred.points)
            point += delta;
        document.editObject(centred.id, centred);
        return;
    }

    if (elementRectHook && elementPrecedenceHook && elementPrecedenceHook()) {
        QRectF element = elementRectHook();
        if (element.isEmpty())
            return;
        const QPointF centre = elementRectInScene ? element.center() : geometry.transform.map(element.center());
        const QPointF d = travel(centre);
        if (negligible(d) || (!elementRectInScene && !invertible))
            return;
        element.translate(elementRectInScene ? d : toImage.map(centre + d) - toImage.map(centre));
        Q_EMIT presentationElementSelected();
        Q_EMIT presentationElementRectChanged(element, true);
        viewport()->update();
        return;
    }

    BackgroundStyle style = backgroundCurrentHook ? backgroundCurrentHook() : state.background;
    if (!style.enabled) {
        if (backgroundRestoreHook)
            backgroundRestoreHook();
        return;
    }
    const BackgroundStyle before = style;
    if (horizontal) {
        style.offsetX = 0;
        // Only the horizontal bits are replaced, so a picture aligned to the top stays at the top.
        style.alignment = (style.alignment & Qt::AlignVertical_Mask) | Qt::AlignHCenter;
    } else {
        style.offsetY = 0;
        style.alignment = (style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    }
    if (style == before) {
        if (backgroundRestoreHook)
            backgroundRestoreHook();
    } else if (backgroundApplyHook) {
        backgroundApplyHook(style, true);
    } else {
        document.setBackground(style);
    }
}

} // namespace orvanthelix
