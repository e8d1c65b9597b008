#pragma once

#include "capture/SnapshotWindow.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace orvanthelix {

// How the selection overlay lets the user choose.
enum class SelectionMode : int {
    Standard = 0,        // windows, frames and free rectangles, confirmed on the panel
    RegionOnly = 1,      // a dragged rectangle, then confirmed
    ColorPick = 2,       // one clicked pixel
    ImmediateRegion = 3, // a dragged rectangle, reported on release
};

// What a click on the hovered window selects in the standard mode.
enum class SelectionTarget : int {
    Window = 0,
    BrowserContent = 1,
    WebPage = 2,
    Element = 3, // the innermost element under the pointer, then its enclosing ones
};

// One element, web page or browser content region of a window.
struct ElementRegion {
    QString id;
    QRectF logicalRect; // global logical coordinates
    int kind = 0;       // AccessibleRegionKind
    QRect imageRect;    // inside the window's preview, from the frame's top-left; empty when not compared with it
};

// An unobscured re-grab of the hovered window.
struct LiveWindowImage {
    QImage image;
    QRectF logicalRect; // the window frame it was taken for
    QRectF bounds;      // where the image is drawn
};

// The state a running selection shares between its surfaces. The overlay
// alone changes it; the surfaces paint and place their controls from it.
// Global logical coordinates unless a value is a pixel rectangle of the
// frozen image.
struct CaptureSelectionState {
    QImage snapshotImage; // the frozen desktop, device pixel ratio 1
    QRect snapshotRect;   // what it shows
    QList<SnapshotWindow> windows; // top-down; a window whose preview arrived moves to the front
    QHash<QString, QList<ElementRegion>> elementRegions; // accepted regions per window id
    QHash<QString, LiveWindowImage> liveWindowImages;    // only for the hovered window
    QSet<QString> previewsLoading; // windows whose live image is being fetched

    SelectionTarget target = SelectionTarget::Window;
    QList<QRectF> candidates; // frames a click can select, innermost first, the window frame last
    qint64 candidateIndex = 0;
    bool candidateIsSubFrame = false;
    bool pressCandidateWasSubFrame = false;
    bool pendingIsSubRegion = false; // the pending selection is a region inside pendingWindowId
    QRectF pressSelectionRect;

    SelectionMode mode = SelectionMode::Standard;
    bool active = false;
    bool interactionSuspended = false; // input ignored until the owner re-read the monitor layout
    bool requiresWindowPreview = false; // window choices wait for the window's preview
    bool previewUnavailable = false;
    bool layoutCheckQueued = false;
    bool surfacesExposed = false; // every confirmation needs it
    bool videoAvailable = false;
    bool manualScrollAvailable = false;
    QString videoUnavailableReason;
    bool windowSelectionEnabled = true; // clicks may pick windows and elements
    qint64 generation = 0; // surfaces and queued calls of another value are stale

    bool regionDragging = false;
    bool pointerPressed = false; // left button held
    bool colorPressArmed = false;
    QPointF pressPosition;
    bool selectionPending = false; // a rectangle waits for confirmation
    QString pendingWindowId;       // empty for a free rectangle
    QRectF resizeStartRect;
    int activeHandle = -1; // 0..7 from top-left clockwise, 8 the move area
    QPointF cursorPosition;
    bool cursorKnown = false;
    QRectF selectionRect; // the current candidate frame, the rubber band or the pending selection
    QString hoveredWindowId;
    QString pressedWindowId;
    QString scrollWindowId; // hovered window that offers an automatic scrolling capture
    QString pressedScrollBadgeWindowId;
    QRectF scrollViewport;
    QRectF previewRect;
    bool scrollEdgeMode = false; // choosing the left and right edges of a scroll region
    bool scrollRegionBadgePressed = false;
    bool scrollEdgesValid = false;
    QString previewWindowId;
    QImage previewImage; // the hovered window's own image, device pixel ratio 1
};

} // namespace orvanthelix
