#pragma once

#include "share/GmailAuth.h"
#include "share/ShareContent.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvanthelix {

class CredentialStore;
class GmailDraftClient;
struct GmailDraftResult;
class ShareExportJob;

// "Mit Gmail teilen": connects a Google account (kept in the credential
// store under "gmail"), exports the current image or edited video and has
// the GmailDraftClient put it into a new Gmail draft. It never sends mail;
// the user adds recipients and text in Gmail, which the dialog opens at the
// drafts. A draft that was created, or may exist because its upload had
// started, ends the dialog's work: only opening the drafts, disconnecting
// and closing remain, so one dialog never uploads the same file twice.
//
// Token expiry is read from the desktop layer's wall clock; a token that
// expires within a minute is renewed first, also between export and upload.
// Credential-store answers carry the generation they were asked under and
// are dropped once it moved on. GUI thread only.
class GmailShareDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr quint16 kSignInPort = 0;
    static constexpr int kSignInTimeoutMs = 180000;
    static constexpr qint64 kRenewalMarginSeconds = 60;

    // A null client or auth makes the dialog's own; a null clientId takes
    // the build's registration, and an empty one cannot connect.
    GmailShareDialog(ShareContent content, CredentialStore* store, QWidget* parent, GmailDraftClient* client = nullptr,
        GmailAuth* auth = nullptr, const QString& clientId = QString(),
        const GoogleEndpoints& endpoints = builtInGoogleEndpoints());
    ~GmailShareDialog() override;

    const ShareContent& content() const { return m_content; }

    void reject() override;

private:
    void buildWidgets();
    void connectParts();
    void readAccount();
    void connectAccount();
    void storeTokens(const GmailTokens& tokens);
    void disconnectAccount();
    void startShare();
    void startExport();
    void handleExportedFile(const QString& path);
    void handleDraftResult(const GmailDraftResult& result);
    void openDrafts();
    void renewTokens();
    void setBusy(bool busy);
    void fail(const QString& message);
    void showIndefiniteProgress();
    bool hasAccount() const;
    bool isEnded() const { return m_draftCreated || m_draftMayExist; }
    bool tokenValidAtNow() const;
    void clearAccount();

    ShareContent m_content;
    QPointer<CredentialStore> m_store;
    QPointer<GmailDraftClient> m_client;
    QPointer<GmailAuth> m_auth;
    GmailTokens m_account;
    QString m_clientId;
    QString m_pendingFile;
    QString m_draftAccount;
    ShareExportJob* m_export;
    std::shared_ptr<QTemporaryDir> m_exportFolder;
    GoogleEndpoints m_endpoints;
    bool m_busy = false;
    bool m_storing = false;
    bool m_drafting = false;
    bool m_refreshing = false;
    bool m_draftCreated = false;
    bool m_draftMayExist = false;
    quint64 m_generation = 0;

    QLineEdit* m_fileName = nullptr;
    QLabel* m_accountStatus = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_openDrafts = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_createDraft = nullptr;
};

} // namespace orvanthelix
