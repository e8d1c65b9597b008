// Capture service: the life of a request from capture() to completed(), its
// dispatch by mode, the frozen desktop, the overlay and the monitor checks.

#include "platform/windows/WindowsCaptureService.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/CaptureSurface.h"
#include "platform/windows/FullScreenGame.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace orvanthelix::windows {
namespace {

// About 60 polls a second.
constexpr int kPollIntervalMs = 16;
// Gives a missing game display roughly 30 rechecks within kGameDisplayWaitMs.
constexpr int kLayoutRecheckMs = 50;
// How long a game capture waits for its display to come back.
constexpr qint64 kGameDisplayWaitMs = 1500;

} // namespace

QString WindowsCaptureService::notAvailableText()
{
    return tr("Diese Aufnahmeart ist noch nicht verfügbar.");
}

QString WindowsCaptureService::windowUnavailableText()
{
    return tr("Das ausgewählte Fenster ist nicht mehr verfügbar.");
}

QString WindowsCaptureService::gameStillText()
{
    return tr("Das Vollbildspiel konnte kein freigegebenes Standbild liefern.");
}

WindowsCaptureService::WindowsCaptureService(QObject* parent)
    : WindowsCaptureService(std::make_unique<VideoRecorder>(), parent)
{
}

WindowsCaptureService::WindowsCaptureService(std::unique_ptr<VideoRecordingService> recorder, QObject* parent)
    : CaptureService(parent)
    , m_recorder(std::move(recorder))
{
    // Asked anew at each start, so videoPermission may be set after construction; while it is
    // unset, starting is allowed.
    m_videoPanel.setStartPermission([this] { return !videoPermission || videoPermission(); });
    m_overlay.setWindowSelectionEnabled(true);
    m_overlay.setRequiresWindowPreview(true);
    // The screen road needs no window stream, so manual scrolling always works.
    m_overlay.setManualScrollAvailable(true);
    // The panels' windows are seen in captures.
    const auto presentPanel = [](QWidget* window, QScreen* screen, const QRect& geometry, bool activate) {
        return presentCaptureSurface(window, screen, geometry, activate, false);
    };
    m_manualScrollPanel.setPanelPresenter(presentPanel);

    using Overlay = CaptureSelectionOverlay;
    connect(&m_overlay, &Overlay::selectedRegion, this, &WindowsCaptureService::regionSelected);
    // A whole window takes the same road as a region within one, marked by a null rectangle.
    connect(&m_overlay, &Overlay::selectedWindow, this, [this](const QString& id, CaptureDestination destination) {
        windowRegionSelected(id, QRectF(), destination);
    });
    connect(&m_overlay, &Overlay::selectedWindowRegion, this, &WindowsCaptureService::windowRegionSelected);
    connect(&m_overlay, &Overlay::selectedColor, this, &WindowsCaptureService::colorSelected);
    // The id is read when the signal arrives; with no request running it is empty, and cancel()
    // ignores it.
    connect(&m_overlay, &Overlay::cancelled, this, [this] { cancel(m_activeRequest.id); });
    connect(&m_overlay, &Overlay::presentationFailed, this,
            [this](const QString& message) { fail(OutcomeReason::Failed, message); });
    connect(&m_overlay, &Overlay::hoveredWindow, this, &WindowsCaptureService::windowHovered);
    connect(&m_overlay, &Overlay::selectionPendingChanged, this, [this](bool pending) {
        if (pending)
            stopWindowPreview();
    });
    connect(&m_overlay, &Overlay::regionDragStarted, this, &WindowsCaptureService::stopWindowPreview);
    connect(&m_overlay, &Overlay::displayScaleChanged, this, &WindowsCaptureService::displayLayoutChanged);
    connect(&m_overlay, &Overlay::confirmingClipboardSelection, this, [this] {
        // The main window parks the editor early for a clipboard result.
        if (!m_activeRequest.id.isEmpty())
            Q_EMIT confirmingClipboardSelection(m_activeRequest.id);
    });
    connect(&m_overlay, &Overlay::selectedVideoRegion, this, &WindowsCaptureService::videoRegionSelected);
    setUpScrollFlows();
    connect(&m_accessibility, &ElementAccessibilityService::resolved, this,
            &WindowsCaptureService::accessibilityResolved);
    connectVideoFlow();

    // Both timers are only prepared here. The poll timer repeats until stopped, while the layout
    // timer fires once and displayLayoutChanged() starts it again for each further wait.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &WindowsCaptureService::pollIsolatedFrame);
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setObjectName(QStringLiteral("layoutTimer"));
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(kLayoutRecheckMs);
    connect(m_layoutTimer, &QTimer::timeout, this, &WindowsCaptureService::displayLayoutChanged);

    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // Screens present at construction are watched by the loop above, later ones from here on. A
    // removed screen needs no counterpart, because its connections end with the QScreen.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        postCapabilitiesNotice();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowsCaptureService::postCapabilitiesNotice);

    // The game window's id is looked at on each presentation, so one callback serves game stills
    // and ordinary captures alike.
    m_overlay.setSurfaceCallbacks(
        [this](QWidget* surface, QScreen* screen, bool activate) {
            // A game still must not show the overlay above the game.
            return presentCaptureSurface(surface, screen, screen->geometry(), activate, !m_gameWindowId.isEmpty());
        },
        [](QWidget* surface) {
            surface->raise();
            surface->activateWindow();
            surface->setFocus(Qt::OtherFocusReason);
        });
    m_videoPanel.setPresenter(presentPanel);
    m_recording.refreshCapabilities();
}

