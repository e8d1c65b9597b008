#pragma once

#include "mainwindow/UpdateRelease.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QWidget;

namespace orvanthelix {

class CaptureService;
class QuitFlow;
class UpdateDialog;

// The editor window as host of the update dialog: one dialog at a time, a
// child of the window. A verified installer ends the program only through
// the ordinary quit flow, and only while nothing runs; the quit's outcome
// then either hands the installer over or puts the dialog back with the
// installation cancelled. A quit the dialog did not ask for leaves it alone.
class UpdateFlow : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isCaptureUiActive() const = 0;
        virtual void inform(QMessageBox::Icon icon, const QString& title, const QString& text) = 0;

    protected:
        ~Host() = default;
    };

    UpdateFlow(Host& host, QWidget& window, CaptureService& service, QuitFlow& quit, QObject* parent);

    // Where dialogs made from now on ask (null: a manager of their own).
    void setUpdateSource(QNetworkAccessManager* network, const UpdateSource& source);

    // Shows the window's update dialog, made on first use; nothing while the
    // window closes or quits.
    void openUpdateDialog();
    // The window's update dialog, or null.
    UpdateDialog* dialog() const;

private:
    void handleInstallRequested(UpdateDialog* dialog);
    void handleShutdownAccepted(UpdateDialog* dialog);
    void handleShutdownCancelled(UpdateDialog* dialog);

    Host& m_host;
    QWidget& m_window;
    CaptureService& m_service;
    QuitFlow& m_quit;
    QPointer<QNetworkAccessManager> m_network;
    UpdateSource m_source = UpdateSource::standard();
    // The dialog whose installer waits for the quit it asked for.
    QPointer<UpdateDialog> m_installing;
};

} // namespace orvanthelix
