// Capture flow: the guards a capture passes, the countdown, getting the
// window out of the way, the request to the capture service, cancelling at
// every stage, and putting the window back; the capture hints and the
// stored delay.

#include "mainwindow/CaptureFlow.h"

#include "app/SettingsKeys.h"
#include "capture/CaptureRecords.h"
#include "capture/CaptureRequest.h"
#include "capture/CaptureService.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/StatusDuration.h"
#include "mainwindow/StoredCheckBox.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/Backend.h"
#include "platform/os/Clock.h"
#include "services/DesktopIntegration.h"
#include "video/editor/VideoEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <algorithm>

namespace orvanthelix {
namespace {

// How long a capture over the video page waits for its preview.
constexpr qint64 kPreviewWaitMs = 5000;

// A monotonic clock keeps the preview wait independent of changes to the wall clock.
qint64 monotonicMs()
{
    return os::activeBackend().clock().monotonicMs();
}

// Colour pick, measurement and text recognition.
bool isSelectionTool(int mode)
{
    return mode == int(CaptureMode::ColorPick) || mode == int(CaptureMode::Measure)
        || mode == int(CaptureMode::TextRecognition);
}

// Picks the capability that decides about a mode, as an int to compare with CaptureAvailability. A
// mode without its own case, including a number outside the enum, is judged by the system picker.
int availabilityOf(const CaptureCapabilities& capabilities, int mode)
{
    switch (CaptureMode(mode)) {
    case CaptureMode::Measure:
    case CaptureMode::TextRecognition:
        return capabilities.selectionTools;
    case CaptureMode::ColorPick:
        return capabilities.colorPicker;
    case CaptureMode::WindowOrRegion:
        return capabilities.windowOrRegion;
    case CaptureMode::Region:
        return capabilities.region;
    default:
        return capabilities.systemPicker;
    }
}

} // namespace

CaptureFlow::CaptureFlow(Host& host, QWidget& window, CaptureService& service, DesktopIntegration* desktop,
    const Controls& controls, const Collaborators& collaborators, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_window(window)
    , m_service(service)
    , m_desktop(desktop)
    , m_controls(controls)
    , m_with(collaborators)
    , m_countdown(new QTimer(this))
    , m_transition(new QTimer(this))
{
    m_countdown->setObjectName(QStringLiteral("captureCountdown"));
    m_countdown->setInterval(1000);
    m_transition->setObjectName(QStringLiteral("captureTransition"));
    m_transition->setSingleShot(true);
    m_transition->setInterval(200);
    // The stages hand over in this order: countdown ticks lead to hideForCapture, which calls
    // requestCapture directly or through the transition timer, and the service then answers with
    // completed.
    connect(m_countdown, &QTimer::timeout, this, &CaptureFlow::advanceCountdown);
    connect(m_transition, &QTimer::timeout, this, &CaptureFlow::requestCapture);
    connect(&m_service, &CaptureService::capabilitiesChanged, this, &CaptureFlow::updateCaptureHints);
    connect(&m_service, &CaptureService::confirmingClipboardSelection, this,
        &CaptureFlow::handleClipboardConfirmation);
    connect(&m_service, &CaptureService::completed, this, &CaptureFlow::handleCaptureCompleted);
    connect(m_controls.hideDuringCapture, &QCheckBox::toggled, this, &CaptureFlow::storeHideDuringCapture);
    // storeCaptureDelay is not connected until storeDelayChanges runs, so this does not write the
    // setting. The target is likewise set before its signal is connected.
    m_controls.delay->setCurrentIndex(storedCaptureDelayIndex());
    m_controls.target->setCurrentIndex(0);
    connect(m_controls.target, &QComboBox::currentIndexChanged, this,
        [this] { updateCaptureHints(m_service.capabilities()); });
}

bool CaptureFlow::isCancelable() const
{
    // The three terms are the stages of a flow: request pending, countdown running, transition
    // armed. requestCapture disarms the transition before it creates the id, so the last stage
    // replaces the one before.
    return !m_pendingRequestId.isEmpty() || m_countdown->isActive() || m_captureTransitionArmed;
}

bool CaptureFlow::awaitsSelectionResult() const
{
    // A colour pick is also a selection tool but does not count here.
    return !m_pendingRequestId.isEmpty()
        && (m_pendingMode == int(CaptureMode::Measure) || m_pendingMode == int(CaptureMode::TextRecognition));
}

void CaptureFlow::addVideoEditor(VideoEditor* editor)
{
    // The check for duplicates keeps an editor from being paused and listed twice. Destroyed
    // editors stay in the list as null pointers, which hideForCapture skips.
    if (editor && !m_videoEditors.contains(editor))
        m_videoEditors.append(editor);
}

void CaptureFlow::startSelectedCapture(Origin origin)
{
    startCapture(m_controls.target->currentData().toInt(), origin);
}

void CaptureFlow::startCapture(int mode, Origin origin)
{
    // Taken before the guards and the countdown, so a delay does not shift the time of the panel
    // click. Other origins pass an invalid QDateTime.
    const QDateTime requestedAt = origin == Origin::Panel ? QDateTime::currentDateTimeUtc() : QDateTime();
    // Gaming mode outside its blackbox holds the screen: only the shortcut
    // may capture, and then the game's window or region.
    const bool gameCapture = m_host.gamingHoldsScreen();
    if (gameCapture) {
        if (origin != Origin::GlobalShortcut) {
            m_host.showQuickStatus(tr("Bitte zuerst den Gaming-Modus beenden."));
            return;
        }
        // Replaced before the selection tool test, so a shortcut capture during gaming is handled
        // as a screen capture whatever mode was asked for.
        mode = int(CaptureMode::WindowOrRegion);
    }
    const bool selectionTool = isSelectionTool(mode);
    if (m_host.isBusy() || m_host.isClosing() || m_host.isQuitRequested() || m_host.isConfirmingReplace()
        || m_host.isShareDialogOpen() || QApplication::activeModalWidget())
        return;

    // An unavailable selection tool reports without touching the window. Any other unavailable
    // mode brings the editor up first, even if it was hidden.
    if (availabilityOf(m_service.capabilities(), mode) != int(CaptureAvailability::Available)) {
        if (selectionTool) {
            m_host.showQuickStatus(tr("Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar."));
        } else {
            restoreAfterCapture(Restore::Show);
            m_host.showStatus(tr("Der gewählte Aufnahmemodus ist nicht verfügbar. Bitte erneut prüfen oder die "
                                        "Systemauswahl wählen."),
                kPassingStatusMs);
        }
        return;
    }
    // A refused commit ends the start before any of the flow's members below are set.
    if (!m_host.commitPendingEdits())
        return;

    const bool visible = m_window.isVisible();
    // Qt counts a minimised window as visible, so such a window takes the minimise path and is not
    // hidden.
    const bool minimize = visible && (m_window.isMinimized() || (m_desktop && m_desktop->minimizeInsteadOfHide(m_window.windowHandle())));
    // A video page left on screen is captured as its playhead frame: its
    // edit committed, the player paused and the frame shown first.
    VideoEditor* previewEditor = nullptr;
    if (!selectionTool && visible && !minimize && !hidesDuringCapture()) {
        VideoEditor* page = m_host.shownVideoEditor();
        if (page && page->isVisible()) {
            if (!page->prepareForCapture())
                return;
            previewEditor = page;
        }
    }
    m_with.textRecognition.cancelTextRecognition();
    if (selectionTool) {
        // What the tool puts on the clipboard must not be overwritten by the
        // automatic copy, and a clipboard change meanwhile makes it stale.
        m_with.clipboard.holdClipboard();
        // Read after holdClipboard, which advances the counter itself; a value read before it
        // would already be outdated.
        m_selectionToolGeneration = m_with.clipboard.generation();
        // Recorded as not shown even if it was on screen: together with m_selectionToolCapture
        // this makes ShowIfShownBefore keep the window away when the tool is cancelled.
        m_editorWasShown = false;
        m_minimizedForCapture = false;
    } else {
        m_editorWasShown = visible;
        m_minimizedForCapture = visible && minimize;
    }
    m_gameCapture = gameCapture;
    m_pendingMode = mode;
    m_selectionToolCapture = selectionTool;
    // True for a window on screen that is neither minimised nor hidden by the box. Selection tools
    // get false through m_editorWasShown, since they hide the window regardless of the box.
    m_editorStaysVisible = m_editorWasShown && !minimize && !hidesDuringCapture();

    m_captureVideoEditor = previewEditor;
    m_previewWaitStartMs = -1;
    // The active flag is left out because restoring activates the window in a separate step.
    m_savedWindowState = m_window.windowState() & ~Qt::WindowActive;
    m_savedWindowGeometry = m_window.geometry();
    m_requestedAt = requestedAt;
    m_savedWindowStateValid = true;
    // Signals go out once per flow, and the flag is set first so that slots reading
    // isCaptureUiActive see the new value.
    if (!m_captureUiActive) {
        m_captureUiActive = true;
        Q_EMIT captureUiActiveChanged(true);
        Q_EMIT hintWantedChanged();
    }
    if (m_with.banner.source() == QLatin1StringView("capture"))
        m_with.banner.clearError();

    // Selection tools ignore the delay. For other modes the entry's data is the number of seconds,
    // and anything below 1 starts at once.
    m_countdownRemaining = selectionTool ? 0 : m_controls.delay->currentData().toInt();
    if (m_countdownRemaining < 1) {
        hideForCapture();
        return;
    }
    m_countdown->start();
    m_host.setBusy(true);
    m_host.showStatus(tr("Aufnahme in %1 Sekunden …").arg(m_countdownRemaining), 0);
}

void CaptureFlow::advanceCountdown()
{
    // With a delay of 3 the start shows 3, the first two ticks show 2 and 1, and the third reaches
    // 0 and moves on.
    --m_countdownRemaining;
    if (m_countdownRemaining <= 0) {
        m_countdown->stop();
        hideForCapture();
        return;
    }
    m_host.showStatus(tr("Aufnahme in %1 Sekunden …").arg(m_countdownRemaining), 0);
}

void CaptureFlow::hideForCapture()
{
    // Armed before anything is hidden, so cancelCapture can end the flow from here until the
    // request goes out.
    m_captureTransitionArmed = true;
    m_host.setBusy(true);
    m_hiddenForCapture.clear();
    for (const QPointer<VideoEditor>& editor : std::as_const(m_videoEditors)) {
        // The editor being captured was already prepared in startCapture and must stay on screen.
        // Every other one is paused, but only those visible now are remembered, so restoring does
        // not show one that was hidden before.
        if (!editor || editor == m_captureVideoEditor)
            continue;
        editor->pause();
        if (editor->isVisible()) {
            m_hiddenForCapture.append(editor.data());
            editor->hide();
        }
    }
    // Selection tools hide the window even when the box is off.
    const bool hide = hidesDuringCapture() || isSelectionTool(m_pendingMode);
    if (hide) {
        m_host.showStatus(tr("Orvanthelix wird für die Aufnahme ausgeblendet …"), 0);
        if (!m_minimizedForCapture)
            m_window.hide();
        else if (!m_window.isMinimized())
            m_window.showMinimized();
    }
    const bool previewPending = awaitsVideoPreview();
    // The wait is timed from here, not from the first timeout of the transition.
    if (previewPending)
        m_previewWaitStartMs = monotonicMs();
    // Whatever was hidden, and a capture panel on screen, first leave the
    // screen before it is frozen; a video preview is first brought up to
    // date.
    if (!hide && !m_host.isCapturePanelOperational() && m_hiddenForCapture.isEmpty() && !previewPending)
        requestCapture();
    else
        m_transition->start();
}

void CaptureFlow::requestCapture()
{
    // Cancelling and detaching disarm the flow, so a call that comes afterwards sends no request.
    if (!m_captureTransitionArmed)
        return;
    if (awaitsVideoPreview()) {
        const qint64 now = monotonicMs();
        if (m_previewWaitStartMs < 0)
            m_previewWaitStartMs = now;
        // The single-shot timer is started again for each look at the preview: every 200 ms up to
        // 5000 ms, about 25 rounds. After that the capture is given up and the window put back.
        if (now - m_previewWaitStartMs < kPreviewWaitMs) {
            m_transition->start();
            return;
        }
        m_captureTransitionArmed = false;
        restoreAfterCapture(Restore::ShowIfShownBefore);
        endCaptureInterface();
        m_host.showStatus(
            tr("Die Videovorschau konnte nicht für die Aufnahme vorbereitet werden. Bitte erneut versuchen."),
            kPassingStatusMs);
        return;
    }
    m_previewWaitStartMs = -1;
    m_captureTransitionArmed = false;
    // A non-empty id marks the pending stage, and cancelCapture hands the same id to the service.
    m_pendingRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Getting out of the way made the window busy; only a busy spell that
    // ended meanwhile needs the window locked again.
    if (!m_host.isBusy())
        m_host.setBusy(true);
    m_host.showStatus(tr("Aufnahme auswählen oder mit Esc abbrechen."), 0);
    m_host.writeEventLine({{QStringLiteral("event"), QStringLiteral("capture-requested")}});

    // Read when the request is made, so a setting changed during the countdown still counts.
    const QSettings settings;
    CaptureRequest request;
    request.id = m_pendingRequestId;
    request.mode = m_pendingMode;
    request.detectApplication = readBoolSetting(settings, settingKeys::detectApplication);
    request.detectWebsite = readBoolSetting(settings, settingKeys::detectWebsite);
    request.requestedAt = m_requestedAt;
    request.gameCapture = m_gameCapture;
    m_service.capture(request);
}

void CaptureFlow::endCaptureInterface()
{
    // The signals are sent only if a flow was active, while the busy state is released on every
    // call.
    if (m_captureUiActive) {
        m_captureUiActive = false;
        m_editorStaysVisible = false;
        Q_EMIT captureUiActiveChanged(false);
        Q_EMIT hintWantedChanged();
    }
    m_host.setBusy(false);
}

void CaptureFlow::cancelCapture()
{
    m_with.textRecognition.cancelTextRecognition();
    // The first two stages end here at once: window restored, interface ended, message shown. A
    // pending request is only asked to stop, so the window stays as it is and busy until the
    // service answers.
    if (m_countdown->isActive()) {
        m_countdown->stop();
        m_countdownRemaining = 0;
        restoreAfterCapture(Restore::ShowIfShownBefore);
        endCaptureInterface();
        m_host.showStatus(tr("Countdown abgebrochen."), 0);
    } else if (m_captureTransitionArmed) {
        m_transition->stop();
        m_captureTransitionArmed = false;
        restoreAfterCapture(Restore::ShowIfShownBefore);
        endCaptureInterface();
        m_host.showStatus(tr("Aufnahme vor der Systemauswahl abgebrochen."), 0);
    } else if (!m_pendingRequestId.isEmpty()) {
        // The service answers with a cancelled outcome.
        m_service.cancel(m_pendingRequestId);
    }
}

void CaptureFlow::showEditor()
{
    // Set before cancelling, so the ShowIfShownBefore restore in cancelCapture shows the window
    // even if it was hidden at the start.
    m_editorWasShown = true;
    m_with.textRecognition.cancelTextRecognition();
    if (m_countdown->isActive() || m_captureTransitionArmed || !m_pendingRequestId.isEmpty()) {
        // Asked before cancelCapture, which may end the recording. During a recording the editor
        // is not shown now; the flag set above lets a later ShowIfShownBefore restore bring it up.
        const bool recording = m_service.isRecordingVideo();
        cancelCapture();
        if (recording)
            return;
    }
    restoreAfterCapture(Restore::Show);
}

void CaptureFlow::restoreAfterCapture(Restore how)
{
    if (how == Restore::Park) {
        // Parking marks the flow as a selection tool's, so isSelectionToolCapture holds while the
        // editor is away, even after an ordinary capture.
        m_selectionToolCapture = true;
        parkEditor();
    }
    m_captureVideoEditor.clear();
    m_previewWaitStartMs = -1;
    // A video editor comes back only where the window still shows it: an
    // image that replaced the video leaves the image page current.
    VideoEditor* shown = m_host.shownVideoEditor();
    // The list holds guarded pointers, so an editor destroyed during the capture is skipped.
    for (const QPointer<QWidget>& widget : std::as_const(m_hiddenForCapture)) {
        if (widget && widget.data() == shown)
            widget->show();
    }
    m_hiddenForCapture.clear();
    if (how == Restore::Park) {
        // The saved state is given up here; a later restore then only lifts the minimised state
        // and leaves the geometry alone.
        m_savedWindowStateValid = false;
        return;
    }

    // A desktop that minimises instead of hiding re-activates the window
    // itself once it is shown again.
    bool reshownByDesktop = false;
    if (m_window.isVisible() && m_desktop && m_desktop->minimizeInsteadOfHide(m_window.windowHandle())) {
        // Hidden first so that the show() below really maps the window again; on a window still
        // visible it would do nothing.
        m_window.hide();
        reshownByDesktop = true;
    }
    // The exchange lets the saved state be applied once. A second restore takes the other branch
    // and does not move a window the user has since placed elsewhere.
    if (std::exchange(m_savedWindowStateValid, false)) {
        // Without the minimised flag, a window that was minimised and maximised at the start comes
        // back maximised.
        m_window.setWindowState(m_savedWindowState & ~Qt::WindowMinimized);
        const bool sized = m_savedWindowState & (Qt::WindowMaximized | Qt::WindowFullScreen);
        // The geometry saved for a maximised or full-screen window is the enlarged one, so it is
        // not set as the normal size.
        if (!sized && m_savedWindowGeometry.isValid())
            m_window.setGeometry(m_savedWindowGeometry);
    } else if (m_window.isMinimized()) {
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    }

    // A window hidden at the start stays hidden only after a selection tool or while the capture
    // panel is operational. Otherwise it is shown despite the restore mode, so the user is not
    // left without any window.
    if (how == Restore::ShowIfShownBefore && !m_editorWasShown
        && (m_selectionToolCapture || m_host.isCapturePanelOperational())) {
        m_window.hide();
        return;
    }
    m_selectionToolCapture = false;
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    if (reshownByDesktop && m_desktop)
        m_desktop->activateWindow(&m_window, QString());
    // Raising the window could cover an open modal dialog that blocks its input, so the dialog is
    // brought back to the front.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &m_window) {
        modal->raise();
        modal->activateWindow();
    }
}

void CaptureFlow::parkEditor()
{
    // A window minimised for the capture is kept minimised. Otherwise it is hidden if it was not
    // on screen before or the capture panel is operational, and minimised in the remaining case.
    if (!m_minimizedForCapture && (!m_editorWasShown || m_host.isCapturePanelOperational())) {
        m_window.hide();
        return;
    }
    if (m_window.isMinimized() && m_window.isVisible())
        return;
    // The attribute is set just for this call, so that minimising does not take the focus, and
    // then gets its earlier value back.
    const bool withoutActivating = m_window.testAttribute(Qt::WA_ShowWithoutActivating);
    m_window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window.showMinimized();
    m_window.setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
}

bool CaptureFlow::hidesDuringCapture() const
{
    return m_controls.hideDuringCapture->isChecked();
}

bool CaptureFlow::awaitsVideoPreview() const
{
    // A null pointer, also one whose editor was destroyed during the wait, means there is nothing
    // to wait for, and the capture goes on.
    return m_captureVideoEditor && !m_captureVideoEditor->isPreviewReady();
}

void CaptureFlow::updateCaptureHints(const CaptureCapabilities& capabilities)
{
    const int mode = m_controls.target->currentData().toInt();
    const bool available = availabilityOf(capabilities, mode) == int(CaptureAvailability::Available);
    // While the window is busy the action stays enabled only if the editor remains on screen
    // during the capture.
    m_controls.capture->setEnabled(available && (!m_host.isBusy() || m_editorStaysVisible));
    m_captureAvailable = available;

    if (!available)
        m_controls.hint->setText(capabilities.description);
    else if (mode == int(CaptureMode::WindowOrRegion))
        m_controls.hint->setText(tr("Klicken: Fenster wählen · Ziehen: Bereich wählen · Aufnahme im Auswahlpanel bestätigen."));
    else if (mode == int(CaptureMode::Region))
        m_controls.hint->setText(tr("Bereich aufziehen, Rahmen anpassen und Aufnahme im Auswahlpanel bestätigen. Esc bricht ab."));
    else
        m_controls.hint->setText(tr("Die Systemauswahl bestimmt die verfügbaren Aufnahmeziele."));
    // Sent after m_captureAvailable is updated, because wantsHint reads it.
    Q_EMIT hintWantedChanged();
}

int CaptureFlow::storedCaptureDelayIndex() const
{
    bool ok = false;
    const int stored = QSettings().value(settingKeys::captureDelayIndex).toInt(&ok);
    // A missing or non-numeric setting and an index outside the list both give the first entry:
    // with three entries, a stored 5 gives 0.
    return ok && stored >= 0 && stored < m_controls.delay->count() ? stored : 0;
}

void CaptureFlow::storeCaptureDelay(int index)
{
    if (!m_host.isBusy()) {
        QSettings().setValue(settingKeys::captureDelayIndex, index);
        return;
    }
    // Putting the old entry back would otherwise emit currentIndexChanged and call this method
    // again.
    const QSignalBlocker blocker(m_controls.delay);
    m_controls.delay->setCurrentIndex(storedCaptureDelayIndex());
}

void CaptureFlow::followStoredCaptureDelay()
{
    bool ok = false;
    const int stored = QSettings().value(settingKeys::captureDelayIndex).toInt(&ok);
    // Unlike storedCaptureDelayIndex this limits the number to the list: with three entries, a
    // stored 5 selects index 2.
    const int index = ok ? std::clamp(stored, 0, int(m_controls.delay->count()) - 1) : 0;
    // Without the blocker the limited index would be written over the stored number.
    const QSignalBlocker blocker(m_controls.delay);
    m_controls.delay->setCurrentIndex(index);
}

void CaptureFlow::storeDelayChanges()
{
    // Each call adds another connection, so this is meant to be called once, after the initial
    // index is set.
    connect(m_controls.delay, &QComboBox::currentIndexChanged, this, &CaptureFlow::storeCaptureDelay);
}

void CaptureFlow::storeHideDuringCapture(bool on)
{
    if (m_host.isBusy()) {
        restoreStoredCheck(m_controls.hideDuringCapture, settingKeys::hideDuringCapture);
        return;
    }
    QSettings().setValue(settingKeys::hideDuringCapture, on);
}

void CaptureFlow::detach()
{
    m_countdown->stop();
    m_transition->stop();
    m_captureTransitionArmed = false;
    // Disconnected before the cancel below, so that even an answer sent during that call does not
    // run the handlers. The window is neither restored nor released from its busy state here.
    disconnect(&m_service, nullptr, this, nullptr);
    // Its answer no longer reaches the window.
    if (!m_pendingRequestId.isEmpty())
        m_service.cancel(m_pendingRequestId);
}

} // namespace orvanthelix