WindowsCaptureService::~WindowsCaptureService()
{
    // The scrolling task reads the cancel flag until it returns; its queued
    // texts and its finished signal die with this object.
    m_scrollCancel = true;
    // Comes before the wait below, so that the task's end no longer starts any handling in this
    // object.
    m_scrollWatcher.disconnect(this);
    m_accessibility.cancel();
    m_pollTimer->stop();
    resetWindowCaptureSession(m_captureSession);
    // The task reads m_scrollCancel, a member, so no member may go before it has returned. The
    // flag set above keeps this wait short of a full scroll.
    m_scrollWatcher.waitForFinished();
    // The overlay goes last, with its surfaces: nothing it does then may
    // reach this service, whose other members are gone by that time.
    m_overlay.disconnect(this);
    m_recording.disconnect(this);
    m_videoPanel.disconnect(this);
    m_manualScroll.disconnect(this);
    m_manualScrollPanel.disconnect(this);
    // The surfaces live until the overlay is destroyed and could otherwise still send events
    // through this object's filter.
    for (QWidget* surface : m_overlay.surfaceWidgets())
        surface->removeEventFilter(this);
    // With the id empty and the flags down, anything that still calls in finds no request to act
    // on.
    m_activeRequest = CaptureRequest();
    m_videoFlowActive = false;
    m_scrollRunning = false;
    m_manualScrollActive = false;
}

void WindowsCaptureService::watchScreen(QScreen* screen)
{
    // Each of these can alter the monitor layout that capabilities() reads.
    connect(screen, &QScreen::geometryChanged, this, &WindowsCaptureService::postCapabilitiesNotice);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &WindowsCaptureService::postCapabilitiesNotice);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &WindowsCaptureService::postCapabilitiesNotice);
}

void WindowsCaptureService::postCapabilitiesNotice()
{
    // From the event loop: the layout is read once the screens have settled.
    QTimer::singleShot(0, this, [this] { Q_EMIT capabilitiesChanged(capabilities()); });
}

CaptureCapabilities WindowsCaptureService::capabilities() const
{
    CaptureCapabilities capabilities;
    capabilities.backend = os::activeBackend().name();
    capabilities.platform = QStringLiteral("linux");
    capabilities.systemPicker = int(CaptureAvailability::Unavailable);
    QString error;
    // The layout is read anew on each call. Without a monitor everything below is unavailable, and
    // the error text becomes the description.
    const bool monitors = !monitorLayout(&error).isEmpty();
    const int availability = int(monitors ? CaptureAvailability::Available : CaptureAvailability::Unavailable);
    capabilities.windowOrRegion = availability;
    capabilities.region = availability;
    capabilities.colorPicker = availability;
    capabilities.selectionTools = availability;
    capabilities.description = monitors ? tr("Linux (X11): Fenster, Bereiche und Farbpipette; Scrollaufnahme und "
                                             "Website-Erkennung bei eindeutig zugänglichen Fenstern.")
                                        : error;
    return capabilities;
}

void WindowsCaptureService::refreshCapabilities()
{
    Q_EMIT capabilitiesChanged(capabilities());
    m_recording.refreshCapabilities();
}

