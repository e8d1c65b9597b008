/*
 * Takes the user from a stored or fresh sign-in to a public link on the clipboard, driven by
 * callbacks and signals. The path runs from readAccount or storeCredentials to checkReusableLink
 * and onReusableDigest; without a link on record it goes on through startShare,
 * verifyExportAndUpload, startUpload and handleShareResult, and both branches end in copyLink.
 * Errors of the sign-in, export and upload steps meet in fail. m_busy keeps user actions from
 * overlapping, m_uploading decides whether provider signals are meant for this dialog, and
 * m_credentialOperation blocks cancelling while the store is being changed.
 */
#include "share/CloudShareDialog.h"

#include "app/AlignFormLayout.h"
#include "foundation/SecretBytes.h"
#include "services/CredentialStore.h"
#include "share/PCloudAuth.h"
#include "share/PCloudProvider.h"
#include "share/ShareEndpoints.h"
#include "share/ShareExportJob.h"
#include "share/ShareFileName.h"
#include "share/ShareMailto.h"
#include "share/SharedContentDigest.h"
#include "share/SharedLinkStore.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace orvanthelix {

CloudShareDialog::CloudShareDialog(const ShareContent& content, CredentialStore* store, QWidget* parent,
    CloudProvider* provider, const QString& clientId, Mode mode)
    : QDialog(parent)
    , m_content(content)
    , m_store(store)
    , m_provider(provider ? provider : new PCloudProvider(this))
    , m_ownsProvider(!provider)
    , m_auth(new PCloudAuth(this, kSignInPort, kSignInTimeoutMs))
    , m_export(new ShareExportJob(this))
    , m_clientId(clientId.isNull() ? configuredPCloudClientId() : clientId)
    , m_mode(mode)
    , m_linkFolder(sharedLinksDirectory())
    , m_digestCancel(std::make_shared<std::atomic<bool>>(false))
{
    // The timers are members and children at once. They are not deleted twice: members are
    // destroyed before ~QObject deletes the children, and a destroyed child leaves its parent's
    // list.
    m_closeTimer.setParent(this);
    m_closeTimer.setObjectName(QStringLiteral("cloudQuickShareCloseTimer"));
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(kQuickShareCloseMs);
    m_cardDelay.setParent(this);
    m_cardDelay.setObjectName(QStringLiteral("cloudQuickShareCardDelay"));
    m_cardDelay.setSingleShot(true);
    m_cardDelay.setInterval(kVideoCardDelayMs);

    // The widgets have to exist first, because connectParts and setBusy dereference their
    // pointers.
    buildWidgets();
    connectParts();
    setBusy(true);
    // Reading the account waits for the event loop, so the caller can still set the clipboard
    // writer and connect to the signals before an outcome arrives.
    QTimer::singleShot(0, this, &CloudShareDialog::readAccount);
}

CloudShareDialog::~CloudShareDialog()
{
    removeBackdrop();
    // The digest task is told to stop but not waited for; it works on its own copy of the content
    // and shares ownership of the flag.
    m_digestCancel->store(true);
    // The connections are cut before the cancels below, since a cancel can answer at once with a
    // signal and fail would then run in a dialog being torn down.
    m_provider->disconnect(this);
    m_auth->disconnect(this);
    m_export->disconnect(this);
    if (m_provider->isBusy())
        m_provider->cancel();
    m_auth->cancel();
    m_export->cancel();
    m_shareFolder.reset();
    wipeSecret(m_credentials.accessToken);
    // An owned provider is also a child of the dialog; deleting it here takes it off the child
    // list. A provider passed in stays with its caller.
    if (m_ownsProvider)
        delete m_provider;
}

