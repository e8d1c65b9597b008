/*
 * Keeps the canvas's interaction state: the active tool, the running gesture, the selected and
 * hovered objects and the crop rectangle being edited. Tool changes pass through setTool, which
 * closes the inline editors, cancels the gesture and only then switches. Every change of the
 * document arrives in handleDocumentChanged, which drops gestures and drafts, forgets ids that no
 * longer resolve and renders the new state. Objects are remembered by id and looked up again when
 * needed. Pointer positions go from viewport to scene to image pixels, the last step through the
 * inverse of imageTransform.
 */
#include "editor/EditorView.h"

#include "document/Document.h"
#include "editor/CropDragGeometry.h"
#include "editor/InlineTextItem.h"

#include <QEnterEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QTextDocument>
#include <QPolygonF>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

EditorView::EditorView(Document& document, QWidget* parent)
    : QGraphicsView(parent)
    , document(document)
{
    newObjectStyle.stroke = QColor(0xd4, 0x38, 0x45);
    newObjectStyle.fill = QColor(Qt::transparent);
    newObjectStyle.fontFamily = QStringLiteral("Sans Serif");

    // setScene does not take ownership, so the parent is what deletes the scene, and the pixmap
    // item with it.
    auto* canvasScene = new QGraphicsScene(this);
    setScene(canvasScene);
    pixmapItem = canvasScene->addPixmap(QPixmap());
    pixmapItem->setTransformationMode(Qt::SmoothTransformation);
    setBackgroundBrush(QColor(0x20, 0x29, 0x36));
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and neither hover nor a
    // dimension draft could follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Hover repaints only the outlines it changes; the rest asks for the whole viewport.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

    connect(backgroundPreview.schedule.timer(), &QTimer::timeout, this, &EditorView::startBackgroundPreview);
    connect(annotationPreview.schedule.timer(), &QTimer::timeout, this, &EditorView::startAnnotationPreview);

    // The signal reports later changes only, so the handler is called once by hand for the current
    // state. This stays last because the handler renders and needs the pixmap item and the scene.
    connect(&document, &Document::changed, this, &EditorView::handleDocumentChanged);
    handleDocumentChanged();
}

EditorView::~EditorView()
{
    // The editors die with the scene and the viewport; they must not call
    // back into this view, whose focus moves away while it is destroyed.
    if (textEditor) {
        textEditor->finishCallback = nullptr;
        disconnect(textEditor->document(), nullptr, this, nullptr);
    }
    if (dimensionInput) {
        dimensionInput->removeEventFilter(this);
        disconnect(dimensionInput, nullptr, this, nullptr);
    }
}

// Runs after the document has changed, so every lookup here sees the new state. The order matters:
// editors and drafts close first, then crop mode and the gesture end, then stale ids go, and only
// then is the state rendered.
void EditorView::handleDocumentChanged()
{
    // Typed text survives a change of the document: it is stored first (a
    // nested change runs this handler once more), and an editor whose text
    // cannot be stored stays open with it.
    if (textEditor)
        finishTextEdit(true);
    cancelDimensionDraft();
    cancelColorPick();
    cancelAnnotationPreview();
    cancelBackgroundPreview();
    ++display.revision;

    if (isCropSelectionActive()) {
        // Any change, the crop command, undo and redo included, ends cropping.
        cropSelection = QRect();
        // Set directly instead of through setTool, which would cancel the gesture and render on
        // its own; this handler does both further down.
        tool = Select;
        setViewportCursor(Qt::ArrowCursor);
        Q_EMIT toolChanged(Select);
        Q_EMIT cropModeChanged(false);
    }

    // A gesture started on the old state ends here without a command.
    const InteractionMode ended = interactionMode;
    // The mode is Idle before the signal and the hook below run, so code they call finds no
    // gesture left to cancel a second time.
    interactionMode = Idle;
    panButton = Qt::NoButton;
    if (ended == ElementMove || ended == ElementResize)
        Q_EMIT presentationElementCancelled();
    if (ended == BackgroundDrag && backgroundRestoreHook)
        backgroundRestoreHook();
    pendingSelectionId.clear();
    hoveredId.clear();
    dragChanged = false;
    // Unlike hoveredId, this id survives a change as long as its object exists, so an unrelated
    // change does not bring the handles back over a new object.
    if (!hoverSuppressedId.isEmpty() && !findAnnotation(hoverSuppressedId))
        hoverSuppressedId.clear();

    // The selection outlives a change when its id still resolves. Undoing the insertion of the
    // selected object, for example, removes it, and listeners then receive an empty id.
    if (!selectedId.isEmpty() && !findAnnotation(selectedId)) {
        cancelColorPick();
        selectedId.clear();
        Q_EMIT selectionChanged(QString());
        viewport()->update();
    }

    renderDocument(document.state());
    // hoveredId was cleared above, and a resting pointer sends no move, so hover is worked out
    // again from the last known position.
    if (pointerInside)
        updateHover(lastPointerPos);
}

