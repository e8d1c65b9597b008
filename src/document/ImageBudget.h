#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace orvanthelix {

// The budgets every image of a document stays within.
inline constexpr int maxImageSide = 32768;
inline constexpr qint64 maxImagePixels = 64'000'000;
inline constexpr qint64 maxImageBytes = 268'435'456; // 256 MiB, one image and a whole document

// True when both sides are 1..32768 and the area is at most 64,000,000 pixels.
bool fitsPixelBudget(QSize size);

// The memory an image is charged with: 4 bytes per pixel whatever its format,
// as the project reader decodes every image to 32 bits, so a document that
// validates can always be saved and read back. 0 for a null image.
qint64 imageBudgetBytes(const QImage& image);

// A non-null image within the pixel budget and at most maxBytes of budget.
bool fitsImageBudget(const QImage& image, qint64 maxBytes = maxImageBytes);

// Images stored in a document carry device pixel ratio 1; outside images are
// set to it (a copy of the pixels only when the ratio differs).
void ensureUnitPixelRatio(QImage& image);

} // namespace orvanthelix
