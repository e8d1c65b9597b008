// Capture flow: the guards a capture passes, the countdown, getting the
// window out of the way, the request to the capture service, cancelling at
// every stage, and putting the window back; the capture hints and the
// stored delay.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "capture/CaptureRecords.h"
#include "capture/CaptureRequest.h"
#include "capture/CaptureService.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "services/DesktopIntegration.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QUuid>

namespace orvanthelix {
namespace {

// Takes a capture from the request to the capture service and puts the window back. The start
// methods pass a mode and an origin to startCapture, which checks the guards, saves the window
// state and starts the countdown or goes straight to hideForCapture. That arms the transition, and
// requestCapture sends the request, at once or after a short wait. Each stage leaves a mark: the
// running countdown timer, m_captureTransitionArmed, then m_pendingCaptureRequestId. cancelCapture
// reads these marks in that order to know what to stop.
constexpr int kRefusalStatusMs = 6000;

// Colour pick, measurement and text recognition.
bool isSelectionTool(int mode)
{
    return mode == int(CaptureMode::ColorPick) || mode == int(CaptureMode::Measure)
        || mode == int(CaptureMode::TextRecognition);
}

// Measurement and text recognition share one capability. A mode without a case of its own is
// judged by the system picker's availability.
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

void MainWindow::connectCaptureFlow()
{
    // One tick a second, since the countdown holds the delay in seconds.
    m_captureCountdown->setInterval(1000);
    m_captureTransition->setSingleShot(true);
    // Gives the hidden window 200 ms to leave the screen before requestCapture runs.
    m_captureTransition->setInterval(200);
    connect(m_captureCountdown, &QTimer::timeout, this, &MainWindow::advanceCountdown);
    connect(m_captureTransition, &QTimer::timeout, this, &MainWindow::requestCapture);
    connect(&m_captureService, &CaptureService::confirmingClipboardSelection, this,
        &MainWindow::handleClipboardConfirmation);
    connect(&m_captureService, &CaptureService::completed, this, &MainWindow::handleCaptureCompleted);
    connect(m_captureAction, &QAction::triggered, this, &MainWindow::startSelectedCapture);
    connect(m_cancelAction, &QAction::triggered, this, &MainWindow::cancelCapture);
}

void MainWindow::startSelectedCapture()
{
    startCapture(m_captureTargetCombo->currentData().toInt(), CaptureOrigin::Editor);
}

void MainWindow::startCaptureFromPanel()
{
    startCapture(m_captureTargetCombo->currentData().toInt(), CaptureOrigin::Panel);
}

void MainWindow::startCaptureFromShortcut()
{
    startCapture(m_captureTargetCombo->currentData().toInt(), CaptureOrigin::GlobalShortcut);
}

// Uses a fixed mode, so the target chosen in the combo box neither matters nor changes.
void MainWindow::startColorPickCapture()
{
    startCapture(int(CaptureMode::ColorPick), CaptureOrigin::Editor);
}

void MainWindow::startMeasureCapture()
{
    startCapture(int(CaptureMode::Measure), CaptureOrigin::Editor);
}

void MainWindow::startDirectTextRecognition()
{
    startCapture(int(CaptureMode::TextRecognition), CaptureOrigin::Editor);
}

// The order matters: the guards run before anything is changed, and the window state is saved
// before hideForCapture alters it. A refused capture therefore leaves the saved state of an
// earlier one alone.
void MainWindow::startCapture(int mode, CaptureOrigin origin)
{
    // Only the panel records a time; for other origins the request carries an invalid QDateTime.
    const QDateTime requestedAt = origin == CaptureOrigin::Panel ? QDateTime::currentDateTimeUtc() : QDateTime();
    // Gaming mode outside its blackbox holds the screen: only the shortcut
    // may capture, and then the game's window or region.
    const bool gameCapture = m_gamingActive && !m_gamingBlackbox;
    if (gameCapture) {
        if (origin != CaptureOrigin::GlobalShortcut) {
            showQuickStatus(tr("Bitte zuerst den Gaming-Modus beenden."));
            return;
        }
        // Replaced before the selection tool and availability checks, so both judge the mode that
        // will really be captured.
        mode = int(CaptureMode::WindowOrRegion);
    }
    const bool selectionTool = isSelectionTool(mode);
    if (m_busy || m_closing || m_quitRequested || m_files->isConfirmingReplace() || QApplication::activeModalWidget())
        return;

    // A refused selection tool gives just a short notice, while a refused image capture brings the
    // editor forward, where another target can be chosen.
    if (availabilityOf(m_captureService.capabilities(), mode) != int(CaptureAvailability::Available)) {
        if (selectionTool) {
            showQuickStatus(tr("Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar."));
        } else {
            restoreAfterCapture(CaptureRestore::Show);
            statusBar()->showMessage(tr("Der gewählte Aufnahmemodus ist nicht verfügbar. Bitte erneut prüfen oder die "
                                        "Systemauswahl wählen."),
                kRefusalStatusMs);
        }
        return;
    }
    // Placed after the guards, so a refused capture does not commit unfinished edits.
    if (!commitPendingEdits())
        return;

    const bool visible = isVisible();
    // A window that is already minimised stays so, and a desktop that asks for it gets a minimised
    // window instead of a hidden one.
    const bool minimize = visible && (isMinimized() || (m_desktop && m_desktop->minimizeInsteadOfHide(windowHandle())));
    m_textRecognition->cancelTextRecognition();
    if (selectionTool) {
        // What the tool puts on the clipboard must not be overwritten by the
        // automatic copy, and a clipboard change meanwhile makes it stale.
        m_clipboard->holdClipboard();
        m_selectionToolGeneration = m_clipboard->generation();
        // Treated as not shown even if it is on screen, so restoring with ShowIfShownBefore leaves
        // the editor hidden after a selection tool.
        m_editorWasShown = false;
        m_minimizedForCapture = false;
    } else {
        m_editorWasShown = visible;
        m_minimizedForCapture = visible && minimize;
    }
    m_gameCapture = gameCapture;
    m_pendingCaptureMode = mode;
    m_selectionToolCapture = selectionTool;
    // False for selection tools too, as m_editorWasShown was just cleared for them.
    // updateCaptureHints uses it to keep the capture action enabled while the window is busy.
    m_editorStaysVisible = m_editorWasShown && !minimize && !hidesDuringCapture();

    // The active flag is left out so that restoring the state does not bring back an old
    // activation.
    m_savedWindowState = windowState() & ~Qt::WindowActive;
    m_savedWindowGeometry = geometry();
    m_captureRequestedAt = requestedAt;
    m_savedWindowStateValid = true;
    // The signal goes out only on a change; endCaptureInterface sends its counterpart.
    if (!m_captureUiActive) {
        m_captureUiActive = true;
        Q_EMIT captureUiActiveChanged(true);
    }
    if (m_captureError->source() == QLatin1StringView("capture"))
        m_captureError->clearError();

    // Selection tools ignore the delay. A value below 1 skips the countdown altogether.
    m_countdownRemaining = selectionTool ? 0 : m_captureDelayCombo->currentData().toInt();
    if (m_countdownRemaining < 1) {
        hideForCapture();
        return;
    }
    m_captureCountdown->start();
    setBusy(true);
    statusBar()->showMessage(tr("Aufnahme in %1 Sekunden …").arg(m_countdownRemaining));
}

// Runs once per tick. With a delay of 3, startCapture shows 3, the first two ticks show 2 and 1,
// and the third reaches 0 and moves on to hiding.
void MainWindow::advanceCountdown()
{
    --m_countdownRemaining;
    if (m_countdownRemaining <= 0) {
        m_captureCountdown->stop();
        hideForCapture();
        return;
    }
    statusBar()->showMessage(tr("Aufnahme in %1 Sekunden …").arg(m_countdownRemaining));
}

void MainWindow::hideForCapture()
{
    // Set first, because requestCapture does nothing without it and cancelCapture recognises this
    // stage by it.
    m_captureTransitionArmed = true;
    setBusy(true);
    // Selection tools hide the window whatever the check box says.
    const bool hide = hidesDuringCapture() || isSelectionTool(m_pendingCaptureMode);
    if (hide) {
        statusBar()->showMessage(tr("Orvanthelix wird für die Aufnahme ausgeblendet …"));
        if (!m_minimizedForCapture)
            this->hide();
        else if (!isMinimized())
            showMinimized();
    }
    // Whatever was hidden, and a capture panel on screen, first leave the
    // screen before it is frozen.
    if (!hide && !m_capturePanelOperational)
        requestCapture();
    else
        m_captureTransition->start();
}

void MainWindow::requestCapture()
{
    // Takes the flag and clears it in one step, so one arming leads to one request and a call
    // after a cancel has no effect.
    if (!std::exchange(m_captureTransitionArmed, false))
        return;
    // Stored before the service is called, so cancelCapture can name the running request.
    m_pendingCaptureRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setBusy(true);
    statusBar()->showMessage(tr("Aufnahme auswählen oder mit Esc abbrechen."));
    writeEventLine({{QStringLiteral("event"), QStringLiteral("capture-requested")}});

    const QSettings settings;
    CaptureRequest request;
    request.id = m_pendingCaptureRequestId;
    request.mode = m_pendingCaptureMode;
    // Read anew for each request, so a changed setting applies from the next capture.
    request.detectApplication = readBoolSetting(settings, settingKeys::detectApplication);
    request.detectWebsite = readBoolSetting(settings, settingKeys::detectWebsite);
    request.requestedAt = m_captureRequestedAt;
    request.gameCapture = m_gameCapture;
    m_captureService.capture(request);
}

// Clears the flags before the signal, so receivers already see the finished state. The busy state
// is released even if the interface was not active.
void MainWindow::endCaptureInterface()
{
    if (m_captureUiActive) {
        m_captureUiActive = false;
        m_editorStaysVisible = false;
        Q_EMIT captureUiActiveChanged(false);
    }
    setBusy(false);
}

// In the first two stages no request exists yet, so the window is restored here. Once the service
// has the request, restoring is left to the handling of its answer.
void MainWindow::cancelCapture()
{
    m_textRecognition->cancelTextRecognition();
    if (m_captureCountdown->isActive()) {
        m_captureCountdown->stop();
        m_countdownRemaining = 0;
        restoreAfterCapture(CaptureRestore::ShowIfShownBefore);
        endCaptureInterface();
        statusBar()->showMessage(tr("Countdown abgebrochen."));
    } else if (m_captureTransitionArmed) {
        m_captureTransition->stop();
        m_captureTransitionArmed = false;
        restoreAfterCapture(CaptureRestore::ShowIfShownBefore);
        endCaptureInterface();
        statusBar()->showMessage(tr("Aufnahme vor der Systemauswahl abgebrochen."));
    } else if (!m_pendingCaptureRequestId.isEmpty()) {
        // The service answers with a cancelled outcome.
        m_captureService.cancel(m_pendingCaptureRequestId);
    }
}

void MainWindow::showEditor()
{
    // Set before cancelling, so the ShowIfShownBefore restore in cancelCapture shows the window
    // instead of hiding it.
    m_editorWasShown = true;
    m_textRecognition->cancelTextRecognition();
    if (m_captureCountdown->isActive() || m_captureTransitionArmed || !m_pendingCaptureRequestId.isEmpty()) {
        // Read before the cancel, which may change the answer. During a recording the method ends
        // after the cancel and does not show the window itself.
        const bool recording = m_captureService.isRecordingVideo();
        cancelCapture();
        if (recording)
            return;
    }
    restoreAfterCapture(CaptureRestore::Show);
}

// Brings the window back in one of three ways: Park puts it away without activating it,
// ShowIfShownBefore may keep it hidden, and Show puts it in front.
void MainWindow::restoreAfterCapture(CaptureRestore how)
{
    if (how == CaptureRestore::Park) {
        // Together with a cleared m_editorWasShown, this makes a later ShowIfShownBefore keep the
        // window hidden.
        m_selectionToolCapture = true;
        parkEditor();
        m_savedWindowStateValid = false;
        return;
    }

    // A desktop that minimises instead of hiding re-activates the window
    // itself once it is shown again.
    bool reshownByDesktop = false;
    if (isVisible() && m_desktop && m_desktop->minimizeInsteadOfHide(windowHandle())) {
        hide();
        reshownByDesktop = true;
    }
    // The saved state is used once. A second restore finds it invalid and merely lifts a minimised
    // window.
    if (std::exchange(m_savedWindowStateValid, false)) {
        // Without the minimised flag the window returns visible: minimised and maximised becomes
        // maximised.
        setWindowState(m_savedWindowState & ~Qt::WindowMinimized);
        // The saved geometry is applied to a normal window only, since a maximised or full-screen
        // one takes its size from its state.
        const bool sized = m_savedWindowState & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (!sized && m_savedWindowGeometry.isValid())
            setGeometry(m_savedWindowGeometry);
    } else if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }

