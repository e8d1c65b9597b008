#include "editor/BackgroundPresetStyle.h"

#include "document/BackgroundStyleJson.h"
#include "document/BackgroundValidation.h"
#include "document/ImageBudget.h"
#include "document/PngCodec.h"

#include <QJsonValue>

#include <algorithm>

namespace orvanthelix {
namespace {

QString colorHexArgb(const QColor& color)
{
    return color.name(QColor::HexArgb);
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
    return backgroundStyleJson(style, colorHexArgb);
}

std::optional<BackgroundStyle> backgroundStyleFromPresetJson(const QJsonObject& object)
{
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    if (!enabled.isBool())
        return std::nullopt;

    // Both offsets are required here, unlike in the project file.
    const auto present = [&](const BackgroundIntegerKey& key) { return hasBackgroundInteger(object, key); };
    if (!std::all_of(backgroundIntegerKeys.begin(), backgroundIntegerKeys.end(), present)
        || !std::all_of(backgroundOffsetKeys.begin(), backgroundOffsetKeys.end(), present))
        return std::nullopt;

    const auto kind = backgroundKindFromName(object.value(QLatin1String("kind")).toString());
    if (!kind)
        return std::nullopt;

    BackgroundStyle style;
    style.kind = *kind;
    style.enabled = enabled.toBool();
    // Any text QColor reads; a missing or unreadable colour stays invalid and fails the checks below.
    style.color = QColor(object.value(QLatin1String("color")).toString());
    style.color2 = QColor(object.value(QLatin1String("color2")).toString());
    style.color3 = QColor(object.value(QLatin1String("color3")).toString());
    readBackgroundIntegers(object, style);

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
