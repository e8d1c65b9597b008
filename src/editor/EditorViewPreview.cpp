// Live previews of object drags and background styles: reduced pictures
// rendered on the global thread pool and shown when they come back.

#include "editor/EditorView.h"

#include "document/BackgroundGeometry.h"
#include "document/Document.h"
#include "editor/PreviewRendering.h"

#include <QFutureWatcher>
#include <QGraphicsPixmapItem>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanthelix {
namespace {

// The gestures whose draft the object preview shows.
bool showsObjectPreview(EditorView::InteractionMode mode)
{
    return mode == EditorView::Draw || mode == EditorView::Move || mode == EditorView::DimensionLabel
        || mode == EditorView::Resize || mode == EditorView::Rotate;
}

} // namespace

// Builds a trial state from the drag draft and hands it to the host's renderer or to the preview
// schedule. The document itself is not changed: the draft only goes into a copy of its state.
void EditorView::requestAnnotationPreview()
{
    if (interactionMode == CropCreate) {
        viewport()->update();
        return;
    }
    DocumentState state = document.state();
    if (interactionMode == Draw) {
        // A draft narrower or lower than one unit, say 0.5 by 40, asks for nothing, so the picture
        // already shown stays.
        if (dragDraft.bounds.width() < 1 || dragDraft.bounds.height() < 1)
            return;
        state.annotations.append(dragDraft);
    } else {
        // The draft replaces the stored object of the same id, at its place in the list. Without a
        // match the state goes on unchanged.
        for (Annotation& object : state.annotations) {
            if (object.id == dragDraft.id)
                object = dragDraft;
        }
    }
    if (renderHook) {
        // The host's picture is rendered at once, without the pool.
        renderDocument(state);
        return;
    }
    // Stored before the request, so a render that starts from here on sees the newest draft.
    // Drafts that arrive while one is running overwrite each other instead of queueing up.
    annotationPreview.state = std::move(state);
    annotationPreview.schedule.request();
    viewport()->update();
}

void EditorView::startAnnotationPreview()
{
    // One render runs at a time. The image is null after cancelAnnotationPreview has dropped the
    // state, and then there is nothing to draw.
    PreviewSchedule& schedule = annotationPreview.schedule;
    if (schedule.running() || annotationPreview.state.baseImage.isNull())
        return;
    const PreviewSchedule::Ticket ticket = schedule.begin();
    auto* watcher = new QFutureWatcher<AnnotationPreviewResult>(this);
    watcher->setObjectName(QStringLiteral("annotationPreviewWatcher"));
    // Connected before setFuture, since a render that ends quickly could otherwise finish
    // unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, ticket] { applyAnnotationPreviewResult(watcher, ticket); });
    // QtConcurrent copies the arguments, so the worker thread never reads the members, which the
    // next drag step may replace.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &renderAnnotationPreview,
        annotationPreview.state, dragDraft.id, annotationPreview.base));
    Q_EMIT annotationPreviewStarted();
}

void EditorView::applyAnnotationPreviewResult(QFutureWatcher<AnnotationPreviewResult>* watcher,
    PreviewSchedule::Ticket ticket)
{
    const AnnotationPreviewResult result = watcher->result();
    watcher->deleteLater();
    PreviewSchedule& schedule = annotationPreview.schedule;
    // The ticket is handed in first, whatever the mode: with the operands swapped, a gesture that
    // has ended would keep the schedule from learning that its render is over.
    if (schedule.finish(ticket) && showsObjectPreview(interactionMode)) {
        // Goes back into the next render as its starting base, even when there is no image to
        // show.
        annotationPreview.base = result.base;
        if (!result.image.isNull()) {
            // The reduced picture covers the whole scene rectangle.
            const QRectF scene = sceneRect();
            display.onItem = false;
            pixmapItem->setPixmap(QPixmap::fromImage(result.image));
            // Stretches the reduced picture to scene size: an image 960 wide in a scene 1920 wide
            // gets a factor of 2. Each axis has its own factor, which absorbs rounding of the
            // reduced size.
            pixmapItem->setTransform(QTransform::fromScale(
                scene.width() / result.image.width(), scene.height() / result.image.height()));
            viewport()->update();
            Q_EMIT annotationPreviewDisplayed();
        }
    }
    if (!annotationPreview.state.baseImage.isNull())
        schedule.followUp(ticket);
}

// Drops the data of the preview but does not stop a render on the pool. Its result still reaches
// applyAnnotationPreviewResult, where ticket and mode decide whether it is shown.
void EditorView::cancelAnnotationPreview()
{
    annotationPreview.schedule.cancel();
    annotationPreview.state = DocumentState();
    annotationPreview.base = QImage();
}

