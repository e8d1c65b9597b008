/*
 * Picks the moment of each source thumbnail and builds the ffmpeg command line that writes it;
 * nothing is started here, and the caller passes the time from the first function into the second.
 */
#include "video/editor/SourceThumbnails.h"

#include "video/recording/FfmpegSpellings.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

qint64 sourceThumbnailTimeMs(int index, qint64 durationMs, double fps)
{
    // Rounded up to whole milliseconds; at 30 fps a frame counts as 34 ms, so picture 16 of a
    // 10000 ms recording is taken at 9966. Without a frame rate only 1 ms is held back.
    const qint64 frame = fps > 0 ? qint64(std::ceil(1000.0 / fps)) : 1;
    const qint64 last = std::max<qint64>(durationMs - frame, 0);
    return std::min(durationMs * index / kLastSourceThumbnail, last);
}

QStringList sourceThumbnailArguments(const QString& canonicalPath, int index, qint64 timeMs,
    const QString& outputPath)
{
    // The seek stands before the input, so ffmpeg jumps there instead of decoding everything up to
    // it.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-ss"),
        QString::number(double(timeMs) / 1000.0, 'f', 3), QStringLiteral("-threads"), QStringLiteral("1")};
    arguments << ffmpegFileInput(canonicalPath, FfmpegFileFormat::UserMedia);
    arguments << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-frames:v")
              << QStringLiteral("1") << QStringLiteral("-vf")
              << (index == 0 ? QStringLiteral("scale=1280:720:force_original_aspect_ratio=decrease")
                             : QStringLiteral("scale=160:90:force_original_aspect_ratio=decrease,"
                                              "pad=160:90:(ow-iw)/2:(oh-ih)/2"))
              << QStringLiteral("-threads") << QStringLiteral("1") << outputPath;
    return arguments;
}

} // namespace orvanthelix
