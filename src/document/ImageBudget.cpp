/*
 * Measures images by side, area and charged bytes, with fitsImageBudget joining these tests for a
 * non-null image.
 */
#include "document/ImageBudget.h"

namespace orvanthelix {

bool fitsPixelBudget(QSize size)
{
    const auto within = [](int side) { return side >= 1 && side <= maxImageSide; };
    // Both limits matter: 32768 x 1953 passes, while 32768 x 1954 has valid sides but 64,028,672
    // pixels.
    return within(size.width()) && within(size.height())
        && qint64(size.width()) * size.height() <= maxImagePixels;
}

qint64 imageBudgetBytes(const QImage& image)
{
    if (image.isNull())
        return 0;
    return qint64(image.width()) * image.height() * 4;
}

bool fitsImageBudget(const QImage& image, qint64 maxBytes)
{
    return !image.isNull() && fitsPixelBudget(image.size()) && imageBudgetBytes(image) <= maxBytes;
}

void ensureUnitPixelRatio(QImage& image)
{
    if (!image.isNull() && image.devicePixelRatio() != 1)
        image.setDevicePixelRatio(1);
}

} // namespace orvanthelix