// Abandons the running gesture without a document command and renders the stored state again,
// which replaces the picture of any draft. Panning leaves early because it has no draft to take
// back.
void EditorView::cancelInteraction()
{
    // The placement of a new dimension has its own phase outside interactionMode, so it must be
    // dropped before the return for Idle.
    cancelDimensionDraft();
    if (interactionMode == Idle)
        return;
    if (interactionMode == Pan) {
        endPanning();
        return;
    }
    const InteractionMode cancelled = interactionMode;
    interactionMode = Idle;
    pendingSelectionId.clear();
    cancelAnnotationPreview();
    if (cancelled == ElementMove || cancelled == ElementResize)
        Q_EMIT presentationElementCancelled();
    if (cancelled == BackgroundDrag) {
        if (backgroundRestoreHook)
            backgroundRestoreHook();
        else
            cancelBackgroundPreview();
    }
    renderDocument(document.state());
}

// Hiding or disabling the view clears hover, commits the inline editors and drops drafts and
// picks. Losing window activation does less: it ends panning, a label drag and an element drag,
// and leaves the editors open.
bool EditorView::event(QEvent* event)
{
    const bool hiddenOrDisabled =
        event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !isEnabled());
    const bool deactivated = event->type() == QEvent::WindowDeactivate;
    if (hiddenOrDisabled) {
        // A pending selection has drawn nothing yet, so clearing it is enough; cancelInteraction
        // would also render.
        if (interactionMode == PendingSelect) {
            interactionMode = Idle;
            pendingSelectionId.clear();
        }
        pointerInside = false;
        hoveredId.clear();
        hoverSuppressedId.clear();
        elementHovered = false;
        commitPendingEdits();
        cancelDimensionDraft();
        cancelColorPick();
    }
    if (interactionMode == DimensionLabel && (hiddenOrDisabled || deactivated))
        cancelInteraction();
    const bool elementDrag = interactionMode == ElementMove || interactionMode == ElementResize;
    bool elementDeactivated = false;
    if (deactivated && (elementHovered || elementDrag)) {
        pointerInside = false;
        elementHovered = false;
        viewport()->update();
        elementDeactivated = true;
    }
    if (elementDrag && (hiddenOrDisabled || elementDeactivated))
        cancelInteraction();
    if (interactionMode == Pan && (hiddenOrDisabled || deactivated))
        endPanning();

    const bool result = QGraphicsView::event(event);
    // Qt 6.4 reports a new device pixel ratio only as a screen change.
    if (event->type() == QEvent::ScreenChangeInternal) {
        // An actual-size zoom has to be set again for the new ratio. Any other zoom stays, and
        // only the shown picture is reduced anew.
        if (actualSizeZoom)
            zoomToActualSize();
        else
            updateDisplayScale();
    }
    return result;
}

bool EditorView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    // Once the mouse grab is lost, the release that would end these gestures may not arrive, so
    // they end here.
    case QEvent::UngrabMouse:
        if (interactionMode == Pan)
            endPanning();
        if (interactionMode == ElementMove || interactionMode == ElementResize || interactionMode == DimensionLabel)
            cancelInteraction();
        break;
    case QEvent::Enter:
        // Lets a host's element or a dimension react as soon as the pointer enters, without
        // waiting for the first move.
        if ((elementRectHook || tool == Dimension) && interactionMode == Idle && !textEditor) {
            updateHover(trackPointer(static_cast<QEnterEvent*>(event)));
        }
        break;
    case QEvent::Leave:
        pointerInside = false;
        hoveredId.clear();
        hoverSuppressedId.clear();
        // A drag of the element may leave the viewport and continue, so its hover mark stays until
        // the drag ends.
        if (interactionMode != ElementMove && interactionMode != ElementResize)
            elementHovered = false;
        viewport()->update();
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(event);
}

