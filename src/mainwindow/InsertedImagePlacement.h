#pragma once

#include "video/model/VideoOverlay.h"

#include <QRectF>
#include <QSize>

namespace orvanthelix {

// Where an image inserted as an object goes: scaled down (never up) to at
// most 80 % of the area's width and height, centred on the area.
QRectF insertedImageBounds(QSize imageSize, const QRectF& area);

// The overlay an image object inserted into a video becomes, as the video
// editor times a new overlay: from the playhead, kept at least one frame
// before the end of the edit, for three seconds or up to the end, without
// fades. The window tests it against the video's limits before adding it.
VideoOverlay insertedImageOverlay(
    const Annotation& object, qint64 playheadMs, qint64 editedDurationMs, qint64 frameDurationMs);

} // namespace orvanthelix
