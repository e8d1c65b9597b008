#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace orvanthelix {

// Integer, deterministic filters: identical input gives identical pixels on
// every thread (previews, exports and the video renderer rely on that). Means
// truncate and edge pixels repeat. None of them keeps state.

// The largest radius the blurs take.
inline constexpr int maxBlurRadius = 1024;

// Replaces each block of the area (tiled from its top-left, the last tiles cut
// at its edge) by the block's alpha-weighted mean colour with the plain mean
// alpha. Converts a non-ARGB32 image to ARGB32 first.
void pixelateRegion(QImage& image, QRect area, QSize block);

// Blurs the area in place by the larger side of strength (1..1024); coarse
// pixelates with blocks of twice the strength first. On an allocation failure
// the image becomes null.
void blurRegion(QImage& image, QRect area, QSize strength, bool coarse);

// boxBlur with a radius of 1..1024; a null image otherwise.
QImage blurImage(const QImage& image, int radius);

// Three horizontal and vertical box passes with a window of 2 * radius + 1
// pixels, as premultiplied ARGB32. The cost does not depend on the radius.
// A null image for a null input, a radius outside 0..1024 or no memory.
QImage boxBlur(const QImage& image, int radius);

// The same passes over alpha only: premultiplied black with the blurred alpha.
QImage blurAlpha(const QImage& image, int radius);

} // namespace orvanthelix
