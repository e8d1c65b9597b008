// Video capture panel: the control window, the tray icon and its menu, and
// pausing, restarting and discarding a running recording.

#include "video/recording/VideoCapturePanel.h"

#include "video/recording/RecordingControlWindow.h"
#include "video/recording/RecordingControlsPlacement.h"
#include "video/recording/RecordingToolButtons.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QSystemTrayIcon>
#include <QTimer>

namespace orvanthelix {

// The icon is a child of the panel, but setContextMenu() does not take ownership of the menu, so
// the panel holds the parentless menu in a smart pointer. This has to run before the first
// updateTrayMenu(), which uses the icon and the actions without a null check.
void VideoCapturePanel::buildTrayMenu()
{
    m_trayIcon = new QSystemTrayIcon(controlIcon(RecordIcon), this);
    m_trayMenu = std::make_unique<QMenu>();
    // The smart pointer deletes the menu; a delete by Qt on closing would leave it dangling.
    m_trayMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    m_trayStop = m_trayMenu->addAction(controlIcon(StopIcon), RecordingControlWindow::stopText(), this,
                                       &VideoCapturePanel::requestStop);
    m_trayPause = m_trayMenu->addAction(controlIcon(PauseIcon), RecordingControlWindow::pauseText(false), this,
                                        &VideoCapturePanel::togglePause);
    m_trayRestart = m_trayMenu->addAction(controlIcon(RestartIcon), RecordingControlWindow::restartText(), this,
                                          &VideoCapturePanel::restartCapture);
    m_trayDiscard = m_trayMenu->addAction(controlIcon(DiscardIcon), RecordingControlWindow::discardText(), this,
                                          &VideoCapturePanel::discardCapture);
    m_trayCancel = m_trayMenu->addAction(tr("Videoaufnahme abbrechen"), this, &VideoCapturePanel::cancelCapture);
    m_trayIcon->setContextMenu(m_trayMenu.get());
    // Only a plain activation asks for a stop. Opening the context menu reports another reason and
    // must not end the recording.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            requestStop();
    });
    updateTrayMenu();
}

// An unset callback counts as no tray.
bool VideoCapturePanel::trayAvailable() const
{
    return m_trayAvailable && m_trayAvailable();
}

// The buttons follow from which panel signals have a receiver at this moment, so the host must
// connect them before the first confirmOptions() builds the window; a later connection adds no
// button. Pausing needs both signals, as a recording that could be paused but not resumed would be
// stuck.
void VideoCapturePanel::buildControlWindow()
{
    const bool withPause = isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::pauseRequested))
        && isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::resumeRequested));
    m_controlWindow = new RecordingControlWindow(withPause,
                                                 isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::restartRequested)),
                                                 isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::discardRequested)));
    connect(m_controlWindow, &RecordingControlWindow::stopClicked, this, &VideoCapturePanel::requestStop);
    connect(m_controlWindow, &RecordingControlWindow::pauseClicked, this, &VideoCapturePanel::togglePause);
    connect(m_controlWindow, &RecordingControlWindow::restartClicked, this, &VideoCapturePanel::restartCapture);
    connect(m_controlWindow, &RecordingControlWindow::discardClicked, this, &VideoCapturePanel::discardCapture);
    updateControlButtons();
    // The tray's pause entry asks the window for its pause button, so it can only appear once the
    // window exists.
    updateTrayMenu();
}

// An empty geometry in the result means that there is no window yet or no room for one; callers
// test for that.
VideoCapturePanel::Placement VideoCapturePanel::placeControlWindow() const
{
    if (!m_controlWindow)
        return {};
    // The recording screen moves to the front and the others keep their order: A, B, C with a
    // recording on C becomes C, A, B. The areas are listed in the same order because place.screen
    // is an index into both lists; 1 would mean A here. A screen that is no longer listed is not
    // put back.
    QList<QScreen*> screens = QGuiApplication::screens();
    if (m_recordingScreen && screens.removeOne(m_recordingScreen.data()))
        screens.prepend(m_recordingScreen.data());
    QList<QRect> areas;
    for (const QScreen* screen : std::as_const(screens))
        areas.append(screen->availableGeometry());
    const ControlWindowPlace place = controlWindowPlacement(m_controlWindow->sizeHint(), m_options.region, areas);
    if (place.screen < 0)
        return {};
    return {place.geometry, screens.at(place.screen)};
}

