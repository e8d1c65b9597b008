/*
 * Answers real HTTPS requests inside a test process, using Qt's TLS server and a hand-written
 * HTTP/1.1 parser. start() takes the process-wide certificate and listens; acceptConnections()
 * then gives each socket a Connection entry that keeps its parsing state between reads. readFrom()
 * collects bytes, has parseHeaders() split off the header block, gathers the body and passes the
 * finished request to dispatch(), which records it, asks the handler and writes the answer.
 * Everything runs from socket signals, so the thread that owns the server needs a running event
 * loop. The map entry lives until the socket disconnects or dropConnections() runs.
 */
#include "support/FakeHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

namespace orvanthelix::test {
namespace {

// Bounds only a header block that has not ended yet; bodies are limited separately by
// m_bodyRecordLimit.
constexpr qsizetype kHeaderLimit = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Runs openssl to write a self-signed EC key and certificate, then reads both into memory, because
// the temporary folder deletes its files on return. The key is written without a passphrase
// (-nodes), so QSslKey can load it directly. Each failure sets error, which must not be null, and
// returns a null certificate.
ThrowawayCertificate makeCertificate(QString* error)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no temporary folder for the certificate");
        return ThrowawayCertificate();
    }
    const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
            QStringLiteral("-out"), certificatePath});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl could not make a certificate: %1%2")
                     .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAllStandardError()));
        return ThrowawayCertificate();
    }
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl left no certificate");
        return ThrowawayCertificate();
    }
    ThrowawayCertificate made{QSslCertificate(certificateFile.readAll(), QSsl::Pem),
        QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    if (made.certificate.isNull() || made.key.isNull()) {
        *error = QStringLiteral("the certificate made by openssl cannot be read");
        return ThrowawayCertificate();
    }
    return made;
}

} // namespace

QByteArray HttpsRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a missing header from an empty one, which header() cannot, and shows duplicates, of which
// header() returns just the first.
int HttpsRequest::headerCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

HttpsResponse HttpsResponse::json(const QByteArray& body, int status)
{
    HttpsResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpsResponse HttpsResponse::stalled()
{
    HttpsResponse response;
    response.stall = true;
    return response;
}

const ThrowawayCertificate& throwawayCertificate(QString* error)
{
    // Declared before the certificate because makeCertificate() writes into it while that static
    // is initialized. A failure is kept as well: later calls return the same null certificate and
    // reason without running openssl again. On success a caller's error is overwritten with an
    // empty string.
    static QString reason;
    static const ThrowawayCertificate made = makeCertificate(&reason);
    if (error)
        *error = reason;
    return made;
}

// Parsing state of one socket. While inBody is false, pending starts at a request line; while it
// is true, pending holds body bytes and bodyLeft says how many are still to come.
struct FakeHttpsServer::Connection {
    int number = 0;
    QByteArray pending;
    HttpsRequest request;
    qint64 bodyLeft = 0;
    bool inBody = false;
    bool stalled = false;
};

FakeHttpsServer::FakeHttpsServer(QObject* parent)
    : QObject(parent)
{
}

FakeHttpsServer::~FakeHttpsServer()
{
    dropConnections();
}

bool FakeHttpsServer::start(QString* error)
{
    QString reason;
    const ThrowawayCertificate& made = throwawayCertificate(&reason);
    if (made.certificate.isNull()) {
        if (error)
            *error = reason;
        return false;
    }
    QSslConfiguration configuration;
    configuration.setLocalCertificate(made.certificate);
    configuration.setPrivateKey(made.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});

    m_server = new QSslServer(this);
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpsServer::acceptConnections);
    // Port 0 lets the system choose a free port, so port(), hostAndPort() and url() give a usable
    // address only after this succeeds.
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 FakeHttpsServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString FakeHttpsServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QUrl FakeHttpsServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("https://%1%2").arg(hostAndPort(), pathAndQuery));
}

