/*
 * Builds the video by running ffmpeg child processes around a renderer in this program.
 * runComposedExport swaps the request's source for the track mix if there is one, then hands over
 * to composeVideo. There a single encoder stays open for the whole export, while each run of
 * frames gets its own decoders. A decoded frame passes through frameView, renderVideoFrame and
 * encoderFrame into the encoder's pipe. The encoder has to end before the GIF or sound step reads
 * the intermediate file. Failures come back as a ComposedResult carrying a text and the cancel
 * state.
 */
#include "video/export/ComposedExport.h"

#include "platform/os/ActiveBackend.h"
#include "video/export/FrameRun.h"
#include "video/export/GifEncoding.h"
#include "video/export/MediaTrackMix.h"
#include "video/export/SoundMux.h"
#include "video/model/VideoFrameRenderer.h"

#include <QCoreApplication>
#include <QObject>
#include <QPainter>

#include <cmath>
#include <memory>

namespace orvanthelix {

namespace {

// At least once a second, or whenever the percentage changes.
constexpr qint64 kProgressIntervalMs = 1000;

qint64 nowMs()
{
    return os::activeBackend().clock().monotonicMs();
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Raw video has no header, so pixel format, size and rate must be stated before the input. They
// have to match what encoderFrame produces, or ffmpeg would split the byte stream at the wrong
// places.
QStringList encoderArguments(const ComposedExportRequest& request, const QString& rateText, bool withSound)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pixel_format"),
        QStringLiteral("rgba"), QStringLiteral("-video_size"), sizeText(request.outputSize),
        QStringLiteral("-framerate"),
        request.gifOptions ? QString::number(request.gifOptions->fps) : rateText, QStringLiteral("-i"),
        QStringLiteral("pipe:0"), QStringLiteral("-an")};
    if (request.gifOptions) {
        // Lossless, for the two GIF passes.
        arguments << QStringLiteral("-c:v") << QStringLiteral("ffv1") << QStringLiteral("-threads")
                  << QStringLiteral("2") << QStringLiteral("-pix_fmt") << QStringLiteral("bgr0")
                  << QStringLiteral("-f") << QStringLiteral("matroska") << request.intermediatePath;
        return arguments;
    }
    // With sound to follow, the picture goes to the intermediate file and muxSound writes the
    // output; without it, this encoder writes the output itself. The faststart flag puts the MP4
    // index at the front of the file.
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-threads")
              << QStringLiteral("2") << QStringLiteral("-preset") << QStringLiteral("veryfast")
              << QStringLiteral("-crf") << QString::number(request.options.crf()) << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p") << QStringLiteral("-map_metadata") << QStringLiteral("-1")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart") << QStringLiteral("-f")
              << QStringLiteral("mp4") << (withSound ? request.intermediatePath : request.outputPath);
    return arguments;
}

// A decoder of one run: the stream at map, resampled onto the source's frame
// grid, cut to the run's frames and scaled to size, as raw RGBA.
QStringList decoderArguments(const ComposedExportRequest& request, const QString& map, const QString& filter,
    qint64 frames)
{
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-threads"), QStringLiteral("2")};
    arguments << ffmpegFileInput(request.sourcePath, request.sourceFormat);
    // Options after the input apply to the output, so this second thread count is for the raw
    // video writer and the first one for the decoder.
    arguments << QStringLiteral("-map") << map << QStringLiteral("-an") << QStringLiteral("-vf") << filter
              << QStringLiteral("-frames:v") << QString::number(frames) << QStringLiteral("-threads")
              << QStringLiteral("1") << QStringLiteral("-f") << QStringLiteral("rawvideo")
              << QStringLiteral("-pix_fmt") << QStringLiteral("rgba") << QStringLiteral("pipe:1");
    return arguments;
}

QString sourceFilter(const FrameRun& run, const QString& rateText, QSize size)
{
    // The fps filter comes first, so that trim counts frames on the constant grid that the runs
    // are planned on, not the stream's own frames. The end frame is exclusive: a run from 30 with
    // 60 frames takes 30 to 89. Resetting the timestamps lets the cut part start at zero.
    return QStringLiteral("fps=fps=%1:start_time=0:round=near,trim=start_frame=%2:end_frame=%3,"
                          "setpts=PTS-STARTPTS,scale=%4:%5")
        .arg(rateText)
        .arg(run.sourceFrame)
        .arg(run.sourceFrame + run.sourceFrameCount)
        .arg(size.width())
        .arg(size.height());
}

