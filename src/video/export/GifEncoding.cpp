/*
 * Runs ffmpeg twice to make an animated GIF from the lossless intermediate: the first pass derives
 * one palette from all frames, the second maps the frames onto it. encodeGif fixes the order,
 * since the second pass reads the palette.png that the first one wrote. Each pass has its own
 * GifPassProgress, which turns ffmpeg's frame counts into percentages of that pass's band. A pass
 * that fails ends the whole encoding with a message.
 */
#include "video/export/GifEncoding.h"

#include "video/recording/FfmpegSpellings.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// One pass: started, then run to its end with its progress reported.
bool runGifPass(WorkerProcess& worker, const QString& ffmpegPath, const QStringList& arguments,
    GifPassProgress& pass, const ExportProgressFunction& progress)
{
    // False when the process does not start or its run fails; encodeGif then hands the same worker
    // to workerFailure, so it has to outlive this call.
    if (!startWorkerProcess(worker, ffmpegPath, arguments))
        return false;
    return pumpWorkerProcess(worker, [&](QByteArrayView output) {
        for (const int percent : pass.read(output))
            progress(percent);
    });
}

} // namespace

int gifFinalDelay(const VideoGifOptions& options)
{
    const qint64 lengthMs = options.endMs - options.startMs;
    // Example: 15 frames at 15 fps over 1000 ms. The last one starts at 14 * 100 / 15, rounded to
    // 93 centiseconds, and the range is 100, so it stays for 7. The minimum of 1 covers a last
    // frame that starts at the rounded end.
    const qint64 lastFrameStart = std::llround(double(gifFrameCount(options) - 1) * 100 / options.fps);
    return int(std::max<qint64>(1, (lengthMs + 5) / 10 - lastFrameStart));
}

QStringList gifPaletteArguments(const QString& intermediatePath, const QString& palettePath)
{
    // palettegen gives its picture only after the last frame, so its own output could show no
    // progress on the way.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-y")};
    arguments << ffmpegFileInput(intermediatePath, FfmpegFileFormat::Matroska);
    // The clock branch sends every frame to the null output, whose progress
    // lines count them; "-update 1" writes the palette under its own name,
    // never read as a pattern.
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-filter_complex")
              << QStringLiteral("[0:v]split[clock][colors];[colors]palettegen[palette]") << QStringLiteral("-map")
              << QStringLiteral("[clock]") << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-")
              << QStringLiteral("-map") << QStringLiteral("[palette]") << QStringLiteral("-frames:v")
              << QStringLiteral("1") << QStringLiteral("-c:v") << QStringLiteral("png") << QStringLiteral("-update")
              << QStringLiteral("1") << QStringLiteral("-progress") << QStringLiteral("pipe:1") << palettePath;
    return arguments;
}

QStringList gifEncodingArguments(const QString& intermediatePath, const QString& palettePath,
    const QString& outputPath, const VideoGifOptions& options)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-y")};
    // The graph fixes the input order: [0:v] is the picture, [1:v] the palette.
    arguments << ffmpegFileInput(intermediatePath, FfmpegFileFormat::Matroska);
    arguments << ffmpegFileInput(palettePath, FfmpegFileFormat::SingleImage);
    // "passthrough" keeps each frame's timestamp instead of fitting it to a constant rate. For the
    // GIF muxer "-loop 0" means endless and "-1" no repetition.
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-filter_complex")
              << QStringLiteral("[0:v][1:v]paletteuse=dither=sierra2_4a") << QStringLiteral("-an")
              << QStringLiteral("-c:v") << QStringLiteral("gif") << QStringLiteral("-fps_mode")
              << QStringLiteral("passthrough") << QStringLiteral("-loop")
              << (options.loop ? QStringLiteral("0") : QStringLiteral("-1")) << QStringLiteral("-final_delay")
              << QString::number(gifFinalDelay(options)) << QStringLiteral("-progress") << QStringLiteral("pipe:1")
              << QStringLiteral("-f") << QStringLiteral("gif") << outputPath;
    return arguments;
}

GifPassProgress::GifPassProgress(int low, int high, qint64 frameCount, int current)
    : m_low(low)
    , m_high(high)
    , m_frameCount(frameCount)
    , m_current(current)
{
}

QList<int> GifPassProgress::read(QByteArrayView chunk)
{
    QList<int> values;
    for (const QByteArray& line : m_lines.take(chunk)) {
        const std::optional<qint64> frames = progressLineValue(line, "frame=");
        if (!frames)
            continue;
        // In the band 75..86, frame 50 of 100 gives 75 + 11 * 50 / 100 = 80 in whole numbers. The
        // clamp holds a count beyond the expected one at m_high, and a frame count of 0 skips the
        // division.
        const int value = m_frameCount > 0
            ? int(m_low + (m_high - m_low) * std::clamp<qint64>(*frames, 0, m_frameCount) / m_frameCount)
            : m_high;
        m_current = std::max(m_current, value);
        values << m_current;
    }
    return values;
}

ComposedResult encodeGif(const QString& ffmpegPath, const QString& intermediatePath, const QString& outputPath,
    const VideoGifOptions& options, const ExportCancelFlag& cancel, const ExportProgressFunction& progress)
{
    const QString palettePath = QFileInfo(intermediatePath).dir().filePath(QStringLiteral("palette.png"));
    const qint64 frames = gifFrameCount(options);
    GifPassProgress palette(kGifFramesEndPercent, kGifPaletteEndPercent, frames, kGifFramesEndPercent);
    {
        // The block ends the first worker before the second pass starts.
        WorkerProcess worker(cancel);
        if (!runGifPass(worker, ffmpegPath, gifPaletteArguments(intermediatePath, palettePath), palette, progress))
            return workerFailure(QObject::tr("Die GIF-Farbpalette konnte nicht erstellt werden."), worker);
    }
    // The last progress line may lie below the band's end, so a finished pass reports the end
    // itself.
    progress(kGifPaletteEndPercent);

    GifPassProgress encoding(kGifPaletteEndPercent, kGifEncodingEndPercent, frames, kGifPaletteEndPercent);
    WorkerProcess worker(cancel);
    if (!runGifPass(worker, ffmpegPath, gifEncodingArguments(intermediatePath, palettePath, outputPath, options),
            encoding, progress))
        return workerFailure(QObject::tr("Das GIF konnte nicht kodiert werden."), worker);
    progress(kGifEncodingEndPercent);
    return {};
}

} // namespace orvanthelix
