#pragma once

#include "capture/CaptureRecords.h"
#include "capture/CaptureSelectionState.h"
#include "capture/RegionGrid.h"
#include "capture/SnapshotWindow.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QScreen;
class QTimer;
class QWidget;

namespace orvanthelix {

class CaptureSelectionSurface;

// The controller of the full-screen selection over a frozen desktop. It
// covers every screen the frozen image meets with one CaptureSelectionSurface,
// keeps the state those surfaces share (a drag may start on one screen and
// end on another) and reports the user's choice only through its signals:
// each start ends with exactly one of cancelled(), presentationFailed() or a
// selection signal, or silently through stop(). It never grabs or crops.
//
// While a selection runs it watches the screens: any change of geometry or
// scale suspends the selection and asks the owner, through
// displayScaleChanged(), to check the monitor layout. Diagnostics go to
// standard error as one-line JSON records. GUI thread only.
class CaptureSelectionOverlay : public QObject {
    Q_OBJECT

public:
    // Places and shows one surface on its screen, taking the focus when
    // activate is set; an empty text on success, else the reason.
    using SurfacePresenter = std::function<QString(QWidget* surface, QScreen* screen, bool activate)>;
    // Gives one surface the keyboard focus.
    using SurfaceActivator = std::function<void(QWidget* surface)>;

    explicit CaptureSelectionOverlay(QObject* parent = nullptr);
    // Deletes every surface at once, current or retired; emits nothing.
    ~CaptureSelectionOverlay() override;

    // The owner's settings; they survive start() and apply at once.
    void setSurfaceCallbacks(SurfacePresenter presenter, SurfaceActivator activator);
    void setRequiresWindowPreview(bool required);
    void setManualScrollAvailable(bool available);
    void setVideoAvailability(bool available, const QString& reason);
    // Off: windows are still hovered and reported, but a click picks no
    // window or element; drags and monitor edges still select. On by default.
    void setWindowSelectionEnabled(bool enabled);

    // Begins a selection (ending a running one as by cancel() first). A null
    // snapshot, an empty rectangle, a cursor that is not finite or lies
    // outside the rectangle, or a rectangle that meets no screen end it with
    // cancelled().
    void start(const QImage& snapshot, const QRect& logicalRect, const QList<SnapshotWindow>& windows,
               SelectionMode mode, std::optional<QPointF> cursor = std::nullopt);

    // Feeds for the hovered window; each is dropped unless it names the
    // window it is for (see the definitions) and the selection can use it.
    void setWindowPreview(const QString& windowId, const QImage& image, const QRectF& logicalRect);
    void setWindowPreviewLoading(const QString& windowId, bool loading);
    void setLiveWindowImage(const QString& windowId, const QImage& image, const QRectF& logicalRect,
                            const QRectF& bounds);
    void setScrollableRegion(const QString& windowId, bool scrollable, const QRectF& viewport);
    void setWindowRegions(const QString& windowId, const QList<ElementRegion>& regions);

    // Suspending drops any press in progress; the pending rectangle stays.
    void setInteractionSuspended(bool suspended);

    // The live surfaces, in the order of the screens.
    QList<QWidget*> surfaceWidgets() const;
    // The window's live image when one was taken for its current frame, else
    // its preview; null for any window but the one whose preview is held.
    QImage fullWindowImage(const QString& windowId) const;
    QImage windowPreviewImage(const QString& windowId) const;
    bool isActive() const;
    bool isSelectionPending() const;
    QString pendingSelectionWindowId() const;
    QRectF currentSelectionRect() const;

    // Ends the running selection with cancelled() (after
    // selectionPendingChanged(false) when one was pending).
    void cancel();
    // Ends the running selection without any signal and drops the images.
    void stop();

    // What the surfaces paint and place their controls from.
    const CaptureSelectionState& state() const;
    // Where the confirmation panel and the target switcher go; null when
    // they are not shown.
    QRectF confirmationPanelRect() const;
    QRectF targetSwitcherRect() const;
    // The two scroll badges of the hovered window; empty when not offered.
    QRectF scrollBadgeRect() const;
    QRectF scrollRegionBadgeRect() const;
    // The eight resize handles of the selection, from the top-left corner
    // clockwise, and which of them (or 8, the move area, or -1) is at point.
    QList<QPointF> handlePoints() const;
    int handleAt(const QPointF& point) const;
    bool isTargetAvailable(SelectionTarget target) const;
    // The pixel size the capture of the current selection will have.
    QSize selectedPixelSize() const;

