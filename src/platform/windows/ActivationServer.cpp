/*
 * Listens on a data directory's local socket and answers one request per connection. A connection
 * passes from take() to read(), which gathers bytes until they end in a line feed, has refusalOf()
 * judge the message, writes the answer and closes; an accepted request then goes to deliver(),
 * which queues the signal. Each socket is a child of the server, while its received bytes live in
 * a Connection that the socket's handler keeps alive.
 */
#include "platform/windows/ActivationServer.h"

#include "foundation/BoundedFileRead.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace orvanthelix::windows {
namespace {

// 32 of the digest's 64 digits keep the socket path inside the 107 bytes a
// local socket's address holds.
constexpr int kNameDigits = 32;

const QString kOpen = QStringLiteral("open");

// What stands at an absolute path that an "open" request names. The file is
// opened without blocking, as the window will open it, so a pipe or device
// is told apart without waiting on it.
ActivationRefusal refusalOfFile(const QString& path)
{
    const os::RegularFile file = os::openRegularFile(path);
    if (file.descriptor.isOpen())
        return ActivationRefusal::None;
    if (file.notRegular)
        return file.folder ? ActivationRefusal::Folder : ActivationRefusal::NotRegularFile;
    switch (file.error) {
    case ENOENT:
    // A parent in the path is no folder, as for /a/pic.png/b when pic.png is a file, so nothing
    // can stand there.
    case ENOTDIR:
    case ENAMETOOLONG:
        return ActivationRefusal::Missing;
    case ELOOP:
        return ActivationRefusal::LinkLoop;
    case ENXIO: // a socket file
        return ActivationRefusal::NotRegularFile;
    default:
        return ActivationRefusal::Unreadable;
    }
}

} // namespace

QString activationServerName(const QString& dataDir)
{
    // Cleaning works on the text alone: /data/x/ and /data//x share a name, but a symbolic link to
    // that folder gets another.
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
    connect(&m_listener, &os::LocalListener::accepted, this, &ActivationServer::take);
}

ActivationServer::~ActivationServer() = default;

bool ActivationServer::listen(const QString& dataDir)
{
    const QString path = activationSocketPath(dataDir);
    if (path.isEmpty() || m_listener.isListening())
        return false;
    return m_listener.listen(path);
}

// Asked only for an "open", after its path has passed; while no function is set, "open" is refused
// as busy.
void ActivationServer::setAllowed(std::function<bool()> allowed)
{
    m_allowed = std::move(allowed);
}

void ActivationServer::setConnectionLimit(int ms)
{
    m_connectionLimitMs = ms;
}

void ActivationServer::take(int descriptor)
{
    auto* socket = new QLocalSocket(this);
    // On failure the socket has not taken the descriptor over, so it is still this method's to
    // close.
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    // One byte over the limit is enough for read() to notice an overlong message, and what the
    // socket buffers stays bounded.
    socket->setReadBufferSize(kActivationMessageLimit + 1);
    auto connection = std::make_shared<Connection>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, connection] { read(socket, *connection); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // With the socket as its context, the timer ends with it and cannot reach a deleted socket.
    QTimer::singleShot(m_connectionLimitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    read(socket, *connection); // bytes that came before the connections were made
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

    // Set before anything is written: bytes that arrive later are ignored, so a connection gets
    // one answer at most.
    connection.answered = true;
    const ActivationMessage message = ActivationMessage::fromBytes(connection.received);
    const ActivationRefusal refusal = refusalOf(message);
    if (refusal == ActivationRefusal::None) {
        socket->write(kActivationAccepted, kActivationReplySize);
    } else {
        socket->write(kActivationRefused, kActivationReplySize);
        socket->write(activationRefusalLine(refusal));
    }
    // Closed once the answer is written: the descriptor goes back at once.
    socket->flush();
    socket->disconnectFromServer();
    if (refusal == ActivationRefusal::None)
        deliver(message);
}

// The order picks the reason given. An empty path is caught first because it would also count as
// relative, and the busy test comes last, so a bad path is reported as such even while another
// "open" is pending. The three commands without a path skip m_allowed.
ActivationRefusal ActivationServer::refusalOf(const ActivationMessage& message) const
{
    const QString& command = message.command;
    if (command == QLatin1String("editor") || command == QLatin1String("panel") || command == QLatin1String("capture"))
        return ActivationRefusal::None;
    if (command != kOpen)
        return ActivationRefusal::UnknownCommand;
    if (message.path.isEmpty())
        return ActivationRefusal::EmptyPath;
    if (QFileInfo(message.path).isRelative())
        return ActivationRefusal::RelativePath;
    if (const ActivationRefusal file = refusalOfFile(message.path); file != ActivationRefusal::None)
        return file;
    if (m_openPending || !m_allowed || !m_allowed())
        return ActivationRefusal::Busy;
    return ActivationRefusal::None;
}

void ActivationServer::deliver(const ActivationMessage& message)
{
    const bool open = message.command == kOpen;
    // Set here and not in the timer, so that a second "open" arriving in between is refused as
    // busy.
    if (open)
        m_openPending = true;
    // From the event loop, so that the reply reaches the sender before this
    // instance acts on the request.
    QTimer::singleShot(0, this, [this, message, open] {
        // A slot may delete the server during the signal, and then m_openPending must not be
        // touched.
        const QPointer<ActivationServer> alive(this);
        Q_EMIT requested(message.command, message.path);
        if (alive && open)
            m_openPending = false;
    });
}

} // namespace orvanthelix::windows
