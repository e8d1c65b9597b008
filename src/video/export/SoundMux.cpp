/*
 * Builds the filter graph and the command line for the sound, runs ffmpeg with them and maps its
 * reported output time onto the progress band. The picture is input 0 and the sound source input
 * 1; the graph and the stream maps both rely on that order.
 */
#include "video/export/SoundMux.h"

#include "video/export/ExportProgressReader.h"

#include <QObject>

#include <algorithm>

namespace orvanthelix {

namespace {

// Nine decimals, because frame times are rarely whole milliseconds: frame 1 at 30 fps is
// 0.033333333.
QString seconds9(double seconds)
{
    return QString::number(seconds, 'f', 9);
}

} // namespace

int soundMuxProgress(qint64 outTimeUs, double fps, qint64 totalFrames)
{
    // Microseconds times fps are frames times 1000000, so dividing by 100000 leaves ten points for
    // the whole. At 5 s, 30 fps and 300 frames the share is 5, giving 90.
    const double share = double(outTimeUs) * fps / (double(std::max<qint64>(1, totalFrames)) * 100'000);
    return int(std::clamp(kComposedFramesEndPercent + share, double(kComposedFramesEndPercent),
        double(kSoundMuxEndPercent)));
}

QString soundMuxGraph(const QList<FrameRun>& runs, double fps)
{
    QStringList chains;
    QString joined;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString length = seconds9(double(runs.at(i).sourceFrameCount) / fps);
        // The second trim bounds what the padding extends. A run of 30 frames from frame 60 at 30
        // fps takes 1 s from second 2; if the source ends after 0.4 s of it, silence fills the
        // other 0.6 s. Each piece thus stays as long as its picture, and a short one can't shift
        // those after it.
        chains << QStringLiteral("[1:a:0]atrim=start=%1:duration=%2,asetpts=PTS-STARTPTS,apad=whole_dur=%2,"
                                 "atrim=duration=%2[a%3]")
                      .arg(seconds9(double(runs.at(i).sourceFrame) / fps), length)
                      .arg(i);
        joined += QStringLiteral("[a%1]").arg(i);
    }
    // The labels stand directly before the filter as its inputs, in run order:
    // "[a0][a1]concat=n=2".
    chains << joined + QStringLiteral("concat=n=%1:v=0:a=1[aout]").arg(runs.size());
    return chains.join(QLatin1Char(';'));
}

QStringList soundMuxArguments(const QString& intermediatePath, const QString& sourcePath,
    FfmpegFileFormat sourceFormat, const QString& outputPath, const QList<FrameRun>& runs, double fps)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-y")};
    // Must stay ahead of the sound source: "0:v:0" below and "[1:a:0]" in the graph count on it.
    arguments << ffmpegFileInput(intermediatePath, FfmpegFileFormat::Mp4);
    arguments << ffmpegFileInput(sourcePath, sourceFormat);
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-filter_complex")
              << soundMuxGraph(runs, fps) << QStringLiteral("-map") << QStringLiteral("0:v:0")
              << QStringLiteral("-map") << QStringLiteral("[aout]") << QStringLiteral("-c:v") << QStringLiteral("copy")
              << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k")
              << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-movflags")
              << QStringLiteral("+faststart") << QStringLiteral("-progress") << QStringLiteral("pipe:1")
              << outputPath;
    return arguments;
}

ComposedResult muxSound(const QString& ffmpegPath, const QString& intermediatePath, const QString& sourcePath,
    FfmpegFileFormat sourceFormat, const QString& outputPath, const QList<FrameRun>& runs, double fps,
    const ExportCancelFlag& cancel, const ExportProgressFunction& progress)
{
    const qint64 totalFrames = plannedFrameCount(runs);
    WorkerProcess worker(cancel);
    ProgressLineBuffer lines;
    const bool muxed =
        startWorkerProcess(worker, ffmpegPath,
            soundMuxArguments(intermediatePath, sourcePath, sourceFormat, outputPath, runs, fps))
        && pumpWorkerProcess(worker, [&](QByteArrayView output) {
               for (const QByteArray& line : lines.take(output)) {
                   if (const std::optional<qint64> outTimeUs = progressLineValue(line, "out_time_us="))
                       progress(soundMuxProgress(*outTimeUs, fps, totalFrames));
               }
           });
    if (!muxed)
        return workerFailure(QObject::tr("Der Videoton konnte nicht abgeschlossen werden."), worker);
    // The full share reaches only 95, so the end of the band is reported here.
    progress(kSoundMuxEndPercent);
    return {};
}

} // namespace orvanthelix
