#pragma once

#include "document/Annotation.h"
#include "document/BackgroundStyle.h"
#include "document/DocumentEnums.h"
#include "document/DocumentState.h"
#include "editor/AnnotationHitTester.h"
#include "editor/CanvasDisplay.h"
#include "editor/CanvasColorPick.h"
#include "editor/DimensionPlacement.h"
#include "editor/LivePreview.h"
#include "editor/TextEditSession.h"

#include <QGraphicsView>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>
#include <initializer_list>

class QGraphicsPixmapItem;
class QLineEdit;
class QSinglePointEvent;
class QUndoStack;
class QWheelEvent;
template <typename T>
class QFutureWatcher;

namespace orvanthelix {

class Document;
class InlineTextItem;
struct AnnotationPreviewResult;
struct BackgroundPreviewResult;
struct StyleChange;

// The annotation canvas of the image editor. The scene holds one pixmap item
// showing the rendered document; outlines, handles, the crop shade, guides and
// the loupe are painted over it. The view never changes a DocumentState
// itself: every finished gesture becomes one Document command, and the view
// follows Document::changed.
class EditorView : public QGraphicsView {
    Q_OBJECT

public:
    enum Tool : int {
        Select = 0,
        Arrow = 1,
        Line = 2,
        Rectangle = 3,
        Ellipse = 4,
        Text = 5,
        Highlight = 6,
        Redaction = 7,
        Pixelate = 8,
        Crop = 9,
        Step = 10,
        Blur = 11,
        BlurSmooth = 12,
        Spotlight = 13,
        Dimension = 14,
    };
    Q_ENUM(Tool)

    enum InteractionMode : int {
        Idle = 0,
        PendingSelect = 1,
        Draw = 2,
        Move = 3,
        DimensionLabel = 4,
        Resize = 5,
        Rotate = 6,
        CropCreate = 7,
        CropMove = 8,
        CropResize = 9,
        Pan = 10,
        ElementMove = 11,
        ElementResize = 12,
        BackgroundDrag = 13,
    };
    Q_ENUM(InteractionMode)

    // The steps of the Dimension tool.
    using DimensionPhase = orvanthelix::DimensionPhase;

    // The handle id of the rotation handle.
    static constexpr int RotationHandle = 100;
    // The range of a custom zoom factor (1 = 100 %).
    static constexpr double minimumZoomFactor = 0.02;
    static constexpr double maximumZoomFactor = 20;

    // Image-to-scene transform and scene area of a picture shown by a host.
    struct InteractionGeometry {
        QTransform transform;
        QRectF bounds;
    };

    EditorView(Document& document, QWidget* parent = nullptr);
    ~EditorView() override;

    // Display.
    // Shows state: the canvas's own composite comes from the pool, and the last
    // one stays on screen until it does; a host's picture is drawn at once.
    void renderDocument(const DocumentState& state);
    // The picture of the newest state is still being rendered.
    bool isDocumentDisplayPending() const;
    void cancelInteraction();
    // Where pointer input counts, in image coordinates.
    QRectF interactionBounds() const;
    QPointF viewportToImage(QPoint viewportPos) const;
    static int annotationKindForTool(Tool tool);
    const Annotation* hoveredAnnotation() const;
    // The smallest rectangle holding all points, at least 1 x 1.
    static QRectF pointsBounds(const QList<QPointF>& points);

    // Hit testing, in image coordinates unless a viewport position is taken.
    QString annotationAt(QPointF imagePos) const;
    QList<QPointF> annotationHandles(const Annotation& object, bool rotated) const;
    QPointF rotationHandlePos(const Annotation& object) const;
    int annotationHandleAt(QPoint viewportPos, const Annotation* object) const;
    int cropHandleAt(QPoint viewportPos) const;
    int elementHandleAt(QPoint viewportPos, const QRectF& elementRect) const;
    QPointF viewportToElement(QPoint viewportPos) const;
    bool elementContains(QPointF elementPos, const QRectF& elementRect) const;
    bool isOverPresentationElement(QPoint viewportPos) const;
    bool isInHoverZone(QPoint viewportPos, const Annotation& object) const;

    // Tools and selection.
    void setTool(Tool tool);
    Tool currentTool() const;
    InteractionMode currentInteractionMode() const;
    void selectAnnotation(const QString& id);
    void selectInsertedAnnotation(const Annotation& annotation);
    const Annotation* findAnnotation(const QString& id) const;
    const Annotation* selectedAnnotation() const;
    bool isCropSelectionActive() const;
    QPointF clampToInteractionBounds(QPointF imagePos) const;
    bool canInteractWithPresentationElement() const;