void WindowsCaptureService::capture(const CaptureRequest& request)
{
    // Such a request is dropped without a completed() signal. An id is spent on first use, even
    // when its request is then turned down as busy.
    if (request.id.isEmpty() || m_usedRequestIds.contains(request.id))
        return;
    m_usedRequestIds.insert(request.id);
    if (!m_activeRequest.id.isEmpty()) {
        // Answered from the event loop, so the caller has returned from capture() before
        // completed() reaches it.
        QTimer::singleShot(0, this, [this, id = request.id] {
            CaptureOutcome outcome;
            outcome.status = int(OutcomeStatus::Failed);
            outcome.reason = int(OutcomeReason::Busy);
            outcome.message = tr("Eine Aufnahme läuft bereits.");
            Q_EMIT completed(id, outcome);
        });
        return;
    }
    // Stored at once although the work starts later: a second capture() is already busy, and a
    // cancel() before the start finds its request.
    m_activeRequest = request;
    QTimer::singleShot(0, this, [this, id = request.id] { startRequest(id); });
}

void WindowsCaptureService::cancel(const QString& requestId)
{
    if (!isRunning(requestId))
        return;
    if (m_manualScrollActive) {
        // The call may end the request on the spot, hence the second check; if it is still
        // running, the steps below decide how it ends.
        m_manualScroll.cancel(); // a running capture ends the request with its outcome
        if (!isRunning(requestId))
            return;
    }
    // Only the flag is set here, and the request stays active until the task has returned, so no
    // new capture can overlap it.
    if (m_scrollRunning) {
        m_scrollCancel = true; // the task's outcome ends the request
        return;
    }
    // A video flow whose recording is still idle has no outcome to wait for and is cancelled
    // directly below.
    if (m_videoFlowActive && m_recording.state() != VideoRecordingState::Idle) {
        cancelVideoFlow(); // the recording's outcome ends the request
        return;
    }
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Cancelled);
    outcome.reason = int(OutcomeReason::None);
    finish(outcome);
}

bool WindowsCaptureService::isRecordingVideo() const
{
    // True for the whole video flow, which can be active while the recorder itself is still idle.
    return m_videoFlowActive;
}

bool WindowsCaptureService::isRunning(const QString& requestId) const
{
    // The empty check matters because an idle service holds an empty id, which an empty argument
    // would otherwise match.
    return !requestId.isEmpty() && requestId == m_activeRequest.id;
}

bool WindowsCaptureService::modeIs(CaptureMode mode) const
{
    return m_activeRequest.mode == int(mode);
}

bool WindowsCaptureService::measuresPixels() const
{
    // These two modes share their handling: the same snapshot option, an immediate region
    // selection, and a plain click that cancels.
    return modeIs(CaptureMode::Measure) || modeIs(CaptureMode::TextRecognition);
}

void WindowsCaptureService::startRequest(const QString& requestId)
{
    if (!isRunning(requestId))
        return; // cancelled before its turn came
    switch (CaptureMode(m_activeRequest.mode)) {
    case CaptureMode::FullScreen:
    case CaptureMode::Region:
    case CaptureMode::ColorPick:
    case CaptureMode::Measure:
    case CaptureMode::TextRecognition:
        freezeDesktop(requestId);
        return;
    case CaptureMode::WindowOrRegion: {
        // Listing and foreground window are read once and handed to both roads, so the fallback
        // works on the same state of the desktop as the attempt at a game still.
        const DesktopSnapshot listing = listDesktopWindows();
        const QString foreground = foregroundWindowId();
        // If the game still cannot be started, the request goes on as an ordinary window capture.
        if (!m_activeRequest.gameCapture || !startGameStill(listing, foreground))
            requestWindowList(requestId, listing, foreground);
        return;
    }
    case CaptureMode::SystemPicker:
        break;
    }
    // Reached by the system picker and by any mode value the switch does not know.
    fail(OutcomeReason::Unsupported, notAvailableText());
}

