// Closing: whether a close hides the window, waits, asks or ends the program,
// and the quit that retries until running work is done.

#include "mainwindow/MainWindow.h"

#include "archive/CaptureArchive.h"
#include "capture/CaptureService.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/TextRecognitionFlow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QTimer>

namespace orvanthelix {

void MainWindow::continueAfterArchiveIdle(bool idle)
{
    if (!idle)
        return;
    // A discard of the shown capture goes before anything else that waited.
    if (m_archiveLink->continueDeleteAfterArchiveIdle() || m_files->continueReplaceAfterArchiveIdle())
        return;
    if (m_closeAfterArchive) {
        m_closeAfterArchive = false;
        setBusy(false);
        close();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Refused unless accepted below.
    event->ignore();
    if (!commitPendingEdits())
        return cancelQuit();
    if ((m_gamingActive || m_gamingBusyForQuit) && (m_quitRequested || !m_capturePanelOperational))
        return requestQuit(); // gaming mode is asked to stop, the close retried
    // With the capture panel in use the program goes on without the editor.
    if (m_capturePanelOperational && !m_quitRequested && !m_closing) {
        saveWindowState();
        hide();
        return;
    }
    m_textRecognition->cancelTextRecognition();
    if (m_closing)
        return acceptClose(event);
    if (!m_busy && m_archive && m_archive->isBusy()) {
        m_closeAfterArchive = true;
        setBusy(true);
        statusBar()->showMessage(tr("Aufnahmen werden vor dem Schließen im Archiv gespeichert …"));
        return;
    }
    if (!m_busy && !m_session->isRecoveryWriteRunning()) {
        if (!hasUnsavedChanges()) {
            m_session->resetRecoverySession(QString());
            return acceptClose(event);
        }
        m_files->confirmReplace(
            [this] {
                m_closing = true;
                m_session->resetRecoverySession(QString());
                QTimer::singleShot(0, this, [this] { close(); });
            },
            false, [this] { cancelQuit(); });
        return;
    }
    statusBar()->showMessage(tr("Bitte den laufenden Vorgang beenden oder abbrechen."));
    scheduleQuitRetry();
}

void MainWindow::acceptClose(QCloseEvent* event)
{
    saveWindowState();
    m_closing = true;
    m_clipboard->stop();
    event->accept();
    if (!std::exchange(m_shutdownAcceptedSent, true))
        Q_EMIT shutdownAccepted();
}

void MainWindow::cancelQuit()
{
    if (std::exchange(m_quitRequested, false))
        Q_EMIT shutdownCancelled();
}

void MainWindow::requestQuit()
{
    if (m_closing)
        return;
    m_quitRequested = true;
    Q_EMIT gamingStopRequested();
    // A capture that ends from here on shows the editor.
    m_capture->markEditorShown();
    const bool recording = m_captureService.isRecordingVideo();
    m_capture->cancelCapture();
    // A screen video being recorded keeps the screen to itself.
    if (!recording)
        m_capture->restoreAfterCapture(CaptureFlow::Restore::Show);
    scheduleQuitRetry();
}

void MainWindow::setGamingBusyForQuit(bool busy)
{
    m_gamingBusyForQuit = busy;
    if (!busy)
        scheduleQuitRetry();
}

void MainWindow::scheduleQuitRetry()
{
    if (m_quitRequested && !m_closing && !m_quitRetryTimer->isActive())
        m_quitRetryTimer->start();
}

void MainWindow::retryQuit()
{
    if (!m_quitRequested || m_closing)
        return;
    const bool waiting = m_gamingBusyForQuit || m_gamingActive || m_busy || m_session->isRecoveryWriteRunning()
        || m_files->isConfirmingReplace() || QApplication::activeModalWidget();
    if (waiting)
        scheduleQuitRetry();
    else
        close();
}

} // namespace orvanthelix
