/*
 * Keeps a non-blocking Unix socket listening and passes each accepted connection on by signal. The
 * notifier starts acceptPending(), which empties the backlog; an error that would recur at once
 * goes to the retry timer, which resumes accepting or first makes the socket anew. m_socket,
 * m_notifier and m_retryMs carry that state between event-loop turns, and an open m_socket always
 * has a notifier.
 */
#include "platform/os/LocalListener.h"

#include "foundation/LocalPath.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace orvanthelix::os {
namespace {

bool fillAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The length must stay below the array's size to leave room for the closing zero. With Linux's
    // 108 bytes that allows 107, and since makeSocket() appends 13 (".new-" and 8 digits), the
    // final path may have at most 94.
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

bool failWith(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Errors of one accept that leave the listening socket as it was: the peer
// gave up, or the process or system is short of descriptors or memory.
bool isPassing(int code)
{
    switch (code) {
    case ECONNABORTED:
    case EPROTO:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPERM:
        return true;
    default:
        return false;
    }
}

} // namespace

LocalListener::LocalListener(QObject* parent)
    : QObject(parent)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setObjectName(QStringLiteral("acceptRetryTimer"));
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        if (!isListening() && !makeSocket(nullptr)) {
            retryLater();
            return;
        }
        m_notifier->setEnabled(true);
        acceptPending();
    });
}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::listen(const QString& path, QString* error)
{
    close();
    m_path = path;
    m_retryMs = kFirstRetryMs;
    return makeSocket(error);
}

void LocalListener::close()
{
    // A retry still pending would otherwise open the socket again after the close.
    m_retryTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket.isOpen()) {
        m_socket.reset();
        ::unlink(localPathBytes(m_path).constData());
    }
}

// Gives up the old socket first, so a failure leaves nothing listening; only the timer's path
// tries again by itself.
bool LocalListener::makeSocket(QString* error)
{
    delete m_notifier;
    m_notifier = nullptr;
    m_socket.reset();

    const QByteArray finalPath = localPathBytes(m_path);
    const QByteArray temporaryPath = finalPath + ".new-"
        + QUuid::createUuid().toByteArray(QUuid::Id128).left(8);
    sockaddr_un address;
    if (!fillAddress(temporaryPath, address))
        return failWith(error, ENAMETOOLONG);

    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isOpen())
        return failWith(error, errno);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failWith(error, errno);
    if (::chmod(temporaryPath.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.get(), SOMAXCONN) != 0
        || ::rename(temporaryPath.constData(), finalPath.constData()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const int code = errno;
        ::unlink(temporaryPath.constData());
        return failWith(error, code);
    }

    m_socket = std::move(socket);
    m_notifier = new QSocketNotifier(qintptr(m_socket.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptPending);
    return true;
}

void LocalListener::acceptPending()
{
    // Tested again after each accepted(), as a receiver may have closed the listener meanwhile.
    while (m_socket.isOpen()) {
        const int connection = ::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            m_retryMs = kFirstRetryMs;
            Q_EMIT accepted(connection);
            continue;
        }
        const int code = errno;
        if (code == EAGAIN || code == EWOULDBLOCK)
            return;
        // These concern one connection or call only, so the next accept follows without a pause.
        if (code == ECONNABORTED || code == EPROTO || code == EINTR)
            continue;
        if (!isPassing(code)) {
            // The listening socket itself is gone bad: made again after the pause.
            delete m_notifier;
            m_notifier = nullptr;
            m_socket.reset();
        } else {
            // The waiting peer keeps the socket readable, so an enabled notifier would fire
            // continuously during the pause.
            m_notifier->setEnabled(false);
        }
        retryLater();
        return;
    }
}

void LocalListener::retryLater()
{
    // Waits 10, 20, 40, 80, 160, 320, then 500 ms, until an accepted connection or listen() resets
    // the pause.
    m_retryTimer->start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
}

} // namespace orvanthelix::os
