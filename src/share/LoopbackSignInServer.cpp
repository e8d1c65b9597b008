/*
 * Admits loopback connections, collects and parses a request on each and writes its answer, while
 * the owner's hooks decide who may connect and what to reply. Each readyRead goes to the owner's
 * handleRequest hook, which calls readRequest and, once it has an answer, writeResponse.
 * m_connections is the shared state: it holds each request buffer and its handled flag until the
 * socket disconnects or closeServer runs. The free functions at the end supply random bytes, query
 * parsing and script-ready strings to sign-in code.
 */
#include "share/LoopbackSignInServer.h"

#include "foundation/SecretBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace orvanthelix {

LoopbackRequest::~LoopbackRequest()
{
    wipeSecret(bytes);
    wipeSecret(target);
}

LoopbackSignInServer::LoopbackSignInServer(QObject* owner, OwnerHooks hooks)
    : m_owner(owner)
    , m_hooks(std::move(hooks))
{
    QObject::connect(&m_listener, &QTcpServer::newConnection, m_owner, [this] { admitPendingConnections(); });
}

LoopbackSignInServer::~LoopbackSignInServer()
{
    // Admitted sockets are children of the owner and their handlers capture this server, so they
    // must be cut off before it goes.
    closeServer(nullptr);
}

bool LoopbackSignInServer::listen(quint16 port)
{
    if (!m_listener.listen(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    // With port 0 the system picks the port, so the real number is read back here; the Host check
    // in readRequest depends on it.
    m_boundPort = m_listener.serverPort();
    return true;
}

void LoopbackSignInServer::admitPendingConnections()
{
    while (m_listener.hasPendingConnections()) {
        QTcpSocket* socket = m_listener.nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(m_owner);
        const bool admitted = m_hooks.mayAccept() && m_connections.size() < kMaxConnections
            && socket->peerAddress().isLoopback();
        if (!admitted) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.insert(socket, Connection());
        socket->setReadBufferSize(kRequestLimit + 1);
        QObject::connect(socket, &QTcpSocket::readyRead, m_owner, [this, socket] { m_hooks.handleRequest(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, m_owner, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
        // Bound to the socket, so it also ends a connection kept for its last
        // answer after the server has closed.
        QTimer::singleShot(m_connectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

void LoopbackSignInServer::forget(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    wipeSecret(found->request);
    m_connections.erase(found);
}

LoopbackReadResult LoopbackSignInServer::readRequest(QTcpSocket* socket)
{
    LoopbackReadResult result;
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->handled || !m_hooks.isActive())
        return result;

    // Read in place, so the bytes (which may hold a token) live in one buffer
    // that is wiped when the connection ends.
    QByteArray& request = found->request;
    if (request.capacity() < kRequestLimit + 1)
        request.reserve(kRequestLimit + 1);
    const qsizetype before = request.size();
    // Reads at most one byte past the limit: with 16000 bytes held and 1000 available, wanted is
    // 385, and the resulting 16385 trips the size check below.
    const qint64 wanted = qMin<qint64>(socket->bytesAvailable(), kRequestLimit + 1 - before);
    if (wanted > 0) {
        request.resize(before + qsizetype(wanted));
        const qint64 got = socket->read(request.data() + before, wanted);
        request.resize(before + qsizetype(qMax<qint64>(0, got)));
    }
    if (request.size() > kRequestLimit) {
        result.outcome = LoopbackReadOutcome::Rejected;
        return result;
    }

    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        result.outcome = LoopbackReadOutcome::Incomplete;
        return result;
    }

    // Every early return from here on means a malformed request; only passing all the checks
    // changes this to Parsed.
    result.outcome = LoopbackReadOutcome::Rejected;
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine.at(2) != "HTTP/1.1")
        return result;

    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return result;
        const QByteArray name = line.left(colon).toLower();
        if (headers.contains(name))
            return result;
        headers.insert(name, line.mid(colon + 1).trimmed());
    }
    // The Host must be the literal address and port, so a request made through another name, such
    // as localhost, is rejected.
    if (headers.value("host") != "127.0.0.1:" + QByteArray::number(m_boundPort))
        return result;
    if (headers.contains("transfer-encoding"))
        return result;

    result.outcome = LoopbackReadOutcome::Parsed;
    result.request.method = requestLine.at(0);
    result.request.target = requestLine.at(1);
    result.request.headers = headers;
    result.request.headerEnd = headerEnd;
    // The bytes may end before the body does. The buffer stays until an answer is written, so the
    // next readyRead parses the same headers again with more body behind them.
    result.request.bytes = request;
    return result;
}

void LoopbackSignInServer::writeResponse(QTcpSocket* socket, int status, const QByteArray& body,
    const QByteArray& contentType, const QByteArray& extraHeaderLines)
{
    const auto found = m_connections.find(socket);
    if (found != m_connections.end()) {
        // From now on readRequest ignores this connection, so later data cannot bring a second
        // answer.
        found->handled = true;
        wipeSecret(found->request);
    }
    QByteArray block = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request") + "\r\n"
        + "Connection: close\r\n"
          "Cache-Control: no-store\r\n"
          "Pragma: no-cache\r\n"
          "Referrer-Policy: no-referrer\r\n"
          "X-Content-Type-Options: nosniff\r\n"
          "X-Frame-Options: DENY\r\n"
        + "Content-Type: " + contentType + "\r\n" + extraHeaderLines
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(block);
    socket->disconnectFromHost();
}

void LoopbackSignInServer::closeServer(QTcpSocket* keep)
{
    m_listener.close();
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (Connection& connection : m_connections)
        wipeSecret(connection.request);
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        // Cuts the handlers that capture this server before abort can emit disconnected; a kept
        // socket also stops reporting new data to the owner.
        QObject::disconnect(socket, nullptr, m_owner, nullptr);
        if (socket == keep) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // An already closed socket emits no further disconnected signal, so it is deleted
            // here.
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
}

QByteArray randomBytes32()
{
    QByteArray bytes(32, Qt::Uninitialized);
    for (int word = 0; word < 8; ++word) {
        const quint32 value = QRandomGenerator::system()->generate();
        // Low byte first: 0x11223344 as word 0 fills bytes 0 to 3 with 44 33 22 11.
        for (int byte = 0; byte < 4; ++byte)
            bytes[word * 4 + byte] = char((value >> (8 * byte)) & 0xff);
    }
    return bytes;
}

bool uniqueQueryItems(const QString& encodedQuery, QHash<QString, QString>* items)
{
    items->clear();
    const auto pairs = QUrlQuery(encodedQuery).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : pairs) {
        // Keys are compared after decoding, so %61=1&a=2 counts as a repeat. The items read before
        // it stay in the map, and the caller has to wipe them if they are secret.
        if (items->contains(key))
            return false;
        items->insert(key, value);
    }
    return true;
}

QByteArray jsonStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).replace("<", "\\u003c");
}

} // namespace orvanthelix
