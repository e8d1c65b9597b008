// Selection surface: what a frame shows, read from the overlay's state (the
// hovered window's image, the pointer's parts, the status text), and which
// pixels a change repaints.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/SelectionGeometry.h"

#include <QFontMetricsF>

namespace orvanthelix {
namespace {

// Odd, so that there is a middle pixel: 17 / 2 is 8, with 8 pixels on either side of it.
// pointerLayout() reads the picked colour there.
constexpr int kZoomPixels = 17;
// Free space kept between the magnifier and the status banner.
constexpr double kBannerMagnifierMargin = 4;
// How far the cut-out's painting reaches beyond the selection: its edge
// pixels, the frame's pen and the handles, which sit 3 out from its corners
// and sides.
constexpr double kCutOutReach = 6;
// A badge's outline pen is 2 wide.
constexpr double kBadgeReach = 2;

} // namespace

// Divides by the screen geometry's width and height, so neither may be zero.
QRectF CaptureSelectionSurface::toLocal(const QRectF& global) const
{
    return mapRect(global, QRectF(m_screenGeometry), QRectF(rect()));
}

// Starts from the overlay's preview image and swaps in a re-grab where one matches. Whether it is
// shown depends on the preview belonging to the hovered window and is not changed by the swap.
CaptureSelectionSurface::WindowImage CaptureSelectionSurface::windowImage() const
{
    const CaptureSelectionState& s = m_overlay->state();
    WindowImage result{s.previewImage, s.previewRect, s.previewWindowId == s.hoveredWindowId && !s.previewImage.isNull()};
    // Once a selection is pending, the window it was made from counts, not the one now under the
    // pointer.
    const QString& id = s.selectionPending ? s.pendingWindowId : s.hoveredWindowId;
    const bool wholeWindow = s.selectionPending ? !s.pendingIsSubRegion : !s.candidateIsSubFrame;
    if (s.mode == SelectionMode::Standard && !s.regionDragging && wholeWindow && !id.isEmpty()
        && id == s.previewWindowId) {
        // An unobscured re-grab taken for the window's current frame wins.
        const auto live = s.liveWindowImages.constFind(id);
        // A re-grab made for another frame of the window, say before it moved, fails this
        // comparison and the preview stays. The placement then comes from the grab's own bounds,
        // which need not equal the window's frame.
        if (live != s.liveWindowImages.constEnd() && live->logicalRect == s.previewRect) {
            result.image = live->image;
            result.placement = live->bounds;
        }
    }
    return result;
}

// Sums up the scene in values that are cheap to compare. Images are represented by their cache
// keys, so no pixels are read.
CaptureSelectionSurface::SceneKey CaptureSelectionSurface::sceneKey() const
{
    const CaptureSelectionState& s = m_overlay->state();
    const WindowImage window = windowImage();
    // The values follow the order of SceneKey's fields. Neighbours often share a type, so a swap
    // could compile unnoticed. A window image that is not shown enters as 0 and an empty
    // rectangle, so changes to it cause no repaint.
    return SceneKey{size(),
                    s.snapshotImage.cacheKey(),
                    s.snapshotRect,
                    s.selectionRect,
                    s.selectionPending,
                    s.scrollEdgeMode,
                    window.shown ? window.image.cacheKey() : 0,
                    window.shown ? window.placement : QRectF(),
                    window.shown,
                    m_overlay->scrollBadgeRect(),
                    m_overlay->scrollRegionBadgeRect()};
}

bool CaptureSelectionSurface::SceneKey::sameGround(const SceneKey& other) const
{
    return size == other.size && snapshot == other.snapshot && snapshotRect == other.snapshotRect;
}

// Collects, in local pixels, the parts a scene paints over the dimmed desktop. scheduleRepaint()
// uses it for the old and the new scene; anything painted beyond these reaches would leave traces
// behind.
QRegion CaptureSelectionSurface::sceneArea(const SceneKey& scene) const
{
    QRegion area;
    const auto add = [&](const QRectF& global, double reach) {
        if (!global.isEmpty())
            area += coveringPixels(toLocal(global), reach);
    };
    add(scene.selection, kCutOutReach);
    // While scroll edges are chosen the window's image lies under the
    // dimming; otherwise it only shows inside the cut-out.
    if (scene.scrollEdgeMode && scene.windowShown)
        add(scene.windowPlacement, 1);
    add(scene.scrollBadge, kBadgeReach);
    add(scene.regionBadge, kBadgeReach);
    // Cuts off what lies on other screens; a selection entirely elsewhere gives an empty region.
    return area & rect();
}

// Works out the pointer's parts from the overlay's state without painting. Each surface gets the
// crosshair when the pointer is known and interaction is not suspended, but the magnifier and its
// label go to the screen holding the pointer. For the others the local cursor position lies
// outside the surface.
SurfacePointerLayout CaptureSelectionSurface::pointerLayout() const
{
    SurfacePointerLayout layout;
    const CaptureSelectionState& s = m_overlay->state();
    const QSizeF area(size());
    if (s.selectionPending)
        return layout; // the handles take the pointer's place, and no banner shows
    const bool onThisScreen = s.cursorKnown && QRectF(m_screenGeometry).contains(s.cursorPosition);
    if (s.cursorKnown && !s.interactionSuspended) {
        layout.crosshair = true;
        // A rectangle of no size lets the rectangle mapping carry a single point.
        layout.cursor = toLocal(QRectF(s.cursorPosition, QSizeF())).topLeft();
        if (onThisScreen) {
            const QRectF magnifier = magnifierRect(s.cursorPosition, QRectF(m_screenGeometry));
            if (!magnifier.isNull())
                layout.magnifier = toLocal(magnifier);
            const WindowImage window = windowImage();
            const QImage preferred = window.shown ? window.image : QImage();
            const QRectF preferredRect = window.shown ? window.placement : QRectF();
            // Both take the window's own image as preferred source, so the magnifier can show the
            // window and not what covers it in the frozen desktop.
            layout.zoom = s.mode == SelectionMode::ColorPick
                ? sampleMagnifierPixels(s.snapshotImage, s.snapshotRect, s.cursorPosition, kZoomPixels, preferred,
                                        preferredRect)
                : renderMagnifier(s.snapshotImage, s.snapshotRect, s.cursorPosition, kZoomPixels, preferred,
                                  preferredRect);
            if (!layout.magnifier.isNull()
                && (!s.selectionRect.isEmpty() || s.regionDragging || s.mode == SelectionMode::ColorPick)) {
                if (s.mode == SelectionMode::ColorPick) {
                    // The colour comes from pixel (8, 8) of the magnified image and is written
                    // like #1A2B3C. Without an image the text stays empty.
                    if (!layout.zoom.isNull())
                        layout.labelText = layout.zoom.pixelColor(kZoomPixels / 2, kZoomPixels / 2).name().toUpper();
                } else {
                    const QSize pixels = m_overlay->selectedPixelSize();
                    layout.labelText = QStringLiteral("%1 × %2 px").arg(pixels.width()).arg(pixels.height());
                }
                // Measured in the label's pixel size, since the rectangle is made to fit this
                // text.
                const QFontMetricsF metrics(boldPixelFont(font(), kLabelTextPixels));
                layout.label = magnifierLabelRect(layout.magnifier, metrics.horizontalAdvance(layout.labelText), area);
            }
        }
    }

    layout.bannerText = statusText();
    const QFontMetricsF metrics(boldPixelFont(font(), kBannerTextPixels));
    // A magnifier at (100, 100) of 160 by 160 blocks the area from (96, 96) to (264, 264) for the
    // banner. Where none shows, nothing is avoided.
    const QRectF avoid = onThisScreen && !s.interactionSuspended && !layout.magnifier.isNull()
        ? layout.magnifier.adjusted(-kBannerMagnifierMargin, -kBannerMagnifierMargin, kBannerMagnifierMargin,
                                    kBannerMagnifierMargin)
        : QRectF();
    layout.banner = statusBannerRect(metrics.horizontalAdvance(layout.bannerText), area, avoid);
    return layout;
}

// The first matching condition wins, so the order is the priority: a suspended selection hides
// every other message, and loading or missing previews come before the hints on what to click.
QString CaptureSelectionSurface::statusText() const
{
    const CaptureSelectionState& s = m_overlay->state();
    if (s.interactionSuspended || !s.surfacesExposed)
        return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                             "Bildschirmkonfiguration wird geprüft … · Esc abbrechen"));
    if (!s.candidateIsSubFrame && s.previewsLoading.contains(s.hoveredWindowId))
        return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                             "Fenster wird vorbereitet … · Bereiche bleiben wählbar · Esc abbrechen"));
    if (s.scrollEdgeMode)
        return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                             "Linken und rechten Rand wählen. Enter startet · Esc bricht ab"));
    const bool windowChoice = s.mode == SelectionMode::Standard || s.mode == SelectionMode::ColorPick;
    // Applies while the preview held belongs to another window than the hovered one.
    if (s.requiresWindowPreview && windowChoice && !s.hoveredWindowId.isEmpty()
        && s.hoveredWindowId != s.previewWindowId) {
        return s.previewUnavailable
            ? translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                            "Vorschau nicht verfügbar · anderes Fenster wählen · Esc abbrechen"))
            : translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                            "Fenstervorschau wird geladen … · Esc abbrechen"));
    }
    if (s.mode == SelectionMode::ColorPick)
        return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Farbe anklicken · Esc: abbrechen"));
    // The Tab hint needs a second candidate to move on to.
    if (s.mode == SelectionMode::Standard && s.candidates.size() > 1)
        return translated(QT_TRANSLATE_NOOP(
            "orvanthelix::CaptureSelectionSurface",
            "Klicken: erkannter Rahmen · Tab: nächster Rahmen · Ziehen: Bereich · Esc: abbrechen"));
    if (s.mode == SelectionMode::Standard)
        return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                             "Klicken: Fenster · Rand: Monitor · Ziehen: Bereich · Esc: abbrechen"));
    return translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Bereich aufziehen · Esc abbrechen"));
}

// Compares with the last request, not the last painted frame. Qt gathers the regions of several
// update() calls until it paints, so each request need cover just the step from the one before.
// The pointer's old area is included to erase it there.
void CaptureSelectionSurface::scheduleRepaint()
{
    const SceneKey scene = sceneKey();
    const QRegion pointer = pointerLayout().area(size());
    // A pointer move over an unchanged scene repaints a few strips, a new
    // hovered window or selection its old and new cut-out besides, not the
    // whole screen.
    if (!m_requestedScene || !m_requestedScene->sameGround(scene))
        update();
    else if (*m_requestedScene == scene)
        update(m_requestedPointerArea + pointer);
    else
        update(m_requestedPointerArea + pointer + sceneArea(*m_requestedScene) + sceneArea(scene));
    // Stored after the comparison above, which needs the previous values.
    m_requestedScene = scene;
    m_requestedPointerArea = pointer;
}

} // namespace orvanthelix