void CloudShareDialog::buildWidgets()
{
    setWindowTitle(tr("In der Cloud teilen"));
    setWindowModality(Qt::WindowModal);
    resize(570, 430);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    m_contentWidget = new QWidget(this);
    top->addWidget(m_contentWidget);
    auto* layout = new QVBoxLayout(m_contentWidget);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    auto* intro = new QLabel(m_content.isVideo()
            ? tr("Dein Video wird mit Schnitten und Einblendungen als MP4 geteilt.")
            : tr("Dein Bild wird mit allen sichtbaren Bearbeitungen als PNG geteilt."),
        m_contentWidget);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_providerBox = new QComboBox(m_contentWidget);
    m_providerBox->setObjectName(QStringLiteral("cloudProvider"));
    m_providerBox->addItem(m_provider->displayName(), m_provider->providerId());
    form->addRow(tr("Cloud"), m_providerBox);
    m_fileName = new QLineEdit(m_contentWidget);
    m_fileName->setObjectName(QStringLiteral("cloudFileName"));
    // Also cuts names set by setText, so the field stays below the 255 units that
    // isValidCloudFileName accepts.
    m_fileName->setMaxLength(180);
    m_fileName->setText(proposedShareFileName(m_content.isVideo()));
    form->addRow(tr("Dateiname"), m_fileName);
    alignFormLayout(form);

    m_accountStatus = new QLabel(tr("Verbindung wird geprüft …"), m_contentWidget);
    m_accountStatus->setObjectName(QStringLiteral("cloudAccountStatus"));
    m_accountStatus->setTextFormat(Qt::PlainText);
    m_accountStatus->setWordWrap(true);
    layout->addWidget(m_accountStatus);

    auto* accountRow = new QHBoxLayout;
    m_connect = new QPushButton(tr("pCloud verbinden …"), m_contentWidget);
    m_connect->setObjectName(QStringLiteral("cloudConnect"));
    m_disconnect = new QPushButton(tr("Verbindung entfernen"), m_contentWidget);
    m_disconnect->setObjectName(QStringLiteral("cloudDisconnect"));
    m_disconnect->setToolTip(
        tr("Entfernt die gespeicherte Anmeldung auf diesem Gerät. Dateien und Freigabelinks bleiben erhalten."));
    accountRow->addWidget(m_connect);
    accountRow->addWidget(m_disconnect);
    accountRow->addStretch();
    layout->addLayout(accountRow);

    auto* providerPage = new QPushButton(tr("Noch keine Cloud? pCloud ansehen"), m_contentWidget);
    layout->addWidget(providerPage, 0, Qt::AlignLeft);
    connect(providerPage, &QPushButton::clicked, this,
        [] { QDesktopServices::openUrl(QUrl(configuredPCloudWebPage())); });

    auto* location = new QLabel(
        tr("Speicherort: Orvanthelix. Jeder mit dem Freigabelink kann die Datei ansehen und herunterladen."),
        m_contentWidget);
    location->setWordWrap(true);
    layout->addWidget(location);

    m_progress = new QProgressBar(m_contentWidget);
    m_progress->setObjectName(QStringLiteral("cloudProgress"));
    m_progress->hide();
    layout->addWidget(m_progress);
    m_status = new QLabel(m_contentWidget);
    m_status->setObjectName(QStringLiteral("cloudStatus"));
    // Texts from the provider and the store are shown here; PlainText stops QLabel from rendering
    // one that looks like markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_link = new QLineEdit(m_contentWidget);
    m_link->setObjectName(QStringLiteral("cloudShareLink"));
    m_link->setReadOnly(true);
    m_link->setPlaceholderText(tr("Nach dem Hochladen erscheint hier dein Freigabelink."));
    layout->addWidget(m_link);

    auto* linkRow = new QHBoxLayout;
    m_copyLink = new QPushButton(tr("Link kopieren"), m_contentWidget);
    m_copyLink->setObjectName(QStringLiteral("cloudCopyLink"));
    m_openLink = new QPushButton(tr("Im Browser öffnen"), m_contentWidget);
    m_emailLink = new QPushButton(tr("Link per E-Mail …"), m_contentWidget);
    m_emailLink->setObjectName(QStringLiteral("cloudEmailLink"));
    linkRow->addWidget(m_copyLink);
    linkRow->addWidget(m_openLink);
    linkRow->addWidget(m_emailLink);
    linkRow->addStretch();
    layout->addLayout(linkRow);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Schließen"), m_contentWidget);
    m_cancel->setObjectName(QStringLiteral("cloudCancel"));
    // Buttons in a QDialog are autoDefault from the start and take Enter while focused; switching
    // it off keeps Enter from closing the dialog here.
    m_cancel->setAutoDefault(false);
    m_upload = new QPushButton(tr("Hochladen und Link kopieren"), m_contentWidget);
    m_upload->setObjectName(QStringLiteral("cloudUpload"));
    m_upload->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_upload);
    layout->addLayout(buttons);
}

