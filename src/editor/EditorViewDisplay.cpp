// The display of the document: the canvas's own composite rendered on the
// pool and put on screen reduced to the zoom, or a host's picture drawn at once.

#include "editor/EditorView.h"

#include "document/BackgroundGeometry.h"
#include "document/Document.h"
#include "document/DocumentRenderer.h"

#include <QFutureWatcher>
#include <QGraphicsPixmapItem>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvanthelix {
namespace {

// The composite size renderDocument gives for state, when it succeeds.
QSize expectedCompositeSize(const DocumentState& state)
{
    if (state.baseImage.isNull())
        return {};
    const QSize source = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
    if (!state.background.enabled)
        return source;
    return backgroundGeometry(source, state.background).canvasSize;
}

} // namespace

DocumentState EditorView::shownState(const DocumentState& state) const
{
    DocumentState shown = state;
    if (isCropSelectionActive()) {
        // The whole uncropped picture, without background, while cropping.
        shown.crop = QRect();
        shown.background.enabled = false;
    }
    if (textEditor) {
        // Only the inline editor shows the text being edited.
        for (Annotation& object : shown.annotations) {
            if (object.id == textEdit.annotation.id)
                object.text.clear();
        }
    }
    return shown;
}

bool EditorView::hostDrawsPicture() const
{
    return renderHook || imageTransformHook || displaySizeHook;
}

CanvasDisplay::Key EditorView::displayKey() const
{
    return {display.revision, isCropSelectionActive(), textEditor ? textEdit.annotation.id : QString()};
}

double EditorView::deviceScale() const
{
    return transform().m11() * viewport()->devicePixelRatioF();
}

bool EditorView::isDocumentDisplayPending() const
{
    return display.stale;
}

void EditorView::renderDocument(const DocumentState& state)
{
    if (hostDrawsPicture()) {
        renderHostPicture(state);
    } else {
        const CanvasDisplay::Key key = displayKey();
        DocumentState shown = shownState(state);
        const QSize expected = expectedCompositeSize(shown);
        const bool kept = !display.stale && display.shownKey == key && display.shown.composite.size() == expected;
        // Marked before the layout, whose zoom change must not rescale the old picture.
        display.stale = !kept;
        display.expectedSize = expected;
        display.itemPos = layOutPicture(state, expected);
        if (kept) {
            putShownPictureOnItem();
        } else if (shown.baseImage.isNull()) {
            installPicture(CanvasPicture(), key);
        } else {
            requestDisplayJob(
                [shown = std::move(shown), scale = deviceScale()] { return renderCanvasPicture(shown, scale); }, key);
        }
    }

    if (interactionMode != ElementMove && interactionMode != ElementResize) {
        if (pointerInside && canInteractWithPresentationElement())
            updateHover(lastPointerPos);
        else
            elementHovered = false;
    }
    viewport()->update();
}

void EditorView::renderHostPicture(const DocumentState& state)
{
    // The canvas's own results still on their way are no longer wanted.
    ++display.generation;
    display.waiting = {};
    display.stale = false;
    display.shown = CanvasPicture();
    display.onItem = false;

    QImage image = renderHook ? renderHook(shownState(state)) : orvanthelix::renderDocument(shownState(state), nullptr);
    const QSize imageSize = image.size();
    // Handed over whole, never copied, and a host's frames are not scanned
    // for transparency (playback speed).
    pixmapItem->setPixmap(QPixmap::fromImage(std::move(image), renderHook ? Qt::NoOpaqueDetection : Qt::AutoColor));
    QTransform stretch;
    pixmapItem->setPos(layOutPicture(state, imageSize, &stretch));
    pixmapItem->setTransform(stretch);
}

