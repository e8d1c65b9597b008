/*
 * Converts window identities and rectangles to JSON and back, and decides which identities are
 * valid. Reading is all or nothing: the helpers turn malformed numbers into 0 and malformed
 * rectangles into null, and the final validity check refuses an identity holding either.
 */
#include "capture/identity/WindowIdentity.h"

#include "capture/identity/CaptureLimits.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace orvanthelix {
namespace {

constexpr int kMaxWindowSide = 32768;
// Together with the side limit this keeps the right and bottom edges that QRect computes far
// inside the range of int.
constexpr double kMaxRectCoordinate = 1000000.0;

} // namespace

qint64 jsonIntegerOrZero(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The upper bound is exclusive because the largest qint64 rounds up to 2^63 as a double, which
    // no longer fits; the smallest is exact and is allowed.
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<qint64>::min())
        || number >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(number);
}

QString windowIdText(quint64 handle)
{
    return QString::number(handle, 16);
}

// The dpi range takes one unsigned comparison: 768 gives 720 and passes, while 47 wraps round to
// 4294967295 and fails.
bool isValidWindowIdentity(const WindowIdentity& identity)
{
    if (identity.handle == 0 || identity.pid == 0 || identity.tid == 0)
        return false;
    // Unsigned, so a negative dpi fails as well.
    if (quint32(identity.dpi) - 48u > 720u)
        return false;
    if (identity.frame.isEmpty() || identity.client.isEmpty())
        return false;
    const qint64 width = identity.frame.width();
    const qint64 height = identity.frame.height();
    // The side limits alone would admit 32768 x 32768. With the area limit, 32768 x 2048 is
    // exactly 0x4000000 and passes, and 32768 x 2049 does not.
    return width <= kMaxWindowSide && height <= kMaxWindowSide && width * height <= kMaxCapturePixels;
}

QJsonArray rectToJsonArray(const QRect& rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

QRect rectFromJsonArray(const QJsonValue& value)
{
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    if (array.size() != 4)
        return {};
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue part = array.at(i);
        if (!part.isDouble())
            return {};
        const double number = part.toDouble();
        // Checked before the cast, since converting a double outside the range of int is
        // undefined.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > kMaxRectCoordinate)
            return {};
        parts[i] = int(number);
    }
    if (parts[2] < 1 || parts[2] > kMaxWindowSide || parts[3] < 1 || parts[3] > kMaxWindowSide)
        return {};
    return QRect(parts[0], parts[1], parts[2], parts[3]);
}

QJsonObject windowIdentityToJson(const WindowIdentity& identity)
{
    return QJsonObject{
        {QStringLiteral("handle"), windowIdText(identity.handle)},
        {QStringLiteral("pid"), qint64(identity.pid)},
        {QStringLiteral("tid"), qint64(identity.tid)},
        {QStringLiteral("dpi"), identity.dpi},
        {QStringLiteral("frame"), rectToJsonArray(identity.frame)},
        {QStringLiteral("client"), rectToJsonArray(identity.client)},
    };
}

WindowIdentity windowIdentityFromJson(const QJsonObject& object)
{
    // The handle travels as text, which keeps all 64 bits; a JSON number read through a double is
    // exact only up to 2^53.
    const QJsonValue handle = object.value(QStringLiteral("handle"));
    // Stays false when the handle is not a string, so a missing handle and unreadable text leave
    // by the same return.
    bool ok = false;
    WindowIdentity identity;
    identity.handle = handle.isString() ? handle.toString().toULongLong(&ok, 16) : 0;
    if (!ok)
        return {};
    identity.pid = quint32(jsonIntegerOrZero(object.value(QStringLiteral("pid"))));
    identity.tid = quint32(jsonIntegerOrZero(object.value(QStringLiteral("tid"))));
    identity.dpi = int(jsonIntegerOrZero(object.value(QStringLiteral("dpi"))));
    identity.frame = rectFromJsonArray(object.value(QStringLiteral("frame")));
    identity.client = rectFromJsonArray(object.value(QStringLiteral("client")));
    return isValidWindowIdentity(identity) ? identity : WindowIdentity{};
}

} // namespace orvanthelix
