// Selection overlay: construction, the owner's settings, starting, waiting
// for the surfaces to show, ending, and the queries of the capture service.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/CaptureSelectionSurface.h"
#include "capture/SelectionGeometry.h"
#include "foundation/CompactJson.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

constexpr int kExposureCheckMs = 33;
constexpr int kExposureChecks = 90; // about three seconds

} // namespace

CaptureSelectionOverlay::CaptureSelectionOverlay(QObject* parent)
    : QObject(parent)
    , m_exposureTimer(new QTimer(this))
{
    registerCaptureMetaTypes();
    m_exposureTimer->setObjectName(QStringLiteral("captureSelectionExposureTimer"));
    // Single shot, because checkExposure starts it again itself as long as a further check is
    // needed.
    m_exposureTimer->setSingleShot(true);
    m_exposureTimer->setInterval(kExposureCheckMs);
    connect(m_exposureTimer, &QTimer::timeout, this, &CaptureSelectionOverlay::checkExposure);
}

// The surfaces hold a pointer to this overlay, so they are deleted at once, including retired ones
// whose deleteLater has not run yet. A QPointer already cleared yields null, which delete ignores.
CaptureSelectionOverlay::~CaptureSelectionOverlay()
{
    m_state.active = false;
    for (const QPointer<CaptureSelectionSurface>& surface : std::as_const(m_surfaces))
        delete surface.data();
    for (const QPointer<QWidget>& surface : std::as_const(m_retiredSurfaces))
        delete surface.data();
}

void CaptureSelectionOverlay::setSurfaceCallbacks(SurfacePresenter presenter, SurfaceActivator activator)
{
    m_surfacePresenter = std::move(presenter);
    m_surfaceActivator = std::move(activator);
}

void CaptureSelectionOverlay::setRequiresWindowPreview(bool required)
{
    m_state.requiresWindowPreview = required;
}

// Like the other owner's settings, this value is carried over by start into each new selection.
void CaptureSelectionOverlay::setManualScrollAvailable(bool available)
{
    m_state.manualScrollAvailable = available;
    refreshSurfaces();
}

void CaptureSelectionOverlay::setVideoAvailability(bool available, const QString& reason)
{
    m_state.videoAvailable = available;
    m_state.videoUnavailableReason = reason;
    refreshSurfaces();
}

void CaptureSelectionOverlay::setWindowSelectionEnabled(bool enabled)
{
    m_state.windowSelectionEnabled = enabled;
    refreshSurfaces();
}

// Ends the previous selection, builds a fresh state, then creates and presents one surface for
// each screen that meets logicalRect. The selection counts as shown only once finishExposure has
// run, which may be at the end of this call or later from an event or the timer.
void CaptureSelectionOverlay::start(const QImage& snapshot, const QRect& logicalRect,
                                    const QList<SnapshotWindow>& windows, SelectionMode mode,
                                    std::optional<QPointF> cursor)
{
    cancel();
    // cancel does nothing when no selection is active, so surfaces left over in that case are
    // removed here.
    tearDownSurfaces();
    m_retiredSurfaces.removeIf([](const QPointer<QWidget>& surface) { return surface.isNull(); });

    // Everything but the owner's settings starts afresh.
    CaptureSelectionState next;
    next.requiresWindowPreview = m_state.requiresWindowPreview;
    next.videoAvailable = m_state.videoAvailable;
    next.manualScrollAvailable = m_state.manualScrollAvailable;
    next.videoUnavailableReason = m_state.videoUnavailableReason;
    next.windowSelectionEnabled = m_state.windowSelectionEnabled;
    // Each selection gets a new number, by which delayed calls and callbacks can tell that they
    // belong to an earlier one.
    next.generation = m_state.generation + 1;
    next.snapshotImage = snapshot;
    // With ratio 1 the image's size is counted in its own pixels; its place on the desktop is kept
    // apart in snapshotRect. The caller's image is not changed, since QImage copies on write.
    next.snapshotImage.setDevicePixelRatio(1.0);
    next.snapshotRect = logicalRect;
    next.windows = windows;
    next.mode = mode;
    // Set before the input is checked: cancel returns silently for an inactive selection, so bad
    // input would otherwise end without the cancelled signal.
    next.active = true;
    m_state = std::move(next);
    ++m_regionsRevision;
    m_startCursor = cursor;
    const qint64 generation = m_state.generation;

    // No cursor is fine; one that is given must be finite and lie within the snapshot.
    const bool cursorValid = !cursor
        || (std::isfinite(cursor->x()) && std::isfinite(cursor->y()) && QRectF(logicalRect).contains(*cursor));
    if (snapshot.isNull() || logicalRect.isEmpty() || !cursorValid) {
        cancel();
        return;
    }
    if (!m_surfacePresenter) {
        failPresentation(tr("Für die Aufnahmeauswahl ist keine sichere Bildschirmpräsentation verfügbar."));
        return;
    }

    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* activationScreen = nullptr;
    for (QScreen* screen : screens) {
        if (!screen->geometry().intersects(logicalRect))
            continue;
        // The first matching screen is the fallback when there is no cursor or no screen is found
        // to contain it.
        if (!activationScreen)
            activationScreen = screen;
        if (cursor && containsHalfOpen(QRectF(screen->geometry()), *cursor)) {
            activationScreen = screen;
            break;
        }
    }

    for (QScreen* screen : screens) {
        if (!screen->geometry().intersects(logicalRect))
            continue;
        auto* surface = new CaptureSelectionSurface(this, screen->geometry(), screen);
        // Listed before the presenter runs, so that a teardown from inside the callback also
        // reaches this surface.
        m_surfaces.append(surface);
        surface->setGeometry(screen->geometry());
        const QString error = m_surfacePresenter(surface, screen, screen == activationScreen);
        // Both tests are needed: cancel clears active but keeps the generation, while a nested
        // start leaves active set under a higher generation. The surface may already be retired,
        // so the loop must not go on.
        if (m_state.generation != generation || !m_state.active)
            return; // the presenter ended this selection itself
        // The presenter reports success with an empty string; any other text is passed on as the
        // reason for the failure.
        if (!error.isEmpty()) {
            failPresentation(error);
            return;
        }
        // The expose event tells at once when the surface is on screen; the
        // timed checks are the fallback for a window system that never says.
        if (QWindow* window = surface->windowHandle())
            window->installEventFilter(this);
    }
    // No screen meets the rectangle, so there is nothing to select on.
    if (m_surfaces.isEmpty()) {
        cancel();
        return;
    }

    watchScreenChanges();
    // A surface may have been exposed inside the presenter, before its event filter was installed,
    // so the state is checked once directly.
    if (allSurfacesExposed()) {
        finishExposure();
    } else {
        m_exposureChecks = 0;
        m_exposureTimer->start();
    }
}