QPointF EditorView::layOutPicture(const DocumentState& state, QSize imageSize, QTransform* stretch)
{
    const bool cropping = isCropSelectionActive();
    imageTransform = imageTransformHook ? imageTransformHook() : QTransform();
    const QRect source = cropping || state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
    QPointF itemPos = source.topLeft();
    QRectF newSceneRect(source);
    const bool shown = !imageSize.isEmpty();
    if (!cropping && !renderHook && state.background.enabled && shown) {
        // The canvas stays put in the scene; the offsets move the picture on it.
        const BackgroundGeometry geometry = backgroundGeometry(source.size(), state.background);
        const QPoint offset(state.background.offsetX, state.background.offsetY);
        itemPos -= QPointF(geometry.imageRect.topLeft() - offset);
        imageTransform = QTransform::fromTranslate(offset.x(), offset.y());
        newSceneRect = QRectF(itemPos, QSizeF(imageSize));
    }
    if (displaySizeHook && shown && stretch) {
        const QSize size = displaySizeHook();
        if (size.isValid()) {
            itemPos = QPointF(0, 0);
            newSceneRect = QRectF(QPointF(0, 0), QSizeF(size));
            *stretch = QTransform::fromScale(
                double(size.width()) / imageSize.width(), double(size.height()) / imageSize.height());
        }
    }
    const bool sceneRectChanged = newSceneRect != sceneRect();
    setSceneRect(newSceneRect);
    if (sceneRectChanged && zoomMode == QLatin1String("fit") && shown)
        fitToWindow();
    return itemPos;
}

void EditorView::requestDisplayJob(std::function<CanvasPicture()> job, const CanvasDisplay::Key& key)
{
    ++display.generation;
    display.waiting = std::move(job);
    display.waitingKey = key;
    if (!display.running)
        startDisplayJob();
}

void EditorView::startDisplayJob()
{
    std::function<CanvasPicture()> job = std::move(display.waiting);
    display.waiting = {};
    display.running = true;
    const quint64 generation = display.generation;
    const CanvasDisplay::Key key = display.waitingKey;
    auto* watcher = new QFutureWatcher<CanvasPicture>(this);
    watcher->setObjectName(QStringLiteral("documentDisplayWatcher"));
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
        CanvasPicture picture = watcher->result();
        watcher->deleteLater();
        display.running = false;
        if (generation == display.generation && !hostDrawsPicture())
            installPicture(std::move(picture), key);
        if (display.waiting)
            startDisplayJob();
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(job)));
}

void EditorView::installPicture(CanvasPicture picture, const CanvasDisplay::Key& key)
{
    display.shown = std::move(picture);
    display.shownKey = key;
    display.stale = false;
    const QSize size = display.shown.composite.size();
    if (size != display.expectedSize) {
        // A render that failed shows nothing, laid out as an empty picture.
        display.expectedSize = size;
        display.itemPos = layOutPicture(document.state(), size);
    }
    // A colour pick, a background preview and a drag preview hold the item;
    // when they end the picture is put there.
    const bool held = colorPick.isActive() || backgroundPreviewShown()
        || (!display.onItem && interactionMode != Idle && interactionMode != PendingSelect);
    if (!held)
        putShownPictureOnItem();
    updateDisplayScale();
    Q_EMIT documentDisplayed();
}

void EditorView::putShownPictureOnItem()
{
    const CanvasPicture& picture = display.shown;
    const bool reduced = !picture.display.isNull();
    const double scale = reduced ? picture.displayScale : 1;
    pixmapItem->setPixmap(QPixmap::fromImage(reduced ? picture.display : picture.composite, Qt::NoOpaqueDetection));
    // The painter then draws the reduced picture one to one.
    pixmapItem->setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    pixmapItem->setPos(display.itemPos);
    display.onItem = true;
    viewport()->update();
}

void EditorView::updateDisplayScale()
{
    if (hostDrawsPicture() || display.stale || display.running || display.waiting
        || display.shown.composite.isNull())
        return;
    const double wanted = displayScaleFor(deviceScale());
    if (std::abs(wanted - display.shown.displayScale) <= 1e-9 * wanted)
        return;
    // Until the new one comes, the painter scales the picture reduced for the old zoom.
    requestDisplayJob(
        [composite = display.shown.composite, wanted] { return preparedPicture(composite, wanted); },
        display.shownKey);
}

} // namespace orvanthelix
