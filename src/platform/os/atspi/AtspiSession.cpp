/*
 * Answers questions about accessible elements by D-Bus calls to the programs that publish them. An
 * operation turns its time limit into a deadline, builds its message with methodCall, refuses
 * elements the bus can't route to, and decodes a reply only after its signature was checked; an
 * empty optional stands for refusal, timeout and unacceptable answer alike. windowElement ties the
 * bus to native windows and records the scale of the application it matched. extents and
 * scrollToPoint read that scale by bus name, so they convert coordinates rightly only once the
 * application's window was found; until then they use 1.
 */
#include "platform/os/atspi/AtspiSession.h"

#include "platform/os/AccessibleAnswerLimits.h"
#include "platform/os/AccessibleWindowElement.h"
#include "platform/os/TopLevelWindows.h"
#include "platform/os/atspi/AtspiCodes.h"
#include "platform/os/atspi/AtspiReplies.h"
#include "platform/os/atspi/PrivateBusConnection.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>
#include <utility>

namespace orvanthelix::os::atspi {
namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A well-formed path that means "no element" in AT-SPI.
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

// A negative limit counts as spent, never as "wait forever".
QDeadlineTimer deadlineIn(int timeoutMs)
{
    return QDeadlineTimer(qMax(0, timeoutMs));
}

// An element that can be asked at all: names the bus can route to.
bool isAddressable(const AccessibleElement& element)
{
    // The null path passes the syntax check, so it has to be excluded by name.
    return isValidBusName(element.service) && isValidObjectPath(element.path) && element.path != kNullPath;
}

// Builds the message and checks nothing. The address is checked by callElement, or by scrollValue
// and setScrollValue themselves, which go to the bus directly.
QDBusMessage methodCall(const AccessibleElement& element, const QString& interface, const QString& method,
                        const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    return message;
}

// The first argument of a reply whose signature was checked.
QVariant firstArgument(const QDBusMessage& reply)
{
    return reply.arguments().value(0);
}

// The deadline is passed on, not restarted, so several calls of one operation draw on the same
// time. The signature must match exactly, which lets callers decode the arguments without testing
// their types again.
std::optional<QDBusMessage> callElement(const PrivateBusConnection& bus, const AccessibleElement& element,
                                        const QDBusMessage& message, const QDeadlineTimer& deadline,
                                        const char* signature)
{
    if (!isAddressable(element))
        return std::nullopt;
    return bus.call(message, deadline, signature);
}

// A number in a variant, of any of the integer or floating D-Bus types.
std::optional<double> numberIn(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// One property of the element through org.freedesktop.DBus.Properties.
std::optional<QVariant> property(const PrivateBusConnection& bus, const AccessibleElement& element,
                                 const QString& interface, const QString& name, const QDeadlineTimer& deadline)
{
    const std::optional<QDBusMessage> reply =
        callElement(bus, element, methodCall(element, kProperties, QStringLiteral("Get"), {interface, name}), deadline,
                    "v");
    if (!reply)
        return std::nullopt;
    // The checked signature "v" says only that a variant came; what it holds is the program's
    // choice, so the caller must test the type, as numberIn does.
    return firstArgument(*reply).value<QDBusVariant>().variant();
}

// Empty when the call failed and also when the property holds something other than a number.
std::optional<double> numberProperty(const PrivateBusConnection& bus, const AccessibleElement& element,
                                     const QString& interface, const QString& name, const QDeadlineTimer& deadline)
{
    const std::optional<QVariant> value = property(bus, element, interface, name, deadline);
    return value ? numberIn(*value) : std::nullopt;
}

// An empty list means no children, while an empty optional means no usable answer. Null references
// are left out, so a position in the result need not be the child's index in the program.
std::optional<QList<AccessibleElement>> readChildren(const PrivateBusConnection& bus,
                                                     const AccessibleElement& element,
                                                     const QDeadlineTimer& deadline)
{
    const std::optional<QDBusMessage> reply =
        callElement(bus, element, methodCall(element, kAccessible, QStringLiteral("GetChildren")), deadline, "a(so)");
    if (!reply)
        return std::nullopt;
    const QDBusArgument argument = firstArgument(*reply).value<QDBusArgument>();
    QList<AccessibleElement> children;
    int entries = 0;
    // Every begin has its end, also when the list is refused: an open level
    // of a QDBusArgument is freed only by its end.
    argument.beginArray();
    // The count goes up only when another entry is there. With a limit of 3, a list of 3 ends at
    // atEnd with entries at 3 and is accepted; a list of 4 stops the loop with entries at 4,
    // before the fourth is read.
    while (!argument.atEnd() && ++entries <= kMaxAccessibleListEntries) {
        AccessibleElement child;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> child.service >> path;
        argument.endStructure();
        child.path = path.path();
        // A null reference stands for a child the program could not give.
        if (child.path != kNullPath && !child.service.isEmpty())
            children.append(child);
    }
    argument.endArray();
    // Refused as a whole, since a shortened list would look like a complete one to the caller.
    if (entries > kMaxAccessibleListEntries)
        return std::nullopt;
    return children;
}

// Gives the extents in the program's own scale. windowElement needs them like this to learn the
// scale; AtspiSession::extents converts them afterwards.
std::optional<QRect> readExtents(const PrivateBusConnection& bus, const AccessibleElement& element,
                                 const QDeadlineTimer& deadline)
{
    // fromValue keeps the coordinate type an unsigned 32-bit number, as the method's D-Bus
    // signature asks.
    const std::optional<QDBusMessage> reply = callElement(
        bus, element,
        methodCall(element, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)}),
        deadline, "(iiii)");
    if (!reply)
        return std::nullopt;
    return extentsOfReply(*reply);
}

