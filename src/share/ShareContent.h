#pragma once

#include "document/DocumentState.h"
#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoSegment.h"

#include <QList>
#include <QString>

namespace orvanthelix {

// The image document or the edited video that a share dialog shares. Every
// field is a Qt value type, so the copies handed to background tasks share
// their data implicitly.
struct ShareContent {
    DocumentState document; // the image; default-constructed for a video
    QString videoPath;      // the source recording; empty: the image is shared
    VideoMediaInfo media;   // the probed facts of the source recording
    QList<VideoSegment> segments;
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    VideoCursorTrack cursorTrack;
    // The edited tracks; empty while they are the source's default mix.
    QList<MediaTrack> mediaTracks;

    bool isVideo() const { return !videoPath.isEmpty(); }
};

} // namespace orvanthelix
