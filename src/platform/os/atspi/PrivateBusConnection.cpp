/*
 * Opens a bus connection of its own, makes time-limited calls on it and checks the strings that
 * addresses, names and paths are made of. call and callAll block and pass each reply through
 * checkedReply; callEach returns at once and later hands over the replies as they came, errors
 * included, so its caller must check them. connect refuses only an empty address, so
 * isAcceptableBusAddress has to be asked beforehand. The connection lives in Qt's table under a
 * generated name until the destructor removes it.
 */
#include "platform/os/atspi/PrivateBusConnection.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace orvanthelix::os::atspi {
namespace {

constexpr qsizetype kMaxAddressLength = 4096;
constexpr qsizetype kMaxNameLength = 255; // the protocol's limit for bus names

// What is left of the deadline for one call; 0 when it is spent. A
// deadline that never expires still gets D-Bus's own default bound.
int remainingMs(const QDeadlineTimer& deadline)
{
    // remainingTime gives -1 for a deadline that never expires, which the clamp below would turn
    // into 0, meaning spent.
    const qint64 remaining = deadline.isForever() ? 25000 : deadline.remainingTime();
    // The upper bound of an hour keeps the value within an int: 40 days would be 3,456,000,000 ms,
    // more than an int holds.
    return int(std::clamp<qint64>(remaining, 0, 3600000));
}

// ASCII only, as D-Bus requires; QChar's own letter test would also let other scripts through.
bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

} // namespace

std::unique_ptr<PrivateBusConnection> PrivateBusConnection::connect(const QString& address)
{
    // Each connection needs a new name, because connectToBus returns the existing connection when
    // the name is already in use. The counter is atomic so that threads don't draw the same
    // number.
    static std::atomic<quint64> counter{0};
    if (address.isEmpty())
        return nullptr;
    const QString name = QStringLiteral("orvanthelix-private-bus-%1").arg(++counter);
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    if (!connection.isConnected()) {
        // A failed attempt can also leave its name in Qt's table, so it is removed here.
        QDBusConnection::disconnectFromBus(name);
        return nullptr;
    }
    return std::unique_ptr<PrivateBusConnection>(new PrivateBusConnection(name, std::move(connection)));
}

PrivateBusConnection::PrivateBusConnection(QString name, QDBusConnection connection)
    : m_name(std::move(name))
    , m_connection(std::move(connection))
{
}

PrivateBusConnection::~PrivateBusConnection()
{
    // Destroying the QDBusConnection member drops only a reference; the connection is closed by
    // its name.
    QDBusConnection::disconnectFromBus(m_name);
}

std::optional<QDBusMessage> PrivateBusConnection::call(const QDBusMessage& message,
                                                       const QDeadlineTimer& deadline) const
{
    return call(message, deadline, nullptr);
}

// Sends all messages before waiting for the first, so three calls of 200 ms each take about 200
// ms, not 600. The result has the size and order of the messages, with an empty entry for each
// that failed.
QList<std::optional<QDBusMessage>> PrivateBusConnection::callAll(const QList<QDBusMessage>& messages,
                                                                 const QDeadlineTimer& deadline,
                                                                 const char* signature) const
{
    QList<std::optional<QDBusMessage>> replies(messages.size());
    const int timeoutMs = remainingMs(deadline);
    if (timeoutMs == 0 || !m_connection.isConnected())
        return replies;
    QList<QDBusPendingCall> pending;
    for (const QDBusMessage& message : messages)
        pending.append(m_connection.asyncCall(message, timeoutMs));
    // The waits block without an event loop; each ends by the call's own
    // timeout at the latest.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        pending[i].waitForFinished();
        replies[i] = checkedReply(pending.at(i).reply(), signature);
    }
    return replies;
}

// With no time left the message isn't sent at all, so an operation already given up can't still
// take effect in the program.
std::optional<QDBusMessage> PrivateBusConnection::call(const QDBusMessage& message, const QDeadlineTimer& deadline,
                                                       const char* signature) const
{
    const int timeoutMs = remainingMs(deadline);
    if (timeoutMs == 0 || !m_connection.isConnected())
        return std::nullopt;
    // Block waits without running an event loop, so no slot of this thread runs in between.
    return checkedReply(m_connection.call(message, QDBus::Block, timeoutMs), signature);
}

