// RunningProgram: the capture panel, its wiring and its menu.
#include "program/RunningProgram.h"

#include "app/SettingsKeys.h"
#include "capture/CapturePanel.h"
#include "capture/CaptureService.h"
#include "gaming/GamingController.h"
#include "gaming/GamingPanel.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>

namespace orvanthelix {

// Called once by the constructor, after the window, the gaming objects and the replay session
// exist, and only with a desktop service that supports the panel. The pointers are therefore used
// without null checks.
void RunningProgram::createCapturePanel()
{
    m_panel = std::make_unique<CapturePanel>();
    CapturePanel* panel = m_panel.get();
    MainWindow* window = m_window.get();
    GamingController* controller = m_gamingController.get();
    DesktopIntegration* desktop = m_services.desktop.get();
    CaptureService* capture = m_services.capture.get();

    // The handler is a stored function, not a signal connection, so Qt does not drop it when the
    // desktop service goes away. The QPointer then turns null and an empty string is returned.
    panel->setPlacementHandler([desktop = QPointer<DesktopIntegration>(desktop)](
                                   QWidget* widget, QScreen* screen, PanelEdge edge, double offset) {
        return desktop ? desktop->placePanel(widget, screen, edge, offset) : QString();
    });
    QObject::connect(desktop, &DesktopIntegration::panelAvailabilityChanged, panel, &CapturePanel::showAtEdge);
    QObject::connect(desktop, &DesktopIntegration::compositingChanged, panel, &CapturePanel::setRoundedCorners);
    // Asked after connecting, so that a change cannot slip between the first value and the signal.
    panel->setRoundedCorners(desktop->watchCompositing());
    QObject::connect(panel, &CapturePanel::operationalChanged, window, &MainWindow::setCapturePanelOperational);
    QObject::connect(controller, &GamingController::activeChanged, panel,
        [panel, controller](bool active) { panel->setBlackboxActive(active && controller->isBlackboxMode()); });
    QObject::connect(panel, &CapturePanel::stopBlackboxRequested, m_replay.get(),
        [replay = m_replay.get()] { replay->stop(true); });
    // Errors of other recordings are not shown on the panel, only those that arrive in blackbox
    // mode.
    QObject::connect(controller, &GamingController::errorOccurred, panel, [panel, controller](const QString& message) {
        if (controller->isBlackboxMode())
            panel->showNotification(message);
    });
    // Hides the panel from captures and from games recorded outside blackbox mode. For example, an
    // active game with the blackbox running leaves the panel visible, but opening the capture
    // interface suppresses it in either mode.
    const auto suppress = [panel, window, controller] {
        panel->setSuppressed(
            window->isCaptureUiActive() || (controller->isGameActive() && !controller->isBlackboxMode()));
    };
    QObject::connect(window, &MainWindow::captureUiActiveChanged, panel, suppress);
    QObject::connect(controller, &GamingController::gameActiveChanged, panel, suppress);
    // The blackbox runs in the background for long stretches, so it does not make the panel busy;
    // any other active recording does. Both signals recompute the whole condition, so neither can
    // overwrite the other's part.
    const auto busy = [panel, window, controller] {
        panel->setBusy(window->isBusy() || (controller->isActive() && !controller->isBlackboxMode()));
    };
    QObject::connect(window, &MainWindow::busyChanged, panel, busy);
    QObject::connect(controller, &GamingController::activeChanged, panel, busy);
    QObject::connect(panel, &CapturePanel::gamingRequested, m_gamingPanel.get(), [gaming = m_gamingPanel.get()] {
        gaming->show();
        gaming->raise();
        gaming->activateWindow();
    });
    QObject::connect(panel, &CapturePanel::captureRequested, window, &MainWindow::startCaptureFromPanel);
    QObject::connect(panel, &CapturePanel::colorPickRequested, window, &MainWindow::startColorPickCapture);
    QObject::connect(panel, &CapturePanel::measureRequested, window, &MainWindow::startMeasureCapture);
    QObject::connect(panel, &CapturePanel::directOcrRequested, window, &MainWindow::startDirectTextRecognition);
    QObject::connect(window, &MainWindow::quickToolMessage, panel, &CapturePanel::showNotification);
    const auto applyCapabilities = [panel](const CaptureCapabilities& capabilities) {
        panel->setColorPickAvailable(capabilities.colorPicker == int(CaptureAvailability::Available));
        panel->setRegionToolsAvailable(capabilities.selectionTools == int(CaptureAvailability::Available));
    };
    QObject::connect(capture, &CaptureService::capabilitiesChanged, panel, applyCapabilities);
    // The signal reports only later changes, so the present capabilities are applied once by hand.
    applyCapabilities(capture->capabilities());
    // The editor is shown first, since the recovery offer belongs to a visible editor.
    QObject::connect(panel, &CapturePanel::editorRequested, window, [this, window] {
        window->showEditor();
        offerRecoveryOnFirstShow();
    });
    QObject::connect(panel, &CapturePanel::archiveRequested, window, &MainWindow::showArchive);
    QObject::connect(panel, &CapturePanel::quitRequested, window, &MainWindow::requestQuit);
    QObject::connect(panel, &CapturePanel::presentationError, window,
        [window](const QString& message) { window->statusBar()->showMessage(message); });
    // The signal does not say which setting changed, so the stored value is read again each time.
    QObject::connect(window, &MainWindow::settingsChanged, panel, [panel] {
        panel->setPanelEnabled(readBoolSetting(QSettings(), settingKeys::capturePanelEnabled));
    });

    QMenu* menu = window->addMenu(QObject::tr("Aufnahmepanel"));
    QAction* enabled = menu->addAction(QObject::tr("Aufnahmepanel anzeigen"));
    enabled->setObjectName(QStringLiteral("capturePanelEnabledAction"));
    enabled->setCheckable(true);
    enabled->setChecked(panel->isPanelEnabled());
    QObject::connect(enabled, &QAction::toggled, panel, &CapturePanel::setPanelEnabled);
    QObject::connect(panel, &CapturePanel::enabledChanged, enabled, [enabled](bool on) {
        // Without the blocker, setChecked would send toggled and call setPanelEnabled again from
        // within the panel's own change report.
        const QSignalBlocker blocker(enabled);
        enabled->setChecked(on);
    });
    // A disabled entry that serves as a note: it cannot be chosen and has no action connected.
    menu->addAction(QObject::tr("Editor schließen lässt das Panel geöffnet"))->setEnabled(false);
    QAction* recovery = menu->addAction(QObject::tr("Wiederherstellungskopie öffnen …"));
    recovery->setObjectName(QStringLiteral("capturePanelRecoveryAction"));
    // The state is worked out each time the menu opens, because copies can appear or vanish while
    // the program runs.
    QObject::connect(menu, &QMenu::aboutToShow, window, [this, recovery] { updateRecoveryAction(recovery); });
    QObject::connect(recovery, &QAction::triggered, window, [this, window] {
        // Opening the copy by hand settles the owed offer, so the next show of the editor does not
        // ask a second time.
        m_recoveryPending = false;
        window->offerRecoveryCopy();
    });
}

void RunningProgram::updateRecoveryAction(QAction* action) const
{
    // Only whether the list is empty matters, so sorting is skipped. A missing folder gives an
    // empty list and leaves the entry disabled.
    const QStringList copies = QDir(QDir(m_dataDirectory).filePath(QStringLiteral("recovery")))
                                   .entryList({QStringLiteral("*.orvanthelix")}, QDir::Files, QDir::Unsorted);
    action->setEnabled(!m_window->isBusy() && !m_window->isCaptureUiActive() && !copies.isEmpty());
}

} // namespace orvanthelix
