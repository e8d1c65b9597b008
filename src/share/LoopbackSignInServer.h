#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace orvanthelix {

// One HTTP/1.1 request as received on a sign-in connection. Its bytes may
// carry a code or a token, so a request wipes them when it is dropped.
struct LoopbackRequest {
    LoopbackRequest() = default;
    LoopbackRequest(const LoopbackRequest&) = default;
    LoopbackRequest(LoopbackRequest&&) = default;
    LoopbackRequest& operator=(const LoopbackRequest&) = default;
    LoopbackRequest& operator=(LoopbackRequest&&) = default;
    ~LoopbackRequest();

    QByteArray method; // the request line's first token, as received
    QByteArray target; // its second token, as received (never split into path and query)
    QHash<QByteArray, QByteArray> headers; // names lower-cased, values trimmed, each name once
    qint64 headerEnd = -1;                 // where the first "\r\n\r\n" starts
    QByteArray bytes;                      // everything received so far on the connection

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
    // Whether the bytes end right after the empty line that closes the headers.
    bool hasNoBody() const { return bytes.size() == headerEnd + 4; }
};

enum class LoopbackReadOutcome {
    Ignored,    // no sign-in runs, or the connection was answered already
    Incomplete, // the headers have not all arrived yet
    Rejected,   // too long or malformed: answer 400 at once
    Parsed,
};

struct LoopbackReadResult {
    LoopbackReadOutcome outcome = LoopbackReadOutcome::Ignored;
    LoopbackRequest request; // with Parsed only
};

// The small HTTP/1.1 server on 127.0.0.1 that receives a provider's redirect
// from the user's browser while a sign-in runs. A sign-in object owns it by
// value and drives it from the GUI thread; the server itself decides nothing
// about routes: the owner reads each request and writes its one answer.
//
// Every connection is bounded: at most 8 open at once, at most 16384 request
// bytes each, and an abort after the connection time-out whatever it sends.
// Only loopback peers are admitted, and only while the owner accepts.
class LoopbackSignInServer {
public:
    struct OwnerHooks {
        std::function<bool()> mayAccept;                 // may a new connection be admitted now?
        std::function<bool()> isActive;                  // does a sign-in run?
        std::function<void(QTcpSocket*)> handleRequest;  // on every readyRead of an admitted connection
    };

    static constexpr qsizetype kRequestLimit = 16384;
    static constexpr int kMaxConnections = 8;
    static constexpr int kDefaultConnectionTimeoutMs = 5000;

    // Admitted sockets become children of owner; every signal connection is
    // made in owner's context.
    LoopbackSignInServer(QObject* owner, OwnerHooks hooks);
    ~LoopbackSignInServer();
    LoopbackSignInServer(const LoopbackSignInServer&) = delete;
    LoopbackSignInServer& operator=(const LoopbackSignInServer&) = delete;

    // Listens on 127.0.0.1 only; port 0 lets the system choose. False when
    // the port cannot be bound.
    bool listen(quint16 port);
    quint16 boundPort() const { return m_boundPort; }
    bool isListening() const { return m_listener.isListening(); }
    int connectionCount() const { return int(m_connections.size()); }

    // How long an admitted connection may live; applies to connections
    // admitted from now on.
    void setConnectionTimeout(int milliseconds) { m_connectionTimeoutMs = qMax(1, milliseconds); }

    LoopbackReadResult readRequest(QTcpSocket* socket);

    // Writes one complete answer (status 200 "OK", any other "Bad Request")
    // in one block and closes the connection once it is sent. extraHeaderLines
    // are complete lines, each ending in CR LF.
    void writeResponse(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType,
        const QByteArray& extraHeaderLines = QByteArray());

    // Stops listening and disposes of every open connection but keep (may be
    // null), which still delivers its answer and is deleted once closed.
    void closeServer(QTcpSocket* keep);

private:
    struct Connection {
        QByteArray request;
        bool handled = false;
    };

    void admitPendingConnections();
    void forget(QTcpSocket* socket);

    QObject* m_owner;
    OwnerHooks m_hooks;
    QTcpServer m_listener;
    QHash<QTcpSocket*, Connection> m_connections;
    quint16 m_boundPort = 0;
    int m_connectionTimeoutMs = kDefaultConnectionTimeoutMs;
};

// 32 bytes from the system's cryptographically secure generator, for state
// values and script nonces.
QByteArray randomBytes32();

// The items of an encoded query ("a=1&b=2"), keys and values fully
// percent-decoded (a plus sign stays a plus sign). False when a key repeats.
bool uniqueQueryItems(const QString& encodedQuery, QHash<QString, QString>* items);

// The text as a JSON string literal, quotes included, safe inside an HTML
// script element ("<" is written as \u003c).
QByteArray jsonStringLiteral(const QString& text);

} // namespace orvanthelix
