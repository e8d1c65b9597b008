#pragma once

#include <QImage>
#include <QSize>

namespace orvanthelix {

// image scaled to fit bounds, aspect ratio kept, smoothly: the same size as
// QImage::scaled with Qt::KeepAspectRatio gives. A tall composition is first
// averaged down in whole blocks to about twice the final size, so that the
// cost of the smooth scaling does not grow with the height of the picture.
QImage smoothPreview(const QImage& image, QSize bounds);

} // namespace orvanthelix
