#pragma once

#include "document/DocumentState.h"
#include "document/RenderRoute.h"

#include <QImage>
#include <QString>

namespace orvanthelix {

// The finished picture of a document: the base image with every object, cut
// to the crop and composed on the background, as ARGB32 at device pixel ratio
// 1. The one composite behind the canvas, the clipboard, export, thumbnails,
// text recognition and sharing, so all of them show the same pixels. A null
// image on failure, with error (may be null) cleared on entry and then set to
// the reason. The result depends on the state alone; callers run it on any
// thread over a copy of the state. What stays the same from one render to the
// next (objects on the same pixels, the background around the picture) is
// kept in bounded caches and not painted again.
QImage renderDocument(const DocumentState& state, QString* error = nullptr);
QImage renderDocument(const DocumentState& state, QString* error, RenderRoute route);

} // namespace orvanthelix
