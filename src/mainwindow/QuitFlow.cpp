/*
 * Decides what a close of the editor window leads to: hiding it, waiting, asking about unsaved
 * changes, or ending the program. Each attempt arrives at handleClose, which refuses the event
 * first and lets acceptClose alone accept it. Wherever the flow goes on later (archive idle, save
 * prompt answered, retry timer), it calls close on the window again, so every check runs afresh.
 * m_quitRequested marks a quit that must not end in mere hiding, and m_closing marks a decision
 * already taken, which skips the remaining questions.
 */
#include "mainwindow/QuitFlow.h"

#include "archive/CaptureArchive.h"
#include "capture/CaptureService.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/TextRecognitionFlow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>

namespace orvanthelix {

QuitFlow::QuitFlow(
    Host& host, QWidget& window, CaptureArchive* archive, const Collaborators& collaborators, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_window(window)
    , m_archive(archive)
    , m_with(collaborators)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setObjectName(QStringLiteral("quitRetryTimer"));
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(100);
    connect(m_retryTimer, &QTimer::timeout, this, &QuitFlow::retryQuit);
}

bool QuitFlow::continueCloseAfterArchiveIdle()
{
    // The flag is cleared before close() because that call leads straight back into handleClose.
    // Busy goes off first as well, or handleClose would take the "running operation" branch at its
    // end.
    if (!m_closeAfterArchive)
        return false;
    m_closeAfterArchive = false;
    m_host.setBusy(false);
    m_window.close();
    return true;
}

void QuitFlow::handleClose(QCloseEvent* event)
{
    // Refused unless accepted below.
    event->ignore();
    if (!m_host.commitPendingEdits())
        return cancelQuit();
    // With a usable capture panel and no quit requested, gaming mode may keep running, since the
    // window is merely hidden below.
    if ((m_host.isGamingActive() || m_gamingBusyForQuit) && (m_quitRequested || !m_host.isCapturePanelOperational()))
        return requestQuit(); // gaming mode is asked to stop, the close retried
    // With the capture panel in use the program goes on without the editor.
    if (m_host.isCapturePanelOperational() && !m_quitRequested && !m_closing) {
        m_host.saveWindowState();
        m_window.hide();
        return;
    }
    m_with.textRecognition.cancelTextRecognition();
    if (m_closing)
        return acceptClose(event);
    // Busy is set here by the flow itself and holds until continueCloseAfterArchiveIdle takes it
    // back.
    if (!m_host.isBusy() && m_archive && m_archive->isBusy()) {
        m_closeAfterArchive = true;
        m_host.setBusy(true);
        m_host.showStatus(tr("Aufnahmen werden vor dem Schließen im Archiv gespeichert …"), 0);
        return;
    }
    if (!m_host.isBusy() && !m_with.session.isRecoveryWriteRunning()) {
        if (!m_host.closeVideoEditor())
            return cancelQuit();
        if (!m_with.session.hasUnsavedChanges()) {
            m_with.session.resetRecoverySession(QString());
            return acceptClose(event);
        }
        m_with.files.confirmReplace(
            [this] {
                // Set before the close is posted, so the second handleClose goes to acceptClose
                // without hiding the window or asking again. The zero timer lets this callback
                // return first.
                m_closing = true;
                m_with.session.resetRecoverySession(QString());
                QTimer::singleShot(0, this, [this] { m_window.close(); });
            },
            false, [this] {
                cancelQuit();
                m_host.showVideoEditorAgain();
            });
        return;
    }
    // A plain close ends here with the message; the retry starts only when a quit was requested.
    m_host.showStatus(tr("Bitte den laufenden Vorgang beenden oder abbrechen."), 0);
    scheduleQuitRetry();
}

void QuitFlow::acceptClose(QCloseEvent* event)
{
    m_host.saveWindowState();
    m_closing = true;
    m_with.clipboard.stop();
    event->accept();
    if (!std::exchange(m_shutdownAcceptedSent, true))
        Q_EMIT shutdownAccepted();
}

void QuitFlow::cancelQuit()
{
    // A cancelled plain close emits nothing, as no quit had been announced.
    if (std::exchange(m_quitRequested, false))
        Q_EMIT shutdownCancelled();
}

void QuitFlow::requestQuit()
{
    if (m_closing)
        return;
    m_quitRequested = true;
    Q_EMIT gamingStopRequested();
    // A capture that ends from here on shows the editor.
    m_with.capture.markEditorShown();
    // Read before cancelCapture, so the choice below rests on the state before the cancel.
    const bool recording = m_with.service.isRecordingVideo();
    m_with.capture.cancelCapture();
    // A screen video being recorded keeps the screen to itself.
    if (!recording)
        m_with.capture.restoreAfterCapture(CaptureFlow::Restore::Show);
    scheduleQuitRetry();
}

void QuitFlow::setGamingBusyForQuit(bool busy)
{
    m_gamingBusyForQuit = busy;
    if (!busy)
        scheduleQuitRetry();
}

void QuitFlow::scheduleQuitRetry()
{
    // A running timer is left alone: starting it again would push the retry back with each call.
    if (m_quitRequested && !m_closing && !m_retryTimer->isActive())
        m_retryTimer->start();
}

void QuitFlow::retryQuit()
{
    if (!m_quitRequested || m_closing)
        return;
    const bool waiting = m_gamingBusyForQuit || m_host.isGamingActive() || m_host.isBusy()
        || m_with.session.isRecoveryWriteRunning() || m_with.files.isConfirmingReplace()
        || m_host.isShareDialogOpen() || QApplication::activeModalWidget();
    if (waiting)
        scheduleQuitRetry();
    else
        m_window.close();
}

void QuitFlow::stop()
{
    m_retryTimer->stop();
}

} // namespace orvanthelix