void CloudShareDialog::connectParts()
{
    connect(m_connect, &QPushButton::clicked, this, &CloudShareDialog::connectAccount);
    connect(m_disconnect, &QPushButton::clicked, this, &CloudShareDialog::disconnectAccount);
    connect(m_upload, &QPushButton::clicked, this, &CloudShareDialog::startShare);
    connect(m_cancel, &QPushButton::clicked, this, &CloudShareDialog::reject);
    connect(m_copyLink, &QPushButton::clicked, this, &CloudShareDialog::copyLink);
    connect(m_emailLink, &QPushButton::clicked, this, &CloudShareDialog::emailLink);
    connect(m_openLink, &QPushButton::clicked, this,
        [this] { QDesktopServices::openUrl(QUrl(m_link->text(), QUrl::TolerantMode)); });

    // A provider passed in may be running a share this dialog did not start, so the handlers of
    // all three signals ignore what arrives while m_uploading is false.
    connect(m_provider, &CloudProvider::completed, this, &CloudShareDialog::handleShareResult);
    connect(m_provider, &CloudProvider::stageChanged, this, [this](const QString& description) {
        if (m_uploading)
            m_status->setText(description);
    });
    connect(m_provider, &CloudProvider::progress, this, &CloudShareDialog::showUploadProgress);

    connect(m_auth, &PCloudAuth::authorizationUrl, this, [this](const QUrl& url) {
        if (!QDesktopServices::openUrl(url)) {
            // The cancel reports "Anmeldung abgebrochen.", which the reason replaces.
            m_auth->cancel();
            fail(tr("Der Browser konnte nicht geöffnet werden. Bitte erneut versuchen."));
        }
    });
    connect(m_auth, &PCloudAuth::failed, this, &CloudShareDialog::fail);
    connect(m_auth, &PCloudAuth::cancelled, this, [this] { fail(tr("Anmeldung abgebrochen.")); });
    connect(m_auth, &PCloudAuth::completed, this, &CloudShareDialog::storeCredentials);

    connect(m_export, &ShareExportJob::completed, this, &CloudShareDialog::verifyExportAndUpload);
    connect(m_export, &ShareExportJob::failed, this, &CloudShareDialog::fail);
    connect(m_export, &ShareExportJob::cancelled, this, [this] { fail(tr("Teilen abgebrochen.")); });
    // Replaces the endless animation with real percentages; startUpload switches back to the
    // animation until the provider reports bytes.
    connect(m_export, &ShareExportJob::progress, this, [this](int percent) {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    });

    // Ends with accept because reject does nothing once m_linkDelivered is set.
    connect(&m_closeTimer, &QTimer::timeout, this, &QDialog::accept);
    connect(&m_cardDelay, &QTimer::timeout, this, [this] {
        // The timer is not stopped when its step ends, so a late timeout must find the same
        // request still current and the dialog still busy.
        if (m_cardDelayRequest == m_request && m_busy)
            showQuickShareCard();
    });
}

void CloudShareDialog::setClipboardWriter(std::function<void(const QString&)> writer)
{
    m_clipboardWriter = std::move(writer);
}

// Derives the controls from the token, the link text and m_credentialOperation, so these must be
// up to date before the call. A link set afterwards would leave the copy button disabled.
void CloudShareDialog::setBusy(bool busy)
{
    m_busy = busy;
    const bool account = !m_credentials.accessToken.isEmpty();
    const bool link = !m_link->text().isEmpty();
    m_providerBox->setEnabled(!busy);
    m_fileName->setEnabled(!busy);
    // Without a store or a client id no sign-in is possible; the button then stays visible but
    // disabled.
    m_connect->setEnabled(!busy && m_store && !m_clientId.isEmpty());
    m_connect->setVisible(!account);
    m_disconnect->setEnabled(!busy);
    m_disconnect->setVisible(account);
    m_upload->setEnabled(!busy && account);
    m_upload->setText(link ? tr("Erneut hochladen und Link ersetzen") : tr("Hochladen und Link kopieren"));
    m_copyLink->setEnabled(!busy && link);
    m_openLink->setEnabled(!busy && link);
    m_emailLink->setEnabled(!busy && link);
    m_progress->setVisible(busy);
    // Cancel stays usable while busy, because it stops the running step; only a write to or
    // removal from the credential store locks it.
    m_cancel->setEnabled(!m_credentialOperation);
    m_cancel->setText(busy ? tr("Abbrechen") : tr("Schließen"));
}