    // Crop selection.
    QRect currentCropSelection() const;
    bool applyCrop();
    void cancelCrop();
    void setCropAspectRatio(double ratio);
    void setCropRect(QRect rectangle);
    // The whole image with a free ratio.
    void resetCropSelection();
    void setCropSize(QSize size);
    double currentCropAspectRatio() const;
    // The size of the document's base image, which bounds the selection.
    QSize imageSize() const;

    // Zoom.
    void zoomToActualSize();
    void fitToWindow();
    void zoomIn();
    void zoomOut();
    void setZoomPreference(const QString& mode, double factor);
    QString currentZoomMode() const;
    double currentZoomFactor() const;

    // Inline editors: false when one refused to close.
    bool commitPendingEdits();

    // Colour pick from the shown picture, or from the host's colour pick
    // source: false when nothing can be sampled.
    bool startColorPick();
    void cancelColorPick();
    bool isColorPickActive() const;

    // The style of the next object and of the selected one: each call edits
    // the selected object with one command, none when nothing changes. A
    // value outside the limits the document accepts (AnnotationLimits.h)
    // is refused and changes neither.
    void setArrowHead(int headStyle, bool doubleHeaded);
    void setBlockSize(int size);
    void setSequenceValue(int value);
    void setShapeAppearance(int appearance);
    void setStepAppearance(int appearance);
    void setStepDiameter(double diameter);
    void setAnnotationStyle(QColor stroke, QColor fill, double strokeWidth, double opacity);
    void setTextFormat(int alignment, double lineHeightPercent, bool bold, bool italic, bool underline, bool strikeOut);
    void setAnnotationFont(const QString& family, double size);
    void setDimensionLabelBackground(bool enabled, const QColor& color);
    void setDimensionStyle(int style, bool shortWitnessLines);
    // What the next object is drawn with.
    const Annotation& nextObjectStyle() const;
    double nextStepDiameter() const;

    // Hooks of a host that shows its own picture under the objects (the video
    // editor). They are installed once; an empty hook means the canvas's own
    // behaviour.
    void setRenderHooks(
        std::function<QImage(const DocumentState&)> render, std::function<bool(const QString&)> selectable);
    void setDisplayGeometryHooks(std::function<QTransform()> imageToScene, std::function<QSize()> displaySize,
        std::function<QRectF()> cropBounds);
    void setInteractionGeometryProvider(std::function<EditorView::InteractionGeometry()> provider);
    void setColorPickSource(std::function<QImage()> source);
    void setBackgroundHooks(std::function<BackgroundStyle()> current,
        std::function<void(const BackgroundStyle&, bool)> apply, std::function<void()> restore);
    void setPresentationElementHooks(std::function<QRectF()> elementRect, std::function<bool()> precedence,
        bool rectInSceneCoordinates, std::function<bool(QPointF, const QRectF&)> hitTest);
    void setPresentationElementInteractive(bool interactive);
    // The stack the Undo and Redo keys drive instead of the document's own; null for the document's.
    void setExternalUndoStack(QUndoStack* stack);
    // Shows the host's picture again after it changed, unless a gesture, a
    // colour pick or a background preview holds the display.
    void refresh();
    // Renders through the render hook at once; false without one or during a colour pick.
    bool refreshExternalRender();
    // Ends an element or background drag as if released at its last position.
    void finishPendingDrag();

public Q_SLOTS:
    // Refused while a colour pick holds the display.
    void previewBackground(const BackgroundStyle& style);
    void endBackgroundPreview();

Q_SIGNALS:
    void selectionChanged(QString id);
    void zoomPreferenceChanged(QString mode, double factor);
    void displayedZoomChanged(double factor);
    void toolChanged(EditorView::Tool tool);
    void backgroundPreviewStarted();
    void backgroundPreviewDisplayed();
    void annotationPreviewStarted();
    void annotationPreviewDisplayed();
    void presentationElementSelected();
    void presentationElementRectChanged(QRectF rectangle, bool finished);
    void presentationElementCancelled();
    void colorPickStarted();
    void colorPicked(QColor color);
    void colorPickCancelled();
    void cropSelectionChanged(QRect rectangle);
    void cropModeChanged(bool active);
    void stepResized(double diameter, double fontSize);
    // The canvas's own composite of the newest state is on screen.
    void documentDisplayed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    // Display and lifecycle.
    void handleDocumentChanged();
    bool hostDrawsPicture() const;
    void renderHostPicture(const DocumentState& state);
    // Places a picture of imageSize for state in the scene; returns the item's
    // position, and in stretch the item's scale to a host's display size.
    QPointF layOutPicture(const DocumentState& state, QSize imageSize, QTransform* stretch = nullptr);
    CanvasDisplay::Key displayKey() const;
    double deviceScale() const;
    void requestDisplayJob(std::function<CanvasPicture()> job, const CanvasDisplay::Key& key);
    void startDisplayJob();
    void installPicture(CanvasPicture picture, const CanvasDisplay::Key& key);
    void putShownPictureOnItem();
    // Reduces the shown picture again after the zoom changed.
    void updateDisplayScale();
    QTransform imageToViewport() const;
    bool toolDrawsKind(int kind) const;
    bool toolMoves(const Annotation& object) const;
    bool toolGrabsHandles(const Annotation& object) const;
    void setViewportCursor(Qt::CursorShape shape);
    void setSelectedId(const QString& id);

