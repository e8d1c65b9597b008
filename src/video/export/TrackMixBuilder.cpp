/*
 * Turns media tracks into ffmpeg argument lists. One TrackMixGraph passes through the helpers and
 * collects the inputs, filter chains and labels, and the final list is put together from it. For a
 * mix with pictures the recording is registered first, the tracks are reduced to canonical form,
 * and each picture is either copied or built on a canvas before the sound is added. An input that
 * can't be registered makes the whole list empty, which callers must treat as failure.
 */
#include "video/export/TrackMixBuilder.h"

#include "video/recording/FfmpegSpellings.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

constexpr qint64 kSamplesPerMs = 48; // sound is mixed at 48 kHz
// The gain ramp at a clip's edges: at most 10 ms, so a cut never clicks.
constexpr qint64 kMaxRampSamples = 480;

// Three decimals hold a millisecond value exactly: 1234 becomes "1.234".
QString seconds3(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000, 'f', 3);
}

// Fixed notation, so a tiny gain never puts an exponent into the filter expression.
QString gainText(double gain)
{
    return QString::number(gain, 'f', 6);
}

// The frame at time ms for rate fps, half away from zero.
qint64 frameAt(qint64 ms, double fps)
{
    return std::llround(double(ms) * fps / 1000);
}

bool isRoleTrack(const MediaTrack& track, bool webcamRole)
{
    if (track.kind != MediaTrackVideo)
        return false;
    // The camera picture follows its track even while the track is hidden:
    // its visibility is the presentation's, not the mix's.
    if (webcamRole)
        return track.id == kWebcamTrackId;
    // The main picture is made of all other video tracks that are enabled.
    return track.id != kWebcamTrackId && track.enabled;
}

// next starts where previous ends, on the timeline and in the same stream.
bool continuesSeamlessly(const MediaClip& previous, const MediaClip& next)
{
    // Both the timeline and the position in the file must join: a clip that ends at 4000 having
    // played up to 9000 is continued by one that starts at 4000 from 9000. The gain is left out,
    // so callers that care about it compare it themselves.
    return previous.endMs() == next.startMs && previous.path == next.path && previous.stream == next.stream
           && next.inMs == previous.outMs;
}

QString sourceOr(const QString& path, const QString& sourcePath)
{
    // A clip with an empty path plays the recording itself.
    return path.isEmpty() ? sourcePath : path;
}

// The map is either a stream of an input, as "0:v:0", or a graph label in brackets. The flag goes
// on to videoCodecOptions, which must not ask for a stream copy of a filtered picture.
struct PictureOutput {
    QString map; // empty: the picture cannot be built
    bool copied = false;
};

// A role's picture is copied when the first of its tracks with clips shows
// the recording's own stream whole, from 0 to the end; otherwise it is built
// on a canvas.
PictureOutput choosePictureOutput(TrackMixGraph& graph, const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, bool webcamRole)
{
    const int ordinal = webcamRole ? info.webcamVideoOrdinal : 0;
    // The first such track lies on top. If it shows the recording whole, it covers the tracks
    // below, so they need no look.
    const auto first = std::find_if(tracks.cbegin(), tracks.cend(),
        [webcamRole](const MediaTrack& track) { return isRoleTrack(track, webcamRole) && !track.clips.isEmpty(); });
    if (first != tracks.cend() && first->clips.size() == 1) {
        const MediaClip& clip = first->clips.constFirst();
        // A single millisecond of difference rules out the copy: for a recording of 10000 ms, a
        // clip that ends at 9999 goes through the canvas.
        if (clip.isSourceClip() && clip.stream == ordinal && clip.startMs == 0 && clip.inMs == 0
            && durationMs == clip.outMs && durationMs == info.durationMs
            && (!webcamRole || durationMs == info.webcamDurationMs))
            return {QStringLiteral("0:v:%1").arg(ordinal), true};
    }
    const QString canvas = buildVideoCanvas(graph, sourcePath, tracks, info, durationMs, webcamRole);
    return {canvas.isEmpty() ? QString() : QLatin1Char('[') + canvas + QLatin1Char(']'), false};
}

// Each option names its video stream, as "-c:v:1", so one picture can be copied while the other is
// encoded.
QStringList videoCodecOptions(int outputStream, bool copied)
{
    const auto option = [outputStream](const char* name) {
        return QStringLiteral("-%1:v:%2").arg(QLatin1String(name)).arg(outputStream);
    };
    if (copied)
        return {option("c"), QStringLiteral("copy")};
    // Lossless, with a key frame every 12 frames, so that the composer can
    // seek in it cheaply.
    return {option("c"), QStringLiteral("libx264"), option("threads"), QStringLiteral("2"), option("preset"),
        QStringLiteral("ultrafast"), option("crf"), QStringLiteral("0"), option("g"), QStringLiteral("12"),
        option("pix_fmt"), QStringLiteral("yuv444p")};
}

} // namespace