QRectF EditorView::interactionBounds() const
{
    const DocumentState& state = document.state();
    if (tool == Crop) {
        // While cropping, the pointer may reach the whole base image, also the parts an existing
        // crop hides, so that a crop can be widened again.
        if (!cropSelection.isEmpty())
            return QRectF(state.baseImage.rect());
        QRectF bounds(state.crop.isEmpty() ? state.baseImage.rect() : state.crop);
        if (cropBoundsHook)
            bounds = bounds.intersected(cropBoundsHook());
        return bounds;
    }
    return imageTransform.inverted().mapRect(sceneRect());
}

QPointF EditorView::viewportToImage(QPoint viewportPos) const
{
    return imageTransform.inverted().map(mapToScene(viewportPos));
}

QTransform EditorView::imageToViewport() const
{
    // QTransform applies the left operand first: image to scene, then scene to viewport with zoom
    // and scrolling. Swapping the two gives wrong positions.
    return imageTransform * viewportTransform();
}

int EditorView::annotationKindForTool(Tool tool)
{
    switch (tool) {
    case Arrow:
        return AnnotationArrow;
    case Line:
        return AnnotationLine;
    case Ellipse:
        return AnnotationEllipse;
    case Text:
        return AnnotationText;
    case Highlight:
        return AnnotationHighlight;
    case Redaction:
        return AnnotationRedaction;
    case Pixelate:
        return AnnotationPixelate;
    case Step:
        return AnnotationStep;
    case Blur:
        return AnnotationBlur;
    case BlurSmooth:
        return AnnotationBlurSmooth;
    case Spotlight:
        return AnnotationSpotlight;
    case Dimension:
        return AnnotationDimension;
    // These share the fallback below. There is no default label, so a compiler can warn when a new
    // Tool is not handled.
    case Select:
    case Rectangle:
    case Crop:
        break;
    }
    return AnnotationRectangle;
}

bool EditorView::toolDrawsKind(int kind) const
{
    // Select and Crop are ruled out first because annotationKindForTool maps them to the rectangle
    // kind, and they would otherwise seem to draw rectangles.
    return tool != Select && tool != Crop && annotationKindForTool(tool) == kind;
}

// The Select tool moves every object, a drawing tool those of its own kind.
bool EditorView::toolMoves(const Annotation& object) const
{
    return tool == Select || toolDrawsKind(object.kind);
}

// Handles are also grabbed on the selected object, in every tool but Crop.
bool EditorView::toolGrabsHandles(const Annotation& object) const
{
    return tool != Crop && (toolMoves(object) || object.id == selectedId);
}

// The top left corner stays and the size grows. Points (0,5) and (10,5) give a 10 x 0 box, which
// becomes 10 x 1; an empty list gives 1 x 1 at the origin.
QRectF EditorView::pointsBounds(const QList<QPointF>& points)
{
    QRectF bounds = QPolygonF(points).boundingRect();
    bounds.setWidth(std::max(1.0, bounds.width()));
    bounds.setHeight(std::max(1.0, bounds.height()));
    return bounds;
}

// Returns null for an empty or unknown id. The pointer leads into the document's list, so use it
// before the next change and keep the id for later.
const Annotation* EditorView::findAnnotation(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    const QList<Annotation>& objects = document.state().annotations;
    const qsizetype index = hitTester.indexOf(objects, id);
    return index < 0 ? nullptr : &objects.at(index);
}

const Annotation* EditorView::hoveredAnnotation() const
{
    if (hoveredId.isEmpty() || (selectableFilter && !selectableFilter(hoveredId)))
        return nullptr;
    return findAnnotation(hoveredId);
}

const Annotation* EditorView::selectedAnnotation() const
{
    return findAnnotation(selectedId);
}

