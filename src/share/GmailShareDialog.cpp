/*
 * Leads the user from a finished capture to a Gmail draft with the file attached. Opening reads
 * the stored account; sharing then runs through token check, optional renewal, export to a
 * temporary folder and upload by the draft client, each step started by the signal or callback of
 * the one before. m_busy locks the controls during this chain, and m_generation makes store
 * callbacks of an abandoned action return without effect. m_refreshing and m_pendingFile tell
 * storeTokens where to resume after a renewal. Errors and cancels before the upload meet in fail,
 * while the client's answer goes to handleDraftResult.
 */
#include "share/GmailShareDialog.h"

#include "app/AlignFormLayout.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/Backend.h"
#include "platform/os/Clock.h"
#include "services/CredentialStore.h"
#include "share/GmailDraftClient.h"
#include "foundation/SecretBytes.h"
#include "share/ShareExportJob.h"
#include "share/ShareFileName.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace orvanthelix {

namespace {

// Whole seconds, rounded down, to match the unit in which tokenValidAtNow compares expiresAt.
qint64 wallClockSeconds()
{
    return os::activeBackend().clock().wallClockUs() / 1000000;
}

} // namespace

// A client or auth object that is not passed in is created here with the dialog as its parent.
// Only a null client id falls back to the configured one; an empty id that is not null stays empty
// and ends in readAccount's "not set up" text.
GmailShareDialog::GmailShareDialog(ShareContent content, CredentialStore* store, QWidget* parent,
    GmailDraftClient* client, GmailAuth* auth, const QString& clientId, const GoogleEndpoints& endpoints)
    : QDialog(parent)
    , m_content(std::move(content))
    , m_store(store)
    , m_client(client ? client : new GmailDraftClient(nullptr, 60000, this, endpoints))
    , m_auth(auth ? auth : new GmailAuth(this, kSignInPort, kSignInTimeoutMs, endpoints))
    , m_clientId(clientId.isNull() ? configuredGoogleClientId() : clientId)
    , m_export(new ShareExportJob(this))
    , m_endpoints(endpoints)
{
    buildWidgets();
    connectParts();
    // Locks the controls until the stored account is known. The read starts from the event loop,
    // after construction has finished.
    setBusy(true);
    QTimer::singleShot(0, this, &GmailShareDialog::readAccount);
}

// Each part is disconnected before it is cancelled; otherwise a signal sent by the cancel could
// run a slot such as fail on a dialog that is being destroyed. The folder is let go after the
// export has been told to stop, and the tokens are overwritten last.
GmailShareDialog::~GmailShareDialog()
{
    if (m_client) {
        m_client->disconnect(this);
        if (m_client->isBusy())
            m_client->cancel();
    }
    if (m_auth) {
        m_auth->disconnect(this);
        m_auth->cancel();
    }
    m_export->disconnect(this);
    m_export->cancel();
    m_exportFolder.reset();
    wipeSecret(m_account.accessToken);
    wipeSecret(m_account.refreshToken);
}