// The children of this element are the applications on the accessibility bus, which is where
// windowElement starts its search.
const AccessibleElement& registryRoot()
{
    static const AccessibleElement root{QStringLiteral("org.a11y.atspi.Registry"),
                                        QStringLiteral("/org/a11y/atspi/accessible/root")};
    return root;
}

} // namespace

// The session owns the bus, which must not be null as the operations dereference it unchecked. The
// windows are only referred to and must outlive the session.
AtspiSession::AtspiSession(std::unique_ptr<PrivateBusConnection> bus, const TopLevelWindows& windows)
    : m_bus(std::move(bus))
    , m_windows(windows)
{
}

// Defined here because the header only declares PrivateBusConnection, and unique_ptr needs the
// complete type to delete it.
AtspiSession::~AtspiSession() = default;

// Goes from the registry to the applications of the window's process and on to their top-level
// elements, then lets chooseWindowElement match their extents against the window's client and
// frame rectangles. One deadline covers the whole walk, so with many applications each call has
// less time left. A null element is the answer to any failure on the way.
AccessibleElement AtspiSession::windowElement(quint64 window, int timeoutMs)
{
    const QDeadlineTimer deadline = deadlineIn(timeoutMs);
    const std::optional<WindowAttributes> attributes = m_windows.windowAttributes(window);
    // Without a process id there is nothing to compare the applications with, so the search ends
    // before the first bus call.
    if (!attributes || attributes->pid == 0)
        return {};
    const std::optional<QList<AccessibleElement>> applications = readChildren(*m_bus, registryRoot(), deadline);
    if (!applications)
        return {};
    // Every application of the process must answer: only then is an only
    // match really the only one.
    QList<AccessibleWindowCandidate> candidates;
    // Asked one after another; an application whose unique bus name was seen before costs no call
    // for its process id.
    for (const AccessibleElement& application : *applications) {
        const std::optional<quint32> pid = processIdBefore(application, deadline);
        if (!pid)
            return {};
        if (*pid != attributes->pid)
            continue;
        const std::optional<QList<AccessibleElement>> topLevels = readChildren(*m_bus, application, deadline);
        if (!topLevels)
            return {};
        for (const AccessibleElement& topLevel : *topLevels) {
            const std::optional<QRect> extents = readExtents(*m_bus, topLevel, deadline);
            if (!extents)
                return {};
            // Top levels of all matching applications go into one list, since a process may appear
            // on the bus more than once and the choice must be made among all of them.
            candidates.append({topLevel, extents});
        }
    }
    const AccessibleWindowMatch match = chooseWindowElement(candidates, attributes->client, attributes->frame);
    // Kept per bus name, not per window: a later match in the same application replaces the scale
    // for all its elements.
    if (!match.element.isNull())
        m_scales.insert(match.element.service, match.scale);
    return match.element;
}

// Starts a time limit of its own; windowElement calls processIdBefore instead, to stay within the
// one it has already begun.
std::optional<quint32> AtspiSession::processId(const AccessibleElement& element, int timeoutMs)
{
    return processIdBefore(element, deadlineIn(timeoutMs));
}