void FakeHttpsServer::trustInThisProcess() const
{
    const QSslCertificate& certificate = throwawayCertificate().certificate;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The contains() check keeps repeated calls from adding the same certificate again.
    if (certificate.isNull() || configuration.caCertificates().contains(certificate))
        return;
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void FakeHttpsServer::dropConnections()
{
    // The map is emptied first and each socket's signals are cut before abort(); otherwise the
    // disconnected handler would run in the middle of this loop. Sockets go through deleteLater()
    // because this may be called while one of them is still emitting.
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& [socket, connection] : connections) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void FakeHttpsServer::acceptConnections()
{
    while (m_server->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->number = ++m_connectionCount;
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_connections.erase(socket);
            socket->deleteLater();
        });
        // Data that arrived before readyRead was connected would not be announced again, so it is
        // read now.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Handles however the bytes happen to be split. With Content-Length 10 and 4 body bytes arriving
// with the headers, bodyLeft drops to 6 and the method returns; the next 6 bytes complete the
// request. Several requests in one read are answered in order by the loop.
void FakeHttpsServer::readFrom(QSslSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // Input is still drained so that it does not pile up, but it is neither parsed nor recorded.
    if (connection.stalled) {
        socket->readAll();
        return;
    }
    connection.pending += socket->readAll();
    while (true) {
        if (!connection.inBody && !parseHeaders(connection)) {
            if (connection.pending.size() > kHeaderLimit)
                socket->abort();
            return;
        }
        const qint64 take = qMin<qint64>(connection.bodyLeft, connection.pending.size());
        if (take > 0) {
            HttpsRequest& request = connection.request;
            // With a limit of 4 and a 10-byte body arriving as 3 and then 7 bytes, room is 4 and
            // then 1: body keeps 4 bytes while bodySize reaches 10. qMax covers a limit lowered in
            // the middle of a body.
            const qint64 room = qMax<qint64>(0, m_bodyRecordLimit - request.body.size());
            request.body += connection.pending.left(qsizetype(qMin(room, take)));
            request.bodySize += take;
            connection.bodyLeft -= take;
            if (take == connection.pending.size())
                connection.pending.clear();
            else
                connection.pending.remove(0, qsizetype(take));
        }
        if (connection.bodyLeft > 0)
            return;
        connection.inBody = false;
        dispatch(socket, connection);
        // Stops after a stalled or closing answer, so requests already queued behind it get no
        // reply. With nothing pending, the next readyRead continues.
        if (connection.stalled || socket->state() != QAbstractSocket::ConnectedState || connection.pending.isEmpty())
            return;
    }
}

// Returns false and leaves pending untouched until the blank line has arrived. Otherwise it
// removes the header block, fills connection.request and sets inBody.
bool FakeHttpsServer::parseHeaders(Connection& connection)
{
    const qsizetype end = connection.pending.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() removes.
    // Lines without a colon, or starting with one, are skipped.
    const QList<QByteArray> lines = connection.pending.left(end).split('\n');
    connection.pending.remove(0, end + 4);

    HttpsRequest request;
    request.connection = connection.number;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    bool lengthOk = false;
    const qint64 length = request.header("Content-Length").toLongLong(&lengthOk);
    connection.request = request;
    // A missing, malformed or negative length counts as no body, so such a request is dispatched
    // as soon as its headers are read.
    connection.bodyLeft = lengthOk && length > 0 ? length : 0;
    connection.inBody = true;
    return true;
}

void FakeHttpsServer::dispatch(QSslSocket* socket, Connection& connection)
{
    const HttpsRequest request = std::exchange(connection.request, HttpsRequest());
    // Recorded and signalled before the handler runs, so a handler already finds the current
    // request in requests(), and stalled requests are listed too.
    m_requests.append(request);
    emit requestReceived(request);

    HttpsResponse response;
    if (request.headerCount("Transfer-Encoding") > 0) {
        // Bodies of unknown length are not read here; the clients under test send their length.
        response = HttpsResponse::json(R"({"error":"chunked bodies are not supported"})", 501);
        // The chunks stay unread, and on a kept connection they would be parsed as the next
        // request line.
        response.closeAfter = true;
    } else if (m_handler) {
        response = m_handler(request);
    } else {
        response = HttpsResponse::json(R"({"error":"not found"})", 404);
    }
    if (response.stall) {
        connection.stalled = true;
        return;
    }

    const bool close = response.closeAfter || request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    // Content-Length comes from the body, which lets a keep-alive client find the end of the
    // answer. Entries in response.headers are appended, not merged, so a Content-Type there would
    // be sent twice.
    QByteArray block = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\n";
    for (const auto& [name, value] : response.headers)
        block += name + ": " + value + "\r\n";
    if (close)
        block += "Connection: close\r\n";
    block += "\r\n" + response.body;
    socket->write(block);
    // disconnectFromHost() waits until the written answer has gone out, where abort() would
    // discard it.
    if (close)
        socket->disconnectFromHost();
}

} // namespace orvanthelix::test
