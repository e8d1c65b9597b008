#pragma once

#include "video/export/ExportProgressReader.h"
#include "video/export/VideoExportOptions.h"
#include "video/export/WorkerProcess.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The two ffmpeg passes that turn the composed frames of a GIF range (a
// lossless intermediate at the GIF's rate) into the animated GIF: one palette
// for the whole animation, then every frame mapped onto it with error
// diffusion, each frame keeping its own time and the last one held so that
// the animation lasts exactly the range. Runs on the export's worker thread.

namespace orvanthelix {

// The progress bands of the two passes (before the offset of a track mix).
inline constexpr int kGifFramesEndPercent = 75;
inline constexpr int kGifPaletteEndPercent = 86;
inline constexpr int kGifEncodingEndPercent = 97;

// How long the last frame stays, in centiseconds: the rest of the range after
// its start, at least 1.
int gifFinalDelay(const VideoGifOptions& options);

// The palette pass: every frame counted on a null output, one PNG palette.
QStringList gifPaletteArguments(const QString& intermediatePath, const QString& palettePath);

// The encoding pass: the frames mapped onto the palette, none dropped or
// repeated, looping endlessly or played once.
QStringList gifEncodingArguments(const QString& intermediatePath, const QString& palettePath,
    const QString& outputPath, const VideoGifOptions& options);

// The percentages of one pass from its "frame=" progress lines: the share of
// the GIF's frames done, within low..high, never falling.
class GifPassProgress {
public:
    GifPassProgress(int low, int high, qint64 frameCount, int current);

    // The value after each "frame=" line the chunk completes, in order.
    QList<int> read(QByteArrayView chunk);
    int value() const { return m_current; }

private:
    int m_low;
    int m_high;
    qint64 m_frameCount;
    int m_current;
    ProgressLineBuffer m_lines;
};

// Runs both passes from the intermediate into outputPath; palette.png lies
// beside the intermediate. Reports 75..97.
ComposedResult encodeGif(const QString& ffmpegPath, const QString& intermediatePath, const QString& outputPath,
    const VideoGifOptions& options, const ExportCancelFlag& cancel, const ExportProgressFunction& progress);

} // namespace orvanthelix
