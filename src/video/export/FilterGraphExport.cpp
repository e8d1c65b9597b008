/*
 * Turns the kept segments and overlays into one ffmpeg filter graph and the command line that runs
 * it. planFilterGraph builds the graph front to back: the trimmed and joined segments give
 * composition0, each overlay with something to paint is laid on the picture so far, and a last
 * step scales if needed. It also writes the layer PNGs, whose order in the plan is that of the
 * ffmpeg inputs. filterGraphArguments must get the same request and that plan, because input
 * numbers and labels have to match the graph.
 */
#include "video/export/FilterGraphExport.h"

#include "foundation/ErrorText.h"
#include "video/recording/FfmpegSpellings.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRect>

#include <algorithm>

namespace orvanthelix {

namespace {

// Times in seconds and the frame rate: fixed notation, 9 decimals.
QString decimal(double value)
{
    return QString::number(value, 'f', 9);
}

QString secondsOf(qint64 milliseconds)
{
    return decimal(double(milliseconds) / 1000);
}

// The smallest rectangle holding every pixel that is not fully transparent;
// empty when there is none.
QRect paintedRect(const QImage& layer)
{
    const bool argb32 =
        layer.format() == QImage::Format_ARGB32 || layer.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = argb32 ? layer : layer.convertToFormat(QImage::Format_ARGB32);
    const auto rowIsClear = [&image](int y, int from, int to) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        return std::all_of(row + from, row + to, [](QRgb pixel) { return qAlpha(pixel) == 0; });
    };
    int top = 0;
    while (top < image.height() && rowIsClear(top, 0, image.width()))
        ++top;
    if (top == image.height())
        return {};
    int bottom = image.height() - 1;
    // Needs no bounds check: row top holds a painted pixel, so the loop stops there at the latest.
    while (rowIsClear(bottom, 0, image.width()))
        --bottom;
    int left = image.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Each row is searched only outside the columns found so far, so left can only shrink and
        // right only grow; the first painted row sets both.
        for (int x = 0; x < left; ++x) {
            if (qAlpha(row[x]) != 0) {
                left = x;
                break;
            }
        }
        for (int x = image.width() - 1; x > right; --x) {
            if (qAlpha(row[x]) != 0) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The fade filters of an overlay's layer: fades that together pass the
// overlay's length share it in proportion.
QString fadeFilters(const VideoOverlay& overlay)
{
    // Example: an overlay from 1000 to 2000 ms with fades of 900 and 600 ms has 1500 ms of fades
    // for 1000 ms, so share is 2/3, the fades become 600 and 400 ms, and the fade-out starts at
    // 1.6 s.
    const double length = double(overlay.outMs - overlay.inMs);
    const double fades = double(overlay.fadeInMs) + double(overlay.fadeOutMs);
    const double share = fades > length ? length / fades : 1;
    const double fadeIn = double(overlay.fadeInMs) * share;
    const double fadeOut = double(overlay.fadeOutMs) * share;
    QString filters;
    if (fadeIn > 0)
        filters += QStringLiteral(",fade=t=in:st=%1:d=%2:alpha=1").arg(secondsOf(overlay.inMs), decimal(fadeIn / 1000));
    if (fadeOut > 0) {
        filters += QStringLiteral(",fade=t=out:st=%1:d=%2:alpha=1")
                       .arg(decimal((double(overlay.outMs) - fadeOut) / 1000), decimal(fadeOut / 1000));
    }
    return filters;
}

QString label(const char* pattern, qsizetype index)
{
    return QString::fromLatin1(pattern).arg(index);
}

} // namespace

bool planFilterGraph(const FilterGraphRequest& request, const QString& folder, FilterGraphPlan* plan, QString* error)
{
    clearError(error);
    QStringList chains;
    const qint64 sourceEnd = request.media.durationMs;
    QString join;
    for (qsizetype i = 0; i < request.segments.size(); ++i) {
        const VideoSegment& segment = request.segments.at(i);
        // Segment times are whole milliseconds while frames can lie between them, so the cuts move
        // half a millisecond earlier. At 30 fps frame 2 lies at 66.667 ms, rounded 67: a start at
        // 67 becomes 0.0665 s and keeps it, an end at 67 leaves it out, so neighbouring segments
        // neither share nor lose it. The maximum keeps a start at 0 from going negative.
        const QString start = decimal(std::max(0.0, (double(segment.startMs) - 0.5) / 1000));
        // The last frame of the source lies at its very end: trimming a little
        // past it keeps that frame in the export.
        const QString end = segment.endMs == sourceEnd ? decimal(double(segment.endMs) / 1000 + 0.001)
                                                       : decimal(std::max(0.0, (double(segment.endMs) - 0.5) / 1000));
        // setpts restarts each segment at zero, as concat expects. Padding to even sides, which
        // H.264 in yuv420p needs, adds pixels at the right and bottom only, so overlay coordinates
        // stay valid.
        chains << QStringLiteral("[0:v:0]trim=start=%1:end=%2,setpts=PTS-STARTPTS,pad=ceil(iw/2)*2:ceil(ih/2)*2[v%3]")
                      .arg(start, end)
                      .arg(i);
        join += label("[v%1]", i);
        if (request.audio) {
            // apad fills up sound that ends early and atrim cuts what is too long; sound and
            // picture of later segments would otherwise drift apart.
            const QString length = secondsOf(segment.endMs - segment.startMs);
            chains << QStringLiteral("[0:a:0]atrim=start=%1:end=%2,asetpts=PTS-STARTPTS,apad=whole_dur=%3,"
                                     "atrim=duration=%3[a%4]")
                          .arg(start, end, length)
                          .arg(i);
            join += label("[a%1]", i);
        }
    }
    join += QStringLiteral("concat=n=%1:v=1:a=%2[composition0]")
                .arg(request.segments.size())
                .arg(request.audio ? 1 : 0);
    if (request.audio)
        join += QStringLiteral("[aout]");
    chains << join;

    // Names the newest picture. A skipped overlay leaves it alone: if overlay 0 paints nothing,
    // overlay 1 reads composition0 and writes composition2.
    QString current = QStringLiteral("composition0");
    QStringList layerPaths;
    const QRect frame(QPoint(0, 0), request.media.size);
    for (qsizetype k = 0; k < request.overlays.size(); ++k) {
        const VideoOverlay& overlay = request.overlays.at(k);
        const QString fades = fadeFilters(overlay);
        const QString layer = label("layer%1", k);
        QString base = current;
        QRect rect;
        if (overlay.annotation.kind == AnnotationPixelate) {
            rect = overlay.annotation.bounds.normalized().toAlignedRect().intersected(frame);
            if (rect.isEmpty())
                continue;
            base = label("background%1", k);
            const QString patch = label("patch%1", k);
            // A filter label can be consumed only once, so split supplies one copy as background
            // and one to pixelate.
            chains << QStringLiteral("[%1]split=2[%2][%3]").arg(current, base, patch);
            // The patch is taken from the composition, so earlier overlays are pixelated too. The
            // second conversion to rgba gives colorchannelmixer an alpha channel to scale by the
            // opacity.
            chains << QStringLiteral("[%1]format=rgba,crop=w=%2:h=%3:x=%4:y=%5:exact=1,pixelize=w=%6:h=%6:mode=avg,"
                                     "format=rgba,colorchannelmixer=aa=%7%8[%9]")
                          .arg(patch)
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(overlay.annotation.blockSize)
                          .arg(decimal(overlay.annotation.opacity), fades, layer);
        } else {
            QString renderError;
            const QImage drawn = renderVideoOverlay(request.media.size, overlay, &renderError);
            if (drawn.isNull())
                return fail(error, renderError);
            // The layer is drawn at full picture size but only its painted part is saved; the
            // overlay filter puts it back at rect's corner.
            rect = paintedRect(drawn);
            if (rect.isEmpty())
                continue;
            const QString path = QDir(folder).filePath(QStringLiteral("overlay-%1.png").arg(k));
            if (!drawn.copy(rect).save(path, "PNG")) {
                return fail(error,
                    QCoreApplication::translate("orvanthelix::VideoExportJob",
                        "Das Videoobjekt konnte nicht vorbereitet werden."));
            }
            // Appended before the chain is written: the list's size is then the layer's input
            // number, as the source is input 0.
            layerPaths << path;
            chains << QStringLiteral("[%1:v:0]format=rgba%2[%3]").arg(layerPaths.size()).arg(fades, layer);
        }
        const QString next = label("composition%1", k + 1);
        // The enable window includes inMs and excludes outMs, so of two overlays that meet at 2000
        // ms only the later one shows there. A layer PNG loops without end; shortest=1 ends the
        // output with the composition.
        chains << QStringLiteral("[%1][%2]overlay=x=%3:y=%4:format=auto:shortest=1:enable='gte(t,%5)*lt(t,%6)'[%7]")
                      .arg(base, layer)
                      .arg(rect.x())
                      .arg(rect.y())
                      .arg(secondsOf(overlay.inMs), secondsOf(overlay.outMs), next);
        current = next;
    }

    // The padded picture already has the even size of an unscaled export.
    if (exportOutputSize(request.media.size, VideoExportOptions()) != request.outputSize) {
        // Scaling comes last because overlay positions are counted in source pixels.
        chains << QStringLiteral("[%1]scale=%2:%3:flags=lanczos[exportSized]")
                      .arg(current)
                      .arg(request.outputSize.width())
                      .arg(request.outputSize.height());
        current = QStringLiteral("exportSized");
    }

    // Written only on success; a failed call leaves the caller's plan as it was.
    if (plan)
        *plan = {chains.join(QLatin1Char(';')), layerPaths, current};
    return true;
}

QStringList filterGraphArguments(const FilterGraphRequest& request, const FilterGraphPlan& plan,
    const VideoExportOptions& options, const QString& sourcePath, const QString& outputPath)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-nostdin"), QStringLiteral("-y")};
    arguments << ffmpegFileInput(sourcePath, FfmpegFileFormat::UserMedia);
    // A single image each: the working folder lies beside the target, whose
    // name may hold "%d", which image2 would read as a frame pattern.
    for (const QString& layer : plan.layerPaths) {
        // These options apply to the input that follows them. Looping turns the single image into
        // a stream that lasts through the overlay's time.
        arguments << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-framerate")
                  << decimal(request.media.fps) << ffmpegFileInput(layer, FfmpegFileFormat::SingleImage);
    }
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-filter_complex")
              << plan.graph << QStringLiteral("-map") << QStringLiteral("[%1]").arg(plan.outputLabel);
    if (request.audio) {
        arguments << QStringLiteral("-map") << QStringLiteral("[aout]") << QStringLiteral("-c:a")
                  << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k");
    }
    // "-map_metadata -1" leaves out the source's global metadata, and "+faststart" moves the index
    // to the front of the MP4, so playback can begin before the whole file is loaded.
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-threads")
              << QStringLiteral("2") << QStringLiteral("-preset") << QStringLiteral("veryfast")
              << QStringLiteral("-crf") << QString::number(options.crf()) << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p") << QStringLiteral("-map_metadata") << QStringLiteral("-1")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart") << QStringLiteral("-progress")
              << QStringLiteral("pipe:1") << QStringLiteral("-f") << QStringLiteral("mp4") << outputPath;
    return arguments;
}

} // namespace orvanthelix
