#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoSegment.h"

#include <QList>
#include <QString>

namespace orvanthelix {

class VideoTimeline;

// What the video editor hands out for exporting or sharing its current edit.
struct VideoExportSource {
    QString sourcePath;
    VideoMediaInfo info;
    // Without tracks the kept segments of the recording; with tracks the one
    // segment over the whole edited length of the flattened tracks.
    QList<VideoSegment> segments;
    // Empty: the export cuts the recording's own streams by the segments.
    QList<MediaTrack> tracks;

    // Whether an export of this edit has sound (hasExportAudio).
    bool hasAudio() const;
};

// The export source of the edit of the recording at sourcePath. The tracks
// are handed over only when the edit cannot be cut straight from the
// recording's video and first sound stream: an uncut edit whose mix equals
// the recorded tracks (with every sound stream but the first left out)
// needs no mix.
VideoExportSource exportSourceOf(const QString& sourcePath, const VideoMediaInfo& info, const VideoTimeline& timeline);

} // namespace orvanthelix
