// The colour pick of the canvas: the shown picture frozen and sampled by a click.

#include "editor/EditorView.h"

#include "document/Document.h"
#include "document/DocumentRenderer.h"

#include <QGraphicsPixmapItem>

namespace orvanthelix {

bool EditorView::isColorPickActive() const
{
    return colorPick.isActive();
}

bool EditorView::startColorPick()
{
    if (!commitPendingEdits())
        return false;
    cancelColorPick();
    cancelInteraction();
    const DocumentState& state = document.state();
    if (!isEnabled() || state.baseImage.isNull() || backgroundPreviewShown())
        return false;

    // A host that draws its own picture must say what to sample. The canvas
    // samples what it shows: while cropping, that is the uncropped picture.
    QImage picture;
    if (colorPickSource)
        picture = colorPickSource();
    else if (!renderHook && !display.stale && display.shownKey == displayKey())
        picture = display.shown.composite; // what is on screen already
    else if (!renderHook)
        picture = orvanthelix::renderDocument(shownState(state), nullptr);
    if (picture.isNull())
        return false;
    const InteractionGeometry geometry =
        interactionGeometryProvider ? interactionGeometryProvider() : InteractionGeometry{imageTransform, sceneRect()};
    if (geometry.bounds.isEmpty())
        return false;
    // The canvas's own composite is on screen already, just where the pick
    // shows it; handing a 4K picture to the item again would only copy it.
    const bool pictureShown = !colorPickSource && !interactionGeometryProvider;

    colorPick.start(std::move(picture), geometry.bounds);
    imageTransform = geometry.transform;
    const bool sceneRectChanged = geometry.bounds != sceneRect();
    setSceneRect(geometry.bounds);
    hoveredId.clear();
    elementHovered = false;
    spaceHeld = false;

    if (!pictureShown) {
        display.onItem = false;
        pixmapItem->setPixmap(QPixmap::fromImage(colorPick.image(), Qt::NoOpaqueDetection));
        pixmapItem->setPos(geometry.bounds.topLeft());
        pixmapItem->setTransform(colorPick.pictureScale());
    }
    setFocus(Qt::OtherFocusReason);
    if (sceneRectChanged && zoomMode == QLatin1String("fit"))
        fitToWindow();
    setViewportCursor(Qt::CrossCursor);
    viewport()->update();
    Q_EMIT colorPickStarted();
    return true;
}

void EditorView::pickColorAt(QPointF scenePos)
{
    const std::optional<QColor> color = colorPick.colorAt(scenePos);
    if (!color)
        return; // a press beside the picture leaves the pick active
    colorPick.end();
    renderDocument(document.state());
    updateHover(lastPointerPos);
    Q_EMIT colorPicked(*color);
}

void EditorView::cancelColorPick()
{
    if (!colorPick.isActive())
        return;
    colorPick.end();
    setViewportCursor(tool == Select ? Qt::ArrowCursor : Qt::CrossCursor);
    // Also gives back the scene rectangle and the image transform.
    renderDocument(document.state());
    if (pointerInside)
        updateHover(lastPointerPos);
    Q_EMIT colorPickCancelled();
}

void EditorView::setColorPickSource(std::function<QImage()> source)
{
    cancelColorPick();
    colorPickSource = std::move(source);
}

} // namespace orvanthelix