void VideoCapturePanel::showControlWindow()
{
    if (!m_controlWindow)
        return;
    // The place is worked out anew on each call, so it follows changes of the screens and of the
    // window's size hint.
    const Placement placement = placeControlWindow();
    if (placement.geometry.isEmpty())
        return;
    if (m_presentDirectly) {
        m_controlWindow->setGeometry(placement.geometry);
        m_controlWindow->show();
        return;
    }
    if (!m_presenter)
        return;
    // The presenter answers with an empty string on success and with an error text otherwise.
    const QString error = m_presenter(m_controlWindow, placement.screen, placement.geometry, false);
    if (error.isEmpty())
        return;
    m_controlWindow->hide();
    // The tray menu offers the same actions; without it the recording
    // could not be stopped.
    if (!trayAvailable()) {
        Q_EMIT presentationFailed(error);
        requestStop();
    }
}

// The first flag holds only in the settled phases Recording and Paused, the ones in which the
// click handlers for restart and discard act. The second stays true through Resuming as well.
// Before the window is built there is nothing to update.
void VideoCapturePanel::updateControlButtons()
{
    if (m_controlWindow)
        m_controlWindow->updateButtons(m_phase == Recording || m_phase == Paused,
                                       m_phase == Paused || m_phase == Resuming);
}

void VideoCapturePanel::updateTrayMenu()
{
    // A recording exists in all active phases, but it takes commands only in the live ones. While
    // Pausing, for example, stop and pause stay visible but disabled and cancel is hidden; while
    // Preparing, only cancel is shown.
    const bool active = m_phase == Recording || m_phase == Pausing || m_phase == Paused || m_phase == Resuming
        || m_phase == Restarting || m_phase == Finalizing;
    const bool live = m_phase == Recording || m_phase == Paused;
    m_trayStop->setVisible(active);
    m_trayStop->setEnabled(live);
    m_trayPause->setVisible(active && m_controlWindow && m_controlWindow->hasPauseButton());
    m_trayPause->setEnabled(live);
    m_trayPause->setText(RecordingControlWindow::pauseText(m_phase == Paused));
    m_trayPause->setIcon(controlIcon(m_phase == Paused ? ResumeIcon : PauseIcon));
    m_trayRestart->setVisible(active && isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::restartRequested)));
    m_trayRestart->setEnabled(live);
    m_trayDiscard->setVisible(active && isConnected(QMetaMethod::fromSignal(&VideoCapturePanel::discardRequested)));
    m_trayDiscard->setEnabled(live);
    m_trayCancel->setVisible(!active);
    m_trayCancel->setEnabled(m_phase != Idle);
    m_trayIcon->setToolTip(m_phase == Finalizing ? tr("Orvanthelix – Video wird gespeichert")
                                                 : tr("Orvanthelix – Videoaufnahme"));
    // Windows shown directly do without the tray icon, whatever the callback says.
    m_trayIcon->setVisible(m_phase != Idle && !m_presentDirectly && trayAvailable());
}

// Acts only in the settled phases, so a second click while a pause or resume is under way does
// nothing.
void VideoCapturePanel::togglePause()
{
    if (m_phase == Recording) {
        // Closes the running stretch before the phase changes, so that paused time is not counted.
        // With 4000 ms accumulated, a stretch begun at 10000 and the clock at 13500, the total
        // becomes 7500.
        m_accumulatedMs += nowMs() - m_stretchStartMs;
        m_controlTimer->stop();
        enterPhase(Pausing);
        Q_EMIT pauseRequested();
    } else if (m_phase == Paused) {
        enterPhase(Resuming);
        Q_EMIT resumeRequested();
    }
}

void VideoCapturePanel::restartCapture()
{
    if (m_phase != Recording && m_phase != Paused)
        return;
    // An unset permission callback means that nothing has to be asked; a refusal leaves the
    // running recording untouched.
    if (m_permission && !m_permission())
        return;
    m_controlTimer->stop();
    enterPhase(Restarting);
    m_cornerMarkers.clear();
    if (m_controlWindow)
        m_controlWindow->hide();
    m_cornerMarkers.present(m_options.region, m_presenter, m_presentDirectly);
    // Presenting the markers runs the host's presenter, so the phase is read again: if it was left
    // meanwhile, no restart may be requested.
    if (m_phase == Restarting)
        Q_EMIT restartRequested();
}

// Unlike a restart this asks for no permission. The phase changes before the signal goes out, so
// receivers already find the panel in Finalizing and a repeated discard ends at the check above.
void VideoCapturePanel::discardCapture()
{
    if (m_phase != Recording && m_phase != Paused)
        return;
    m_controlTimer->stop();
    m_cornerMarkers.clear();
    enterPhase(Finalizing);
    Q_EMIT discardRequested();
}

} // namespace orvanthelix
