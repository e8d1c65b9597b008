/*
 * Checks and converts single values of the project's JSON document. Each reader tests the JSON
 * type first and its contents next, and converts last, so bad input ends in false or an empty
 * optional rather than a default value. The rectangle reader builds on the key and number checks,
 * while colours and digests are matched as a whole against a pattern. No state is kept apart from
 * the two compiled patterns.
 */
#include "document/ProjectJson.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orvanthelix {
namespace {

// Anchored as a whole: "$" alone would also match before a final line break.
const QRegularExpression& colorPattern()
{
    // Compiled on the first call and reused by later ones.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("#[A-Fa-f0-9]{8}")));
    return pattern;
}

const QRegularExpression& digestPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    return pattern;
}

} // namespace

bool checkJsonKeys(const QJsonObject& object, const QStringList& allowed, const QStringList& required)
{
    // An unknown key fails the check, so passing the same list as allowed and required demands
    // exactly those keys.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!allowed.contains(it.key()))
            return false;
    }
    for (const QString& key : required) {
        if (!object.contains(key))
            return false;
    }
    return true;
}

bool isNumberInRange(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number >= low && number <= high;
}

bool isIntegerInRange(const QJsonValue& value, double low, double high)
{
    return isNumberInRange(value, low, high) && value.toDouble() == std::floor(value.toDouble());
}

bool isPositiveNumberUpTo(const QJsonValue& value, double high)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number > 0 && number <= high;
}

bool isStringLengthInRange(const QJsonValue& value, qsizetype low, qsizetype high)
{
    if (!value.isString())
        return false;
    const qsizetype length = value.toString().size();
    return length >= low && length <= high;
}

std::optional<QRectF> rectFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // The order matters: the indices 0 to 3 below stand for x, y, width and height.
    const QStringList keys{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
    if (!checkJsonKeys(object, keys, keys))
        return std::nullopt;
    // These limits admit any finite double, so x and y may be negative.
    const double maximum = std::numeric_limits<double>::max();
    if (!isNumberInRange(object.value(keys[0]), -maximum, maximum)
        || !isNumberInRange(object.value(keys[1]), -maximum, maximum)
        || !isPositiveNumberUpTo(object.value(keys[2]), maximum)
        || !isPositiveNumberUpTo(object.value(keys[3]), maximum))
        return std::nullopt;
    return QRectF(object.value(keys[0]).toDouble(), object.value(keys[1]).toDouble(),
        object.value(keys[2]).toDouble(), object.value(keys[3]).toDouble());
}

QJsonObject rectToJson(const QRectF& rect)
{
    return QJsonObject{
        {QStringLiteral("x"), rect.x()},
        {QStringLiteral("y"), rect.y()},
        {QStringLiteral("width"), rect.width()},
        {QStringLiteral("height"), rect.height()},
    };
}

std::optional<QColor> colorFromHexRgba(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!colorPattern().match(text).hasMatch())
        return std::nullopt;
    // Skips the "#" and takes two digits per channel: in "#ff800040", index 1 starts at position 3
    // and reads "80", which is 128.
    const auto channel = [&](int index) { return QStringView(text).mid(1 + 2 * index, 2).toInt(nullptr, 16); };
    return QColor(channel(0), channel(1), channel(2), channel(3));
}

QString colorHexRgba(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Padding to two digits keeps the length fixed: 10 becomes "0a", as colorPattern needs eight
    // digits.
    const auto hex = [](int channel) { return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + hex(rgb.red()) + hex(rgb.green()) + hex(rgb.blue()) + hex(rgb.alpha());
}

QString sha256Hex(const QByteArray& bytes)
{
    // toHex() writes lower-case digits, the only case digestPattern accepts.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isSha256Hex(const QJsonValue& value)
{
    return value.isString() && digestPattern().match(value.toString()).hasMatch();
}

} // namespace orvanthelix