void CloudShareDialog::showBusyIndicator()
{
    // With minimum and maximum both 0, QProgressBar shows activity without a percentage.
    m_progress->setRange(0, 0);
}

void CloudShareDialog::setAccountConnected(bool connected)
{
    m_accountStatus->setText(connected ? tr("Mit pCloud verbunden") : tr("Noch nicht verbunden"));
}

// Clears the flags before setBusy, which would otherwise keep the cancel button locked after a
// store error. A quick share closes through the base class, past the refusals and cancelling in
// the overridden reject.
void CloudShareDialog::fail(const QString& message)
{
    m_uploading = false;
    m_credentialOperation = false;
    m_status->setText(message);
    setBusy(false);
    // Drops the dialog's hold on the temporary folder; QTemporaryDir deletes it with the exported
    // file when the last holder lets go.
    m_shareFolder.reset();
    if (m_mode == QuickShare) {
        emit quickShareFailed(message);
        QDialog::reject();
    }
}

void CloudShareDialog::switchToFullDialog()
{
    if (m_mode != QuickShare)
        return;
    // The change is permanent: from here on fail leaves the dialog open with its message instead
    // of closing it.
    m_mode = Dialog;
    setWindowModality(Qt::WindowModal);
    open();
}

void CloudShareDialog::readAccount()
{
    if (m_clientId.isEmpty()) {
        setAccountConnected(false);
        m_status->setText(tr("Die pCloud-Anmeldung wartet noch auf die Freischaltung für Orvanthelix."));
        setBusy(false);
        switchToFullDialog();
        return;
    }
    if (!m_store) {
        setAccountConnected(false);
        // Must come before fail, which would still see QuickShare otherwise, report the failure
        // and close the dialog instead of showing it in full.
        switchToFullDialog();
        fail(tr("Der sichere Anmeldespeicher ist auf diesem System nicht verfügbar."));
        return;
    }
    const quint64 request = ++m_request;
    m_store->read(m_provider->providerId(), [self = QPointer<CloudShareDialog>(this), request](const CredentialResult& result) {
        // The QPointer is tested first, as the answer may come after the dialog is gone and the
        // counter could not be read then.
        if (!self || self->m_request != request)
            return;
        if (result.status != CredentialStatus::Ok || result.credentials.accessToken.isEmpty()) {
            self->setAccountConnected(false);
            // Having no stored sign-in is the normal first use and gets no message; other outcomes
            // show the store's text.
            if (result.status != CredentialStatus::NotFound)
                self->m_status->setText(result.message);
            self->setBusy(false);
            self->switchToFullDialog();
            return;
        }
        self->m_credentials = {result.credentials.accessToken.toUtf8(), result.credentials.apiHost};
        self->setAccountConnected(true);
        self->checkReusableLink();
    });
}

// Only starts the sign-in; it continues through the m_auth signals, where authorizationUrl opens
// the browser and storeCredentials or fail takes the outcome.
void CloudShareDialog::connectAccount()
{
    if (m_busy || !m_store)
        return;
    ++m_request;
    setBusy(true);
    showBusyIndicator();
    m_status->setText(tr("Bitte die Anmeldung im Browser abschließen."));
    m_auth->authorize(m_clientId);
}

