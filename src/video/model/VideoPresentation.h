#pragma once

#include <QSize>

namespace orvanthelix {

// The frame-size rule of the whole video model: each side 1 to 16,384 pixels
// and at most 64,000,000 pixels in all.
bool isValidVideoSize(QSize size);

} // namespace orvanthelix