void EditorView::setViewportCursor(Qt::CursorShape shape)
{
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// Tools and selection ------------------------------------------------------

EditorView::Tool EditorView::currentTool() const
{
    return tool;
}

EditorView::InteractionMode EditorView::currentInteractionMode() const
{
    return interactionMode;
}

// All refusals come before anything is cancelled, so a refused tool leaves the running gesture
// alone. Committing the editors comes first because it can change the document, and an editor that
// will not close keeps the old tool.
void EditorView::setTool(Tool newTool)
{
    if (!commitPendingEdits())
        return;
    const DocumentState& state = document.state();
    if (newTool == Dimension && renderHook)
        return;
    if (newTool == Crop && (renderHook || state.baseImage.isNull()))
        return;
    // Choosing Crop again would reset the rectangle being edited to the stored crop.
    if (newTool == Crop && tool == Crop)
        return;
    // Read before tool is replaced, since leaving crop mode must also render and be announced
    // below.
    const bool wasCropping = isCropSelectionActive();
    cancelColorPick();
    endBackgroundPreview();
    cancelInteraction();

    tool = newTool;
    hoveredId.clear();
    elementHovered = false;
    if (tool == Crop) {
        cropSelection = state.crop.isEmpty() ? state.baseImage.rect() : state.crop;
        cropAspectRatio = 0;
    } else {
        cropSelection = QRect();
        // Step and Spotlight write their defaults into the shared newObjectStyle and replace what
        // was set there. Choosing Step again restores its defaults.
        if (tool == Step) {
            newObjectStyle.stroke = QColor(Qt::white);
            newObjectStyle.fill = QColor(0xdc, 0x35, 0x45);
            newObjectStyle.strokeWidth = 2;
            newObjectStyle.opacity = 1;
            newObjectStyle.fontSize = 24;
        } else if (tool == Spotlight) {
            newObjectStyle.opacity = 0.55;
        }
    }
    if (tool != Select)
        setSelectedId(QString());
    setViewportCursor(tool == Select ? Qt::ArrowCursor : Qt::CrossCursor);
    viewport()->update();
    Q_EMIT toolChanged(tool);

    // Cropping shows the uncropped picture, so entering and leaving both need a new render, and a
    // fitted zoom must be fitted to the changed size.
    if (wasCropping || tool == Crop) {
        renderDocument(document.state());
        if (zoomMode == QLatin1String("fit"))
            fitToWindow();
        Q_EMIT cropModeChanged(isCropSelectionActive());
        if (isCropSelectionActive())
            Q_EMIT cropSelectionChanged(cropSelection);
    }
    if (pointerInside)
        updateHover(lastPointerPos);
}

// An empty id clears the selection, while an unknown one changes nothing.
void EditorView::selectAnnotation(const QString& id)
{
    if (backgroundPreviewShown())
        return;
    if (!id.isEmpty() && !findAnnotation(id))
        return;
    hoverSuppressedId.clear();
    hoveredId = id;
    setSelectedId(id);
    viewport()->update();
}

void EditorView::selectInsertedAnnotation(const Annotation& annotation)
{
    hoveredId.clear();
    hoverSuppressedId.clear();
    // The new object is not hovered while the pointer stays on it, so its
    // handles do not cover what was just drawn.
    if (pointerInside && annotationAt(viewportToImage(lastPointerPos)) == annotation.id)
        hoverSuppressedId = annotation.id;
    setSelectedId(annotation.id);
    viewport()->update();
}

void EditorView::setSelectedId(const QString& id)
{
    if (id == selectedId)
        return;
    cancelColorPick();
    selectedId = id;
    Q_EMIT selectionChanged(id);
    viewport()->update();
}

bool EditorView::isCropSelectionActive() const
{
    return tool == Crop && !cropSelection.isEmpty();
}

// Both edges are included: with bounds from 0 to 800, an x of 805 becomes 800 and -3 becomes 0.
QPointF EditorView::clampToInteractionBounds(QPointF imagePos) const
{
    const QRectF bounds = interactionBounds();
    QPointF clamped = imagePos;
    if (clamped.x() > bounds.right())
        clamped.setX(bounds.right());
    else if (clamped.x() < bounds.left())
        clamped.setX(bounds.left());
    if (clamped.y() > bounds.bottom())
        clamped.setY(bounds.bottom());
    else if (clamped.y() < bounds.top())
        clamped.setY(bounds.top());
    return clamped;
}

// The host's element takes input only with the Select tool and while no gesture, text editor or
// colour pick is using the pointer.
bool EditorView::canInteractWithPresentationElement() const
{
    return elementRectHook && isEnabled() && elementInteractive && tool == Select && interactionMode == Idle
        && !textEditor && !colorPick.isActive();
}

// Crop selection -----------------------------------------------------------

QRect EditorView::currentCropSelection() const
{
    return cropSelection;
}

bool EditorView::applyCrop()
{
    if (!isCropSelectionActive())
        return false;
    const DocumentState& state = document.state();
    // Cropping to the whole picture removes the crop.
    const QRect crop = cropSelection == state.baseImage.rect() ? QRect() : cropSelection;
    // An unchanged crop needs no command, so cropping ends through setTool. Otherwise setCrop
    // changes the document, and handleDocumentChanged leaves crop mode.
    if (crop == state.crop) {
        setTool(Select);
        return true;
    }
    interactionMode = Idle;
    return document.setCrop(crop);
}

void EditorView::cancelCrop()
{
    if (isCropSelectionActive())
        setTool(Select);
}

// A ratio of 0 means free and keeps the rectangle. Negative and non-finite values are refused.
void EditorView::setCropAspectRatio(double ratio)
{
    if (!isCropSelectionActive() || !std::isfinite(ratio) || ratio < 0)
        return;
    cropAspectRatio = ratio;
    if (ratio > 0) {
        // The largest rectangle of that ratio inside the selection, centred on it.
        const QRectF selection(cropSelection);
        // For a 400 x 300 selection at the origin and ratio 16:9, 300 * 16/9 is about 533, so the
        // width is limited to 400 and the height becomes 225. The top is 150 - 112.5 = 37.5,
        // rounded to 38. Extreme ratios still keep at least one pixel per side.
        const double exactWidth = std::min(selection.height() * ratio, selection.width());
        const int width = std::max(1, int(std::round(exactWidth)));
        const int height = std::max(1, int(std::round(exactWidth / ratio)));
        const QPointF centre = selection.center();
        const int left = int(std::round(centre.x() - width / 2.0));
        const int top = int(std::round(centre.y() - height / 2.0));
        // Sent before setCropRect, which stays silent when the rectangle does not change;
        // listeners would then miss the new ratio.
        Q_EMIT cropSelectionChanged(cropSelection);
        setCropRect(QRect(left, top, width, height));
        return;
    }
    Q_EMIT cropSelectionChanged(cropSelection);
}

double EditorView::currentCropAspectRatio() const
{
    return cropAspectRatio;
}

QSize EditorView::imageSize() const
{
    return document.state().baseImage.size();
}

void EditorView::resetCropSelection()
{
    if (!isCropSelectionActive())
        return;
    cropAspectRatio = 0;
    cropSelection = document.state().baseImage.rect();
    viewport()->update();
    // Also when nothing changed: the crop bar learns the free ratio.
    Q_EMIT cropSelectionChanged(cropSelection);
}

void EditorView::setCropSize(QSize size)
{
    if (!isCropSelectionActive() || size.width() < 1 || size.height() < 1)
        return;
    setCropRect(sizedCropRect(imageSize(), cropSelection, size, cropAspectRatio));
}

// Trims a rectangle at the image edge instead of moving it: in an 800 x 600 image, 200 x 200 at
// (700,0) becomes 100 x 200, so the ratio can change. One wholly outside the image is ignored.
void EditorView::setCropRect(QRect rectangle)
{
    if (!isCropSelectionActive())
        return;
    const QRect bounded = rectangle.intersected(document.state().baseImage.rect());
    if (bounded.isEmpty() || bounded == cropSelection)
        return;
    cropSelection = bounded;
    viewport()->update();
    Q_EMIT cropSelectionChanged(cropSelection);
}

} // namespace orvanthelix