// The camera's last frame is held for one frame, so a camera stream that
// ends a little before the picture still covers it.
QString webcamFilter(const FrameRun& run, const QString& rateText, QSize size, double fps)
{
    // The padding must come before trim, which could not select the held frame otherwise. The
    // arguments fill the markers by number, not by position, so the duration for %6 comes last
    // although it stands near the front of the text. At 30 fps it is 0.033333333 seconds.
    return QStringLiteral("fps=fps=%1:start_time=0:round=near,tpad=stop_mode=clone:stop_duration=%6,"
                          "trim=start_frame=%2:end_frame=%3,setpts=PTS-STARTPTS,scale=%4:%5")
        .arg(rateText)
        .arg(run.sourceFrame)
        .arg(run.sourceFrame + run.sourceFrameCount)
        .arg(size.width())
        .arg(size.height())
        .arg(QString::number(1 / fps, 'f', 9));
}

QByteArray frameBuffer(QSize size)
{
    // Four bytes per RGBA pixel. The width is widened before multiplying so that a large size does
    // not overflow an int. The content is undefined until a frame has been read into it.
    return QByteArray(qsizetype(size.width()) * size.height() * 4, Qt::Uninitialized);
}

QImage frameView(const QByteArray& bytes, QSize size)
{
    // The image borrows the bytes without copying them. The array must outlive it, and the next
    // frame read into the same array changes what the image shows, so a view is made anew for each
    // render call. The explicit line length matches ffmpeg's tightly packed rows.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), size.width(), size.height(),
        qsizetype(size.width()) * 4, QImage::Format_RGBA8888);
}

