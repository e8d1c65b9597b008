#pragma once

#include "share/CloudCredentials.h"
#include "share/CloudProvider.h"
#include "share/ShareContent.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvanthelix {

class CredentialStore;
class PCloudAuth;
class ShareExportJob;

// Shares the current image or edited video as a public cloud link: shows or
// connects the account (kept in the CredentialStore), hands out the link of
// an earlier upload of the same content with the same account, or exports
// the file, uploads it, remembers the link and puts it on the clipboard.
//
// Mode Dialog is the full dialog, opened by its caller. Mode QuickShare runs
// on its own: with a stored account it shows itself as a small card over a
// dimmed parent window, delivers the link and closes four seconds later;
// without one it turns into the full dialog. Every failure of a quick share
// closes the card and is reported once through quickShareFailed.
//
// Every asynchronous step carries the request counter it started under and
// is dropped once the counter moved on (a cancel, a new step, the dialog's
// end). GUI thread only.
class CloudShareDialog : public QDialog {
    Q_OBJECT

public:
    enum Mode { Dialog = 0, QuickShare = 1 };
    Q_ENUM(Mode)

    static constexpr quint16 kSignInPort = 43827;
    static constexpr int kSignInTimeoutMs = 180000;
    static constexpr int kQuickShareCloseMs = 4000;
    static constexpr int kVideoCardDelayMs = 150;

    // A null provider makes a PCloudProvider of the dialog's own; a null
    // clientId takes the build's registration, an empty one means that the
    // registration is not approved yet.
    CloudShareDialog(const ShareContent& content, CredentialStore* store, QWidget* parent,
        CloudProvider* provider = nullptr, const QString& clientId = QString(), Mode mode = Dialog);
    ~CloudShareDialog() override;

    // The link goes to writer instead of the system clipboard.
    void setClipboardWriter(std::function<void(const QString&)> writer);

    Mode mode() const { return m_mode; }
    const ShareContent& content() const { return m_content; }

    void reject() override;

signals:
    void linkReady(QUrl link);
    void quickShareFailed(QString message);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void buildWidgets();
    void connectParts();

    void readAccount();
    void switchToFullDialog();
    void connectAccount();
    void storeCredentials(const CloudCredentials& credentials);
    void disconnectAccount();
    void checkReusableLink();
    void onReusableDigest(const QByteArray& digest);
    void startShare();
    void verifyExportAndUpload(const QString& path);
    void startUpload(const QString& path);
    void showUploadProgress(qlonglong sent, qlonglong total);
    void handleShareResult(const CloudShareResult& result);
    void copyLink();
    void emailLink();
    void setBusy(bool busy);
    void fail(const QString& message);
    void showBusyIndicator();
    void setAccountConnected(bool connected);

    // Runs sharedContentDigest of the content on the thread pool under a new
    // cancel flag; done gets the result while the request is still current
    // and the dialog busy.
    void computeDigest(std::function<void(const QByteArray&)> done);
    void cancelDigest();

    // Quick share (CloudShareQuickShare.cpp).
    void showQuickShareCard();
    void finishQuickShare();
    void removeBackdrop();

    ShareContent m_content;
    QPointer<CredentialStore> m_store;
    CloudProvider* m_provider;
    bool m_ownsProvider;
    PCloudAuth* m_auth;
    ShareExportJob* m_export;
    CloudCredentials m_credentials;
    QString m_clientId;
    Mode m_mode;
    std::function<void(const QString&)> m_clipboardWriter;

    QString m_linkFolder;
    QByteArray m_contentDigest;
    QString m_accountKey;
    std::shared_ptr<std::atomic<bool>> m_digestCancel;
    std::shared_ptr<QTemporaryDir> m_shareFolder;

    bool m_busy = false;
    bool m_uploading = false;
    bool m_credentialOperation = false;
    bool m_reusedLink = false;
    bool m_linkDelivered = false;
    quint64 m_request = 0;

    QWidget* m_contentWidget = nullptr;
    QComboBox* m_providerBox = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLabel* m_accountStatus = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_copyLink = nullptr;
    QPushButton* m_openLink = nullptr;
    QPushButton* m_emailLink = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_upload = nullptr;

    QWidget* m_card = nullptr;
    QPointer<QWidget> m_backdrop;
    // Named, so that tests can shorten them.
    QTimer m_closeTimer;
    QTimer m_cardDelay;
    quint64 m_cardDelayRequest = 0;
};

} // namespace orvanthelix