void GmailShareDialog::buildWidgets()
{
    setObjectName(QStringLiteral("gmailShareDialog"));
    setWindowTitle(tr("Mit Gmail teilen"));
    setWindowModality(Qt::WindowModal);
    resize(580, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    auto* intro = new QLabel(m_content.isVideo()
            ? tr("Dein fertig bearbeitetes Video wird als MP4 an einen neuen Gmail-Entwurf angehängt.")
            : tr("Dein fertig bearbeitetes Bild wird als PNG an einen neuen Gmail-Entwurf angehängt."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* note = new QLabel(tr("Empfänger und Nachricht ergänzt du anschließend in Gmail. Orvanthelix erstellt nur "
                               "einen Entwurf und sendet keine E-Mail."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* form = new QFormLayout;
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("gmailFileName"));
    // The same limit as kMaxAttachmentNameLength in the message builder, so a name that fits here
    // is not refused there for its length.
    m_fileName->setMaxLength(180);
    m_fileName->setText(proposedShareFileName(m_content.isVideo()));
    form->addRow(tr("Dateiname"), m_fileName);
    alignFormLayout(form);
    layout->addLayout(form);

    m_accountStatus = new QLabel(tr("Verbindung wird geprüft …"), this);
    m_accountStatus->setObjectName(QStringLiteral("gmailAccountStatus"));
    // Plain text, because the label shows the stored e-mail address, which must not be read as
    // markup. The status label below is set the same way for messages that come from other parts.
    m_accountStatus->setTextFormat(Qt::PlainText);
    m_accountStatus->setWordWrap(true);
    layout->addWidget(m_accountStatus);

    auto* accountRow = new QHBoxLayout;
    m_connect = new QPushButton(tr("Gmail verbinden …"), this);
    m_connect->setObjectName(QStringLiteral("gmailConnect"));
    m_disconnect = new QPushButton(tr("Verbindung entfernen"), this);
    m_disconnect->setObjectName(QStringLiteral("gmailDisconnect"));
    m_disconnect->setToolTip(
        tr("Entfernt nur die gespeicherte Gmail-Anmeldung auf diesem Gerät. Vorhandene Entwürfe bleiben erhalten."));
    accountRow->addWidget(m_connect);
    accountRow->addWidget(m_disconnect);
    accountRow->addStretch();
    layout->addLayout(accountRow);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("gmailProgress"));
    m_progress->hide();
    layout->addWidget(m_progress);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("gmailStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_openDrafts = new QPushButton(tr("Gmail-Entwürfe öffnen"), this);
    m_openDrafts->setObjectName(QStringLiteral("gmailOpenDrafts"));
    layout->addWidget(m_openDrafts, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(tr("Schließen"), this);
    m_close->setObjectName(QStringLiteral("gmailClose"));
    m_createDraft = new QPushButton(tr("Entwurf mit Anhang erstellen"), this);
    m_createDraft->setObjectName(QStringLiteral("gmailCreateDraft"));
    m_createDraft->setDefault(true);
    buttons->addWidget(m_close);
    buttons->addWidget(m_createDraft);
    layout->addLayout(buttons);
}

// Wires the steps together: sign-in and renewal both end in storeTokens, the export in
// handleExportedFile, the upload in handleDraftResult.
void GmailShareDialog::connectParts()
{
    connect(m_connect, &QPushButton::clicked, this, &GmailShareDialog::connectAccount);
    connect(m_disconnect, &QPushButton::clicked, this, &GmailShareDialog::disconnectAccount);
    connect(m_createDraft, &QPushButton::clicked, this, &GmailShareDialog::startShare);
    connect(m_close, &QPushButton::clicked, this, &GmailShareDialog::reject);
    connect(m_openDrafts, &QPushButton::clicked, this, &GmailShareDialog::openDrafts);

    connect(m_auth, &GmailAuth::authorizationUrl, this, [this](const QUrl& url) {
        if (!QDesktopServices::openUrl(url)) {
            // Cancel comes first, so that the browser message is the one left standing if
            // cancelling reports back at once.
            m_auth->cancel();
            fail(tr("Der Browser konnte nicht geöffnet werden. Bitte erneut versuchen."));
        }
    });
    connect(m_auth, &GmailAuth::completed, this, &GmailShareDialog::storeTokens);
    connect(m_auth, &GmailAuth::failed, this, &GmailShareDialog::fail);
    connect(m_auth, &GmailAuth::cancelled, this, [this] { fail(tr("Gmail-Anmeldung abgebrochen.")); });

    connect(m_client, &GmailDraftClient::completed, this, [this](const GmailDraftResult& result) {
        // Results, stage texts and progress count only while this dialog has a draft under way;
        // the client may have been passed in and may report on other work.
        if (m_drafting)
            handleDraftResult(result);
    });
    connect(m_client, &GmailDraftClient::stageChanged, this, [this](const QString& text) {
        if (m_drafting)
            m_status->setText(text);
    });
    connect(m_client, &GmailDraftClient::progress, this, [this](qlonglong sent, qlonglong total) {
        if (!m_drafting)
            return;
        // Without a known total the bar switches to its indefinite form. Truncation keeps it
        // honest near the end: 1999 of 2000 bytes show 99, and 100 appears only when everything is
        // sent.
        m_progress->setRange(0, total > 0 ? 100 : 0);
        m_progress->setValue(total > 0 ? int(std::trunc(double(sent) * 100.0 / double(total))) : 0);
    });

    connect(m_export, &ShareExportJob::progress, this, [this](int percent) {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    });
    connect(m_export, &ShareExportJob::failed, this, &GmailShareDialog::fail);
    connect(m_export, &ShareExportJob::cancelled, this, [this] { fail(tr("Vorbereitung abgebrochen.")); });
    connect(m_export, &ShareExportJob::completed, this, &GmailShareDialog::handleExportedFile);
}

// Either token is enough. An expired access token without a refresh token still counts as an
// account until startShare clears it.
bool GmailShareDialog::hasAccount() const
{
    return !m_account.accessToken.isEmpty() || !m_account.refreshToken.isEmpty();
}

// Treats a token as expired kRenewalMarginSeconds early, so that it does not run out during the
// upload's first moments. Whether a token is present at all is not checked here.
bool GmailShareDialog::tokenValidAtNow() const
{
    return wallClockSeconds() + kRenewalMarginSeconds < m_account.expiresAt;
}

// Overwrites the token texts before replacing the struct, since plain assignment would drop the
// old strings with their contents intact.
void GmailShareDialog::clearAccount()
{
    wipeSecret(m_account.accessToken);
    wipeSecret(m_account.refreshToken);
    m_account = GmailTokens();
}

void GmailShareDialog::showIndefiniteProgress()
{
    // A range from 0 to 0 makes QProgressBar show a moving busy indicator.
    m_progress->setRange(0, 0);
}

// The common way back to an idle dialog for errors and cancels. The flags are reset before
// setBusy, because the close button's state there depends on m_storing. Releasing the folder gives
// up the exported file, so a new attempt exports again; the account stays as it is.
void GmailShareDialog::fail(const QString& message)
{
    m_storing = false;
    m_drafting = false;
    m_refreshing = false;
    m_pendingFile.clear();
    m_exportFolder.reset();
    m_status->setText(message);
    setBusy(false);
}

// Derives the state of all controls from the current fields. It must therefore be called again
// after m_storing, the account or the outcome changes, even when the busy value stays the same.
void GmailShareDialog::setBusy(bool busy)
{
    m_busy = busy;
    const bool account = hasAccount();
    m_fileName->setEnabled(!busy && !isEnded());
    m_connect->setText(account ? tr("Gmail erneut verbinden …") : tr("Gmail verbinden …"));
    m_connect->setEnabled(!busy && m_store && m_auth && !m_clientId.isEmpty() && !isEnded());
    m_disconnect->setVisible(account);
    m_disconnect->setEnabled(!busy && m_store);
    m_createDraft->setEnabled(!busy && account && m_client && !isEnded());
    m_openDrafts->setEnabled(!busy && isEnded());
    m_progress->setVisible(busy);
    m_close->setText(busy ? tr("Abbrechen") : tr("Schließen"));
    // Closing is blocked while the credential store is writing or removing, so the outcome still
    // finds the dialog and the stored and displayed account stay in step.
    m_close->setEnabled(!m_storing);
}

void GmailShareDialog::readAccount()
{
    if (m_clientId.isEmpty()) {
        m_accountStatus->setText(tr("Noch nicht verbunden"));
        fail(tr("Die Gmail-Anbindung ist vorbereitet. Die Google-App für Orvanthelix muss noch eingerichtet werden."));
        return;
    }
    if (!m_store) {
        m_accountStatus->setText(tr("Noch nicht verbunden"));
        fail(tr("Der sichere Anmeldespeicher ist auf diesem System nicht verfügbar."));
        return;
    }
    const quint64 generation = ++m_generation;
    // The store may answer after the dialog is gone or after another action has begun; the guarded
    // pointer covers the first case, the generation the second.
    m_store->read(QStringLiteral("gmail"), [self = QPointer<GmailShareDialog>(this), generation](CredentialResult result) {
        if (!self || self->m_generation != generation)
            return;
        const StoredCredentials& stored = result.credentials;
        // A record counts only if it was saved for the same API host and client id, has an address
        // and holds at least one token. Tokens issued to another client id could not be renewed
        // with this one.
        const bool usable = result.status == CredentialStatus::Ok && stored.apiHost == self->m_endpoints.gmailApiHost
            && stored.clientId == self->m_clientId && !stored.email.isEmpty()
            && (!stored.accessToken.isEmpty() || !stored.refreshToken.isEmpty());
        if (usable) {
            self->m_account = {stored.accessToken, stored.refreshToken, stored.clientId, stored.expiresAt, stored.email};
            self->m_accountStatus->setText(tr("Mit Gmail verbunden: %1").arg(stored.email));
        } else {
            self->m_accountStatus->setText(tr("Noch nicht verbunden"));
            // A readable record that does not fit asks for a new sign-in. A missing one is the
            // normal first use and gets no message; other failures show the store's own text.
            if (result.status == CredentialStatus::Ok)
                self->m_status->setText(tr("Bitte Gmail für die aktuelle Orvanthelix-App erneut verbinden."));
            else if (result.status != CredentialStatus::NotFound)
                self->m_status->setText(result.message);
        }
        // "stored" refers into this result, so the wipe has to follow its last use.
        wipeSecret(result.credentials.accessToken);
        wipeSecret(result.credentials.refreshToken);
        self->setBusy(false);
    });
}

// Starts a sign-in in the browser and returns at once; the outcome arrives through the auth
// signals, in storeTokens or fail. Clearing m_refreshing makes storeTokens treat the tokens as a
// new connection and not resume a share.
void GmailShareDialog::connectAccount()
{
    if (m_busy || isEnded() || !m_store || !m_auth || m_clientId.isEmpty())
        return;
    ++m_generation;
    m_refreshing = false;
    setBusy(true);
    showIndefiniteProgress();
    m_status->setText(tr("Bitte die Gmail-Anmeldung im Browser abschließen."));
    m_auth->authorize(m_clientId);
}

// Receives tokens from a first sign-in and from a renewal. They become the dialog's account only
// after the store has accepted them, so after a failed write the previous account remains.
void GmailShareDialog::storeTokens(const GmailTokens& tokens)
{
    if (!m_busy || !m_store) {
        fail(tr("Der sichere Anmeldespeicher ist nicht verfügbar."));
        return;
    }
    m_storing = true;
    // Already busy at this point; the call is needed to disable the close button now that
    // m_storing is set.
    setBusy(true);
    m_status->setText(tr("Anmeldung wird sicher gespeichert …"));
    const StoredCredentials record{tokens.accessToken, m_endpoints.gmailApiHost, tokens.refreshToken,
        tokens.expiresAt, tokens.clientId, tokens.email};
    const quint64 generation = m_generation;
    // The lambda keeps its own copy of the tokens and is mutable so that it can overwrite them on
    // the paths where they are not adopted.
    m_store->write(QStringLiteral("gmail"), record,
        [self = QPointer<GmailShareDialog>(this), generation, kept = GmailTokens(tokens)](const CredentialResult& result) mutable {
            if (!self || self->m_generation != generation) {
                wipeSecret(kept.accessToken);
                wipeSecret(kept.refreshToken);
                return;
            }
            if (result.status != CredentialStatus::Ok) {
                wipeSecret(kept.accessToken);
                wipeSecret(kept.refreshToken);
                self->fail(result.message);
                return;
            }
            self->m_storing = false;
            self->clearAccount();
            self->m_account = std::move(kept);
            self->m_accountStatus->setText(tr("Mit Gmail verbunden: %1").arg(self->m_account.email));
            // A renewal interrupted a share, so it goes on without another click. No pending file
            // means the token had expired before the export, which starts now; otherwise the
            // finished file is handed on and not exported a second time.
            if (self->m_refreshing) {
                self->m_refreshing = false;
                if (self->m_pendingFile.isEmpty()) {
                    self->startExport();
                } else {
                    // The field is emptied before the call, because handleExportedFile may set it
                    // again.
                    const QString file = std::exchange(self->m_pendingFile, QString());
                    self->handleExportedFile(file);
                }
                return;
            }
            self->m_status->setText(tr("Verbunden. Du kannst jetzt ausdrücklich einen Entwurf mit Anhang erstellen."));
            self->setBusy(false);
        });
}

// Removes the stored entry first and the account in memory only once that has succeeded, so a
// failure leaves the connection usable.
void GmailShareDialog::disconnectAccount()
{
    if (m_busy || !m_store)
        return;
    m_storing = true;
    setBusy(true);
    showIndefiniteProgress();
    const quint64 generation = ++m_generation;
    m_store->remove(QStringLiteral("gmail"), [self = QPointer<GmailShareDialog>(this), generation](
                                                 const CredentialResult& result) {
        if (!self || self->m_generation != generation)
            return;
        // NotFound counts as success: the entry is gone either way.
        if (result.status != CredentialStatus::Ok && result.status != CredentialStatus::NotFound) {
            self->fail(result.message);
            return;
        }
        self->m_storing = false;
        self->clearAccount();
        self->m_accountStatus->setText(tr("Noch nicht verbunden"));
        self->m_status->setText(
            tr("Die Gmail-Anmeldung auf diesem Gerät wurde entfernt. Vorhandene Entwürfe bleiben erhalten."));
        self->setBusy(false);
    });
}

// Checks the name, then chooses by token: a valid access token goes straight to the export, an
// expired one with a refresh token is renewed first, and without a refresh token the user has to
// connect again.
void GmailShareDialog::startShare()
{
    if (m_busy || isEnded() || !m_client || !m_auth)
        return;
    const QString extension = shareFileExtension(m_content.isVideo());
    const QString name = m_fileName->text().trimmed();
    if (!isValidShareFileName(name, extension)) {
        fail(tr("Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.").arg(extension));
        return;
    }
    // Puts the trimmed name back, because handleExportedFile reads the field again for the
    // attachment name and the subject. The field is disabled while busy, so the checked text
    // stays.
    m_fileName->setText(name);
    ++m_generation;
    setBusy(true);
    showIndefiniteProgress();
    if (!m_account.accessToken.isEmpty() && tokenValidAtNow()) {
        startExport();
        return;
    }
    if (m_account.refreshToken.isEmpty()) {
        // Must come before fail, whose setBusy looks at the account to decide which buttons are
        // offered.
        clearAccount();
        m_accountStatus->setText(tr("Noch nicht verbunden"));
        fail(tr("Die Gmail-Anmeldung ist abgelaufen. Bitte erneut verbinden."));
        return;
    }
    renewTokens();
}

void GmailShareDialog::renewTokens()
{
    // Set before the request, so that storeTokens knows to resume the share when the new tokens
    // arrive.
    m_refreshing = true;
    m_status->setText(tr("Die Gmail-Anmeldung wird erneuert …"));
    m_auth->refresh(m_clientId, m_account);
}

// Creates a fresh folder for each export and shares it with the export job. The dialog's reference
// keeps the file alive during a renewal and the upload.
void GmailShareDialog::startExport()
{
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        fail(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
        return;
    }
    m_exportFolder = folder;
    setBusy(true);
    showIndefiniteProgress();
    m_status->setText(tr("Die fertige Aufnahme wird vorbereitet …"));
    // The file on disk has a fixed name; the name the user typed is used for the attachment in
    // Gmail, not for this path.
    const QString path = folder->filePath(QStringLiteral("attachment") + shareFileExtension(m_content.isVideo()));
    if (!m_export->start(m_content, path, folder))
        fail(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
}

// Reached from the finished export and again from storeTokens after a renewal. A file that arrives
// once the dialog is idle is ignored.
void GmailShareDialog::handleExportedFile(const QString& path)
{
    if (!m_busy || !m_client)
        return;
    // Checked again because a long export can outlast a token that was valid when the share began.
    if (tokenValidAtNow()) {
        // Remembered so that openDrafts leads to the account the draft was made in.
        m_draftAccount = m_account.email;
        // Set before createDraft, so a signal sent from within that call is not filtered out.
        m_drafting = true;
        showIndefiniteProgress();
        m_status->setText(tr("Gmail-Entwurf mit Anhang wird erstellt …"));
        // The body is left empty; the user writes the message in Gmail.
        GmailDraftRequest request;
        request.attachmentPath = path;
        request.attachmentName = m_fileName->text();
        request.subject = tr("Orvanthelix: %1").arg(m_fileName->text());
        request.from = m_account.email;
        if (!m_client->createDraft(request, m_account.accessToken)) {
            m_drafting = false;
            fail(tr("Es läuft bereits eine Gmail-Übergabe. Bitte später erneut versuchen."));
        }
        return;
    }
    if (m_auth && !m_account.refreshToken.isEmpty()) {
        // Parks the finished file during the renewal; m_exportFolder still holds its folder.
        m_pendingFile = path;
        renewTokens();
        return;
    }
    fail(tr("Die Gmail-Anmeldung ist abgelaufen. Bitte erneut verbinden."));
}

// Sorts the client's answer into three outcomes. Success needs status 0 and a draft id. If the
// upload had begun, a cancel or failure leaves open whether Gmail kept the draft, so the user is
// asked to look there before trying again. In the remaining case nothing was uploaded, and the
// client's text or a cancel note is shown.
void GmailShareDialog::handleDraftResult(const GmailDraftResult& result)
{
    m_drafting = false;
    m_exportFolder.reset();
    if (result.status == 0 && !result.draftId.isEmpty()) {
        m_draftCreated = true;
        m_status->setText(tr("Gmail-Entwurf mit Anhang erstellt. Öffne in Gmail das verbundene Konto und den Ordner "
                             "Entwürfe. Ergänze Empfänger und Nachricht und sende erst dort."));
    } else if (result.uploaded) {
        m_draftMayExist = true;
        m_status->setText(tr("Gmail könnte den Entwurf bereits angelegt haben. Prüfe zuerst den Ordner Entwürfe im "
                             "verbundenen Konto. Es wird nicht automatisch erneut hochgeladen."));
    } else {
        m_status->setText(result.message.isEmpty() ? tr("Gmail-Übergabe abgebrochen.") : result.message);
    }
    setBusy(false);
}

void GmailShareDialog::openDrafts()
{
    const QString account = m_draftAccount.isEmpty() ? m_account.email : m_draftAccount;
    // The address is percent-encoded because a plus sign in it would otherwise be read as a blank
    // in the query. Both values go into one arg call, which does not search inserted text for
    // placeholders, so an escape such as %40 survives.
    const QString address = QStringLiteral("https://%1/mail/?authuser=%2#drafts")
                                .arg(m_endpoints.gmailWebHost, QString::fromLatin1(QUrl::toPercentEncoding(account)));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        m_status->setText(tr("Gmail konnte nicht geöffnet werden. Öffne Gmail im Browser und wähle im verbundenen "
                             "Konto den Ordner Entwürfe."));
}

// Also reached by Esc and the window's close button. While busy it stops the running step and
// leaves the dialog open; a further call closes it once idle. Raising the generation makes
// outstanding store callbacks return without effect.
void GmailShareDialog::reject()
{
    if (m_storing)
        return;
    ++m_generation;
    if (!m_busy) {
        QDialog::reject();
        return;
    }
    // The parts are asked in turn which one is running, and its signal then brings the dialog back
    // to idle. If none is, as during the first account read, fail does so directly.
    if (m_client && m_client->isBusy())
        m_client->cancel();
    else if (m_auth && m_auth->isBusy())
        m_auth->cancel();
    else if (m_export->isRunning())
        m_export->cancel();
    else
        fail(tr("Gmail-Übergabe abgebrochen."));
}

} // namespace orvanthelix
