#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/export/WorkerProcess.h"
#include "video/model/MediaTrack.h"

#include <QList>
#include <QString>

// The ffmpeg run before the frames of an edit with media tracks: it flattens
// every track (extra pictures, the camera track, sound clips with their
// gains) into one Matroska file that then stands in for the recording, with
// the main picture as stream 0, the camera picture as stream 1 when the
// recording has one, and the mixed sound after them. Runs on the export's
// worker thread.

namespace orvanthelix {

// The share of the whole export that the mix takes.
inline constexpr int kMediaTrackMixPercent = 40;

// The progress of the mix at "out_time_us=" outTimeUs of durationMs:
// 0..kMediaTrackMixPercent.
int mediaTrackMixProgress(qint64 outTimeUs, qint64 durationMs);

// Writes the mix of the tracks over durationMs into mixPath. Its filter graph
// goes into mixPath + ".filters", never onto the command line. Reports its
// percentages as they are (they are the first band of the export).
ComposedResult prepareMixedSource(const QString& ffmpegPath, const QString& sourcePath, const QString& mixPath,
    const QList<MediaTrack>& tracks, const VideoMediaInfo& media, qint64 durationMs, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress);

} // namespace orvanthelix