// Asks the bus itself, not the program behind the element, so a program that hangs doesn't hold up
// the answer. A failure isn't remembered, and the next call asks again.
std::optional<quint32> AtspiSession::processIdBefore(const AccessibleElement& element, const QDeadlineTimer& deadline)
{
    if (!isAddressable(element))
        return std::nullopt;
    // A remembered id is given even when the deadline is spent, as it needs no call.
    const auto cached = m_processIds.constFind(element.service);
    if (cached != m_processIds.constEnd())
        return *cached;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({element.service});
    const std::optional<QDBusMessage> reply = m_bus->call(message, deadline, "u");
    if (!reply)
        return std::nullopt;
    const quint32 pid = firstArgument(*reply).toUInt();
    // Only unique names, such as ":1.42", are remembered. A well-known name can pass to another
    // process, and a stored id would then be wrong.
    if (element.service.startsWith(QLatin1Char(':')))
        m_processIds.insert(element.service, pid);
    return pid;
}

// The signature given here must stay in step with roleOfReply, which reads the argument without
// looking at its type. The same holds for states and statesOfReply.
std::optional<AccessibleRole> AtspiSession::role(const AccessibleElement& element, int timeoutMs)
{
    const std::optional<QDBusMessage> reply = callElement(
        *m_bus, element, methodCall(element, kAccessible, QStringLiteral("GetRole")), deadlineIn(timeoutMs), "u");
    if (!reply)
        return std::nullopt;
    return roleOfReply(*reply);
}

// A program that sends fewer than two state words still gets an answer, with the missing words
// taken as 0; more than two give an empty optional.
std::optional<AccessibleStates> AtspiSession::states(const AccessibleElement& element, int timeoutMs)
{
    const std::optional<QDBusMessage> reply = callElement(
        *m_bus, element, methodCall(element, kAccessible, QStringLiteral("GetState")), deadlineIn(timeoutMs), "au");
    if (!reply)
        return std::nullopt;
    return statesOfReply(*reply);
}

std::optional<AccessibleInterfaces> AtspiSession::interfaces(const AccessibleElement& element, int timeoutMs)
{
    const std::optional<QDBusMessage> reply =
        callElement(*m_bus, element, methodCall(element, kAccessible, QStringLiteral("GetInterfaces")),
                    deadlineIn(timeoutMs), "as");
    if (!reply)
        return std::nullopt;
    // Qt turns "as" into a QStringList by itself, so no QDBusArgument has to be walked here,
    // unlike for children and attributes.
    const QStringList names = firstArgument(*reply).toStringList();
    if (names.size() > kMaxAccessibleListEntries)
        return std::nullopt;
    return interfacesFromAtspi(names);
}

std::optional<QRect> AtspiSession::extents(const AccessibleElement& element, int timeoutMs)
{
    const std::optional<QRect> reported = readExtents(*m_bus, element, deadlineIn(timeoutMs));
    if (!reported)
        return std::nullopt;
    // The reported extents already passed the limits in extentsOfReply. They are checked again
    // after the conversion because scaling can carry them out of range.
    const QRect physical = physicalExtents(*reported, m_scales.value(element.service, 1.0));
    if (!isAcceptableExtents(physical))
        return std::nullopt;
    return physical;
}

std::optional<QList<AccessibleElement>> AtspiSession::children(const AccessibleElement& element, int timeoutMs)
{
    return readChildren(*m_bus, element, deadlineIn(timeoutMs));
}

// Fetches the whole attribute map and picks one entry. A missing attribute and a failed call both
// give an empty optional, so the caller can't tell them apart.
std::optional<QString> AtspiSession::attribute(const AccessibleElement& element, const QString& name, int timeoutMs)
{
    const std::optional<QDBusMessage> reply =
        callElement(*m_bus, element, methodCall(element, kAccessible, QStringLiteral("GetAttributes")),
                    deadlineIn(timeoutMs), "a{ss}");
    if (!reply)
        return std::nullopt;
    const QDBusArgument argument = firstArgument(*reply).value<QDBusArgument>();
    std::optional<QString> found;
    int entries = 0;
    argument.beginMap();
    // The loop doesn't stop at the match: the entries must be counted to refuse an oversized map,
    // even when the name came early. If a key occurs twice, the last value counts.
    while (!argument.atEnd() && ++entries <= kMaxAccessibleListEntries) {
        QString key;
        QString value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        if (key == name)
            found = value;
    }
    argument.endMap();
    if (entries > kMaxAccessibleListEntries || (found && !isAcceptableText(*found)))
        return std::nullopt;
    return found;
}

