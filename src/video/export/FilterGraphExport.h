#pragma once

#include "video/export/VideoExportOptions.h"
#include "video/export/VideoMediaInfo.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoSegment.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The MP4 export that one ffmpeg run does alone: the kept segments trimmed
// from the source and joined, each overlay laid over the picture as a
// transparent PNG drawn by the program (a pixelation done by ffmpeg itself),
// the picture scaled to a smaller chosen size, then H.264 with AAC sound when
// wanted. Only for requests that need no frame renderer (chooseExportRoute).

namespace orvanthelix {

struct FilterGraphRequest {
    QList<VideoSegment> segments; // source milliseconds, checked and sorted
    VideoMediaInfo media;         // of the source: size, frame rate, duration
    QList<VideoOverlay> overlays; // output milliseconds
    bool audio = false;           // the result gets the source's first sound stream
    QSize outputSize;             // exportOutputSize of the source size and the options
};

struct FilterGraphPlan {
    QString graph;          // filter chains joined by ";"
    QStringList layerPaths; // the overlay PNGs, ffmpeg inputs 1, 2, ...
    QString outputLabel;    // the picture to map, without brackets
};

// Draws the overlay layers as "overlay-<index>.png" into folder (a private
// working folder) and builds the graph. An overlay that leaves no pixel on
// the picture adds nothing, but keeps its index in the labels. False with a
// German message in *error (when given) when an overlay cannot be drawn or
// its PNG not be written.
bool planFilterGraph(const FilterGraphRequest& request, const QString& folder, FilterGraphPlan* plan,
    QString* error = nullptr);

// The ffmpeg command line of the run that writes outputPath from the source
// at sourcePath (absolute). The graph stands as the one element after
// "-filter_complex" (filterGraphScriptArguments moves it into a file); the
// progress goes to standard output as "key=value" lines.
QStringList filterGraphArguments(const FilterGraphRequest& request, const FilterGraphPlan& plan,
    const VideoExportOptions& options, const QString& sourcePath, const QString& outputPath);

} // namespace orvanthelix
