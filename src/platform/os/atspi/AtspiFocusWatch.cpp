/*
 * Keeps track of the element that has the keyboard focus and of its latest known state, role,
 * process and rectangle. Focus events set or clear the element; ask() then queries it without
 * blocking, and a timer repeats the query while the element stays focused. focus() only reads the
 * last stored answer. A generation number, raised whenever the element is set or cleared, lets
 * late replies about an earlier focus be recognised and dropped. begin() has to succeed before
 * events and refreshes can be relied on.
 */
#include "platform/os/atspi/AtspiFocusWatch.h"

#include "platform/os/Clock.h"
#include "platform/os/atspi/AtspiReplies.h"
#include "platform/os/atspi/PrivateBusConnection.h"

#include <QDeadlineTimer>

#include <utility>

namespace orvanthelix::os::atspi {
namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kFocusEvent = QStringLiteral("object:state-changed:focused");

// Registering and deregistering share this call, so both name exactly the same event.
QDBusMessage registryCall(const QString& method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry, method);
    message.setArguments({kFocusEvent});
    return message;
}

QDBusMessage elementCall(const AccessibleElement& element, const QString& interface, const QString& method,
                         const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

AtspiFocusWatch::AtspiFocusWatch(std::unique_ptr<PrivateBusConnection> bus)
    : m_bus(std::move(bus))
{
    m_refresh.setInterval(kRefreshMs);
    // A turn is skipped while m_asking is set, so that refreshes do not pile up on a program that
    // answers slowly.
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (!m_element.isNull() && !m_asking)
            ask();
    });
}

AtspiFocusWatch::~AtspiFocusWatch()
{
    // The registry forgets a listener whose connection closed as well; the
    // call only says so at once.
    m_bus->connection().call(registryCall(QStringLiteral("DeregisterEvent")), QDBus::NoBlock);
}

// Connects the signal before registering, so that an event sent right after the registration
// already finds its slot. When it returns false, the refresh timer has not been started.
bool AtspiFocusWatch::begin(int timeoutMs)
{
    // The events are signals of the programs themselves, matched on their
    // first argument; the registry only tells the programs who listens.
    const bool listening = m_bus->connection().connect(
        QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
        {QStringLiteral("focused")}, QString(), this, SLOT(stateChanged(QDBusMessage)));
    // Clamped at 0 because QDeadlineTimer takes -1 as a deadline that never expires.
    if (!listening || !m_bus->call(registryCall(QStringLiteral("RegisterEvent")), QDeadlineTimer(qMax(0, timeoutMs))))
        return false;
    m_refresh.start();
    return true;
}

// Gives nothing while no element is focused, before its first complete answer, and once the last
// answer is older than kStaleMs; it never waits for the bus.
std::optional<AccessibleFocus> AtspiFocusWatch::focus()
{
    if (m_element.isNull() || !m_answered || steadyClockMs() - m_answeredAtMs > kStaleMs)
        return std::nullopt;
    return m_answered;
}

void AtspiFocusWatch::stateChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("focused"))
        return;
    const AccessibleElement element{message.service(), message.path()};
    // Service and path come from the sender and become the target of later calls, so malformed
    // ones are dropped here.
    if (!isValidBusName(element.service) || !isValidObjectPath(element.path))
        return;
    if (arguments.at(1).toInt() == 0) {
        // The loss of another element is ignored. When the focus moves from A to B and B's gain
        // arrives first, A's late loss must not clear B.
        if (element != m_element)
            return;
        m_element = {};
    } else {
        m_element = element;
    }
    // Raised together with clearing m_answered, so within one generation the element is the same
    // and a stored answer belongs to it.
    ++m_generation;
    m_answered.reset();
    if (!m_element.isNull())
        ask();
}

void AtspiFocusWatch::ask()
{
    const AccessibleElement element = m_element;
    const quint64 generation = m_generation;
    // The process and the role stay with the element; they are asked once.
    const bool first = !m_answered;
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    // The order matters: the replies are read back by position, 0 for the state, 1 for the extents
    // and, on a first query, 2 for the role and 3 for the process id.
    QList<QDBusMessage> calls{
        elementCall(element, accessible, QStringLiteral("GetState")),
        elementCall(element, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                    {QVariant::fromValue(kScreenCoordinates)})};
    if (first) {
        calls.append(elementCall(element, accessible, QStringLiteral("GetRole")));
        QDBusMessage pid = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        // The bus itself answers this one, from the connection name of the element's program.
        pid.setArguments({element.service});
        calls.append(pid);
    }
    m_asking = true;
    m_bus->callEach(calls, kAnswerTimeoutMs, this, [this, element, generation, first](const QList<QDBusMessage>& replies) {
        // Cleared before the generation check; otherwise a dropped reply would leave it set and
        // stop the refreshes.
        m_asking = false;
        if (generation != m_generation)
            return;
        const std::optional<QDBusMessage> states = checkedReply(replies.at(0), "au");
        const std::optional<QDBusMessage> extents = checkedReply(replies.at(1), "(iiii)");
        const std::optional<AccessibleStates> stateSet = states ? statesOfReply(*states) : std::nullopt;
        const std::optional<QRect> rect = extents ? extentsOfReply(*extents) : std::nullopt;
        if (!stateSet || !rect)
            return; // asked again with the next refresh; old answers go stale
        // A focus lost without an event (the program's window went to the
        // background) ends it.
        if (!stateSet->testFlag(AccessibleState::Focused)) {
            m_element = {};
            m_answered.reset();
            // Makes other replies still on their way for this element count as outdated.
            ++m_generation;
            return;
        }
        // On a refresh this carries over the element, role and process id; only states and extents
        // are replaced below.
        AccessibleFocus answered = m_answered.value_or(AccessibleFocus{});
        if (first) {
            const std::optional<QDBusMessage> role = checkedReply(replies.at(2), "u");
            const std::optional<QDBusMessage> pid = checkedReply(replies.at(3), "u");
            const std::optional<AccessibleRole> roleValue = role ? roleOfReply(*role) : std::nullopt;
            // Nothing is stored, so m_answered stays empty and the next refresh asks for the role
            // and process id again.
            if (!roleValue || !pid)
                return;
            answered.element = element;
            answered.role = *roleValue;
            answered.pid = pid->arguments().value(0).toUInt();
        }
        answered.states = *stateSet;
        answered.extents = *rect;
        m_answered = answered;
        // The age is counted from the arrival of the reply, and only a complete answer renews it.
        m_answeredAtMs = steadyClockMs();
    });
}

} // namespace orvanthelix::os::atspi