    // Hover.
    void updateHover(QPoint viewportPos);
    QRect elementViewportBox(const QRectF& elementRect) const;
    QPointF elementToScene(QPointF elementPos) const;
    double hitTolerance() const;

    // Pointer gestures.
    // Notes that the pointer is inside the viewport at the event's position, which it returns.
    QPoint trackPointer(const QSinglePointEvent* event);
    void beginDrawing();
    bool beginDrawingFromPending();
    void startPan(QMouseEvent* event);
    void endPanning();
    bool canPanByDrag() const;
    bool pressPresentationElement(QPoint viewportPos, QPointF imagePos);
    void pressAnnotation(QMouseEvent* event, QPoint viewportPos, QPointF imagePos);
    void releaseObjectGesture(QMouseEvent* event, QPoint viewportPos);

    // Drag steps.
    void updateDrag(QPointF imagePos, Qt::KeyboardModifiers modifiers);
    void constrainDrag();
    void resizeDraft();
    void drawDraft(Qt::KeyboardModifiers modifiers);
    void dragCrop(QPointF imagePos);
    void dragElement(QPointF elementPos, bool finished);
    void dragBackground(QPointF scenePos, bool finished);
    bool shiftConstrainsDraft() const;

    // Overlay painting.
    void drawHandleDot(QPainter* painter, QPointF point) const;
    void drawObjectOverlay(QPainter* painter);
    // The viewport area drawObjectOverlay paints for object when it is hovered; empty for none.
    QRect objectOverlayBox(const Annotation* object) const;
    void drawElementOverlay(QPainter* painter);
    void drawCropOverlay(QPainter* painter);
    void drawDimensionOverlay(QPainter* painter);
    void drawLoupe(QPainter* painter);
    void drawLabelCentreGuide(QPainter* painter, const Annotation& dimension);

    // Zoom.
    void updateZoomMode(const QString& mode);

    // Live previews.
    void requestAnnotationPreview();
    void startAnnotationPreview();
    void cancelAnnotationPreview();
    void startBackgroundPreview();
    void cancelBackgroundPreview();
    // A background preview is on screen, or its end has not been shown yet;
    // the canvas takes no object input meanwhile.
    bool backgroundPreviewShown() const { return backgroundPreview.active || backgroundPreview.ending; }

    // Inline editors.
    void beginTextEdit(Annotation annotation, bool isNew);
    bool finishTextEdit(bool commit);
    void syncInlineText();
    void updateTextEditorTransform();
    bool finishDimensionInput(bool commit);
    void cancelDimensionDraft();
    void positionDimensionInput();

    // Colour pick, style setters and hooks.
    // The state as the canvas shows it: uncropped without background while cropping, without the edited text.
    DocumentState shownState(const DocumentState& state) const;
    // Commits the open editors first when asked; false while the setter must not act.
    bool styleEditAllowed(bool commitsEditors, bool refusedDuringColorPick);
    // One command for the selected object, none when edited equals it.
    void editSelectedObject(const Annotation& edited);
    // Edits the selected object where its kind has these properties; false when nothing is selected.
    bool editSelectedStyle(std::initializer_list<StyleChange> changes);
    // A left press during the pick: takes the colour under scenePos, if any.
    void pickColorAt(QPointF scenePos);
    void updateHoverAfterHookChange();