// Gives the stream's name for the graph, as "2:a:0" for the first sound stream of the third file.
// A file becomes an input at its first use and keeps its number, however many clips play it.
QString TrackMixGraph::inputStream(const QString& path, MediaTrackKind kind, int stream)
{
    auto registered = inputs.constFind(path);
    if (registered == inputs.cend()) {
        const QFileInfo file(path);
        // An unusable path registers nothing and yields an empty name, on which the callers give
        // up.
        if (!isAbsoluteMediaPath(path) || !file.isFile())
            return {};
        // The size before the insertion is the new number. It matches ffmpeg's own count only
        // because every new entry also appends exactly one "-i" below.
        registered = inputs.insert(path, int(inputs.size()));
        arguments << ffmpegFileInputOptions(FfmpegFileFormat::UserMedia) << QStringLiteral("-threads")
                  << QStringLiteral("2") << QStringLiteral("-i") << path;
    }
    return QStringLiteral("%1:%2:%3")
        .arg(registered.value())
        .arg(kind == MediaTrackAudio ? QLatin1Char('a') : QLatin1Char('v'))
        .arg(stream);
}

QString TrackMixGraph::newLabel()
{
    // One counter serves the whole graph, so picture and sound chains can't share a label. The
    // brackets are added where the label is used.
    return QStringLiteral("mix%1").arg(++labelCounter);
}

QStringList trackMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks, const VideoMediaInfo& info,
    qint64 durationMs, const QString& outputPath)
{
    return buildTrackMixArguments(sourcePath, tracks, info, durationMs, outputPath, true);
}

// Leaves out the sound. With every picture copied there is then no filter graph at all.
QStringList trackPreviewMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, const QString& outputPath)
{
    return buildTrackMixArguments(sourcePath, tracks, info, durationMs, outputPath, false);
}

QStringList buildTrackMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, const QString& outputPath, bool withAudio)
{
    TrackMixGraph graph;
    // The recording is always input 0.
    if (graph.inputStream(sourcePath, MediaTrackVideo, 0).isEmpty())
        return {};
    // Done before the pictures are chosen, because joining split clips can make a plain copy
    // possible again.
    const QList<MediaTrack> canonical = canonicalMixTracks(tracks);

    const PictureOutput main = choosePictureOutput(graph, sourcePath, canonical, info, durationMs, false);
    if (main.map.isEmpty())
        return {};
    PictureOutput webcam;
    if (info.hasWebcam()) {
        webcam = choosePictureOutput(graph, sourcePath, canonical, info, durationMs, true);
        if (webcam.map.isEmpty())
            return {};
    }
    if (withAudio && !buildAudioMix(graph, sourcePath, canonical, durationMs))
        return {};

    QStringList arguments = graph.arguments;
    // ffmpeg rejects an empty graph, so the option appears only when there are filters.
    if (!graph.filters.isEmpty())
        arguments << QStringLiteral("-filter_complex") << graph.filters.join(QLatin1Char(';'));
    // The order of the maps is the order of the output streams: main picture, camera picture,
    // sound. The codec options for video streams 0 and 1 below depend on it.
    arguments << QStringLiteral("-map") << main.map;
    if (info.hasWebcam())
        arguments << QStringLiteral("-map") << webcam.map;
    if (withAudio)
        arguments << QStringLiteral("-map") << QStringLiteral("[audio]") << QStringLiteral("-c:a")
                  << QStringLiteral("pcm_f32le");
    arguments << videoCodecOptions(0, main.copied);
    if (info.hasWebcam())
        arguments << videoCodecOptions(1, webcam.copied);
    arguments << QStringLiteral("-t") << seconds3(durationMs) << QStringLiteral("-f") << QStringLiteral("matroska")
              << outputPath;
    return arguments;
}

// Sound only, from the tracks as they are given: buildAudioMix skips the disabled ones itself. The
// recording becomes an input only if a clip plays it.
QStringList trackAudioMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks, qint64 durationMs,
    const QString& outputPath)
{
    TrackMixGraph graph;
    if (!buildAudioMix(graph, sourcePath, tracks, durationMs))
        return {};
    // No "-t": the mix's own final trim bounds it.
    return graph.arguments << QStringLiteral("-filter_complex") << graph.filters.join(QLatin1Char(';'))
                           << QStringLiteral("-map") << QStringLiteral("[audio]") << QStringLiteral("-c:a")
                           << QStringLiteral("pcm_s16le") << QStringLiteral("-f") << QStringLiteral("matroska")
                           << outputPath;
}

