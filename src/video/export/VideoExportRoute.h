#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"

#include <QList>

// Which of the two ways an MP4 export takes: one ffmpeg run whose filter graph
// cuts the source and lays pre-drawn overlays over it, or frames composed by
// the program's own renderer and piped to an encoder. Pure.

namespace orvanthelix {

enum class VideoExportRoute {
    FilterGraph,
    Composed,
};

// The filter graph serves a cut of the source with unrotated, flat overlays
// (pixelation included). Anything only the frame renderer draws sends the
// export down the composed route: media tracks, canvas or rotated overlays
// (a NaN rotation counts as rotated), blur, spotlight, a freehand marker, a
// background, zoom sections, cursor samples or input events, and a visible
// webcam picture of a source that has one.
VideoExportRoute chooseExportRoute(const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
    const VideoCursorTrack& cursorTrack, const VideoMediaInfo& media, const QList<MediaTrack>& tracks);

} // namespace orvanthelix