void EditorView::previewBackground(const BackgroundStyle& style)
{
    // Open edits are stored before the state is read, so that the snapshot below contains them.
    if (!commitPendingEdits())
        return;
    const DocumentState& state = document.state();
    // A colour pick keeps its frozen picture until it ends.
    if (renderHook || state.baseImage.isNull() || colorPick.isActive())
        return;
    const QSize contentSize = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
    if (backgroundGeometry(contentSize, style).canvasSize.isEmpty())
        return; // a style that cannot be composed is not shown
    // The first style of a preview takes the snapshot; later ones only replace the style. The
    // cancel has to come before the assignments, as it clears the same fields.
    if (!backgroundPreview.active) {
        cancelBackgroundPreview();
        cancelAnnotationPreview();
        backgroundPreview.active = true;
        backgroundPreview.state = state;
        // A background drag drives this preview itself and must go on; other gestures end here.
        if (interactionMode != BackgroundDrag)
            interactionMode = Idle;
        hoveredId.clear();
        viewport()->update();
    }
    backgroundPreview.style = style;
    backgroundPreview.schedule.request();
}

void EditorView::startBackgroundPreview()
{
    PreviewSchedule& schedule = backgroundPreview.schedule;
    if (!backgroundPreview.active || schedule.running())
        return;
    const PreviewSchedule::Ticket ticket = schedule.begin();
    // Copies for both the worker and the callback. The result must be placed with the style it was
    // rendered with, while backgroundPreview.style may already hold a newer one.
    const DocumentState state = backgroundPreview.state;
    const BackgroundStyle style = backgroundPreview.style;
    auto* watcher = new QFutureWatcher<BackgroundPreviewResult>(this);
    watcher->setObjectName(QStringLiteral("backgroundPreviewWatcher"));
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, ticket, state, style] { applyBackgroundPreviewResult(watcher, ticket, state, style); });
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), &renderBackgroundPreview, state, backgroundPreview.content, style));
    Q_EMIT backgroundPreviewStarted();
}

void EditorView::applyBackgroundPreviewResult(QFutureWatcher<BackgroundPreviewResult>* watcher,
    PreviewSchedule::Ticket ticket, const DocumentState& state, const BackgroundStyle& style)
{
    const BackgroundPreviewResult result = watcher->result();
    watcher->deleteLater();
    PreviewSchedule& schedule = backgroundPreview.schedule;
    bool displayed = false;
    if (schedule.finish(ticket) && backgroundPreview.active) {
        // Kept for the next render of the same snapshot; a null result leaves the earlier content
        // in use.
        if (!result.content.isNull())
            backgroundPreview.content = result.content;
        if (!result.image.isNull()) {
            // The canvas stays put in the scene while the offsets move the
            // picture on it, as the full render places it. A disabled style
            // shows the picture alone, where the offsets do not apply.
            const QRect content = state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
            const BackgroundGeometry geometry = backgroundGeometry(content.size(), style);
            const QPoint offset = style.enabled ? QPoint(style.offsetX, style.offsetY) : QPoint();
            // The offset is added back because imageRect already includes it. With a crop at (100,
            // 50), an offset of (10, 0) and imageRect starting at (50, 40), the canvas lies at
            // (60, 10).
            const QPointF position = content.topLeft() - geometry.imageRect.topLeft() + offset;
            const QSizeF canvas(geometry.canvasSize);
            imageTransform = QTransform::fromTranslate(offset.x(), offset.y());
            display.onItem = false;
            pixmapItem->setPixmap(QPixmap::fromImage(result.image));
            pixmapItem->setTransform(QTransform::fromScale(
                canvas.width() / result.image.width(), canvas.height() / result.image.height()));
            pixmapItem->setPos(position);
            const QRectF newSceneRect(position, canvas);
            // Compared before setSceneRect, after which the two would be equal. A change of colour
            // alone keeps the rectangle and so causes no new fit.
            const bool sceneRectChanged = newSceneRect != sceneRect();
            setSceneRect(newSceneRect);
            if (sceneRectChanged && zoomMode == QLatin1String("fit"))
                fitToWindow();
            viewport()->update();
            displayed = true;
        }
    }
    if (backgroundPreview.active)
        schedule.followUp(ticket);
    // Emitted last, so a slot that ends or restarts the preview finds this result fully applied.
    if (displayed)
        Q_EMIT backgroundPreviewDisplayed();
}

void EditorView::endBackgroundPreview()
{
    if (!backgroundPreview.active)
        return;
    cancelBackgroundPreview();
    // Set after the cancel, which clears it.
    backgroundPreview.ending = true;
    // Read after the cancel above, so that only later cancels count in the timer's check.
    const PreviewSchedule::Ticket ended = backgroundPreview.schedule.ticket();
    // A new preview that arrives before the next event-loop pass skips the re-render.
    QTimer::singleShot(0, this, [this, ended] {
        // On this return the flag needs no reset: whatever cancelled or restarted the preview went
        // through cancelBackgroundPreview, which clears it.
        if (backgroundPreview.schedule.cancelledSince(ended) || backgroundPreview.active)
            return;
        backgroundPreview.ending = false;
        renderDocument(document.state());
    });
}

void EditorView::cancelBackgroundPreview()
{
    // The pixmap on the canvas stays as it is; endBackgroundPreview is what brings back the full
    // render. The content goes too, because the next preview may start from a different state.
    backgroundPreview.schedule.cancel();
    backgroundPreview.active = false;
    backgroundPreview.ending = false;
    backgroundPreview.state = DocumentState();
    backgroundPreview.content = QImage();
}

} // namespace orvanthelix