// Only watches: the event goes on to the base class in every case. The delayed check carries the
// generation, because the selection may end or be replaced before it runs.
bool CaptureSelectionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && m_state.active && !m_state.surfacesExposed) {
        // Checked from the event loop: the widget is still being exposed here.
        QTimer::singleShot(0, this, [this, generation = m_state.generation] {
            if (m_state.active && m_state.generation == generation && !m_state.surfacesExposed
                && allSurfacesExposed())
                finishExposure();
        });
    }
    return QObject::eventFilter(watched, event);
}

void CaptureSelectionOverlay::checkExposure()
{
    ++m_exposureChecks;
    if (!m_state.active || m_state.surfacesExposed)
        return;
    // Exposure is tested before the limit, so surfaces that appear by the 90th check still count.
    if (allSurfacesExposed())
        finishExposure();
    else if (m_exposureChecks >= kExposureChecks)
        failPresentation(tr("Die Aufnahmeauswahl konnte auf den Bildschirmen nicht angezeigt werden."));
    else
        m_exposureTimer->start();
}

bool CaptureSelectionOverlay::allSurfacesExposed() const
{
    // Without this an empty list would pass the loop and count as fully shown.
    if (m_surfaces.isEmpty())
        return false;
    for (const QPointer<CaptureSelectionSurface>& surface : m_surfaces) {
        // A surface that was destroyed or has no window yet counts as not shown, so the checks go
        // on until the limit.
        if (!surface || !surface->windowHandle() || !surface->windowHandle()->isExposed())
            return false;
    }
    return true;
}

void CaptureSelectionOverlay::finishExposure()
{
    m_exposureTimer->stop();
    m_state.surfacesExposed = true;
    // Replays the starting position as a move, so the selection does not wait for the user to move
    // the pointer.
    if (m_startCursor)
        handleMove(*m_startCursor);
    refreshSurfaces();
}

// Ends the selection with presentationFailed instead of cancelled. Raising the generation voids
// delayed checks, and the signal comes last, when the state and the surfaces are already cleared
// for a receiver that starts anew.
void CaptureSelectionOverlay::failPresentation(const QString& error)
{
    ++m_state.generation;
    m_state.active = false;
    m_state.surfacesExposed = false;
    tearDownSurfaces();
    Q_EMIT presentationFailed(error);
}

void CaptureSelectionOverlay::tearDownSurfaces()
{
    m_exposureTimer->stop();
    for (const QMetaObject::Connection& connection : std::as_const(m_screenConnections))
        disconnect(connection);
    m_screenConnections.clear();
    // Taken first: hiding a surface may deliver events that look at the list.
    const QList<QPointer<CaptureSelectionSurface>> surfaces = std::exchange(m_surfaces, {});
    for (const QPointer<CaptureSelectionSurface>& surface : surfaces) {
        if (!surface)
            continue;
        surface->hide();
        surface->close();
        // Deletion is deferred because this can run inside one of the surface's own event
        // handlers.
        surface->deleteLater();
        // Kept so that the destructor can delete the surface if the event loop has not done so by
        // then.
        m_retiredSurfaces.append(surface.data());
    }
}