void CloudShareDialog::storeCredentials(const CloudCredentials& credentials)
{
    if (!m_store) {
        fail(tr("Der sichere Anmeldespeicher ist nicht verfügbar."));
        return;
    }
    m_credentialOperation = true;
    // The dialog is already busy since connectAccount and setBusy is not called again here, so the
    // button is locked directly.
    m_cancel->setEnabled(false);
    m_status->setText(tr("Anmeldung wird sicher gespeichert …"));
    StoredCredentials stored;
    stored.accessToken = QString::fromUtf8(credentials.accessToken);
    stored.apiHost = credentials.apiHost;
    const quint64 request = m_request;
    m_store->write(m_provider->providerId(), stored,
        [self = QPointer<CloudShareDialog>(this), credentials, request](const CredentialResult& result) {
            if (!self || self->m_request != request)
                return;
            if (result.status != CredentialStatus::Ok) {
                self->fail(result.message);
                return;
            }
            // Cleared before checkReusableLink, whose setBusy(true) then unlocks the cancel button
            // again.
            self->m_credentialOperation = false;
            self->m_credentials = credentials;
            self->setAccountConnected(true);
            self->checkReusableLink();
        });
    // Wipes the QString copy made for the store; the callback holds its own credentials until the
    // answer arrives.
    wipeSecret(stored.accessToken);
}

void CloudShareDialog::disconnectAccount()
{
    if (m_busy || !m_store)
        return;
    // Set before setBusy, which reads it to lock the cancel button during the removal.
    m_credentialOperation = true;
    setBusy(true);
    const quint64 request = ++m_request;
    m_store->remove(m_provider->providerId(), [self = QPointer<CloudShareDialog>(this), request](const CredentialResult& result) {
        if (!self || self->m_request != request)
            return;
        // NotFound counts as success, since the aim is that no sign-in remains stored.
        if (result.status != CredentialStatus::Ok && result.status != CredentialStatus::NotFound) {
            self->fail(result.message);
            return;
        }
        self->m_credentialOperation = false;
        // Key, digest and link belong to the removed account. They are cleared before
        // setBusy(false), which then offers the connect button again and keeps the link buttons
        // disabled.
        wipeSecret(self->m_credentials.accessToken);
        self->m_credentials = {};
        self->m_accountKey.clear();
        self->m_contentDigest.clear();
        self->m_link->clear();
        self->m_reusedLink = false;
        self->setAccountConnected(false);
        self->m_status->setText(tr("Die Anmeldung auf diesem Gerät wurde entfernt."));
        self->setBusy(false);
    });
}

// Each run gets a fresh flag because a set flag is never reset; reusing it after cancelDigest
// would stop the next run as well. The caller must have set m_busy and the current m_request, or
// done is not called.
void CloudShareDialog::computeDigest(std::function<void(const QByteArray&)> done)
{
    // The task replaced here keeps its own flag and runs to its end unheard.
    m_digestCancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 request = m_request;
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    // Connected before setFuture, so that even a task that finishes at once is noticed.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, request, done = std::move(done)] {
        const QByteArray digest = watcher->result();
        watcher->deleteLater();
        if (request == m_request && m_busy)
            done(digest);
    });
    // Content and flag are captured by value, so the thread pool never touches the dialog and may
    // outlive it.
    watcher->setFuture(QtConcurrent::run([content = m_content, cancel = m_digestCancel] {
        return sharedContentDigest(content, cancel.get());
    }));
}

void CloudShareDialog::cancelDigest()
{
    m_digestCancel->store(true);
}

void CloudShareDialog::checkReusableLink()
{
    m_accountKey = sharedAccountKey(m_provider->providerId(), m_credentials);
    m_contentDigest.clear();
    m_link->clear();
    m_reusedLink = false;
    setBusy(true);
    showBusyIndicator();
    m_status->setText(tr("Vorhandener Freigabelink wird gesucht …"));
    // Advanced before computeDigest, which takes the current value as the one its result must
    // match.
    ++m_request;
    // A video lookup that lasts longer than kVideoCardDelayMs gets a card; for an image the card
    // first appears in startShare.
    if (m_mode == QuickShare && m_content.isVideo()) {
        m_cardDelayRequest = m_request;
        m_cardDelay.start();
    }
    computeDigest([this](const QByteArray& digest) { onReusableDigest(digest); });
}

