#include "editor/BackgroundPresetStyle.h"

#include "document/BackgroundValidation.h"
#include "document/ImageBudget.h"
#include "document/PngCodec.h"

#include <QJsonValue>

#include <cmath>

namespace orvanthelix {
namespace {

// A JSON number without fractional part inside [minimum, maximum].
std::optional<int> integerValue(const QJsonObject& object, const char* key, int minimum, int maximum)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || number < minimum || number > maximum)
        return std::nullopt;
    return int(number);
}

std::optional<int> kindValue(const QString& text)
{
    for (int kind = BackgroundSolid; kind <= BackgroundBlurred; ++kind) {
        if (backgroundKindName(kind) == text)
            return kind;
    }
    return std::nullopt;
}

// The inline picture; a null image when it is not base64 of a PNG within the budgets.
QImage presetImage(const QJsonValue& value)
{
    if (!value.isString())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    // Checks the size the header announces before decoding, as PNG only.
    return decodeAnnotationImagePng(*decoded, maxImageBytes);
}

} // namespace

QJsonObject backgroundStyleToPresetJson(const BackgroundStyle& style)
{
    const bool freeAspect = !style.aspectRatio.isValid();
    return QJsonObject{
        {QStringLiteral("enabled"), style.enabled},
        {QStringLiteral("kind"), backgroundKindName(style.kind)},
        {QStringLiteral("color"), style.color.name(QColor::HexArgb)},
        {QStringLiteral("color2"), style.color2.name(QColor::HexArgb)},
        {QStringLiteral("color3"), style.color3.name(QColor::HexArgb)},
        {QStringLiteral("padding"), style.padding},
        {QStringLiteral("inset"), style.inset},
        {QStringLiteral("shadow"), style.shadow},
        {QStringLiteral("radius"), style.radius},
        {QStringLiteral("alignment"), style.alignment},
        {QStringLiteral("offsetX"), style.offsetX},
        {QStringLiteral("offsetY"), style.offsetY},
        {QStringLiteral("aspectWidth"), freeAspect ? 0 : style.aspectRatio.width()},
        {QStringLiteral("aspectHeight"), freeAspect ? 0 : style.aspectRatio.height()},
    };
}

std::optional<BackgroundStyle> backgroundStyleFromPresetJson(const QJsonObject& object)
{
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    if (!enabled.isBool())
        return std::nullopt;

    const auto padding = integerValue(object, "padding", 0, 1024);
    const auto inset = integerValue(object, "inset", 0, 1024);
    const auto shadow = integerValue(object, "shadow", 0, 100);
    const auto radius = integerValue(object, "radius", 0, 1024);
    const auto alignment = integerValue(object, "alignment", 0, 255);
    const auto offsetX = integerValue(object, "offsetX", -32768, 32768);
    const auto offsetY = integerValue(object, "offsetY", -32768, 32768);
    const auto aspectWidth = integerValue(object, "aspectWidth", 0, 100);
    const auto aspectHeight = integerValue(object, "aspectHeight", 0, 100);
    if (!padding || !inset || !shadow || !radius || !alignment || !offsetX || !offsetY || !aspectWidth || !aspectHeight)
        return std::nullopt;

    const auto kind = kindValue(object.value(QLatin1String("kind")).toString());
    if (!kind)
        return std::nullopt;

    BackgroundStyle style;
    style.kind = *kind;
    style.enabled = enabled.toBool();
    // Any text QColor reads; a missing or unreadable colour stays invalid and fails the checks below.
    style.color = QColor(object.value(QLatin1String("color")).toString());
    style.color2 = QColor(object.value(QLatin1String("color2")).toString());
    style.color3 = QColor(object.value(QLatin1String("color3")).toString());
    style.padding = *padding;
    style.inset = *inset;
    style.shadow = *shadow;
    style.radius = *radius;
    style.alignment = *alignment;
    style.offsetX = *offsetX;
    style.offsetY = *offsetY;
    if (*aspectWidth != 0 || *aspectHeight != 0)
        style.aspectRatio = QSize(*aspectWidth, *aspectHeight);

    if (object.contains(QLatin1String("image"))) {
        style.image = presetImage(object.value(QLatin1String("image")));
        if (style.image.isNull())
            return std::nullopt;
    }

    if (!validateBackgroundStyle(style))
        return std::nullopt;
    return style;
}

} // namespace orvanthelix
