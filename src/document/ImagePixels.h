#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace orvanthelix {

// Raw pixel helpers of the renderers. On fully opaque pixels straight and
// premultiplied ARGB32 hold the same bytes, which lets the renderers paint
// opaque pictures premultiplied and hand them out as straight ARGB32 unchanged.

// A new image for a render. A large pixel buffer is advised for transparent
// huge pages where the system offers them: a fresh 4K canvas otherwise costs
// some 9,000 page faults on first touch. Null when memory runs out.
QImage allocateImage(QSize size, QImage::Format format);

// A new image whose pixels are all zero bits, for scratch masks of which
// little is painted: the system's zeroed pages are faulted in only where
// touched, so nothing is cleared up front. Null when memory runs out.
QImage zeroedImage(QSize size, QImage::Format format);

// An image over the pixels of rect inside a 32-bit image (rect must lie
// inside it): painting on the view paints on image. The view stays valid as
// long as image keeps its buffer.
QImage imageView(QImage& image, QRect rect, QImage::Format format);
QImage imageView(const QImage& image, QRect rect);

// Straight or premultiplied ARGB32.
bool isArgb32(QImage::Format format);

// True when every pixel is opaque: images without an alpha channel always,
// 32-bit ARGB images (straight or premultiplied) by their pixels, others never.
bool isOpaque(const QImage& image);

// Copies an opaque 32-bit picture into target (32 bits, at least as large) as
// opaque ARGB32 bytes: RGB32 gains its alpha, ARGB32 and premultiplied ARGB32
// stay as they are. False for another format or a translucent pixel, which
// must be painted instead; target may then hold part of the copy.
bool copyOpaquePixels(const QImage& picture, QImage& target);

// Writes picture into target (32 bits, at least as large) as painting it onto
// a transparent straight ARGB32 canvas would: opaque 32-bit pictures are
// copied in parallel bands, anything else is painted. True when the result is
// known to be fully opaque without looking at every pixel.
bool layPicture(const QImage& picture, QImage& target);

// copyOpaquePixels in parallel bands of rows, for large pictures: the copy, and the
// first touch of a fresh target's pages, share the pool.
bool copyOpaquePixelsInBands(const QImage& picture, QImage& target);

} // namespace orvanthelix
