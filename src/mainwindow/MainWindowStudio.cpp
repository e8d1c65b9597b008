// Studio layout: the arrangement of the window and the saving of its
// geometry and dock state.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"

#include <QSettings>
#include <QUndoStack>

namespace orvanthelix {

void MainWindow::buildStudioLayout()
{
    connect(m_document.undoStack(), &QUndoStack::indexChanged, this, &MainWindow::refreshActions);
}

void MainWindow::saveWindowState()
{
    if (!m_settingsRestored || !isVisible() || isMinimized() || m_busy || m_captureTransitionArmed)
        return;
    QSettings settings;
    settings.setValue(settingKeys::windowGeometry, saveGeometry());
    settings.setValue(settingKeys::windowState, saveState(1));
}

void MainWindow::setCapturePanelOperational(bool operational)
{
    const bool lost = m_capturePanelOperational && !operational;
    m_capturePanelOperational = operational;
    // Without the panel a hidden idle editor would be out of reach; one that
    // a colour pick, measurement or text recognition hid stays hidden.
    if (lost && !isVisible() && !m_captureUiActive && !m_closing && !m_selectionToolCapture)
        restoreAfterCapture(CaptureRestore::Show);
}

} // namespace orvanthelix