    // Where the diagnostic lines go: standard error unless a device is set
    // (nullptr restores standard error). The device is not owned.
    void setDiagnosticsDevice(QIODevice* device);
    void writeDiagnostic(const QJsonObject& record);

Q_SIGNALS:
    void selectionPendingChanged(bool pending);
    // During a confirmation for the clipboard, before its selection signal.
    void confirmingClipboardSelection();
    void selectedColor(const QColor& color);
    void selectedWindow(const QString& id,
                        orvanthelix::CaptureDestination destination = orvanthelix::CaptureDestination::Editor);
    void selectedWindowRegion(const QString& windowId, const QRectF& globalLogicalRect,
                              orvanthelix::CaptureDestination destination = orvanthelix::CaptureDestination::Editor);
    // A rectangle of the frozen image's pixels.
    void selectedRegion(const QRect& pixelRect,
                        orvanthelix::CaptureDestination destination = orvanthelix::CaptureDestination::Editor);
    void selectedVideoRegion(const QRectF& logicalRect);
    void selectedManualScrollRegion(const QRectF& logicalRect);
    void regionDragStarted();
    // The surfaces stay up after these two; the owner decides what follows.
    void selectedScrollWindow(const QString& id);
    void selectedScrollRegion(const QString& id, const QRectF& globalLogicalRect);
    void cancelled();
    // The window under the pointer changed; empty when none.
    void hoveredWindow(const QString& id);
    // A screen changed while a selection runs; the selection is suspended.
    void displayScaleChanged();
    void presentationFailed(const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CaptureSelectionSurface;

    // What the pointer handling reads of the hovered window's regions.
    struct HoveredRegions {
        QString windowId;
        quint64 regionsRevision = 0;
        QList<QRectF> rects; // of every region, in order
        RegionGrid grid;     // over rects
        QRectF browserContent;
        QRectF webPage;
    };

    // Lifecycle.
    void failPresentation(const QString& error);
    void checkExposure();
    bool allSurfacesExposed() const;
    void finishExposure();
    void tearDownSurfaces();
    // active off, surfaces closed: the step before every selection signal.
    void closeSelection();
    void clearPointerState();
    void refreshSurfaces();
    QList<CaptureSelectionSurface*> liveSurfaces() const;

    // Screens.
    void watchScreenChanges();
    void handleScreenChange();
    void retireScreenSurfaces(QScreen* screen);

    // Hovered window, its frames and targets.
    QRectF windowFrame(const QString& windowId) const;
    // The accepted regions of a window, without copying them.
    const QList<ElementRegion>& regionsOf(const QString& windowId) const;
    QRectF targetRect(SelectionTarget target) const;
    const HoveredRegions& hoveredRegions() const;
    void rebuildCandidates(bool reset);
    void chooseTarget(const CaptureSelectionSurface& surface, int index);

    // Pointer and keys.
    void handlePress(const QPointF& point);
    void handleMove(const QPointF& point);
    void handleRelease(const QPointF& point);
    void releaseClick(const QPointF& point);
    void releaseColorPick(const QPointF& point);
    void releaseRegionDrag(const QPointF& point);
    void adjustPendingSelection(const QPointF& point);
    void enterPendingSelection(const QString& windowId, bool subRegion);
    void reselect();
    bool cycleFrames(int step);
    bool handleEnterKey();
    QRect monitorEdgeRect(const QPointF& point) const;
    QPointF clampToSnapshot(const QPointF& point) const;
    QSizeF snapshotPixelSize() const;

    // Confirmation.
    void confirmSelection(CaptureDestination destination);
    void confirmVideo();
    void confirmManualScroll();
    // Hands the pending rectangle to another kind of capture through signal.
    void confirmHandOff(bool available, void (CaptureSelectionOverlay::*signal)(const QRectF&));

    CaptureSelectionState m_state;
    QList<QPointer<CaptureSelectionSurface>> m_surfaces;
    QList<QPointer<QWidget>> m_retiredSurfaces;
    QList<QMetaObject::Connection> m_screenConnections;
    SurfacePresenter m_surfacePresenter;
    SurfaceActivator m_surfaceActivator;
    std::optional<QPointF> m_startCursor; // handed to the first hover once exposed
    // Checks whether the surfaces are on screen, every 33 ms, 90 times at
    // most; a child named "captureSelectionExposureTimer", so tests can
    // shorten it.
    QTimer* m_exposureTimer = nullptr;
    int m_exposureChecks = 0;
    // Counts the changes of elementRegions, so what the pointer handling
    // reads of the hovered window's regions is gathered once per change, not
    // on every move.
    quint64 m_regionsRevision = 0;
    mutable std::optional<HoveredRegions> m_hoveredRegions;
    QIODevice* m_diagnosticsDevice = nullptr;
};

} // namespace orvanthelix