// Calls done once, through the event loop of the context's thread, after the last reply, error or
// timeout. If the context is destroyed first, done is not called.
void PrivateBusConnection::callEach(const QList<QDBusMessage>& messages, int timeoutMs, QObject* context,
                                    std::function<void(const QList<QDBusMessage>&)> done) const
{
    struct Collected {
        QList<QDBusMessage> replies;
        qsizetype left = 0;
        std::function<void(const QList<QDBusMessage>&)> done;
    };
    // Shared by the handlers below, since it must outlive this function; the last handler to go
    // frees it.
    auto collected = std::make_shared<Collected>();
    collected->replies.resize(messages.size());
    collected->left = messages.size();
    collected->done = std::move(done);
    if (messages.isEmpty()) {
        // Queued so that done doesn't run before callEach has returned, just as when there are
        // messages.
        QMetaObject::invokeMethod(context, [collected] { collected->done({}); }, Qt::QueuedConnection);
        return;
    }
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // Owned by the context, so that its end takes the pending calls with it.
        auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(messages.at(i), timeoutMs), context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                         [collected, i](QDBusPendingCallWatcher* finished) {
                             // Replies may arrive in any order; the index puts each at its
                             // message's place.
                             collected->replies[i] = finished->reply();
                             // Deleted later because the watcher is still emitting the signal that
                             // led here.
                             finished->deleteLater();
                             if (--collected->left == 0)
                                 collected->done(collected->replies);
                         });
    }
}

// A timeout arrives as an error message, so the type test covers it too. A null signature accepts
// arguments of any type.
std::optional<QDBusMessage> checkedReply(const QDBusMessage& reply, const char* signature)
{
    if (reply.type() != QDBusMessage::ReplyMessage || (signature && reply.signature() != QLatin1String(signature)))
        return std::nullopt;
    return reply;
}

// An empty string means that no address was found. An address from the variable is returned as it
// stands, without a check.
QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // The address systemd's user bus listens on, when the variable is unset.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return {};
    const QByteArray socket = QFile::encodeName(QDir(runtime).filePath(QStringLiteral("bus")));
    // Shows only that a socket exists at the path, not that a bus answers on it.
    struct stat status {};
    if (::stat(socket.constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return {};
    return QStringLiteral("unix:path=") + QString::fromLocal8Bit(socket);
}

bool isAcceptableBusAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kMaxAddressLength)
        return false;
    // Several addresses may be listed, to be tried in order; each must be a
    // local socket. "unixexec:" or "autolaunch:" would start a program.
    const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A string such as ";" isn't empty but has no entries, and the loop below would let it pass.
    if (entries.isEmpty())
        return false;
    for (const QString& entry : entries) {
        // One entry of another kind refuses the whole list, as any of them might be the one used.
        if (!entry.startsWith(QLatin1String("unix:")))
            return false;
        for (const QChar c : entry) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return false;
        }
    }
    return true;
}

// Unique names such as ":1.42" may have parts that begin with a digit; in other names, "org.5x"
// for one, that is refused. Both kinds need at least two parts.
bool isValidBusName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    const bool unique = name.startsWith(QLatin1Char(':'));
    const QStringList parts = (unique ? name.mid(1) : name).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || (!unique && part.at(0).isDigit()))
            return false;
        for (const QChar c : part) {
            if (!isNameCharacter(c) && c != QLatin1Char('-'))
                return false;
        }
    }
    return true;
}

// The root is the only path that may end in a slash. Doubled slashes, as in "/a//b", show up as an
// empty part and are refused.
bool isValidObjectPath(const QString& path)
{
    if (path == QLatin1String("/"))
        return true;
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part) {
            if (!isNameCharacter(c))
                return false;
        }
    }
    return true;
}

} // namespace orvanthelix::os::atspi
