#pragma once

#include "share/LoopbackSignInServer.h"
#include "share/ShareEndpoints.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <utility>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace orvanthelix {

// The result of a Google sign-in or renewal.
struct GmailTokens {
    QString accessToken;
    QString refreshToken;
    QString clientId;     // the OAuth client that obtained the tokens
    qint64 expiresAt = 0; // seconds since the epoch when the access token expires
    QString email;        // the account's verified address
};

// Connects a Google account for Gmail drafts: the OAuth code flow for an
// installed application with PKCE (S256) and a redirect to the loopback
// server on 127.0.0.1, then the token exchange and the account's verified
// address; no client secret. Also renews stored tokens. While a token or
// user-information request runs, the loopback server admits nobody.
//
// Every ending of a running operation emits exactly one of completed, failed
// or cancelled; a malformed or foreign browser request only gets the failure
// page and leaves the sign-in waiting.
class GmailAuth : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kAnswerLimit = 65536;

    // Uses the manager without owning it; port 0 lets the system choose.
    GmailAuth(QNetworkAccessManager* manager, QObject* parent, quint16 port, int timeoutMs,
        const GoogleEndpoints& endpoints = builtInGoogleEndpoints());
    GmailAuth(QObject* parent, quint16 port, int timeoutMs, const GoogleEndpoints& endpoints = builtInGoogleEndpoints());
    ~GmailAuth() override;

    virtual bool isBusy() const { return m_busy; }
    virtual void authorize(const QString& clientId);
    virtual void refresh(const QString& clientId, const GmailTokens& tokens);
    virtual void cancel();

    // How long each browser connection may stay open (5 s unless changed).
    void setConnectionTimeout(int milliseconds) { m_server.setConnectionTimeout(milliseconds); }
    quint16 boundPort() const { return m_server.boundPort(); }

signals:
    void authorizationUrl(QUrl url);
    void completed(orvanthelix::GmailTokens tokens);
    void failed(QString message);
    void cancelled();

private:
    void handleRequest(QTcpSocket* socket);
    void answerPage(QTcpSocket* socket, bool success);
    QString redirectUri() const;
    void sendTokenRequest(const QList<std::pair<QString, QString>>& items);
    void watchReply(QNetworkReply* reply);
    bool readReply();
    void replyFinished(QNetworkReply* reply);
    void takeTokens(const QJsonObject& answer);
    void takeAccount(const QJsonObject& answer);
    void releaseReply();
    void reset();
    void fail(const QString& message);

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    LoopbackSignInServer m_server;
    QTimer m_timer;
    QString m_clientId;
    QString m_state;
    QString m_verifier;
    QString m_refreshToken;
    QByteArray m_buffer;
    quint16 m_port;
    int m_timeLimitMs;
    bool m_busy = false;
    bool m_userInfoStage = false;
    GmailTokens m_pending;

    GoogleEndpoints m_endpoints;
    QString m_draftScope;
    QString m_addressScope;
    QRegularExpression m_clientIdRule;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::GmailTokens)