// Both calls share one deadline, so a slow answer about the length shortens the time for the text.
std::optional<QString> AtspiSession::text(const AccessibleElement& element, int timeoutMs)
{
    const QDeadlineTimer deadline = deadlineIn(timeoutMs);
    // The length first, so that an overlong text is never asked for.
    const std::optional<double> count = numberProperty(*m_bus, element, kText, QStringLiteral("CharacterCount"), deadline);
    if (!count || *count < 0 || *count > kMaxAccessibleTextCharacters)
        return std::nullopt;
    // An empty text is a valid answer, a null QString inside a filled optional, and needs no
    // second call.
    if (*count == 0)
        return QString();
    // The end offset is exclusive: a count of 5 asks for 0 to 5, which is characters 0 to 4. The
    // offsets are cast to qint32 because the method takes signed 32-bit numbers and the count is a
    // double here.
    const std::optional<QDBusMessage> reply = callElement(
        *m_bus, element,
        methodCall(element, kText, QStringLiteral("GetText"), {QVariant::fromValue(qint32(0)), QVariant::fromValue(qint32(*count))}),
        deadline, "s");
    if (!reply)
        return std::nullopt;
    QString text = firstArgument(*reply).toString();
    // Checked on what really came, since the program may send more than the count it gave.
    if (!isAcceptableText(text))
        return std::nullopt;
    return text;
}

std::optional<AccessibleScrollValue> AtspiSession::scrollValue(const AccessibleElement& element, int timeoutMs)
{
    // Checked here because callAll doesn't pass through callElement.
    if (!isAddressable(element))
        return std::nullopt;
    // Three properties (not GetAll, which Qt's bridge does not answer
    // soundly), asked at once.
    QList<QDBusMessage> gets;
    // The order of the names is the order of the numbers below: current, minimum, maximum.
    for (const char* name : {"CurrentValue", "MinimumValue", "MaximumValue"})
        gets.append(methodCall(element, kProperties, QStringLiteral("Get"), {kValue, QString::fromLatin1(name)}));
    double numbers[3] = {};
    const QList<std::optional<QDBusMessage>> replies = m_bus->callAll(gets, deadlineIn(timeoutMs), "v");
    // callAll returns one entry per message even when nothing was sent, so the three indexes
    // exist. One missing or non-numeric answer makes the whole value unusable.
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> number =
            replies.at(i) ? numberIn(firstArgument(*replies.at(i)).value<QDBusVariant>().variant()) : std::nullopt;
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    const AccessibleScrollValue value{numbers[0], numbers[1], numbers[2]};
    if (!isAcceptableScrollValue(value))
        return std::nullopt;
    return value;
}

// True means that the program answered without an error, not that it took the value; scrollValue
// tells where it stands afterwards. The value isn't compared with the minimum and maximum here.
bool AtspiSession::setScrollValue(const AccessibleElement& element, double value, int timeoutMs)
{
    if (!std::isfinite(value))
        return false;
    // The value travels as a variant holding a double: a toolkit that reads
    // the variant's double (Qt does) takes anything else as 0.
    const QDBusMessage message = methodCall(element, kProperties, QStringLiteral("Set"),
                                            {kValue, QStringLiteral("CurrentValue"), QVariant::fromValue(QDBusVariant(value))});
    if (!isAddressable(element))
        return false;
    // No signature is given, as Set returns no value; any reply that isn't an error counts.
    return m_bus->call(message, deadlineIn(timeoutMs)).has_value();
}

// The point comes in physical pixels and is divided by the scale, the reverse of what extents
// does. With a scale of 1.5, (300, 151) is sent as (200, 101), the second from 100.67.
bool AtspiSession::scrollToPoint(const AccessibleElement& element, const QPoint& screen, int timeoutMs)
{
    const double scale = m_scales.value(element.service, 1.0);
    const QPoint reported(int(std::lround(screen.x() / scale)), int(std::lround(screen.y() / scale)));
    const std::optional<QDBusMessage> reply = callElement(
        *m_bus, element,
        methodCall(element, kComponent, QStringLiteral("ScrollToPoint"),
                   {QVariant::fromValue(kScreenCoordinates), QVariant::fromValue(qint32(reported.x())),
                    QVariant::fromValue(qint32(reported.y()))}),
        deadlineIn(timeoutMs), "b");
    // False when the call failed and also when the program answered that it didn't scroll.
    return reply && firstArgument(*reply).toBool();
}

} // namespace orvanthelix::os::atspi
