// Closing: whether a close hides the window or ends the program.

#include "mainwindow/MainWindow.h"

#include "editor/EditorView.h"

#include <QCloseEvent>
#include <QTimer>

namespace orvanthelix {

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!activeCanvas()->commitPendingEdits()) {
        event->ignore();
        return;
    }
    // With the capture panel in use the program goes on without the editor.
    if (m_capturePanelOperational && !m_closing) {
        event->ignore();
        saveWindowState();
        hide();
        return;
    }
    saveWindowState();
    m_closing = true;
    m_automaticClipboardTimer->stop();
    event->accept();
    if (!m_shutdownAcceptedSent) {
        m_shutdownAcceptedSent = true;
        Q_EMIT shutdownAccepted();
    }
}

} // namespace orvanthelix
