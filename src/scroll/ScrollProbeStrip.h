#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace orvanthelix {

// The narrow strip of a frame that scroll stitching measures on: the centre
// quarter of the width, without topInset rows at the top and bottomInset rows
// at the bottom (integer division). Fixed bars at the window's edges stay
// out of the measurement, and the engine compares a quarter of the pixels.
QRect scrollProbeStripRect(QSize frameSize, int topInset, int bottomInset);

// That strip of frame as an image of its own.
QImage scrollProbeStrip(const QImage& frame, int topInset, int bottomInset);

} // namespace orvanthelix