void CloudShareDialog::onReusableDigest(const QByteArray& digest)
{
    m_contentDigest = digest;
    const SharedLink record = findSharedLink(m_linkFolder, m_accountKey, m_contentDigest);
    if (record.url.isEmpty()) {
        m_status->clear();
        // Needed before startShare, which returns at once while m_busy is set. In Dialog mode the
        // search ends here and the user decides about the upload.
        setBusy(false);
        if (m_mode == QuickShare)
            startShare();
        return;
    }
    m_reusedLink = true;
    // Set before setBusy(false), which enables the link buttons only when the field has text. The
    // fully encoded form is pure ASCII, so fromLatin1 loses nothing.
    m_link->setText(QString::fromLatin1(record.url.toEncoded(QUrl::FullyEncoded)));
    if (!record.name.isEmpty())
        m_fileName->setText(record.name);
    // A quick share stays busy here, and copyLink brings it to its end.
    if (m_mode == Dialog)
        setBusy(false);
    copyLink();
}

void CloudShareDialog::startShare()
{
    if (m_busy || m_credentials.accessToken.isEmpty())
        return;
    const QString name = m_fileName->text().trimmed();
    const QString extension = shareFileExtension(m_content.isVideo());
    if (!isValidShareFileName(name, extension)) {
        fail(tr("Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.").arg(extension));
        return;
    }
    m_fileName->setText(name);
    // The old link goes before the new upload is certain, so after a failure there is no link left
    // to copy.
    m_link->clear();
    m_reusedLink = false;
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        fail(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
        return;
    }
    // Dialog and export job share the folder, so the exported file outlasts the export and is
    // still there for the upload.
    m_shareFolder = folder;
    setBusy(true);
    showBusyIndicator();
    m_status->setText(tr("Die fertige Aufnahme wird vorbereitet …"));
    if (m_mode == QuickShare)
        showQuickShareCard();
    const QString path =
        folder->filePath(m_content.isVideo() ? QStringLiteral("share.mp4") : QStringLiteral("share.png"));
    // A false return means that no job signal will end the busy state, so it is ended here.
    if (!m_export->start(m_content, path, folder))
        fail(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
}

// A video is hashed a second time after the export: if the digest differs from the one taken
// before, the source changed meanwhile, and the link would be remembered for content that was not
// uploaded. Images, and videos without a first digest, go straight to the upload.
void CloudShareDialog::verifyExportAndUpload(const QString& path)
{
    if (!m_content.isVideo() || m_contentDigest.isEmpty()) {
        startUpload(path);
        return;
    }
    m_status->setText(tr("Die unveränderte Videodatei wird geprüft …"));
    if (m_mode == QuickShare)
        showBusyIndicator();
    // The exported file lives in the share folder, which the dialog holds.
    computeDigest([this, path](const QByteArray& digest) {
        if (!digest.isEmpty() && digest == m_contentDigest) {
            startUpload(path);
            return;
        }
        // The outdated digest is dropped, so that a later upload from this dialog is not
        // remembered under it.
        m_contentDigest.clear();
        fail(tr("Die Videodatei wurde während der Vorbereitung geändert. Bitte den Teilen-Dialog erneut öffnen."));
    });
}

void CloudShareDialog::startUpload(const QString& path)
{
    showBusyIndicator();
    // Must be set before share, which reports invalid input through completed before it returns;
    // handleShareResult would otherwise drop that result and the dialog would stay busy.
    m_uploading = true;
    if (!m_provider->share({path, m_fileName->text()}, m_credentials))
        fail(tr("Es läuft bereits ein Upload. Bitte später erneut versuchen."));
}

void CloudShareDialog::showUploadProgress(qlonglong sent, qlonglong total)
{
    if (!m_uploading)
        return;
    // An unknown total gives no percentage and would lead to a division by zero below.
    if (total <= 0) {
        showBusyIndicator();
        return;
    }
    m_progress->setRange(0, 100);
    // Clamping keeps the value within 0 to 100, and the cast truncates: 1 of 3 bytes gives 33, and
    // 5 of 3 is clamped to 3 and gives 100.
    m_progress->setValue(int(100.0 * double(std::clamp(sent, 0LL, total)) / double(total)));
}

void CloudShareDialog::handleShareResult(const CloudShareResult& result)
{
    if (!m_uploading)
        return;
    m_uploading = false;
    m_shareFolder.reset();
    // Status 0 alone is not enough: a missing, invalid or non-https link counts as a failure too,
    // with the general text when the provider sent none.
    if (result.status != 0 || !result.link.isValid() || result.link.scheme() != QLatin1String("https")) {
        fail(result.message.isEmpty() ? tr("Der Freigabelink konnte nicht erstellt werden. Bitte erneut teilen.")
                                      : result.message);
        return;
    }
    // Remembers the link under account key and content digest, the pair onReusableDigest searches
    // with. A failure here does not spoil the share; the link is still delivered.
    const bool remembered = rememberSharedLink(
        m_linkFolder, m_accountKey, m_contentDigest, {result.link, m_fileName->text(), result.fileId});
    m_link->setText(QString::fromLatin1(result.link.toEncoded(QUrl::FullyEncoded)));
    if (m_mode == Dialog)
        setBusy(false);
    copyLink();
    // Comes after copyLink, which writes its own status text and would overwrite this one.
    if (!remembered && m_mode == Dialog)
        m_status->setText(
            tr("Freigabelink kopiert. Er konnte auf diesem Gerät nicht für die spätere Wiederverwendung gespeichert "
               "werden."));
}

// Shared end of a reused link, a new link and the copy button. The clipboard is written before
// finishQuickShare, and linkReady is emitted on every copy, so receivers can get the same link
// repeatedly.
void CloudShareDialog::copyLink()
{
    const QString text = m_link->text();
    if (text.isEmpty())
        return;
    if (m_clipboardWriter)
        m_clipboardWriter(text);
    else
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    if (m_mode == QuickShare)
        finishQuickShare();
    emit linkReady(QUrl(text, QUrl::TolerantMode));
    if (m_mode == Dialog) {
        m_link->selectAll();
        m_status->setText(m_reusedLink
                ? tr("Vorhandener Freigabelink kopiert – kein neuer Upload. Falls du die Datei oder Freigabe in "
                     "pCloud gelöscht hast, kannst du sie ausdrücklich erneut hochladen.")
                : tr("Freigabelink erstellt und in die Zwischenablage kopiert."));
    }
}

void CloudShareDialog::emailLink()
{
    if (m_busy || m_link->text().isEmpty())
        return;
    if (openMailto(tr("Orvanthelix: %1").arg(m_fileName->text()), m_link->text()))
        m_status->setText(tr("E-Mail-Entwurf geöffnet. Empfänger und Nachricht kannst du im E-Mail-Programm ergänzen."));
    else
        m_status->setText(tr("Das E-Mail-Programm konnte nicht geöffnet werden. Kopiere den Link in deine E-Mail "
                             "oder dein Webmail."));
}

// While busy this cancels the running step instead of closing: the full dialog stays open and a
// second call closes it, whereas a quick share closes through fail.
void CloudShareDialog::reject()
{
    if (m_credentialOperation || m_linkDelivered)
        return;
    // Makes pending store and digest callbacks stale. Sign-in, export and upload report through
    // signals that do not check the counter, so they are cancelled one by one below.
    ++m_request;
    cancelDigest();
    if (!m_busy) {
        QDialog::reject();
        return;
    }
    if (m_provider->isBusy()) {
        // The provider answers a cancel at once through completed, which
        // handleShareResult turns into the failure with its text.
        m_provider->cancel();
        // A completed that still arrives later is ignored by handleShareResult.
        m_uploading = false;
        // Still busy means that the provider did not answer within cancel. Without the check a
        // quick share would report its failure twice.
        if (m_busy)
            fail(tr("Teilen abgebrochen."));
    } else if (m_auth->isActive()) {
        // The cancelled signal of the sign-in leads to fail, as does that of the export below, so
        // neither branch calls it directly.
        m_auth->cancel();
    } else if (m_export->isRunning()) {
        m_export->cancel();
    } else {
        // What remains is an account read or a digest run. Their callbacks are already stale, so
        // nothing else would end the busy state.
        fail(tr("Teilen abgebrochen."));
    }
}

} // namespace orvanthelix