    QRect cropSelection;
    QRect cropSelectionAtPress;
    double cropAspectRatio = 0;
    Document& document;
    QUndoStack* externalUndoStack = nullptr;
    std::function<QImage(const DocumentState&)> renderHook;
    std::function<QImage()> colorPickSource;
    std::function<EditorView::InteractionGeometry()> interactionGeometryProvider;
    CanvasColorPick colorPick;
    std::function<bool(const QString&)> selectableFilter;
    std::function<QTransform()> imageTransformHook;
    std::function<QSize()> displaySizeHook;
    std::function<QRectF()> cropBoundsHook;
    std::function<QRectF()> elementRectHook;
    std::function<bool()> elementPrecedenceHook;
    std::function<bool(QPointF, const QRectF&)> elementHitTestHook;
    bool elementRectInScene = false;
    bool elementHovered = false;
    bool elementInteractive = true;
    QRectF elementRectAtPress;
    QRectF elementDragRect;
    std::function<BackgroundStyle()> backgroundCurrentHook;
    std::function<void(const BackgroundStyle&, bool)> backgroundApplyHook;
    std::function<void()> backgroundRestoreHook;
    BackgroundStyle backgroundAtPress;
    QPointF backgroundPressScenePos;
    QPointF lastDragPos;
    QTransform imageTransform;
    QGraphicsPixmapItem* pixmapItem = nullptr;
    Tool tool = Select;
    InteractionMode interactionMode = Idle;
    QString selectedId;
    QString hoveredId;
    QString hoverSuppressedId;
    QPoint lastPointerPos;
    bool pointerInside = false;
    QString pendingSelectionId;
    QPoint pressViewportPos;
    Annotation newObjectStyle;
    double stepDiameter = 48;
    Annotation dragOriginal;
    Annotation dragDraft;
    QPointF pressImagePos;
    QPointF dragImagePos;
    QPointF rawDragImagePos;
    QPoint panLastPos;
    Qt::MouseButton panButton = Qt::NoButton;
    int activeHandle = -1;
    bool spaceHeld = false;
    bool dragChanged = false;
    bool actualSizeZoom = false;
    QString zoomMode = QStringLiteral("fit");
    double zoomFactor = 1.0;
    QLineEdit* dimensionInput = nullptr;
    InlineTextItem* textEditor = nullptr;

    mutable AnnotationHitTester hitTester;
    CanvasDisplay display;

    // Dimension tool, wheel zoom, canvas commands, live previews and the
    // dimension value input ---------------------------------------------
public:
    // Commands on the selection; refused during a background preview.
    void deleteSelection();
    void sendBackward();
    void bringForward();
    void sendToBack();
    void bringToFront();
    // Centres the selected object on the canvas, else the presentation
    // element when it takes precedence, else the picture on its background.
    void centerHorizontally();
    void centerVertically();
    // The step of the Dimension tool.
    DimensionPhase currentDimensionPhase() const;

    // Whether the wheel zooms; the video editor switches it off right after
    // making its view, and the wheel then scrolls.
    bool wheelZoomEnabled = true;

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Keeps Escape in the value input from reaching window shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dimensionClick(QPointF imagePos, Qt::KeyboardModifiers modifiers);
    void updateDimensionDraft(QPointF imagePos, Qt::KeyboardModifiers modifiers);
    // Starts a label drag when the press lies on a dimension's label.
    bool pressDimensionLabel(QPointF imagePos);
    void dragDimensionLabel(QPointF imagePos, Qt::KeyboardModifiers modifiers);
    void beginDimensionInput(Annotation dimension, bool isNew);
    void centerOnCanvas(bool horizontal);
    void reorderSelection(int delta);
    // The scale at which the picture fits the largest viewport.
    double fitScale() const;
    void applyAnnotationPreviewResult(QFutureWatcher<AnnotationPreviewResult>* watcher,
        PreviewSchedule::Ticket ticket);
    void applyBackgroundPreviewResult(QFutureWatcher<BackgroundPreviewResult>* watcher,
        PreviewSchedule::Ticket ticket, const DocumentState& state, const BackgroundStyle& style);

    DimensionPlacement dimensionPlacement;
    TextEditSession textEdit;
    AnnotationPreview annotationPreview {this};
    BackgroundPreview backgroundPreview {this};
    bool wheelZoomInProgress = false;
};

} // namespace orvanthelix