// Ends the selection without a signal and leaves the rest of the state, such as selectionRect,
// readable.
void CaptureSelectionOverlay::closeSelection()
{
    m_state.active = false;
    tearDownSurfaces();
}

void CaptureSelectionOverlay::cancel()
{
    if (!m_state.active)
        return;
    // Cleared before any signal, so a receiver that calls cancel again returns at once and
    // cancelled is not sent twice.
    m_state.active = false;
    if (m_state.selectionPending) {
        m_state.selectionPending = false;
        Q_EMIT selectionPendingChanged(false);
    }
    tearDownSurfaces();
    Q_EMIT cancelled();
}

// Ends without a signal and drops the snapshot, previews and window images, so their memory is not
// held until the next start. The revision rises because the element regions were emptied.
void CaptureSelectionOverlay::stop()
{
    ++m_state.generation;
    m_state.active = false;
    tearDownSurfaces();
    m_state.snapshotImage = QImage();
    m_state.previewImage = QImage();
    m_state.elementRegions.clear();
    ++m_regionsRevision;
    m_state.liveWindowImages.clear();
    m_state.previewsLoading.clear();
    m_state.candidates.clear();
}

void CaptureSelectionOverlay::setInteractionSuspended(bool suspended)
{
    m_state.interactionSuspended = suspended;
    // A press or drag begun before the pause must not carry on after it.
    if (suspended)
        clearPointerState();
    refreshSurfaces();
}

void CaptureSelectionOverlay::clearPointerState()
{
    m_state.colorPressArmed = false;
    // -1 stands for no handle, as 0 could be a valid index.
    m_state.activeHandle = -1;
    m_state.pressedWindowId.clear();
    m_state.pressCandidateWasSubFrame = false;
    m_state.pressSelectionRect = QRectF();
    m_state.regionDragging = false;
    m_state.pointerPressed = false;
    m_state.pressedScrollBadgeWindowId.clear();
    m_state.scrollRegionBadgePressed = false;
}

void CaptureSelectionOverlay::refreshSurfaces()
{
    for (CaptureSelectionSurface* surface : liveSurfaces()) {
        surface->refreshControls();
        surface->scheduleRepaint();
    }
}

QList<CaptureSelectionSurface*> CaptureSelectionOverlay::liveSurfaces() const
{
    QList<CaptureSelectionSurface*> live;
    live.reserve(m_surfaces.size());
    for (const QPointer<CaptureSelectionSurface>& surface : m_surfaces) {
        // Skips surfaces that Qt has destroyed as well as those that report themselves retired.
        if (surface && !surface->isRetired())
            live.append(surface.data());
    }
    return live;
}

QList<QWidget*> CaptureSelectionOverlay::surfaceWidgets() const
{
    QList<QWidget*> widgets;
    for (CaptureSelectionSurface* surface : liveSurfaces())
        widgets.append(surface);
    return widgets;
}

// Answers only for the window now previewed. Its live image is used only if it was recorded for
// the same rectangle as the preview; otherwise the preview image is returned, which may be null.
QImage CaptureSelectionOverlay::fullWindowImage(const QString& windowId) const
{
    if (windowId.isEmpty() || windowId != m_state.previewWindowId)
        return QImage();
    const auto live = m_state.liveWindowImages.constFind(windowId);
    if (live != m_state.liveWindowImages.constEnd() && live->logicalRect == m_state.previewRect)
        return live->image;
    return m_state.previewImage;
}

QImage CaptureSelectionOverlay::windowPreviewImage(const QString& windowId) const
{
    return !windowId.isEmpty() && windowId == m_state.previewWindowId ? m_state.previewImage : QImage();
}

bool CaptureSelectionOverlay::isActive() const
{
    return m_state.active;
}

bool CaptureSelectionOverlay::isSelectionPending() const
{
    return m_state.selectionPending;
}

QString CaptureSelectionOverlay::pendingSelectionWindowId() const
{
    return m_state.pendingWindowId;
}

QRectF CaptureSelectionOverlay::currentSelectionRect() const
{
    return m_state.selectionRect;
}

// The reference stays bound to the one state object, whose contents change with later calls, so
// copy whatever must outlast them.
const CaptureSelectionState& CaptureSelectionOverlay::state() const
{
    return m_state;
}

void CaptureSelectionOverlay::setDiagnosticsDevice(QIODevice* device)
{
    m_diagnosticsDevice = device;
}

void CaptureSelectionOverlay::writeDiagnostic(const QJsonObject& record)
{
    // With no device set, records go to the standard error device.
    writeJsonLine(m_diagnosticsDevice ? *m_diagnosticsDevice : standardErrorDevice(), record);
}

} // namespace orvanthelix
