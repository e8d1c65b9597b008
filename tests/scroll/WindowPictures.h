#pragma once

// Pictures of a window for the corner transparency code: a screen raster
// and the isolated capture a window with rounded corners gives of it.

#include <QImage>
#include <QSize>

namespace orvanthelix::test {

// Format_RGB32, no two neighbouring pixels alike; seed varies the pattern.
QImage patternPicture(const QSize& size, int seed = 0);

// raster as Format_ARGB32_Premultiplied, fully transparent outside the
// quarter circles of radius in its four corners.
QImage roundedIsolatedPicture(const QImage& raster, int radius);

} // namespace orvanthelix::test
