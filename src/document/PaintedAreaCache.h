#pragma once

#include "document/Annotation.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <functional>

namespace orvanthelix {

// What painting one object did to the pixels of its area, kept between
// renders: the editor renders the whole document again on every edit, and
// most objects are then painted on the same pixels as the time before. An
// entry is replayed only when the object, the transform, the format painted
// in, the image's size and pixel ratio, the area and every pixel of the area
// before painting are exactly those it was made from (the pixels by a 128-bit
// digest, which tells apart any two areas that differ in one pixel and others
// but once in about 2^128), so a replay gives the bytes painting gives. The
// area must hold every pixel the object can change, and painting must read no
// pixel outside it.
//
// Shared by every thread (renders run on the user-interface thread and in pool
// tasks at once); a replay copies pixels outside the lock. Bounded to
// kCacheBytes of pixels, the least recently used entries going first: a 4K
// document of 200 objects keeps about 32 MB (its objects' areas after
// painting), so that document and the reduced previews or the version before
// an edit fit beside it. An area larger than an eighth of that is
// painted every time, and so, mostly, is an object whose pixels beneath keep
// changing (a video's frames).
namespace paintedAreaCache {

inline constexpr qsizetype kCacheBytes = qsizetype(128) << 20;

// Replays the object's painting into area of image (32 bits per pixel) when an
// entry matches, else runs paint, which changes image only inside area, and
// keeps what it did. Returns what paint returned, true after a replay.
bool paintThrough(const Annotation& object, const QTransform& transform, QImage& image, QRect area,
    const std::function<bool()>& paint);

} // namespace paintedAreaCache
} // namespace orvanthelix