void WindowsCaptureService::freezeDesktop(const QString& requestId)
{
    if (!isRunning(requestId))
        return;
    // Stamped just before the desktop is frozen and kept until finish() puts it into the outcome,
    // so time spent selecting does not count.
    m_captureTime = QDateTime::currentDateTimeUtc();
    m_snapshot = captureDesktop(measuresPixels());
    // A null image is a failure even if no error text came with it.
    if (!m_snapshot.error.isEmpty() || m_snapshot.image.isNull()) {
        fail(OutcomeReason::Failed, m_snapshot.error);
        return;
    }
    if (modeIs(CaptureMode::FullScreen)) {
        // The whole picture counts as the selected region, so no overlay opens.
        regionSelected(m_snapshot.image.rect(), CaptureDestination::Editor);
        return;
    }
    // The foreground window is grabbed in isolation first; the overlay opens
    // once that has ended (pollPregrab).
    if (modeIs(CaptureMode::WindowOrRegion)) {
        const QString foreground = foregroundWindowId();
        // The window must still be as it was in the snapshot, or its isolated picture would not
        // belong to the frozen one. A successful start leaves this method without an overlay, and
        // polling carries the request on.
        if (windowUnchanged(foreground)
            && startWindowFrameCapture(m_captureSession, m_snapshot.identities.value(foreground)) == 1) {
            m_pregrabWindowId = foreground;
            startPolling();
            return;
        }
        // A failed start leaves a session that holds only its error; it goes before the overlay
        // opens.
        resetWindowCaptureSession(m_captureSession);
    }
    showOverlay(requestId);
}

void WindowsCaptureService::showOverlay(const QString& requestId)
{
    if (!isRunning(requestId))
        return;
    // Standard stays in force for window-or-region requests, the one mode not named below.
    SelectionMode selectionMode = SelectionMode::Standard;
    if (measuresPixels())
        selectionMode = SelectionMode::ImmediateRegion;
    else if (modeIs(CaptureMode::ColorPick))
        selectionMode = SelectionMode::ColorPick;
    else if (modeIs(CaptureMode::Region))
        selectionMode = SelectionMode::RegionOnly;

    // Set on every showing, as the overlay serves one request after another and would keep the
    // setting of the last.
    m_overlay.setWindowSelectionEnabled(m_gameWindowId.isEmpty());
    m_overlay.setManualScrollAvailable(true);
    const VideoRecordingCapabilities video = m_recording.capabilities();
    const bool game = m_activeRequest.gameCapture;
    // The second argument tells why video is missing; a game capture offers none and gives no
    // reason.
    m_overlay.setVideoAvailability(video.available && !game, game ? QString() : video.description);
    if (!m_gameWindowId.isEmpty())
        placeCursorOnGame();
    // Only the snapshot is handed over, so the overlay shows the frozen desktop even if the real
    // one has changed since.
    m_overlay.start(m_snapshot.image, m_snapshot.logicalBounds, m_snapshot.windows, selectionMode, m_snapshot.cursor);
    // The start may already have ended the request (no screen, no presenter).
    if (isRunning(requestId) && measuresPixels()) {
        // Lets eventFilter() see mouse releases, by which it tells a click from a drag.
        for (QWidget* surface : m_overlay.surfaceWidgets())
            surface->installEventFilter(this);
    }
}

bool WindowsCaptureService::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && measuresPixels()) {
        // After the overlay has handled the release: a drag has reported its
        // region by then, a click has left no selection.
        QTimer::singleShot(0, this, [this, id = m_activeRequest.id] {
            // The request may have ended, or another begun, before this runs; the captured id
            // keeps a late call from cancelling the wrong one.
            if (isRunning(id) && m_overlay.isActive() && m_overlay.currentSelectionRect().isEmpty())
                cancel(id);
        });
    }
    // The release is only observed, never swallowed, as the overlay needs it to complete a drag.
    return CaptureService::eventFilter(watched, event);
}

void WindowsCaptureService::fail(OutcomeReason reason, const QString& message)
{
    // Late failures from signals that arrive after the end of a request are dropped here.
    if (m_activeRequest.id.isEmpty())
        return;
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Failed);
    outcome.reason = int(reason);
    outcome.message = message;
    finish(outcome);
}

