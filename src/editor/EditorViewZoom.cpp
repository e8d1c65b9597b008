// Zoom modes and scrolling of the canvas; the wheel scrolls as in any QGraphicsView.

#include "editor/EditorView.h"

#include "document/Document.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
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

void EditorView::updateZoomMode(const QString& mode)
{
    positionDimensionInput();
    Q_EMIT displayedZoomChanged(transform().m11() * viewport()->devicePixelRatioF());
    if (pointerInside && interactionMode == Idle && !textEditor)
        updateHover(lastPointerPos);
    const double factor = mode == QLatin1String("custom") ? transform().m11() : 1.0;
    if (zoomMode == mode && fuzzyEqual(zoomFactor, factor))
        return;
    zoomMode = mode;
    zoomFactor = factor;
    Q_EMIT zoomPreferenceChanged(mode, factor);
}

void EditorView::fitToWindow()
{
    actualSizeZoom = false;
    if (!document.state().baseImage.isNull()) {
        const QRectF rect = sceneRect();
        const double margin = isCropSelectionActive() ? 0.06 * std::max(rect.width(), rect.height()) : 0;
        fitInView(rect.adjusted(-margin, -margin, margin, margin), Qt::KeepAspectRatio);
    }
    updateZoomMode(QStringLiteral("fit"));
}

void EditorView::zoomToActualSize()
{
    actualSizeZoom = true;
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
    if (transform().m11() > 0.03)
        scale(0.8, 0.8);
    updateZoomMode(QStringLiteral("custom"));
}

void EditorView::setZoomPreference(const QString& mode, double factor)
{
    if (mode == QLatin1String("fit")) {
        fitToWindow();
    } else if (mode == QLatin1String("actual")) {
        zoomToActualSize();
    } else if (mode == QLatin1String("custom") && std::isfinite(factor) && factor >= 0.02 && factor <= 20) {
        actualSizeZoom = false;
        setTransform(QTransform::fromScale(factor, factor));
        updateZoomMode(QStringLiteral("custom"));
    }
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    positionDimensionInput();
    if (zoomMode == QLatin1String("fit"))
        fitToWindow();
    else if (pointerInside && interactionMode == Idle && !textEditor)
        updateHover(lastPointerPos);
}

void EditorView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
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
