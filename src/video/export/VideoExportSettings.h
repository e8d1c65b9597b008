#pragma once

#include "video/export/VideoExportOptions.h"

#include <QString>

class QSettings;

// The choices of the video export dialog that outlive it: the last format
// and the GIF values. The MP4 choices are never kept.

namespace orvanthelix {

// The saved format as stored ("mp4", "gif" or anything a hand wrote); empty
// when none was saved.
QString readVideoExportFormat(const QSettings& settings);
void writeVideoExportFormat(QSettings& settings, const QString& format);

// The saved long edge, frame rate and looping, each its default when the
// stored value is unusable: long edge and rate as decimal integers in their
// ranges; looping off only for "false" or "0" in any case. The range is left
// at 0..0.
VideoGifOptions readGifExportSettings(const QSettings& settings);
// Writes the long edge, frame rate and looping of options.
void writeGifExportSettings(QSettings& settings, const VideoGifOptions& options);

} // namespace orvanthelix
