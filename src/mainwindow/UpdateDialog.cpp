/*
 * Leads an update from the check to a verified installer on disk. A HEAD request yields the newest
 * version from its redirect; a click then loads the checksum, downloads the installer, compares
 * the digests and emits installRequested. Each step is started by the finished handler of the one
 * before, and m_activeReply holds the single request under way. Afterwards launchInstaller starts
 * the file named by m_pendingInstaller, or cancelInstallation drops it. Failures end in a message
 * with a button for another try, for which m_installerUrl decides between checking and
 * downloading.
 */
#include "mainwindow/UpdateDialog.h"

#include "foundation/TemporaryFolder.h"
#include "mainwindow/InstallerDownload.h"
#include "mainwindow/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace orvanthelix {

namespace {

// Caps what waits in memory; the transfer goes on as readyRead empties the buffer.
constexpr qint64 kInstallerReadBuffer = 262144;

// Gives 0 when no HTTP answer arrived, which none of the callers accepts.
int statusCode(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

UpdateDialog::UpdateDialog(QWidget* parent, QNetworkAccessManager* network, UpdateSource source)
    : QDialog(parent)
    , m_network(network ? network : new QNetworkAccessManager(this))
    , m_source(std::move(source))
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(tr("Auf Updates prüfen"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* version = new QLabel(tr("Installierte Version %1").arg(QCoreApplication::applicationVersion()), this);
    version->setTextFormat(Qt::PlainText);
    layout->addWidget(version);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(tr("Downloadfortschritt"));
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* buttons = new QDialogButtonBox(this);
    m_installButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_installButton->setObjectName(QStringLiteral("installUpdateButton"));
    m_installButton->hide();
    QPushButton* close = buttons->addButton(tr("Schließen"), QDialogButtonBox::RejectRole);
    // Enter closes the dialog unless another button has the focus.
    close->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_installButton, &QPushButton::clicked, this, [this] {
        // The address is set once a newer release is found and is not cleared again, so a retry
        // after a failed download starts at the checksum and not at the version check.
        if (m_installerUrl.isEmpty())
            checkForUpdate();
        else
            fetchChecksum();
    });

    // Has to come last, because showState uses the label, bar and button created above.
    checkForUpdate();
}

UpdateDialog::~UpdateDialog()
{
    // A reply still running would otherwise report to a dialog that is being destroyed.
    dropActiveReply();
}

bool UpdateDialog::launchInstaller()
{
    // A failed launch keeps the pending path, so the caller can try again or cancel.
    if (m_pendingInstaller.isEmpty() || !launchUpdateInstaller(m_pendingInstaller, m_latestVersion))
        return false;
    // The hand-off removes the folder once the installer has run.
    if (m_downloadDirectory)
        m_downloadDirectory->setAutoRemove(false);
    // A second call now returns false instead of starting the installer twice.
    m_pendingInstaller.clear();
    return true;
}

void UpdateDialog::cancelInstallation()
{
    dropActiveReply();
    m_pendingInstaller.clear();
    showRetry(tr("Die Installation wurde abgebrochen."));
}

void UpdateDialog::showState(const QString& status, const QString& buttonText)
{
    // An empty buttonText hides the button, which keeps the user from starting a second request
    // during a running step.
    m_status->setText(status);
    m_progress->hide();
    m_installButton->setText(buttonText);
    m_installButton->setVisible(!buttonText.isEmpty());
}

void UpdateDialog::showRetry(const QString& message)
{
    // Destroying the QTemporaryDir deletes the folder with whatever was downloaded into it.
    m_downloadDirectory.reset();
    showState(message, tr("Download wiederholen"));
}

QNetworkReply* UpdateDialog::send(bool head, const QUrl& url)
{
    dropActiveReply();
    QNetworkRequest request(url);
    // checkFinished needs to see the redirect itself. For the two downloads it means that a
    // redirect is not followed and fails their test for status 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A cached answer could hide a newer release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_transferTimeoutMs);
    m_activeReply = head ? m_network->head(request) : m_network->get(request);
    return m_activeReply;
}

void UpdateDialog::dropActiveReply()
{
    QNetworkReply* reply = m_activeReply;
    m_activeReply = nullptr;
    if (!reply)
        return;
    // abort() emits finished at once, so the handlers must be detached first or they would treat
    // the dropped request as a failure. This reaches all of them because each was connected with
    // the dialog as context.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateDialog::checkForUpdate()
{
    if (m_source.target.isEmpty()) {
        showState(tr("Für dieses System ist keine Installation über Orvanthelix verfügbar."), QString());
        return;
    }
    showState(tr("Orvanthelix prüft, ob ein Update verfügbar ist …"), QString());
    const QUrl checkUrl = updateCheckUrl(m_source);
    QNetworkReply* reply = send(true, checkUrl);
    connect(reply, &QNetworkReply::finished, this, [this, reply, checkUrl] { checkFinished(reply, checkUrl); });
}

void UpdateDialog::checkFinished(QNetworkReply* reply, const QUrl& checkUrl)
{
    // The request is over, so the next send() must not abort it. deleteLater keeps the reply
    // readable until control is back in the event loop.
    m_activeReply = nullptr;
    reply->deleteLater();
    // Resolves a relative target against the check address. Without a redirect this gives the
    // check address itself, which the status test below refuses.
    const QUrl resolved = checkUrl.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    const QString version = releaseVersionFromRedirect(resolved, m_source);
    if (reply->error() != QNetworkReply::NoError || statusCode(reply) != 302 || version.isEmpty()) {
        showState(tr("Die Updateprüfung ist fehlgeschlagen. Bitte versuche es erneut."), tr("Erneut prüfen"));
        return;
    }
    // Compares number by number, so 1.10.0 is newer than 1.9.0, which a text comparison would
    // reverse. An installed version above the published one also counts as current.
    if (QVersionNumber::compare(QVersionNumber::fromString(version),
            QVersionNumber::fromString(QCoreApplication::applicationVersion()))
        <= 0) {
        showState(tr("Orvanthelix ist auf dem neuesten Stand."), QString());
        return;
    }
    m_installerUrl = resolved;
    m_latestVersion = version;
    showState(tr("Orvanthelix %1 ist verfügbar. Für die Installation wird Orvanthelix geschlossen. Speichere offene "
                 "Projekte, wenn du dazu aufgefordert wirst.")
                  .arg(version),
        tr("Update installieren"));
}

void UpdateDialog::fetchChecksum()
{
    showState(tr("Die Prüfsumme des Installers wird geladen …"), QString());
    QNetworkReply* reply = send(false, checksumUrl(m_installerUrl));
    // The extra byte makes an oversized answer visible: with a buffer of exactly the limit,
    // bytesAvailable() could not exceed it and the transfer would stall instead of being aborted.
    reply->setReadBufferSize(kChecksumByteLimit + 1);
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > kChecksumByteLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { checksumFinished(reply); });
}

void UpdateDialog::checksumFinished(QNetworkReply* reply)
{
    m_activeReply = nullptr;
    reply->deleteLater();
    const QByteArray text = reply->read(kChecksumByteLimit + 1);
    std::optional<QByteArray> digest;
    // The digest is looked up under the installer's file name; if none is found, no download
    // starts.
    if (reply->error() == QNetworkReply::NoError && statusCode(reply) == 200)
        digest = publishedDigest(text, m_installerUrl.fileName(QUrl::FullyDecoded));
    if (!digest) {
        showRetry(tr("Die Prüfsumme des Installers konnte nicht gelesen werden."));
        return;
    }
    downloadInstaller(*digest);
}

void UpdateDialog::downloadInstaller(const QByteArray& expectedDigest)
{
    // Removes the folder of an earlier attempt before a new one is made.
    m_downloadDirectory.reset();
    const QString cannotSave = tr("Der Installer konnte nicht auf diesem Rechner gespeichert werden.");
    const QString folderTemplate = temporaryFolderTemplate(QStringLiteral("orvanthelix-update-XXXXXX"));
    if (folderTemplate.isEmpty()) {
        showRetry(cannotSave);
        return;
    }
    m_downloadDirectory = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!m_downloadDirectory->isValid()) {
        showRetry(cannotSave);
        return;
    }
    // The release address is the canonical one, so its file name is a plain name.
    const QString path = QDir(m_downloadDirectory->path()).filePath(m_installerUrl.fileName(QUrl::FullyDecoded));
    // Shared by the two handlers below, so it lives until their connections are gone, even if the
    // request is dropped midway.
    auto download = std::make_shared<InstallerDownload>(path, m_installerByteLimit);
    if (!download->open()) {
        showRetry(cannotSave);
        return;
    }

    // Set directly because showState would hide the progress bar. The range 0 to 0 shows a busy
    // bar until showProgress learns the size.
    m_status->setText(tr("Orvanthelix %1 wird heruntergeladen …").arg(m_latestVersion));
    m_progress->setRange(0, 0);
    m_progress->show();
    m_installButton->hide();

    QNetworkReply* reply = send(false, m_installerUrl);
    reply->setReadBufferSize(kInstallerReadBuffer);
    connect(reply, &QNetworkReply::readyRead, this, [reply, download] {
        download->writeAvailable(*reply);
        // Aborting leads to the finished handler, where failed() is tested again and the message
        // is shown.
        if (download->failed())
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateDialog::showProgress);
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, download, expectedDigest] { downloadFinished(reply, download, expectedDigest); });
}