// Reduces the tracks to what the mix depends on: empty and hidden ones go, names and ids are
// cleared, and clips that merely continue each other are joined. A recording split at 4000 of
// 10000 ms becomes one clip again, which choosePictureOutput can then copy.
QList<MediaTrack> canonicalMixTracks(QList<MediaTrack> tracks)
{
    QList<MediaTrack> canonical;
    for (MediaTrack& track : tracks) {
        const bool webcam = track.id == kWebcamTrackId;
        // The camera track stays even when hidden, since its picture is needed either way.
        if (track.clips.isEmpty() || (!track.enabled && !webcam))
            continue;
        track.enabled = true;
        track.name.clear();
        // The camera's id must survive, because isRoleTrack recognises the track by it.
        if (!webcam)
            track.id.clear();
        QList<MediaClip> clips;
        for (MediaClip& clip : track.clips) {
            clip.id.clear();
            clip.displayName.clear();
            // Compared with the clip already extended, so a row of several pieces shrinks to one.
            // Pieces with different gains stay apart and keep the ramp between them.
            if (!clips.isEmpty() && continuesSeamlessly(clips.constLast(), clip)
                && clips.constLast().gain == clip.gain) {
                clips.last().outMs = clip.outMs;
                continue;
            }
            clips.append(clip);
        }
        track.clips = clips;
        canonical.append(track);
    }
    return canonical;
}

// Starts from black for the whole duration and lays one clip after another over it, each overlay
// taking the label of the one before. Returns the last label without brackets, or an empty string
// when a file can't be used. Time without a clip stays black.
QString buildVideoCanvas(TrackMixGraph& graph, const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, bool webcamRole)
{
    const QSize size = webcamRole ? info.webcamSize : info.size;
    const double fps = webcamRole ? info.webcamFps : info.fps;
    // Twelve significant digits keep a rate such as 30000/1001 precise, while 30 stays "30".
    const QString rate = QString::number(fps, 'g', 12);
    const QString canvasSize = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

    QString canvas = graph.newLabel();
    graph.filters << QStringLiteral("color=c=black:s=%1:r=%2:d=%3,format=yuv444p[%4]")
                         .arg(canvasSize, rate, seconds3(durationMs), canvas);
    // From the last track to the first, so that an earlier track lies on top.
    for (auto track = tracks.crbegin(); track != tracks.crend(); ++track) {
        if (!isRoleTrack(*track, webcamRole))
            continue;
        for (const MediaClip& clip : track->clips) {
            const QString input =
                graph.inputStream(sourceOr(clip.path, sourcePath), MediaTrackVideo, clip.stream);
            if (input.isEmpty())
                return {};
            const QString picture = graph.newLabel();
            // The edges are rounded, not the length, so clips that touch share one edge. At 30 fps
            // a clip from 1000 to 2500 ms covers frames 30 to 74, and one that starts at 2500
            // begins with frame 75, leaving neither gap nor overlap.
            const qint64 first = frameAt(clip.startMs, fps);
            const qint64 end = frameAt(clip.endMs(), fps);
            const qint64 fileFirst = frameAt(clip.inMs, fps);
            // For example, 1001 to 1010 ms at 30 fps rounds to frame 30 at both edges.
            if (end <= first)
                continue; // shorter than a frame at this rate
            // After the fps filter one timestamp step is one frame, so adding the first frame
            // moves the clip to its place on the timeline. The frame count comes from the timeline
            // edges, so rounding the position in the file can't change the length. Scaling keeps
            // the proportions and the padding centres the picture.
            graph.filters << QStringLiteral("[%1]fps=%2:start_time=0:round=near,trim=start_frame=%3:end_frame=%4,"
                                            "setpts=PTS-STARTPTS+%5,scale=%6:%7:force_original_aspect_ratio=decrease,"
                                            "pad=%6:%7:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv444p[%8]")
                                 .arg(input, rate)
                                 .arg(fileFirst)
                                 .arg(fileFirst + (end - first))
                                 .arg(first)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(picture);
            const QString laid = graph.newLabel();
            // The end frame is excluded, as in the trim. If the file runs out early, the canvas
            // shows through instead of a frozen last picture.
            graph.filters << QStringLiteral("[%1][%2]overlay=x=0:y=0:eof_action=pass:repeatlast=0:format=yuv444:"
                                            "enable='gte(n,%3)*lt(n,%4)'[%5]")
                                 .arg(canvas, picture)
                                 .arg(first)
                                 .arg(end)
                                 .arg(laid);
            // The next clip goes over this result and therefore lies above it.
            canvas = laid;
        }
    }
    return canvas;
}

