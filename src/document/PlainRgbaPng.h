#pragma once

#include <QByteArray>
#include <QImage>

namespace orvanthelix {

// A PNG and the SHA-256 digest of its bytes (32 bytes), taken while it was
// written.
struct DigestedPng {
    QByteArray png;
    QByteArray sha256;
};

// The PNG that Qt's writer makes of plainRgbaCopy(image) with its default
// settings, byte for byte, made without that full-size copy: bands of rows
// are converted and filtered on free threads of the global pool while the
// calling thread compresses them, and the digest is taken as the bytes come
// out. Pictures too small to gain from it go through Qt's writer. Empty
// when the image is null, memory runs out or the PNG would not fit into
// byteLimit bytes (encoding stops at the limit). Re-entrant.
DigestedPng encodePlainRgbaPng(const QImage& image, qint64 byteLimit);

} // namespace orvanthelix
