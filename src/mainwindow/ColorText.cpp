/*
 * Converts the colour to the model its format names and rounds the parts to whole numbers, with
 * hex as the fallback.
 */
#include "mainwindow/ColorText.h"

#include <cmath>

namespace orvanthelix {

QString colorText(const QColor& color, const QString& format)
{
    if (format == QLatin1StringView("rgb")) {
        const QColor rgb = color.toRgb();
        return QStringLiteral("rgb(%1, %2, %3)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue());
    }
    if (format == QLatin1StringView("hsl")) {
        // A hue of 0.999 gives 359.64, rounds to 360 and wraps to 0.
        const QColor hsl = color.toHsl();
        // An achromatic colour has no hue (Qt reports -1); 360° is 0°.
        const long hue = hsl.hslHueF() < 0 ? 0 : std::lround(hsl.hslHueF() * 360) % 360;
        return QStringLiteral("hsl(%1, %2%, %3%)")
            .arg(hue)
            .arg(std::lround(hsl.hslSaturationF() * 100))
            .arg(std::lround(hsl.lightnessF() * 100));
    }
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace orvanthelix
