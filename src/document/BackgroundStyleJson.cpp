/*
 * Turns a background style's settings into a JSON object and copies the integer settings back.
 * Reading takes two steps: hasBackgroundInteger tests one key against its range, and
 * readBackgroundIntegers then copies the values untested, so the tests must come first. The
 * enabled flag, the kind and the colours are written here but left to the caller to read.
 */
#include "document/BackgroundStyleJson.h"

#include "document/ProjectJson.h"

namespace orvanthelix {

QJsonObject backgroundStyleJson(const BackgroundStyle& style, QString (*colorText)(const QColor&))
{
    // An invalid QSize is -1 x -1 by default, which would fall below the keys' minimum of 0.
    const bool freeAspect = !style.aspectRatio.isValid();
    return QJsonObject{
        {QStringLiteral("enabled"), style.enabled},
        {QStringLiteral("kind"), backgroundKindName(style.kind)},
        {QStringLiteral("color"), colorText(style.color)},
        {QStringLiteral("color2"), colorText(style.color2)},
        {QStringLiteral("color3"), colorText(style.color3)},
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

bool hasBackgroundInteger(const QJsonObject& json, const BackgroundIntegerKey& key)
{
    return isIntegerInRange(json.value(QLatin1String(key.name)), key.minimum, key.maximum);
}

void readBackgroundIntegers(const QJsonObject& json, BackgroundStyle& style)
{
    const auto value = [&](const char* key) { return json.value(QLatin1String(key)).toInt(); };
    style.padding = value("padding");
    style.inset = value("inset");
    style.shadow = value("shadow");
    style.radius = value("radius");
    style.alignment = value("alignment");
    style.offsetX = value("offsetX");
    style.offsetY = value("offsetY");
    const QSize aspect(value("aspectWidth"), value("aspectHeight"));
    // One side other than 0 keeps the size as it is, so 16 x 0 is not taken for a free aspect and
    // validateBackgroundStyle rejects it.
    style.aspectRatio = aspect.width() != 0 || aspect.height() != 0 ? aspect : QSize();
}

} // namespace orvanthelix
