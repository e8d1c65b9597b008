/*
 * Carries an update from the dialog's install request to the end of the program. A request that
 * meets a running recording or job is cancelled at once; otherwise the dialog is kept in
 * m_installing and hidden, and a quit is requested. The quit's two signals lead back here, and the
 * handler that finds its dialog in m_installing clears it, so one request gets one outcome.
 */
#include "mainwindow/UpdateFlow.h"

#include "capture/CaptureService.h"
#include "mainwindow/QuitFlow.h"
#include "mainwindow/UpdateDialog.h"

#include <QNetworkAccessManager>
#include <QWidget>

namespace orvanthelix {

UpdateFlow::UpdateFlow(Host& host, QWidget& window, CaptureService& service, QuitFlow& quit, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_window(window)
    , m_service(service)
    , m_quit(quit)
{
}

void UpdateFlow::setUpdateSource(QNetworkAccessManager* network, const UpdateSource& source)
{
    m_network = network;
    m_source = source;
}

UpdateDialog* UpdateFlow::dialog() const
{
    return m_window.findChild<UpdateDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void UpdateFlow::openUpdateDialog()
{
    if (m_quit.isQuitRequested() || m_quit.isClosing())
        return;
    UpdateDialog* shown = dialog();
    if (!shown) {
        shown = new UpdateDialog(&m_window, m_network.data(), m_source);
        // Closing deletes the dialog, so the next opening finds no child and builds one with the
        // current source.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        connect(shown, &UpdateDialog::installRequested, this, [this, shown] { handleInstallRequested(shown); });
        // With the dialog as context object, both connections end with it and the captured pointer
        // cannot outlive it.
        connect(&m_quit, &QuitFlow::shutdownAccepted, shown, [this, shown] { handleShutdownAccepted(shown); });
        connect(&m_quit, &QuitFlow::shutdownCancelled, shown, [this, shown] { handleShutdownCancelled(shown); });
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void UpdateFlow::handleInstallRequested(UpdateDialog* dialog)
{
    if (m_host.isBusy() || m_host.isCaptureUiActive() || m_service.isRecordingVideo()) {
        dialog->cancelInstallation();
        m_host.inform(QMessageBox::Information, tr("Auf Updates prüfen"),
            tr("Beende zuerst die laufende Aufnahme oder den laufenden Vorgang."));
        return;
    }
    m_installing = dialog;
    // Hiding does not trigger WA_DeleteOnClose, so the dialog and its downloaded installer survive
    // until the quit is decided.
    dialog->hide();
    m_quit.requestQuit();
}

void UpdateFlow::handleShutdownAccepted(UpdateDialog* dialog)
{
    if (m_installing != dialog)
        return;
    m_installing = nullptr;
    if (!dialog->launchInstaller())
        m_host.inform(QMessageBox::Warning, tr("Auf Updates prüfen"), tr("Der Installer konnte nicht gestartet werden."));
}

void UpdateFlow::handleShutdownCancelled(UpdateDialog* dialog)
{
    if (m_installing != dialog)
        return;
    m_installing = nullptr;
    dialog->cancelInstallation();
    if (dialog->isHidden())
        dialog->show();
}

} // namespace orvanthelix