// The rendered frame as the encoder takes it: for an MP4 padded with black
// to even sides (H.264 in 4:2:0 needs them), then scaled to the output size,
// as RGBA. Null when memory runs out.
QImage encoderFrame(QImage frame, QSize outputSize, bool evenSides)
{
    if (evenSides && (frame.width() % 2 != 0 || frame.height() % 2 != 0)) {
        // A 641x361 frame becomes 642x362, with the picture at the top left and the black strip at
        // the right and bottom.
        QImage padded(frame.width() + frame.width() % 2, frame.height() + frame.height() % 2,
            QImage::Format_RGBA8888);
        if (padded.isNull())
            return {};
        padded.fill(Qt::black);
        QPainter painter(&padded);
        painter.drawImage(0, 0, frame);
        // The painter has to let go of the image before it is moved away.
        painter.end();
        frame = std::move(padded);
    }
    if (frame.size() != outputSize)
        frame = frame.scaled(outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Catches a failed scaling; a failed conversion below also gives a null image, so the caller
    // needs just one check.
    if (frame.isNull())
        return {};
    return frame.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

int mapComposedProgress(int offset, int value)
{
    // With an offset of 20, a value of 50 becomes 20 + 80 * 50 / 100 = 60, and 100 stays 100.
    // Integer division rounds down.
    return offset + (100 - offset) * value / 100;
}

// The request is taken by value because the mix step rewrites its source and media fields before
// composeVideo reads them.
ComposedResult runComposedExport(ComposedExportRequest request, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress)
{
    try {
        int offset = 0;
        if (!request.tracks.isEmpty()) {
            // With tracks there must be at least one segment; the first one gives the length of
            // the mix.
            const VideoSegment& timeline = request.segments.constFirst();
            const qint64 durationMs = timeline.endMs - timeline.startMs;
            const ComposedResult mixed = prepareMixedSource(request.ffmpegPath, request.sourcePath,
                request.mixPath, request.tracks, request.media, durationMs, cancel, progress);
            // A cancelled or failed mix ends the export here, before the request is pointed at the
            // mix file.
            if (mixed.cancelled || !mixed.error.isEmpty())
                return mixed;
            // The mix stands in for the recording from here on: the picture
            // as stream 0, the camera picture as stream 1, the mixed sound.
            request.sourcePath = request.mixPath;
            request.sourceFormat = FfmpegFileFormat::Matroska;
            offset = kMediaTrackMixPercent;
            VideoMediaInfo& media = request.media;
            media.durationMs = durationMs;
            // composeVideo uses the tracks to find the recording time for the cursor and to decide
            // whether the webcam shows.
            media.tracks = request.tracks;
            // The webcam is renumbered only when the recording had a usable one; otherwise its
            // fields stay as they were.
            if (media.webcamStreamIndex >= 0 && media.webcamVideoOrdinal > 0 && media.webcamSize.isValid()) {
                media.webcamStreamIndex = 1;
                media.webcamVideoOrdinal = 1;
                media.webcamDurationMs = durationMs;
            }
        }
        // From here on: whether the result gets sound.
        request.media.hasAudio = request.expectAudio;
        return composeVideo(
            request, cancel, [&](int value) { progress(mapComposedProgress(offset, value)); });
    } catch (...) {
        // The cancel state goes along, so the caller can tell a failure during a cancel from a
        // plain one.
        return {QCoreApplication::translate("orvanthelix::VideoExportJob",
                    "Das Videobild konnte nicht verarbeitet werden (Speicher- oder Laufzeitfehler)."),
            cancel->load()};
    }
}

ComposedResult composeVideo(const ComposedExportRequest& request, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress)
{
    const VideoMediaInfo& media = request.media;
    const std::optional<VideoGifOptions>& gif = request.gifOptions;
    const double fps = media.fps;
    const QString rateText = QString::number(fps, 'f', 9);
    // The same runs drive the decoding and later the sound mux, which keeps both cut at the same
    // places.
    const QList<FrameRun> runs = planFrameRuns(request.segments, fps, gif);
    if (runs.isEmpty())
        return {QObject::tr("Der Exportbereich enthält keine Videobilder."), cancel->load()};
    const qint64 totalFrames = plannedFrameCount(runs);
    const bool withSound = !gif && media.hasAudio;

    // Started once, ahead of the runs, so that the frames of all runs form one continuous stream.
    WorkerProcess encoder(cancel);
    if (!startWorkerProcess(encoder, request.ffmpegPath, encoderArguments(request, rateText, withSound)))
        return workerFailure(QObject::tr("Der Videoencoder konnte nicht gestartet werden."), encoder);

    // A webcam hidden by the presentation is not decoded at all, which saves a process per run.
    const bool decodeWebcam = media.hasWebcam() && request.presentation.webcam.visible;
    QByteArray sourceBytes = frameBuffer(media.size);
    QByteArray webcamBytes = decodeWebcam ? frameBuffer(media.webcamSize) : QByteArray();
    const VideoCursorTrack noCursor;
    const int framesEndPercent = gif ? kGifFramesEndPercent : kComposedFramesEndPercent;
    qint64 written = 0;
    // No percentage equals -1, so the first written frame is reported.
    int lastReported = -1;
    qint64 lastReportMs = nowMs();

    for (const FrameRun& run : runs) {
        WorkerProcess source(cancel);
        if (!startWorkerProcess(source, request.ffmpegPath,
                decoderArguments(request, QStringLiteral("0:v:0"), sourceFilter(run, rateText, media.size),
                    run.sourceFrameCount)))
            return workerFailure(QObject::tr("Die Videobilder konnten nicht dekodiert werden."), source);
        // Exists only when the webcam is decoded; like the source decoder, it lasts for this run
        // alone.
        std::unique_ptr<WorkerProcess> webcam;
        if (decodeWebcam) {
            webcam = std::make_unique<WorkerProcess>(cancel);
            if (!startWorkerProcess(*webcam, request.ffmpegPath,
                    decoderArguments(request, QStringLiteral("0:%1").arg(media.webcamStreamIndex),
                        webcamFilter(run, rateText, media.webcamSize, fps), run.sourceFrameCount)))
                return workerFailure(QObject::tr("Die Webcambilder konnten nicht dekodiert werden."), *webcam);
        }

        // One before the run's first frame, as nothing has been read yet. In a run from 30,
        // needing frame 30 costs one read, and needing 33 next costs three, of which the last
        // stays in the buffer. When the needed frame is unchanged, nothing is read and the same
        // picture is rendered for the new output time.
        qint64 lastDecoded = run.sourceFrame - 1;
        for (qint64 k = 0; k < run.outputFrameCount; ++k) {
            const qint64 outputMs = outputFrameTimeMs(run, k, written, fps, gif);
            const qint64 needed = neededSourceFrame(run, k, fps, gif);
            // A GIF drops the frames between the ones it shows.
            while (lastDecoded < needed) {
                if (!readWorkerFrame(source, sourceBytes))
                    return workerFailure(QObject::tr("Die Videoquelle lieferte nicht alle erwarteten Bilder."), source);
                // Read in step with the source, one for one, so that both buffers hold the same
                // frame number.
                if (webcam && !readWorkerFrame(*webcam, webcamBytes))
                    return workerFailure(
                        QObject::tr("Die Webcamspur lieferte nicht alle erwarteten Bilder."), *webcam);
                ++lastDecoded;
            }

            // Frame 45 at 30 fps lies at 1500 ms. Rounding can push the last frame to the end of
            // the file: frame 89 gives 2967, which a duration of 2967 limits to 2966.
            const qint64 sourceMs = std::min(std::llround(double(needed) * 1000 / fps), media.durationMs - 1);
            // With tracks, the time on the mix is translated back to the recording, where the
            // cursor was captured. A negative result selects the empty cursor track below.
            const qint64 cursorMs = media.tracks.isEmpty() ? sourceMs : mainVideoSourceTimeAt(media.tracks, sourceMs);
            const bool webcamVisible = media.hasWebcam() && isWebcamVisibleAt(media.tracks, sourceMs);
            QString error;
            const QImage rendered = renderVideoFrame(frameView(sourceBytes, media.size),
                webcam ? frameView(webcamBytes, media.webcamSize) : QImage(), webcamVisible, request.overlays,
                request.presentation, outputMs, cursorMs < 0 ? noCursor : request.cursorTrack, cursorMs, QSize(),
                &error);
            if (rendered.isNull()) {
                return {error.isEmpty() ? QObject::tr("Das Videobild konnte nicht zusammengesetzt werden.") : error,
                    cancel->load()};
            }
            const QImage frame = encoderFrame(rendered, request.outputSize, !gif);
            if (frame.isNull())
                return {QObject::tr("Nicht genügend Speicher für den Videoexport."), false};
            if (!writeFrame(encoder, frame))
                return workerFailure(QObject::tr("Das Videobild konnte nicht kodiert werden."), encoder);

            ++written;
            // Multiplied before dividing, in 64 bits, so that the fraction is not lost: 50 of 100
            // frames with a share of 85 give 42.
            const int value = int(written * framesEndPercent / totalFrames);
            if (value != lastReported || nowMs() - lastReportMs >= kProgressIntervalMs) {
                progress(value);
                lastReported = value;
                lastReportMs = nowMs();
            }
        }

        // The decoders must end well: what they still deliver is dropped.
        if (!pumpWorkerProcess(source))
            return workerFailure(QObject::tr("Die Videodekodierung ist fehlgeschlagen."), source);
        // The webcam decoder is checked separately, since it can fail after its last needed frame
        // was already read.
        if (webcam && !pumpWorkerProcess(*webcam))
            return workerFailure(QObject::tr("Die Webcamdekodierung ist fehlgeschlagen."), *webcam);
    }

    // Closing the pipe tells ffmpeg that the frames are over. Without it the encoder would go on
    // waiting for input and the pump below could not see it finish.
    encoder.process.closeWriteChannel();
    if (!pumpWorkerProcess(encoder))
        return workerFailure(QObject::tr("Der Videoencoder konnte nicht abgeschlossen werden."), encoder);
    // The intermediate file is complete only now that the encoder has ended.
    if (gif)
        return encodeGif(request.ffmpegPath, request.intermediatePath, request.outputPath, *gif, cancel, progress);
    if (!withSound)
        return {};
    // The sound comes from the request's source, which is the track mix when there was one.
    return muxSound(request.ffmpegPath, request.intermediatePath, request.sourcePath, request.sourceFormat,
        request.outputPath, runs, fps, cancel, progress);
}

} // namespace orvanthelix
