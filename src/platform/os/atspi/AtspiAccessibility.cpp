#include "platform/os/atspi/AtspiAccessibility.h"

#include "platform/os/atspi/AtspiSession.h"
#include "platform/os/atspi/PrivateBusConnection.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>

namespace orvanthelix::os::atspi {
namespace {

AccessibilitySessionOpening failure(const char* text)
{
    return {nullptr, QCoreApplication::translate("orvanthelix::os::Accessibility", text)};
}

// The accessibility bus's address as the session bus's launcher gives it
// (starting the bus when it is not running yet); empty when there is none.
QString accessibilityBusAddress(const PrivateBusConnection& session, const QDeadlineTimer& deadline)
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const std::optional<QDBusMessage> reply = session.call(message, deadline, "s");
    return reply ? reply->arguments().value(0).toString() : QString();
}

} // namespace

AtspiAccessibility::AtspiAccessibility(const TopLevelWindows& windows)
    : m_windows(windows)
{
}

AccessibilitySessionOpening AtspiAccessibility::openSession(int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    QString address;
    {
        const std::unique_ptr<PrivateBusConnection> session = PrivateBusConnection::connect(sessionBusAddress());
        if (!session)
            return failure(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility", "Kein Sitzungsbus (D-Bus) erreichbar."));
        address = accessibilityBusAddress(*session, deadline);
    }
    // The address comes from another program: only a local socket is
    // connected to, never a command that an address could name.
    if (!isAcceptableBusAddress(address))
        return failure(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility",
                                         "Der Barrierefreiheitsbus (AT-SPI) ist nicht erreichbar."));
    std::unique_ptr<PrivateBusConnection> bus = PrivateBusConnection::connect(address);
    if (!bus)
        return failure(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility",
                                         "Der Barrierefreiheitsbus (AT-SPI) ist nicht erreichbar."));
    // The registry lists the applications; calling it starts it if needed.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    if (!bus->call(ping, deadline))
        return failure(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility",
                                         "Die Registrierung der Barrierefreiheit (AT-SPI) antwortet nicht."));
    return {std::make_unique<AtspiSession>(std::move(bus), m_windows), QString()};
}

} // namespace orvanthelix::os::atspi
