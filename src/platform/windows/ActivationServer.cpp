#include "platform/windows/ActivationServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace orvanthelix::windows {
namespace {

// 32 of the digest's 64 digits keep the socket path inside the 107 bytes a
// local socket's address holds.
constexpr int kNameDigits = 32;

const QString kOpen = QStringLiteral("open");

} // namespace

QString activationServerName(const QString& dataDir)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(dataDir).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("orvanthelix-") + QString::fromLatin1(digest.left(kNameDigits));
}

QString activationSocketPath(const QString& dataDir)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + QLatin1Char('/') + activationServerName(dataDir);
}

struct ActivationServer::Connection {
    QByteArray received;
    bool answered = false;
};

ActivationServer::ActivationServer(QObject* parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ActivationServer::takeConnections);
}

ActivationServer::~ActivationServer() = default;

bool ActivationServer::listen(const QString& dataDir)
{
    const QString path = activationSocketPath(dataDir);
    if (path.isEmpty() || m_server.isListening())
        return false;
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void ActivationServer::setAllowed(std::function<bool()> allowed)
{
    m_allowed = std::move(allowed);
}

void ActivationServer::setConnectionLimit(int ms)
{
    m_connectionLimitMs = ms;
}

void ActivationServer::takeConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setReadBufferSize(kActivationMessageLimit + 1);
        auto connection = std::make_shared<Connection>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, connection] { read(socket, *connection); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_connectionLimitMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        read(socket, *connection); // bytes that came before the connections were made
    }
}

void ActivationServer::read(QLocalSocket* socket, Connection& connection)
{
    if (connection.answered)
        return;
    connection.received += socket->readAll();
    if (connection.received.size() > kActivationMessageLimit) {
        connection.answered = true;
        socket->abort();
        return;
    }
    if (!connection.received.endsWith('\n'))
        return;

    connection.answered = true;
    const ActivationMessage message = ActivationMessage::fromBytes(connection.received);
    const bool accepted = accepts(message);
    socket->write(accepted ? kActivationAccepted : kActivationRefused, kActivationReplySize);
    socket->flush();
    if (accepted)
        deliver(message);
}

bool ActivationServer::accepts(const ActivationMessage& message) const
{
    const QString& command = message.command;
    if (command == QLatin1String("editor") || command == QLatin1String("panel") || command == QLatin1String("capture"))
        return true;
    if (command != kOpen)
        return false;
    const QFileInfo file(message.path);
    return !message.path.isEmpty() && !file.isRelative() && file.isFile() && !m_openPending && m_allowed
           && m_allowed();
}

void ActivationServer::deliver(const ActivationMessage& message)
{
    const bool open = message.command == kOpen;
    if (open)
        m_openPending = true;
    // From the event loop, so that the reply reaches the sender before this
    // instance acts on the request.
    QTimer::singleShot(0, this, [this, message, open] {
        const QPointer<ActivationServer> alive(this);
        Q_EMIT requested(message.command, message.path);
        if (alive && open)
            m_openPending = false;
    });
}

} // namespace orvanthelix::windows
