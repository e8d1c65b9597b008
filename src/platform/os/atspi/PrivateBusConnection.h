#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvanthelix::os::atspi {

// A connection of its own to one message bus, closed when the object goes:
// no other code shares it, so nothing of it outlives its user. Calls block
// the calling thread (any thread, no event loop) until the answer or the
// deadline.
class PrivateBusConnection {
public:
    // Connects to the bus at a D-Bus address; null when that fails.
    static std::unique_ptr<PrivateBusConnection> connect(const QString& address);
    ~PrivateBusConnection();

    PrivateBusConnection(const PrivateBusConnection&) = delete;
    PrivateBusConnection& operator=(const PrivateBusConnection&) = delete;

    // The method's answer when it came in time and is not an error.
    std::optional<QDBusMessage> call(const QDBusMessage& message, const QDeadlineTimer& deadline) const;
    // The same, when the answer also has the expected D-Bus signature (null:
    // any).
    std::optional<QDBusMessage> call(const QDBusMessage& message, const QDeadlineTimer& deadline,
                                     const char* signature) const;
    // Several calls in flight at once (one round trip's wait, not one per
    // call), each answer as call() would give it, in order.
    QList<std::optional<QDBusMessage>> callAll(const QList<QDBusMessage>& messages, const QDeadlineTimer& deadline,
                                               const char* signature) const;
    // The same without blocking: done(replies) runs once every call was
    // answered or timed out, with the raw replies in order (errors
    // included; see checkedReply), from the event loop of context's thread;
    // never when context went first.
    void callEach(const QList<QDBusMessage>& messages, int timeoutMs, QObject* context,
                  std::function<void(const QList<QDBusMessage>& replies)> done) const;

    // For listening to signals and for calls that want no answer.
    QDBusConnection& connection() { return m_connection; }

private:
    PrivateBusConnection(QString name, QDBusConnection connection);

    QString m_name;
    QDBusConnection m_connection;
};

// A reply when it is one (not an error) and has the expected D-Bus signature
// (null: any).
std::optional<QDBusMessage> checkedReply(const QDBusMessage& reply, const char* signature);

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the per-user bus
// socket in XDG_RUNTIME_DIR; empty when there is none. Never starts a bus.
QString sessionBusAddress();

// Whether an address another program gave is one to connect to: local
// sockets only ("unix:"), never an address that would run a program.
bool isAcceptableBusAddress(const QString& address);

// D-Bus names and paths as the protocol writes them, so that a malformed one
// is refused before Qt would send it.
bool isValidBusName(const QString& name);
bool isValidObjectPath(const QString& path);

} // namespace orvanthelix::os::atspi
