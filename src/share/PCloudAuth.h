#pragma once

#include "share/CloudCredentials.h"
#include "share/LoopbackSignInServer.h"
#include "share/ShareEndpoints.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace orvanthelix {

// Connects a pCloud account through the browser: pCloud's OAuth implicit
// grant (response type token) with a redirect to the loopback server on
// 127.0.0.1. The redirect page takes the token from the address fragment,
// which browsers never send, and posts it back to the same origin; the token
// is checked and travels only in completed(). Nothing is stored here.
//
// A sign-in ends in exactly one of completed, cancelled or failed; requests
// that are malformed, foreign or carry a wrong state get a 400 answer and
// leave it running.
class PCloudAuth : public QObject {
    Q_OBJECT

public:
    PCloudAuth(QObject* parent, quint16 port, int timeoutMs,
        const PCloudEndpoints& endpoints = builtInPCloudEndpoints());
    ~PCloudAuth() override;

    // Starts a sign-in; does nothing while one runs.
    void authorize(const QString& clientId);
    // Ends a running sign-in with cancelled(); nothing when none runs.
    void cancel();
    bool isActive() const { return m_active; }

    // How long each browser connection may stay open (5 s unless changed).
    void setConnectionTimeout(int milliseconds) { m_server.setConnectionTimeout(milliseconds); }

signals:
    void authorizationUrl(QUrl url);
    void completed(orvanthelix::CloudCredentials credentials);
    void failed(QString message);
    void cancelled();

private:
    void handleRequest(QTcpSocket* socket);
    void serveRedirectPage(QTcpSocket* socket, const LoopbackRequest& request);
    void receiveToken(QTcpSocket* socket, const LoopbackRequest& request);
    void reject(QTcpSocket* socket);
    void answerPlain(QTcpSocket* socket, int status, const QByteArray& body);
    void stop(QTcpSocket* keep);
    void timeOut();
    QByteArray redirectPage(const QByteArray& nonce) const;

    PCloudEndpoints m_endpoints;
    LoopbackSignInServer m_server;
    QTimer m_timeout;
    QString m_state;
    quint16 m_port;
    int m_timeoutMs;
    bool m_active = false;
};

} // namespace orvanthelix
