#pragma once

#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One decoded frame of a screen recording turned into one frame of the
// edited video, for the editor's previews and for the export. Pure: it reads
// only its arguments (the overlays keep their per-thread PNG caches), so any
// number of threads may render at once.

namespace orvanthelix {

// The frame with, in this order, the recorded cursor, clicks and shortcut
// label at sourceTimeMs (negative: no cursor data applies), the webcam
// picture when webcamActive (in source space, moving with the zoom, or fixed
// on the canvas), the overlays visible at outputTimeMs above it, the zoom and
// the background. Overlays of the canvas are drawn in output
// pixels; a fully opaque redaction or filter is then applied to the source
// pixels first, so nothing of what it hides is scaled into its edges.
// maxSize bounds the output, keeping its aspect and never enlarging it; a
// size that is not valid (QSize()) means full size. The result is opaque;
// null with a German message in error (may be null, cleared first) when the
// frame cannot be made.
QImage renderVideoFrame(const QImage& sourceFrame, const QImage& webcamFrame, bool webcamActive,
    const QList<VideoOverlay>& overlays, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs, QSize maxSize = QSize(), QString* error = nullptr);

} // namespace orvanthelix
