/*
 * Rewrites the ffmpeg arguments of an ordinary single-file recording into a run that writes short
 * numbered segments and a list of them. The arguments are checked for the expected parts, then the
 * input or scaling is exchanged, the time stamps are tied to the session start, and the segment
 * output is appended. An empty list is the answer when a needed part is missing.
 */
#include "platform/windows/GamingRingArguments.h"

#include "platform/windows/GamingOutputSize.h"

namespace orvanthelix::windows {
namespace {

const QString kScreenBranch = QStringLiteral("[0:v]showinfo@cursor");
const QString kEvenPad = QStringLiteral("pad=ceil(iw/2)*2:ceil(ih/2)*2[screen]");

// Seconds with exactly six decimals, from whole microseconds: a double
// cannot hold today's wall clock to the microsecond.
QString exactSeconds(qint64 microseconds)
{
    // The sign is kept apart because whole-number division loses it: -500000 must give -0.500000,
    // not 0.500000.
    const QString sign = microseconds < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = microseconds < 0 ? -microseconds : microseconds;
    return sign + QString::number(magnitude / 1000000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

QStringList buildRingArguments(const GamingRecordingOptions& options, const QRect& physicalRect,
    qint64 sessionStartUs, const QString& sessionFolder, const QString& pipeName, const RecordingTools& tools)
{
    VideoRecordingOptions recording;
    recording.cursor = options.cursor;
    recording.webcam = options.webcam;
    recording.webcamDevice = options.webcamDevice;
    recording.microphone = options.microphone;
    recording.microphoneDevice = options.microphoneDevice;
    recording.fps = options.fps;
    // System sound is recorded beside the ring; no comment tag; no single output file.
    QStringList arguments = buildRecordingArguments(recording, physicalRect, QString(), tools);

    const qsizetype drawMouse = arguments.indexOf(QStringLiteral("-draw_mouse"));
    const qsizetype graph = arguments.indexOf(QStringLiteral("-filter_complex"));
    const qsizetype movflags = arguments.indexOf(QStringLiteral("-movflags"));
    // The first "-f" is taken as the screen input's, and the first "-i" behind it as the end of
    // that input.
    const qsizetype screenFormat = arguments.indexOf(QStringLiteral("-f"));
    const qsizetype screenInput = screenFormat < 0 ? -1 : arguments.indexOf(QStringLiteral("-i"), screenFormat);
    // The edits below rely on positions in a list built elsewhere, so each one is verified first.
    // The last argument must be the empty output path passed above, as it is removed unseen.
    if (arguments.isEmpty() || arguments.first() != QStringLiteral("-hide_banner") || !arguments.last().isEmpty()
        || drawMouse < 0 || drawMouse + 1 >= arguments.size() || graph < 0 || graph + 1 >= arguments.size()
        || movflags < 0 || movflags + 1 >= arguments.size() || screenInput < 0
        || screenInput + 1 >= arguments.size() || !arguments.at(graph + 1).contains(kScreenBranch))
        return {};

    const QSize size = outputVideoSize(physicalRect.size(), options.maxVideoHeight);
    QString filterGraph = arguments.at(graph + 1);
    // Positions from the front stay valid while the list is edited back to front.
    arguments.removeLast();
    arguments.remove(movflags, 2);
    arguments[drawMouse + 1] = options.cursor ? QStringLiteral("1") : QStringLiteral("0");
    if (options.blackbox) {
        if (pipeName.isEmpty() || !size.isValid())
            return {};
        // Removes everything from "-f" to the value of "-i": at positions 4 and 10 that is 10 + 2
        // - 4 = 8 arguments. The pipe goes in at the same place, so it remains input 0, which the
        // graph calls [0:v]. Raw frames have no header, so format, size and rate must come before
        // the input.
        arguments.remove(screenFormat, screenInput + 2 - screenFormat);
        const QStringList frames{QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pixel_format"),
            QStringLiteral("bgra"), QStringLiteral("-video_size"),
            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("-framerate"),
            QString::number(options.fps), QStringLiteral("-use_wallclock_as_timestamps"), QStringLiteral("1"),
            QStringLiteral("-i"), pipeName};
        for (qsizetype i = 0; i < frames.size(); ++i)
            arguments.insert(screenFormat + i, frames.at(i));
        // With this time base showinfo reports the frames' stamps in whole microseconds.
        filterGraph.replace(kScreenBranch, QStringLiteral("[0:v]settb=1/1000000,showinfo@cursor"));
    } else if (size.isValid() && size != physicalRect.size()) {
        // Also reached without a cap when a side is odd: 1367 x 768 becomes 1366 x 768. The new
        // sides are even already, so scaling can take the place of the padding, while the [screen]
        // label must stay for the rest of the graph.
        if (!filterGraph.contains(kEvenPad))
            return {};
        filterGraph.replace(kEvenPad,
            QStringLiteral("scale=w=%1:h=%2:flags=fast_bilinear,setsar=1[screen]").arg(size.width()).arg(size.height()));
    }
    // The graph sits after its option wherever the blackbox edit moved it.
    arguments[arguments.indexOf(QStringLiteral("-filter_complex")) + 1] = filterGraph;

    const QString start = exactSeconds(sessionStartUs);
    // STARTPTS would put each stream's own beginning at zero. Subtracting one shared session start
    // keeps their real distances: a frame stamped 0.25 s after the start lands at 0.25.
    for (QString& argument : arguments) {
        // Covers "asetpts=PTS-STARTPTS" as well.
        argument.replace(QStringLiteral("setpts=PTS-STARTPTS"), QStringLiteral("setpts=PTS-%1/TB").arg(start));
        // first_pts=0 would make the sound begin at zero by padding or cutting, hiding when it
        // really started.
        argument.replace(QStringLiteral("aresample=async=1:first_pts=0"), QStringLiteral("aresample=async=1"));
    }
    arguments.insert(1, QStringLiteral("-nostats"));

    // Segments can begin only at a key frame, so one is due every two seconds: 120 frames at 60
    // fps.
    const QString keyFrames = QString::number(2 * options.fps);
    // The segment muxer reads "%" in its file pattern as a directive.
    QString segmentPattern = sessionFolder;
    segmentPattern.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The time delta is half a frame, 0.008333 at 60 fps, so a key frame stamped slightly early
    // still starts its segment. Each file's stamps restart at zero, which leaves segments.csv to
    // tell where it belongs in the session. The nine-digit names are the ones the clip export
    // accepts.
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2") << QStringLiteral("-threads")
              << QStringLiteral("2") << QStringLiteral("-g") << keyFrames << QStringLiteral("-keyint_min") << keyFrames
              << QStringLiteral("-sc_threshold") << QStringLiteral("0") << QStringLiteral("-force_key_frames")
              << QStringLiteral("expr:gte(t,n_forced*2)") << QStringLiteral("-f") << QStringLiteral("segment")
              << QStringLiteral("-segment_time") << QStringLiteral("2") << QStringLiteral("-segment_time_delta")
              << QString::number(0.5 / options.fps, 'f', 6) << QStringLiteral("-segment_list")
              << sessionFolder + QStringLiteral("/segments.csv") << QStringLiteral("-segment_list_type")
              << QStringLiteral("csv") << QStringLiteral("-segment_list_size") << QStringLiteral("1024")
              << QStringLiteral("-reset_timestamps") << QStringLiteral("1") << QStringLiteral("-segment_format")
              << QStringLiteral("mp4") << segmentPattern + QStringLiteral("/ring-%09d.mp4");
    return arguments;
}

} // namespace orvanthelix::windows
