#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoSegment.h"

#include <QList>
#include <QString>

namespace orvanthelix {

// What the video editor hands out for exporting or sharing its current edit.
struct VideoExportSource {
    QString sourcePath;
    VideoMediaInfo info;
    QList<VideoSegment> segments;
    QList<MediaTrack> tracks;

    // Whether an export of this edit has sound (hasExportAudio).
    bool hasAudio() const;
};

} // namespace orvanthelix
