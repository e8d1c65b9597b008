#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// The value conventions of "document.json": colours as "#rrggbbaa", rectangle
// objects, SHA-256 digests, and the type and range checks of the reader. Each
// check is false for a value of another JSON type.

namespace orvanthelix {

// Every key of the object is allowed and every required key is present.
bool checkJsonKeys(const QJsonObject& object, const QStringList& allowed, const QStringList& required);
// A finite JSON number with low <= v <= high.
bool isNumberInRange(const QJsonValue& value, double low, double high);
// As isNumberInRange, and without a fractional part (1.0 is the integer 1).
bool isIntegerInRange(const QJsonValue& value, double low, double high);
// A finite JSON number with 0 < v <= high.
bool isPositiveNumberUpTo(const QJsonValue& value, double high);
// A JSON string of low..high UTF-16 code units.
bool isStringLengthInRange(const QJsonValue& value, qsizetype low, qsizetype high);

// An object with exactly "x", "y", "width" and "height"; finite values and a
// positive width and height.
std::optional<QRectF> rectFromJson(const QJsonValue& value);
QJsonObject rectToJson(const QRectF& rect);

// "#" and eight hexadecimal digits of red, green, blue and alpha; either case
// on reading, lower case on writing.
std::optional<QColor> colorFromHexRgba(const QJsonValue& value);
QString colorHexRgba(const QColor& color);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);
// A string of exactly that form (upper-case digits are refused).
bool isSha256Hex(const QJsonValue& value);

} // namespace orvanthelix
