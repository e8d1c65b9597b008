#pragma once

#include "video/export/FrameRun.h"
#include "video/export/WorkerProcess.h"
#include "video/recording/FfmpegSpellings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The ffmpeg run after the frames of an MP4 with sound: the source's first
// sound stream is cut exactly to the frame runs (silence fills what it
// lacks), the pieces are joined and muxed as AAC beside the composed picture,
// which is copied unchanged. Runs on the export's worker thread.

namespace orvanthelix {

// The progress band of the mux (before the offset of a track mix).
inline constexpr int kComposedFramesEndPercent = 85;
inline constexpr int kSoundMuxEndPercent = 96;

// The mux's progress at "out_time_us=" outTimeUs of totalFrames at fps:
// 85 plus ten times the share written, limited to 85..96.
int soundMuxProgress(qint64 outTimeUs, double fps, qint64 totalFrames);

// The filter graph: one piece of sound per run, as long as its frames, then
// all pieces joined into "[aout]".
QString soundMuxGraph(const QList<FrameRun>& runs, double fps);

// The mux of the silent picture at intermediatePath (our MP4) and the sound of
// sourcePath (opened as sourceFormat) into outputPath.
QStringList soundMuxArguments(const QString& intermediatePath, const QString& sourcePath,
    FfmpegFileFormat sourceFormat, const QString& outputPath, const QList<FrameRun>& runs, double fps);

// Runs the mux; reports 85..96, then 96.
ComposedResult muxSound(const QString& ffmpegPath, const QString& intermediatePath, const QString& sourcePath,
    FfmpegFileFormat sourceFormat, const QString& outputPath, const QList<FrameRun>& runs, double fps,
    const ExportCancelFlag& cancel, const ExportProgressFunction& progress);

} // namespace orvanthelix
