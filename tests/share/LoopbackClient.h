#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace orvanthelix::test {

// An answer of the loopback server, split into its parts.
struct HttpAnswer {
    QByteArray raw;
    QByteArray statusLine;
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }

    static HttpAnswer parse(const QByteArray& raw)
    {
        HttpAnswer answer;
        answer.raw = raw;
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end < 0)
            return answer;
        const QList<QByteArray> lines = raw.left(end).split('\n');
        answer.statusLine = lines.first().trimmed();
        answer.status = answer.statusLine.split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        answer.body = raw.mid(end + 4);
        return answer;
    }
};

// A raw TCP client of the loopback server, as a browser's connection looks
// to it: it sends bytes exactly as given and collects whatever comes back.
class LoopbackClient {
public:
    explicit LoopbackClient(quint16 port)
        : m_socket(std::make_unique<QTcpSocket>())
    {
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, m_socket.get(),
            [this] { m_received += m_socket->readAll(); });
        m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }

    bool waitForConnected(int milliseconds = 5000)
    {
        return QTest::qWaitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; }, milliseconds);
    }

    void send(const QByteArray& bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }

    // Until the server has closed the connection.
    bool waitForClosed(int milliseconds = 5000)
    {
        return QTest::qWaitFor(
            [this] { return m_socket->state() == QAbstractSocket::UnconnectedState; }, milliseconds);
    }

    bool isClosed() const { return m_socket->state() == QAbstractSocket::UnconnectedState; }
    void close() { m_socket->disconnectFromHost(); }
    QByteArray received() const { return m_received; }
    HttpAnswer answer() const { return HttpAnswer::parse(m_received); }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
};

// Sends one request on a new connection and returns the answer once the
// server has closed the connection (empty when it never connected or closed).
inline HttpAnswer exchange(quint16 port, const QByteArray& request, int milliseconds = 5000)
{
    LoopbackClient client(port);
    if (!client.waitForConnected(milliseconds))
        return {};
    client.send(request);
    if (!client.waitForClosed(milliseconds))
        return {};
    return client.answer();
}

// Whether anything accepts connections on the port of 127.0.0.1.
inline bool isListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    const bool connected = QTest::qWaitFor(
        [&socket] {
            return socket.state() == QAbstractSocket::ConnectedState
                || socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return connected && socket.state() == QAbstractSocket::ConnectedState;
}

// A port of 127.0.0.1 that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

} // namespace orvanthelix::test
