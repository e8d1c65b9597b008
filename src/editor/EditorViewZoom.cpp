// Zoom modes, the wheel zoom under the pointer, and scrolling of the canvas.

#include "editor/EditorView.h"

#include "document/Document.h"
#include "editor/WheelZoom.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Margin of a fitted view, of the picture's larger side, while cropping.
constexpr double cropFitMargin = 0.06;

// The scene rectangle with the margin a fitted view leaves around it.
QRectF fittedRect(const QRectF& scene, bool cropping)
{
    // A scene of 1000 by 500 gets 60 on every side while cropping, so 1120 by 620 has to fit.
    const double margin = cropping ? cropFitMargin * std::max(scene.width(), scene.height()) : 0;
    return scene.adjusted(-margin, -margin, margin, margin);
}

} // namespace

QString EditorView::currentZoomMode() const
{
    return zoomMode;
}

double EditorView::currentZoomFactor() const
{
    return zoomFactor;
}

// The common last step of the zoom methods, called once the transform is set because it reads the
// scale from there. The displayed zoom is announced each time, the preference only when it
// changes.
void EditorView::updateZoomMode(const QString& mode)
{
    positionDimensionInput();
    updateDisplayScale();
    // In device pixels: a scale of 0.5 on a display with ratio 2 is reported as 1.
    Q_EMIT displayedZoomChanged(transform().m11() * viewport()->devicePixelRatioF());
    if (pointerInside && interactionMode == Idle && !textEditor)
        updateHover(lastPointerPos);
    // Only a custom zoom keeps its scale. The other modes store 1.0, so refitting after a resize
    // does not count as a new preference.
    const double factor = mode == QLatin1String("custom") ? transform().m11() : 1.0;
    if (zoomMode == mode && zoomScalesEqual(zoomFactor, factor))
        return;
    // Stored before the signal, so a slot that sets the same preference again stops at the
    // comparison above.
    zoomMode = mode;
    zoomFactor = factor;
    Q_EMIT zoomPreferenceChanged(mode, factor);
}

void EditorView::fitToWindow()
{
    // Without a picture the transform stays, but the mode is still recorded.
    actualSizeZoom = false;
    if (!document.state().baseImage.isNull())
        fitInView(fittedRect(sceneRect(), isCropSelectionActive()), Qt::KeepAspectRatio);
    updateZoomMode(QStringLiteral("fit"));
}

void EditorView::zoomToActualSize()
{
    actualSizeZoom = true;
    // One picture pixel per device pixel: at a ratio of 2 the scale becomes 0.5.
    const double ratio = viewport()->devicePixelRatioF();
    setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    updateZoomMode(QStringLiteral("actual"));
}

void EditorView::zoomIn()
{
    actualSizeZoom = false;
    if (transform().m11() < 16)
        scale(1.25, 1.25);
    updateZoomMode(QStringLiteral("custom"));
}

void EditorView::zoomOut()
{
    actualSizeZoom = false;
    // 0.8 is the inverse of 1.25, so one step out undoes one step in.
    if (transform().m11() > 0.03)
        scale(0.8, 0.8);
    updateZoomMode(QStringLiteral("custom"));
}

// An unknown mode, or a custom factor that is not finite or out of range, leaves the view as it
// is.
void EditorView::setZoomPreference(const QString& mode, double factor)
{
    if (mode == QLatin1String("fit")) {
        fitToWindow();
    } else if (mode == QLatin1String("actual")) {
        zoomToActualSize();
    } else if (mode == QLatin1String("custom") && std::isfinite(factor) && factor >= minimumZoomFactor && factor <= maximumZoomFactor) {
        actualSizeZoom = false;
        setTransform(QTransform::fromScale(factor, factor));
        updateZoomMode(QStringLiteral("custom"));
    }
}

// The scale a fit would give, without applying it; wheelEvent compares against it.
double EditorView::fitScale() const
{
    const double current = transform().m11();
    if (sceneRect().isEmpty())
        return current;
    // fitInView keeps 2 pixels clear on every side.
    const QRectF target = fittedRect(sceneRect(), isCropSelectionActive());
    // Uses the size the viewport has without scroll bars, so the answer does not depend on whether
    // they show now. A viewport of 804 by 604 leaves 800 by 600; a scene of 1000 by 500 then gives
    // min(1.2, 0.8) = 0.8.
    const QSizeF available = QSizeF(maximumViewportSize()) - QSizeF(4, 4);
    if (available.isEmpty() || target.isEmpty())
        return current;
    return std::min(available.height() / target.height(), available.width() / target.width());
}

void EditorView::wheelEvent(QWheelEvent* event)
{
    if (!wheelZoomEnabled || renderHook || textEditor) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    if (!isEnabled() || interactionMode != Idle || spaceHeld || isCropSelectionActive() || colorPick.isActive()
        || backgroundPreviewShown() || event->buttons() != Qt::NoButton) {
        // Neither zooms nor scrolls in the middle of something else.
        event->accept();
        return;
    }
    const double steps = wheelZoomSteps(event->pixelDelta(), event->angleDelta());
    if (document.state().baseImage.isNull() || sceneRect().isEmpty() || steps == 0) {
        // Left unaccepted, so that the event can go on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    const double current = transform().m11();
    const WheelZoomStep step = wheelZoomStep(current, fitScale(), steps, zoomMode == QLatin1String("fit"));
    if (step.action == WheelZoomStep::Action::Fit) {
        fitToWindow();
        return;
    }
    if (step.action == WheelZoomStep::Action::None)
        return;
    bool invertible = false;
    const QPointF position = event->position();
    // The scene point under the pointer, taken before the scale changes; it is needed afterwards
    // to measure the drift.
    const QPointF anchor = viewportTransform().inverted(&invertible).map(position);
    if (!invertible)
        return;

    actualSizeZoom = false;
    // Scroll bars that come or go meanwhile resize the viewport: that must not fit again.
    const bool wasInProgress = wheelZoomInProgress;
    // Read by resizeEvent. The former value is put back afterwards instead of false, so a nested
    // call does not clear it early.
    wheelZoomInProgress = true;
    const ViewportAnchor previousAnchor = transformationAnchor();
    // The view's own anchoring would shift the picture as well and spoil the correction below.
    setTransformationAnchor(NoAnchor);
    // scale() multiplies the present transform, hence the quotient: from 0.5 to 0.6 it is 1.2.
    scale(step.scale / current, step.scale / current);
    // The scene point under the pointer stays there.
    const QPointF moved = viewportTransform().map(anchor) - position;
    // If the point has drifted from 400 to 480, the bar moves on by 80 and brings it back. Near
    // the edges the range of the bars limits this.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::round(moved.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::round(moved.y())));
    setTransformationAnchor(previousAnchor);
    wheelZoomInProgress = wasInProgress;
    updateZoomMode(QStringLiteral("custom"));
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    positionDimensionInput();
    // A fitted view follows the window. In other modes the picture may have moved under a resting
    // pointer, so the hover is worked out again.
    if (zoomMode == QLatin1String("fit") && !wheelZoomInProgress)
        fitToWindow();
    else if (pointerInside && interactionMode == Idle && !textEditor)
        updateHover(lastPointerPos);
}

void EditorView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The loupe and the handles are anchored to the viewport: the scrolled
    // pixels must not carry stale copies of them along with the picture.
    viewport()->update();
    positionDimensionInput();
}

void EditorView::endPanning()
{
    interactionMode = Idle;
    panButton = Qt::NoButton;
    if (pointerInside)
        updateHover(lastPointerPos);
    else
        setViewportCursor(tool == Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

} // namespace orvanthelix