void UpdateDialog::showProgress(qint64 received, qint64 total)
{
    // The total is -1 while the size is unknown; the bar then stays busy. Otherwise 30 of 120
    // bytes gives 25, and qMin keeps the value at 100 or below.
    if (total <= 0)
        return;
    m_progress->setRange(0, 100);
    m_progress->setValue(int(double(qMin(received, total)) * 100.0 / double(total)));
}

void UpdateDialog::downloadFinished(
    QNetworkReply* reply, const std::shared_ptr<InstallerDownload>& download, const QByteArray& expectedDigest)
{
    m_activeReply = nullptr;
    reply->deleteLater();
    // Bytes may still be waiting when finished arrives; without this last read the file and its
    // digest would lack the end.
    download->writeAvailable(*reply);
    if (download->failed() || reply->error() != QNetworkReply::NoError || statusCode(reply) != 200
        || download->received() == 0) {
        download->discard();
        showRetry(tr("Der Installer konnte nicht vollständig heruntergeladen werden."));
        return;
    }
    // Compared before commit(), so a file with another digest never becomes the pending installer.
    if (download->digest() != expectedDigest) {
        download->discard();
        showRetry(tr("Die Prüfsumme stimmt nicht mit dem heruntergeladenen Installer überein."));
        return;
    }
    if (!download->commit()) {
        showRetry(tr("Der Installer konnte nicht auf diesem Rechner gespeichert werden."));
        return;
    }
    // Set before the signal, since a directly connected slot may call launchInstaller while emit
    // is still running.
    m_pendingInstaller = download->path();
    showState(tr("Der Installer ist bereit."), QString());
    emit installRequested();
}

} // namespace orvanthelix
