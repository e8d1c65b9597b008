#pragma once

#include "mainwindow/UpdateRelease.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

namespace orvanthelix {

class InstallerDownload;

// Every request's transfer timeout, and the largest installer accepted.
inline constexpr int kUpdateTransferTimeoutMs = 30000;
inline constexpr qint64 kInstallerByteLimit = 2147483648LL;

// Asks the vendor's web site for the newest release, offers a newer one,
// loads its published SHA-256, downloads the installer into a private
// temporary folder while hashing it, and emits installRequested once the
// installer is verified. Nothing runs in the background: each step follows a
// reply or a click, and every failure ends in a visible state with a retry.
//
// The dialog owns its download folder: a retry, a new download and the
// dialog's end delete it with everything in it.
class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    // Starts the check before it returns. Without a network access manager
    // the dialog makes its own; a given one must outlive the dialog.
    explicit UpdateDialog(QWidget* parent, QNetworkAccessManager* network = nullptr,
        UpdateSource source = UpdateSource::standard());
    ~UpdateDialog() override;

    // For requests sent from now on.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    void setInstallerByteLimit(qint64 bytes) { m_installerByteLimit = bytes; }

    // Hands the verified installer over to be run after the program ends;
    // false when there is none or the hand-off is refused.
    bool launchInstaller();
    // The host will not end the program: the installer is dropped.
    void cancelInstallation();

signals:
    // A verified installer is ready: the host is asked to end the program.
    void installRequested();

private:
    void checkForUpdate();
    void checkFinished(QNetworkReply* reply, const QUrl& checkUrl);
    void fetchChecksum();
    void checksumFinished(QNetworkReply* reply);
    void downloadInstaller(const QByteArray& expectedDigest);
    void downloadFinished(
        QNetworkReply* reply, const std::shared_ptr<InstallerDownload>& download, const QByteArray& expectedDigest);
    void showProgress(qint64 received, qint64 total);

    void showState(const QString& status, const QString& buttonText);
    // Deletes the download folder first.
    void showRetry(const QString& message);

    QNetworkReply* send(bool head, const QUrl& url);
    // Ends the running request without hearing from it again.
    void dropActiveReply();

    QNetworkAccessManager* m_network = nullptr;
    UpdateSource m_source;
    int m_transferTimeoutMs = kUpdateTransferTimeoutMs;
    qint64 m_installerByteLimit = kInstallerByteLimit;

    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_installButton = nullptr;

    QUrl m_installerUrl; // empty until an update was found
    QString m_latestVersion;
    std::unique_ptr<QTemporaryDir> m_downloadDirectory;
    QString m_pendingInstaller; // the verified installer that waits to be launched
    QPointer<QNetworkReply> m_activeReply;
};

} // namespace orvanthelix
