#pragma once

#include "capture/identity/WindowIdentity.h"

#include <QImage>

namespace orvanthelix {

// A window has two pictures of its frame: the screen raster (what the screen
// shows there, including whatever lies behind rounded corners) and its
// isolated capture (the window alone, corners transparent). These combine
// them into the screen's pixels with the isolated capture's transparent
// corners, refusing whenever the isolated capture does not look like an
// opaque window with transparent corners or the two disagree next to a
// transparent corner. Pure; any thread.
//
// Both use one corner radius for a w x h image: ceil(64 x scale), at most
// (min(w, h) - 1) / 2.

// Whether isolated (Format_ARGB32_Premultiplied) holds valid premultiplied
// pixels, every row and column one unbroken run of opaque pixels, every
// other pixel closer than the corner radius to an edge, and the opaque area
// reaching to within one pixel of every edge.
bool hasCornerOnlyTransparency(const QImage& isolated, double scale);

// The screen raster (any format) converted to Format_ARGB32_Premultiplied,
// with the isolated capture's pixels wherever that is not opaque; device
// pixel ratio 1. Null unless the window has a handle, pid and tid, its dpi
// gives a scale (dpi / 96) of 0.5..8, its frame holds at most
// kMaxCapturePixels and both images have the frame's size, isolated passes
// hasCornerOnlyTransparency, the raster is opaque wherever isolated is, and
// next to every transparent pixel near an edge the two agree exactly.
QImage composeWindowWithCornerAlpha(const QImage& screenRaster, const QImage& isolated,
                                    const WindowIdentity& window);

} // namespace orvanthelix
