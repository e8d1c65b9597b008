/*
 * Accepts or rejects a background style in two stages, each with its own message: the settings
 * first, then the picture. The integer ranges come from the key constants in
 * BackgroundStyleJson.h, so a changed range takes effect here too. The style itself is never
 * altered.
 */
#include "document/BackgroundValidation.h"

#include "document/BackgroundStyleJson.h"
#include "document/ImageBudget.h"
#include "foundation/ErrorText.h"

#include <QObject>

namespace orvanthelix {
namespace {

bool validAlignment(int alignment)
{
    constexpr int horizontalBits = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify | Qt::AlignAbsolute;
    constexpr int verticalBits = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline;
    if (alignment & ~(horizontalBits | verticalBits))
        return false;
    // Each axis needs exactly one position. Qt::AlignCenter splits into AlignHCenter and
    // AlignVCenter and passes; AlignLeft alone leaves the vertical part 0 and fails, as does
    // AlignLeft with AlignRight.
    const int horizontal = alignment & horizontalBits;
    const int vertical = alignment & verticalBits;
    return (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight || horizontal == Qt::AlignHCenter)
        && (vertical == Qt::AlignTop || vertical == Qt::AlignBottom || vertical == Qt::AlignVCenter);
}

bool validAspectRatio(QSize ratio)
{
    if (ratio == QSize())
        return true;
    // The key ranges start at 0 to admit the stored free aspect, so the lower bound of 1 is tested
    // separately.
    return ratio.width() >= 1 && backgroundAspectWidthKey.contains(ratio.width()) && ratio.height() >= 1
        && backgroundAspectHeightKey.contains(ratio.height());
}

bool validSettings(const BackgroundStyle& style)
{
    return !backgroundKindName(style.kind).isEmpty()
        && style.color.isValid() && style.color2.isValid() && style.color3.isValid()
        && backgroundPaddingKey.contains(style.padding) && backgroundInsetKey.contains(style.inset)
        && backgroundRadiusKey.contains(style.radius) && backgroundShadowKey.contains(style.shadow)
        && backgroundOffsetXKey.contains(style.offsetX) && backgroundOffsetYKey.contains(style.offsetY)
        && validAlignment(style.alignment) && validAspectRatio(style.aspectRatio);
}

} // namespace

bool validateBackgroundStyle(const BackgroundStyle& style, QString* error)
{
    clearError(error);
    if (!validSettings(style))
        return fail(error, QObject::tr("Der Hintergrund enthält ungültige Einstellungen."));
    const bool imageFits = style.image.isNull() || fitsImageBudget(style.image);
    // Only an enabled image background needs a picture. One that is present must fit the budget
    // even if the style is disabled or of another kind.
    const bool imageMissing = style.enabled && style.kind == BackgroundImage && style.image.isNull();
    if (!imageFits || imageMissing)
        return fail(error, QObject::tr("Das Hintergrundbild fehlt oder überschreitet das Bildbudget."));
    return true;
}

} // namespace orvanthelix
