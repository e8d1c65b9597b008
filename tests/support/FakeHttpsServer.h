#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class QSslServer;
class QSslSocket;

namespace orvanthelix::test {

// One request as the fake server received it.
struct HttpsRequest {
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers; // as received, in order
    QByteArray body;      // its first bytes, up to the server's record limit
    qint64 bodySize = 0;  // the whole body's length
    int connection = 0;   // which connection carried it, counted from 1

    // The first header of that name (any case); empty when there is none.
    QByteArray header(const QByteArray& name) const;
    int headerCount(const QByteArray& name) const;
};

// How the fake server answers one request.
struct HttpsResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers; // further header lines, e.g. Location
    bool stall = false; // never answer: the connection stays open and silent
    bool closeAfter = false; // close the connection once the answer is sent

    static HttpsResponse json(const QByteArray& body, int status = 200);
    static HttpsResponse stalled();
};

// An HTTPS server on 127.0.0.1 for tests of network clients: HTTP/1.1 over
// TLS as the public APIs speak it (ALPN offers only "http/1.1"), with keep-
// alive connections and Content-Length bodies. Its certificate, for the IP
// address 127.0.0.1, is made by the openssl program when the first server of
// the process starts, and trusted only through trustInThisProcess(); nothing
// of it is stored outside a temporary folder.
//
// Every request is recorded (bodies up to the record limit, so an upload of
// any size costs little memory) and answered by the handler; without one,
// with 404.
class FakeHttpsServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpsResponse(const HttpsRequest&)>;

    explicit FakeHttpsServer(QObject* parent = nullptr);
    ~FakeHttpsServer() override;

    // Listens on 127.0.0.1 at a free port. False with a reason when the
    // certificate cannot be made or the port cannot be bound.
    bool start(QString* error = nullptr);
    quint16 port() const;
    // "127.0.0.1:<port>", as a host part of an https address.
    QString hostAndPort() const;
    QUrl url(const QString& pathAndQuery) const;

    // Adds the certificate to this process's default TLS configuration, so
    // clients that keep full verification accept this server.
    void trustInThisProcess() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setBodyRecordLimit(qint64 bytes) { m_bodyRecordLimit = bytes; }

    const QList<HttpsRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // The connections accepted so far.
    int connectionCount() const { return m_connectionCount; }
    // Closes every open connection at once (for example one stalled on purpose).
    void dropConnections();

signals:
    void requestReceived(const orvanthelix::test::HttpsRequest& request);

private:
    struct Connection;

    void acceptConnections();
    void readFrom(QSslSocket* socket);
    bool parseHeaders(Connection& connection);
    void dispatch(QSslSocket* socket, Connection& connection);

    QSslServer* m_server = nullptr;
    std::map<QSslSocket*, std::unique_ptr<Connection>> m_connections;
    QList<HttpsRequest> m_requests;
    Handler m_handler;
    qint64 m_bodyRecordLimit = 16 * 1024 * 1024;
    int m_connectionCount = 0;
};

// The process's throwaway certificate and key for 127.0.0.1, made once by
// openssl; null when that failed (error says why).
struct ThrowawayCertificate {
    QSslCertificate certificate;
    QSslKey key;
};
const ThrowawayCertificate& throwawayCertificate(QString* error = nullptr);

} // namespace orvanthelix::test