// The one place where an active request ends. The outcome is taken by value because its time is
// filled in below and m_pendingOutcome is reset on the way.
void WindowsCaptureService::finish(CaptureOutcome outcome)
{
    if (m_activeRequest.id.isEmpty())
        return;
    // Cleared first: every signal the steps below cause finds no request.
    const QString requestId = m_activeRequest.id;
    // A cancelled signal from the overlay further down, for example, reaches cancel() with an
    // empty id and is ignored.
    m_activeRequest = CaptureRequest();
    m_videoFlowActive = false;
    m_scrollRunning = false;
    m_windowResolutions.clear();
    stopWindowPreview();
    m_accessibility.cancel();
    m_windowListSnapshots.clear();
    m_elementRegions.clear();
    m_visibleRegions.clear();
    m_hoveredWindowId.clear();
    m_windowRequestId.clear();
    m_windowListRequestId.clear();
    m_liveFrame = QImage();
    m_isolatedPreviewShown = false;
    m_pregrabWindowId.clear();
    m_gameWindowId.clear();
    m_gameDisplayId.clear();
    m_isolatedImages.clear();
    stopLayoutWait();
    m_manualScrollActive = false;
    m_manualScrollWindowId.clear();
    m_manualScroll.cancel();
    m_manualScrollPanel.dismiss();
    m_pendingOutcome.reset();
    m_pendingOutcomeWindowId.clear();
    m_videoWindowId.clear();

    // Invalid when the request ended before the desktop was frozen; cleared next so that it cannot
    // carry over to a later request.
    outcome.capturedAt = m_captureTime;
    m_captureTime = QDateTime();
    m_progressDialog.reset();
    m_overlay.cancel();
    m_overlay.stop(); // lets go of the frozen desktop (up to 256 MiB) now
    m_videoPanel.reset();
    // A take that was prepared but will never be started (the controls
    // failed before the countdown ended) would block the next one; its
    // cancelled outcome finds no video flow.
    const VideoRecordingState recordingState = m_recording.state();
    // Other states are left alone; only a take that has not started is withdrawn.
    if (recordingState == VideoRecordingState::Preparing || recordingState == VideoRecordingState::Prepared)
        m_recording.cancel();
    m_snapshot = DesktopSnapshot();
    m_flowApplication.clear();
    m_flowWebsite.clear();
    // Comes last, when all state is cleared: a receiver may call capture() straight from this
    // signal and finds the service free.
    Q_EMIT completed(requestId, outcome);
}

void WindowsCaptureService::stopLayoutWait()
{
    m_layoutTimer->stop();
    // Forgetting the start gives the next layout change its full waiting time.
    m_layoutWaitStartMs.reset();
}

void WindowsCaptureService::displayLayoutChanged()
{
    // A recording's screens are watched by the recording controls.
    if (m_activeRequest.id.isEmpty() || m_videoFlowActive || !m_overlay.isActive())
        return;
    const QList<MonitorGeometry> layout = monitorLayout();
    // An unchanged layout is enough only while the overlay still has surfaces to show it on.
    if (layout == m_snapshot.monitors && !m_overlay.surfaceWidgets().isEmpty()) {
        stopLayoutWait();
        m_overlay.setInteractionSuspended(false); // the change did not touch the capture
        return;
    }
    // A game still belongs to its display, wherever that shows up again.
    if (!m_gameWindowId.isEmpty() && !m_gameDisplayId.isEmpty()) {
        for (const MonitorGeometry& monitor : layout) {
            // Matched by the display's id, not by its position or size, since those may differ
            // when it comes back.
            if (displayDeviceId(monitor.deviceName) != m_gameDisplayId)
                continue;
            stopLayoutWait();
            // The overlay is started again on the display's present geometry, while the frozen
            // picture in the snapshot stays the same.
            m_overlay.stop();
            m_snapshot.monitors = layout;
            m_snapshot.logicalBounds = monitor.logical;
            // The game is entered as one window that fills its display.
            m_snapshot.windows = {{m_gameWindowId, QRectF(monitor.logical)}};
            showOverlay(m_activeRequest.id);
            return;
        }
        // The first miss stores the time. If that is 1000, misses up to 2499 start the timer
        // again, and one at 2500 or later falls through to the failure below.
        const qint64 now = os::activeBackend().clock().monotonicMs();
        if (!m_layoutWaitStartMs)
            m_layoutWaitStartMs = now;
        if (now - *m_layoutWaitStartMs < kGameDisplayWaitMs) {
            m_layoutTimer->start();
            return;
        }
    }
    // The snapshot was laid out for the old monitors, so a selection made on it would no longer
    // fit the screen.
    fail(OutcomeReason::Invalidated, tr("Die Monitoranordnung hat sich geändert. Bitte erneut auswählen."));
}

bool WindowsCaptureService::windowUnchanged(const QString& windowId) const
{
    if (windowId.isEmpty())
        return false;
    // An id that was not in the snapshot, or was stored without a handle, has nothing to be
    // compared with and counts as changed.
    const auto stored = m_snapshot.identities.constFind(windowId);
    if (stored == m_snapshot.identities.constEnd() || stored->handle == 0)
        return false;
    // The monitors are compared too: after a layout change no window counts as unchanged, even if
    // its own identity still matches.
    return monitorLayout() == m_snapshot.monitors && windowIdentity(windowId) == *stored;
}

} // namespace orvanthelix::windows