    // All conditions must hold for the window to stay hidden. A hidden editor with neither a
    // selection tool nor a capture panel is shown, as nothing else would be left on screen.
    if (how == CaptureRestore::ShowIfShownBefore && !m_editorWasShown
        && (m_selectionToolCapture || m_capturePanelOperational)) {
        hide();
        return;
    }
    m_selectionToolCapture = false;
    show();
    raise();
    activateWindow();
    if (reshownByDesktop && m_desktop)
        m_desktop->activateWindow(this, QString());
    // An open modal dialog has to come back on top, or the raised window could cover it while the
    // dialog blocks its input.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::parkEditor()
{
    // Hides the window unless it was minimised for the capture, or was shown and no capture panel
    // is in use.
    if (!m_minimizedForCapture && (!m_editorWasShown || m_capturePanelOperational)) {
        hide();
        return;
    }
    if (isMinimized() && isVisible())
        return;
    // The attribute is switched on just for showMinimized and then gets its former value back, so
    // later calls of show behave as before.
    const bool withoutActivating = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    showMinimized();
    setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
}

bool MainWindow::hidesDuringCapture() const
{
    return m_hideDuringCaptureCheck->isChecked();
}

void MainWindow::updateCaptureHints(const CaptureCapabilities& capabilities)
{
    const int mode = m_captureTargetCombo->currentData().toInt();
    const bool available = availabilityOf(capabilities, mode) == int(CaptureAvailability::Available);
    // Busy normally blocks a new capture, but an editor that stays on screen keeps the action
    // enabled. startCapture still refuses while m_busy is set.
    m_captureAction->setEnabled(available && (!m_busy || m_editorStaysVisible));

    if (!available)
        m_hintLabel->setText(capabilities.description);
    else if (mode == int(CaptureMode::WindowOrRegion))
        m_hintLabel->setText(tr("Klicken: Fenster wählen · Ziehen: Bereich wählen · Aufnahme im Auswahlpanel bestätigen."));
    else if (mode == int(CaptureMode::Region))
        m_hintLabel->setText(tr("Bereich aufziehen, Rahmen anpassen und Aufnahme im Auswahlpanel bestätigen. Esc bricht ab."));
    else
        m_hintLabel->setText(tr("Die Systemauswahl bestimmt die verfügbaren Aufnahmeziele."));
}

// Falls back to the first entry if the setting is missing, not a number or out of range: with four
// entries, a stored 7 gives 0.
int MainWindow::storedCaptureDelayIndex() const
{
    bool ok = false;
    const int stored = QSettings().value(settingKeys::captureDelayIndex).toInt(&ok);
    return ok && stored >= 0 && stored < m_captureDelayCombo->count() ? stored : 0;
}

void MainWindow::storeCaptureDelay(int index)
{
    // A change is stored only while idle; during a capture the combo box is set back to the stored
    // choice.
    if (!m_busy) {
        QSettings().setValue(settingKeys::captureDelayIndex, index);
        return;
    }
    // Keeps the reset below from emitting another index change, which would otherwise be reported
    // like a choice by the user.
    const QSignalBlocker blocker(m_captureDelayCombo);
    m_captureDelayCombo->setCurrentIndex(storedCaptureDelayIndex());
}

} // namespace orvanthelix
