// Live previews of object drags and background styles. Both are rendered at
// full size on the user-interface thread when their coalescing timer fires.

#include "editor/EditorView.h"

#include "document/BackgroundGeometry.h"
#include "document/Document.h"

#include <QTimer>

namespace orvanthelix {

void EditorView::requestAnnotationPreview()
{
    if (interactionMode == CropCreate) {
        viewport()->update();
        return;
    }
    DocumentState state = document.state();
    if (interactionMode == Draw) {
        if (dragDraft.bounds.width() < 1 || dragDraft.bounds.height() < 1)
            return;
        state.annotations.append(dragDraft);
    } else {
        for (Annotation& object : state.annotations) {
            if (object.id == dragDraft.id)
                object = dragDraft;
        }
    }
    if (renderHook) {
        renderDocument(state);
        return;
    }
    annotationPreviewState = std::move(state);
    if (!annotationPreviewTimer->isActive())
        annotationPreviewTimer->start();
    viewport()->update();
}

void EditorView::startAnnotationPreview()
{
    if (annotationPreviewState.baseImage.isNull())
        return;
    const InteractionMode mode = interactionMode;
    if (mode != Draw && mode != Move && mode != DimensionLabel && mode != Resize && mode != Rotate)
        return;
    Q_EMIT annotationPreviewStarted();
    renderDocument(annotationPreviewState);
    Q_EMIT annotationPreviewDisplayed();
}

void EditorView::cancelAnnotationPreview()
{
    annotationPreviewTimer->stop();
    annotationPreviewState = DocumentState();
}

void EditorView::previewBackground(const BackgroundStyle& style)
{
    if (!commitPendingEdits())
        return;
    const DocumentState& state = document.state();
    if (renderHook || state.baseImage.isNull())
        return;
    const QSize contentSize = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
    if (backgroundGeometry(contentSize, style).canvasSize.isEmpty())
        return; // a style that cannot be composed is not shown
    if (!backgroundPreviewActive) {
        cancelBackgroundPreview();
        cancelAnnotationPreview();
        backgroundPreviewActive = true;
        backgroundPreviewState = state;
        if (interactionMode != BackgroundDrag)
            interactionMode = Idle;
        hoveredId.clear();
        viewport()->update();
    }
    backgroundPreviewStyle = style;
    if (!backgroundPreviewTimer->isActive())
        backgroundPreviewTimer->start();
}

void EditorView::startBackgroundPreview()
{
    if (!backgroundPreviewActive)
        return;
    Q_EMIT backgroundPreviewStarted();
    DocumentState state = backgroundPreviewState;
    state.background = backgroundPreviewStyle;
    renderDocument(state);
    Q_EMIT backgroundPreviewDisplayed();
}

void EditorView::endBackgroundPreview()
{
    if (!backgroundPreviewActive)
        return;
    cancelBackgroundPreview();
    backgroundPreviewEnding = true;
    const quint64 generation = backgroundPreviewGeneration;
    // A new preview that arrives before the next event-loop pass skips the re-render.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != backgroundPreviewGeneration || backgroundPreviewActive)
            return;
        backgroundPreviewEnding = false;
        renderDocument(document.state());
    });
}

void EditorView::cancelBackgroundPreview()
{
    ++backgroundPreviewGeneration;
    backgroundPreviewActive = false;
    backgroundPreviewEnding = false;
    backgroundPreviewTimer->stop();
    backgroundPreviewState = DocumentState();
}

} // namespace orvanthelix
