#include "platform/os/atspi/AtspiAccessibility.h"

#include "platform/os/atspi/AtspiFocusWatch.h"
#include "platform/os/atspi/AtspiSession.h"
#include "platform/os/atspi/PrivateBusConnection.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>

namespace orvanthelix::os::atspi {
namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("orvanthelix::os::Accessibility", text);
}

QString registrySilent()
{
    return translated(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility",
                                        "Die Registrierung der Barrierefreiheit (AT-SPI) antwortet nicht."));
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

struct BusOpening {
    std::unique_ptr<PrivateBusConnection> bus; // null when it could not open
    QString failure;
};

// A connection of its own to the accessibility bus, with its registry
// answering.
BusOpening openAccessibilityBus(const QDeadlineTimer& deadline)
{
    QString address;
    {
        const std::unique_ptr<PrivateBusConnection> session = PrivateBusConnection::connect(sessionBusAddress());
        if (!session)
            return {nullptr, translated(QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility",
                                                          "Kein Sitzungsbus (D-Bus) erreichbar."))};
        address = accessibilityBusAddress(*session, deadline);
    }
    const QString unreachable = translated(
        QT_TRANSLATE_NOOP("orvanthelix::os::Accessibility", "Der Barrierefreiheitsbus (AT-SPI) ist nicht erreichbar."));
    // The address comes from another program: only a local socket is
    // connected to, never a command that an address could name.
    if (!isAcceptableBusAddress(address))
        return {nullptr, unreachable};
    std::unique_ptr<PrivateBusConnection> bus = PrivateBusConnection::connect(address);
    if (!bus)
        return {nullptr, unreachable};
    // The registry lists the applications; calling it starts it if needed.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    if (!bus->call(ping, deadline))
        return {nullptr, registrySilent()};
    return {std::move(bus), QString()};
}

} // namespace

AtspiAccessibility::AtspiAccessibility(const TopLevelWindows& windows)
    : m_windows(windows)
{
}

AccessibilitySessionOpening AtspiAccessibility::openSession(int timeoutMs)
{
    BusOpening opening = openAccessibilityBus(QDeadlineTimer(qMax(0, timeoutMs)));
    if (!opening.bus)
        return {nullptr, opening.failure};
    return {std::make_unique<AtspiSession>(std::move(opening.bus), m_windows), QString()};
}

AccessibleFocusWatchOpening AtspiAccessibility::watchFocus(int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    BusOpening opening = openAccessibilityBus(deadline);
    if (!opening.bus)
        return {nullptr, opening.failure};
    auto watch = std::make_unique<AtspiFocusWatch>(std::move(opening.bus));
    if (!watch->begin(int(deadline.remainingTime())))
        return {nullptr, registrySilent()};
    return {std::move(watch), QString()};
}

} // namespace orvanthelix::os::atspi
