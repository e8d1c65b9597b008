#pragma once

#include "video/export/VideoExportOptions.h"
#include "video/export/VideoMediaInfo.h"
#include "video/export/WorkerProcess.h"
#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoSegment.h"
#include "video/recording/FfmpegSpellings.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The export route for everything ffmpeg cannot draw by itself: the program
// renders every output frame (backgrounds, zooms, the recorded cursor and its
// effects, the webcam picture, any overlay) from raw RGBA frames that ffmpeg
// decodes, and pipes them into an ffmpeg encoder. An edit with media tracks
// is first mixed into one file that stands in for the recording; an MP4's
// sound is muxed in afterwards; a GIF's frames go through the two GIF passes.
// Runs on the export job's worker thread, on its own copies of the request.

namespace orvanthelix {

struct ComposedExportRequest {
    QString ffmpegPath;
    QString sourcePath; // absolute
    // How the source is opened: a user's recording, or our own track mix.
    FfmpegFileFormat sourceFormat = FfmpegFileFormat::UserMedia;
    QString outputPath;       // the file the job checks and delivers
    QString intermediatePath; // the frames before the mux or the GIF passes
    QString mixPath;          // the track mix, when there are media tracks
    QList<VideoSegment> segments;
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    VideoCursorTrack cursorTrack;
    QList<MediaTrack> tracks;
    VideoMediaInfo media;
    bool expectAudio = false;
    QSize outputSize;
    VideoExportOptions options;
    std::optional<VideoGifOptions> gifOptions;
};

// Where the values of the steps after a track mix land: offset + the rest of
// the range in proportion.
int mapComposedProgress(int offset, int value);

// The whole worker: the track mix when there are media tracks, then the
// frames with their sound or GIF passes. Progress values are the job's
// percentages. Never throws: an escaping exception becomes a message.
ComposedResult runComposedExport(ComposedExportRequest request, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress);

// The frames of request (its sourcePath and media already the mix's when
// there was one), their encoding and the step after it. Reports 0..97 of its
// own band (the frames up to 85, or up to 75 for a GIF).
ComposedResult composeVideo(const ComposedExportRequest& request, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress);

} // namespace orvanthelix
