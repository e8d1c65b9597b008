#include "platform/os/atspi/AtspiReplies.h"

#include "platform/os/AccessibleAnswerLimits.h"
#include "platform/os/atspi/AtspiCodes.h"

#include <QDBusArgument>

namespace orvanthelix::os::atspi {
namespace {

// The first argument of a reply whose signature was checked.
QVariant firstArgument(const QDBusMessage& reply)
{
    return reply.arguments().value(0);
}

} // namespace

std::optional<AccessibleRole> roleOfReply(const QDBusMessage& reply)
{
    return roleFromAtspi(firstArgument(reply).toUInt());
}

std::optional<AccessibleStates> statesOfReply(const QDBusMessage& reply)
{
    const QDBusArgument argument = firstArgument(reply).value<QDBusArgument>();
    quint32 words[3] = {};
    int count = 0;
    argument.beginArray();
    while (!argument.atEnd() && count < 3)
        argument >> words[count++];
    argument.endArray();
    // Two words of 32 states each; a third would be states this side
    // cannot know of, which means a set from another protocol.
    if (count > 2)
        return std::nullopt;
    return statesFromAtspi(words[0], words[1]);
}

std::optional<QRect> extentsOfReply(const QDBusMessage& reply)
{
    const QDBusArgument argument = firstArgument(reply).value<QDBusArgument>();
    qint32 x = 0;
    qint32 y = 0;
    qint32 width = 0;
    qint32 height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    if (!isAcceptableExtents(x, y, width, height))
        return std::nullopt;
    return QRect(x, y, width, height);
}

} // namespace orvanthelix::os::atspi
