#pragma once

// What the accessibility tests share: the test's private accessibility bus
// (tests/support/run-with-accessibility-bus.sh), read with Qt D-Bus alone so
// that it checks the code under test from outside, and the window of
// accessible rows (accessible_window.cpp). Tests that include this link
// Qt6::DBus.

#include "support/WindowProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>
#include <QSet>

#include <optional>

namespace orvanthelix::test {

class AccessibilityBus {
public:
    AccessibilityBus() = default;
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    ~AccessibilityBus()
    {
        QDBusConnection::disconnectFromBus(kBusName);
        QDBusConnection::disconnectFromBus(kSessionName);
    }

    // Asks the session bus for the accessibility bus, which starts it and
    // its registry as a desktop does, and connects to it.
    bool open()
    {
        m_session = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kSessionName);
        const QDBusMessage reply = m_session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        m_bus = QDBusConnection::connectToBus(reply.arguments().value(0).toString(), kBusName);
        return m_bus.isConnected();
    }

    const QDBusConnection& bus() const { return m_bus; }
    const QDBusConnection& session() const { return m_session; }

    // The processes of the applications the registry lists.
    QSet<quint32> registeredProcesses() const
    {
        QSet<quint32> processes;
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                           QStringLiteral("/org/a11y/atspi/accessible/root"),
                                           QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")),
            QDBus::Block, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(so)"))
            return processes;
        const QDBusArgument children = reply.arguments().value(0).value<QDBusArgument>();
        children.beginArray();
        while (!children.atEnd()) {
            QString service;
            QDBusObjectPath path;
            children.beginStructure();
            children >> service >> path;
            children.endStructure();
            if (const std::optional<quint32> pid = processOf(m_bus, service))
                processes.insert(*pid);
        }
        children.endArray();
        return processes;
    }

    // How many connections a process holds on a bus.
    static int connectionsOf(const QDBusConnection& bus, quint32 pid)
    {
        const QDBusMessage reply = bus.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")),
            QDBus::Block, kWaitMs);
        int count = 0;
        for (const QString& name : reply.arguments().value(0).toStringList()) {
            if (name.startsWith(QLatin1Char(':')) && processOf(bus, name) == pid)
                ++count;
        }
        return count;
    }

    // The desktop-wide accessibility switch (org.a11y.Status).
    std::optional<bool> isEnabled() const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
        const QDBusMessage reply = m_session.call(get, QDBus::Block, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }

    // Waits until the registry lists the process.
    bool waitUntilRegistered(quint32 pid, int timeoutMs = kWaitMs) const
    {
        return waitUntil([&] { return registeredProcesses().contains(pid); }, timeoutMs);
    }

private:
    static std::optional<quint32> processOf(const QDBusConnection& bus, const QString& service)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        message.setArguments({service});
        const QDBusMessage reply = bus.call(message, QDBus::Block, kWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return reply.arguments().value(0).toUInt();
    }

    inline static const QString kSessionName = QStringLiteral("orvanthelix-test-session-bus");
    inline static const QString kBusName = QStringLiteral("orvanthelix-test-accessibility-bus");
    QDBusConnection m_session{QString()};
    QDBusConnection m_bus{QString()};
};

// The window of accessible rows in a process of its own
// (ORVANTHELIX_ACCESSIBLE_WINDOW names the program).
class AccessibleWindowProcess : public WindowProcess {
public:
    // An environment variable for the window's process (QT_SCALE_FACTOR …),
    // set before start().
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }

    // rows numbered rows in each of areas scroll areas side by side, with
    // the window's client area at clientRect; a text field showing fieldText
    // above them when it is not empty.
    bool start(const QRect& clientRect, int rows, int areas = 1, const QString& fieldText = QString())
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QStringList arguments{QString::number(clientRect.x()), QString::number(clientRect.y()),
                              QString::number(clientRect.width()), QString::number(clientRect.height()),
                              QString::number(rows), QString::number(areas)};
        if (!fieldText.isEmpty())
            arguments << fieldText;
        return startProgram(qEnvironmentVariable("ORVANTHELIX_ACCESSIBLE_WINDOW"), arguments, environment);
    }

private:
    QProcessEnvironment m_environment;
};

} // namespace orvanthelix::test