// Adds a chain for each clip of the enabled sound tracks and sums them into "[audio]", the label
// both callers map. Call it once per graph, since that label is fixed. False means a file couldn't
// be used; the graph is then incomplete.
bool buildAudioMix(TrackMixGraph& graph, const QString& sourcePath, const QList<MediaTrack>& tracks,
    qint64 durationMs)
{
    for (const MediaTrack& track : tracks) {
        if (track.kind != MediaTrackAudio || !track.enabled)
            continue;
        for (qsizetype i = 0; i < track.clips.size(); ++i) {
            const MediaClip& clip = track.clips.at(i);
            const QString input = graph.inputStream(sourceOr(clip.path, sourcePath), MediaTrackAudio, clip.stream);
            if (input.isEmpty())
                return false;
            const QString trimmed = graph.newLabel();
            // The clip is cut from its file, brought to 48 kHz stereo and padded to its full
            // length. The gain curve counts samples at that rate and needs the clip's end where it
            // is expected, even if the file is shorter.
            graph.filters << QStringLiteral("[%1]atrim=start=%2:end=%3,asetpts=PTS-STARTPTS,aresample=48000,"
                                            "aformat=sample_fmts=fltp:channel_layouts=stereo,apad,"
                                            "atrim=duration=%4[%5]")
                                 .arg(input, seconds3(clip.inMs), seconds3(clip.outMs),
                                     seconds3(clip.outMs - clip.inMs), trimmed);

            // A clip that goes on seamlessly from the one before ramps from
            // that clip's gain; any other clip fades in from silence and,
            // unless the next one goes on from it, out to silence.
            const qint64 samples = (clip.outMs - clip.inMs) * kSamplesPerMs;
            // Half the clip at most, so the two ramps never overlap: 2000 ms are 96000 samples
            // with ramps of 480, while 5 ms are 240 samples with ramps of 120.
            const qint64 ramp = std::min(samples / 2, kMaxRampSamples);
            const bool fromPrevious = i > 0 && continuesSeamlessly(track.clips.at(i - 1), clip);
            const double startGain = fromPrevious ? track.clips.at(i - 1).gain : 0;
            const bool continues = i + 1 < track.clips.size() && continuesSeamlessly(clip, track.clips.at(i + 1));
            // The first factor climbs from the start gain to the clip's own; the second stays 1
            // until the last ramp and then falls to 0, or remains 1 if the next clip continues.
            // With gain 0.5 from silence over 96000 samples, sample 240 gets 0.25, as does sample
            // 95760 on the way out. The ramp counts as at least 1 here, since a clip shorter than
            // two samples would otherwise divide by zero.
            const QString curve = QStringLiteral("(%1+(%2-%1)*min(n/%3,1))*(1-(1-%4)*max(0,(n-%5)/%3))")
                                      .arg(gainText(startGain), gainText(clip.gain))
                                      .arg(std::max<qint64>(ramp, 1))
                                      .arg(continues ? 1 : 0)
                                      .arg(samples - ramp);
            const QString gained = graph.newLabel();
            // The gain comes before the delay, because n must count from the clip's own first
            // sample. A start at 1500 ms delays by 72000 samples. The quotes keep the commas of
            // the expression from ending the filter.
            graph.filters << QStringLiteral("[%1]aeval=exprs='val(0)*%2|val(1)*%2',adelay=%3S:all=1[%4]")
                                 .arg(trimmed, curve)
                                 .arg(clip.startMs * kSamplesPerMs)
                                 .arg(gained);
            graph.mixInputs << QLatin1Char('[') + gained + QLatin1Char(']');
        }
    }
    // The silent base makes the mix last the whole duration, even without a clip.
    const QString base = graph.newLabel();
    graph.filters << QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=%1[%2]").arg(seconds3(durationMs), base);
    graph.mixInputs << QLatin1Char('[') + base + QLatin1Char(']');
    // Without normalize=0, amix would lower each input according to their number and the clip
    // gains would no longer hold. The last trim cuts clips that reach past the duration.
    graph.filters << graph.mixInputs.join(QString())
                         + QStringLiteral("amix=inputs=%1:duration=longest:normalize=0,atrim=duration=%2[audio]")
                               .arg(graph.mixInputs.size())
                               .arg(seconds3(durationMs));
    return true;
}

} // namespace orvanthelix
