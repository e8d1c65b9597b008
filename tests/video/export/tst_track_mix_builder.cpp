/*
 * Checks how an arrangement of tracks is turned into ffmpeg argument lists and filter graphs. Many
 * tests compare the exact text, including the numbered mix labels, so a change in the order of
 * options, filters or labels fails them even if the output would look the same. runsTheLists()
 * covers the other side: it runs lists with ffmpeg and probes the streams and the length of the
 * result. Both sides use the media files that initTestCase() generates once, before any test or
 * data function refers to their paths.
 */
#include "support/TestMain.h"

#include "video/recording/FfmpegRun.h"

#include "video/export/TrackMixBuilder.h"
#include "video/recording/FfmpegSpellings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

namespace {

// Compared as one string with the argument after -format_whitelist, so the order of the names
// matters as well as the names. ffmpeg opens an input only with a demuxer from this list.
const QString kContainers =
    QStringLiteral("mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus");
const QString kHead = QStringLiteral("-v error -nostdin -y -filter_complex_threads 2");
// With libx264, crf 0 is lossless, and yuv444p keeps the colour at full resolution. Each option
// carries the number of its output stream, because a second picture may be copied or encoded on
// its own terms.
const QString kLosslessVideo0 = QStringLiteral(
    "-c:v:0 libx264 -threads:v:0 2 -preset:v:0 ultrafast -crf:v:0 0 -g:v:0 12 -pix_fmt:v:0 yuv444p");

// Splits at each single space and knows no quotes. Paths and filter graphs are therefore added to
// the lists as entries of their own and never passed through here.
QStringList words(const QString& text)
{
    return text.split(QLatin1Char(' '));
}

QStringList inputOf(const QString& path)
{
    // ffmpeg applies input options to the next -i only, so the whole group has to stand before the
    // path and is repeated for each input.
    return {"-protocol_whitelist", "file", "-format_whitelist", kContainers, "-threads", "2", "-i", path};
}

// An empty path means the recording itself. startMs is the place on the timeline, inMs and outMs
// the part taken from the file: 800, 1200, 2000 plays the file from 1.2 to 2.0 s at 0.8 to 1.6 s
// on the timeline.
MediaClip clipOf(const QString& path, int stream, qint64 startMs, qint64 inMs, qint64 outMs, double gain = 1.0)
{
    return MediaClip{QStringLiteral("clip-%1-%2").arg(startMs).arg(inMs), path, stream, startMs, inMs, outMs, gain,
        QStringLiteral("shown name")};
}

MediaTrack trackOf(const QString& id, int kind, const QList<MediaClip>& clips, bool enabled = true)
{
    return MediaTrack{id, QStringLiteral("Spur ") + id, kind, enabled, clips};
}

// The picture of the source fixture, as the tests' media info describes it.
VideoMediaInfo sourceInfo(bool webcam)
{
    VideoMediaInfo info;
    info.durationMs = 2000;
    info.fps = 30;
    info.size = QSize(320, 240);
    info.hasAudio = true;
    // Index and ordinal are both 1 because the fixture has the main picture first, the camera
    // second and the sound last. The expected lists address the camera as 0:v:1.
    if (webcam) {
        info.webcamStreamIndex = 1;
        info.webcamVideoOrdinal = 1;
        info.webcamSize = QSize(160, 120);
        info.webcamFps = 30;
        info.webcamDurationMs = 2000;
    }
    return info;
}

// The curve appears twice, once for each stereo channel. The gain comes before the delay, so n in
// the curve counts samples from the start of the clip and not of the timeline; the S makes adelay
// read its number as samples.
QString gainChain(const QString& in, const QString& curve, qint64 delaySamples, const QString& out)
{
    return QStringLiteral("[%1]aeval=exprs='val(0)*%2|val(1)*%2',adelay=%3S:all=1[%4]")
        .arg(in, curve)
        .arg(delaySamples)
        .arg(out);
}

QString chainWith(const QStringList& filters, const QString& outLabel)
{
    // Only the end of a chain is compared, so a chain that merely reads the label is not found. If
    // no chain writes it, the empty result makes the comparison in the test fail.
    for (const QString& filter : filters) {
        if (filter.endsWith(QLatin1Char('[') + outLabel + QLatin1Char(']')))
            return filter;
    }
    return {};
}

struct ProbedStream {
    QString type;
    QString codec;
    QSize size;
    int channels = 0;
};

} // namespace

class TrackMixBuilderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void copiesTheUntouchedSource();
    void laysACutOnACanvas();
    void skipsAClipShorterThanAFrame();
    void refusesMissingInputs_data();
    void refusesMissingInputs();
    void rampsBetweenSeamlessClips();
    void rampsOverAtMostTenMilliseconds_data();
    void rampsOverAtMostTenMilliseconds();
    void mixesTheSilentBaseAlone();
    void choosesTheWebcamPicture();
    void normalisesTracks();
    void runsTheLists_data();
    void runsTheLists();

private:
    // The recording with picture, camera and sound, 2 s long; then a 640 x 480 clip at 25 fps and
    // a 44.1 kHz WAV file, 1 s each. Size, frame rate and sample rate differ from the mix, so it
    // has to convert them.
    QString m_source;
    QString m_other;
    QString m_sound;
    QTemporaryDir m_folder;
};

void TrackMixBuilderTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_source = m_folder.filePath(QStringLiteral("source.mp4"));
    m_other = m_folder.filePath(QStringLiteral("other.mkv"));
    m_sound = m_folder.filePath(QStringLiteral("sound.wav"));
    // The order of -map fixes the stream numbers used in the expected lists. The handler name
    // belongs to the second video stream; runsTheLists_data() requires that probing this file
    // reports a webcam.
    const test::ToolRun source = test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=2", "-f", "lavfi", "-i",
            "testsrc2=size=160x120:rate=30:duration=2", "-f", "lavfi", "-i", "sine=duration=2", "-map", "0:v",
            "-map", "1:v", "-map", "2:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
            "-metadata:s:v:1", "handler_name=Orvanthelix Webcam", m_source});
    QVERIFY2(source.exitedCleanly, source.standardError.constData());
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=1", "-c:v", "ffv1", m_other})
                .exitedCleanly);
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=44100:duration=1", m_sound})
                .exitedCleanly);
}

void TrackMixBuilderTest::copiesTheUntouchedSource()
{
    // Both clips cover the full 2000 ms from 0 to 0, which lets the picture be copied without
    // decoding. Compare laysACutOnACanvas(), where a cut forces an encode.
    const QList<MediaTrack> tracks{trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 2000)}),
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, 2000)})};
    const QString out = m_folder.filePath(QStringLiteral("copy.mkv"));
    // 2 s at 48 kHz are 96000 samples and the ramp takes 480, or 10 ms, so the fade-out starts at
    // 95520. apad followed by atrim gives the clip its exact length even if the file's sound is
    // shorter. The silent source holds the mix at full length, and normalize=0 keeps amix from
    // lowering the level for each added input.
    const QString graph = QStringLiteral(
        "[0:a:0]atrim=start=0.000:end=2.000,asetpts=PTS-STARTPTS,aresample=48000,"
        "aformat=sample_fmts=fltp:channel_layouts=stereo,apad,atrim=duration=2.000[mix1];"
        "[mix1]aeval=exprs='val(0)*(0.000000+(1.000000-0.000000)*min(n/480,1))*(1-(1-0)*max(0,(n-95520)/480))|"
        "val(1)*(0.000000+(1.000000-0.000000)*min(n/480,1))*(1-(1-0)*max(0,(n-95520)/480))',adelay=0S:all=1[mix2];"
        "anullsrc=r=48000:cl=stereo,atrim=duration=2.000[mix3];"
        "[mix2][mix3]amix=inputs=2:duration=longest:normalize=0,atrim=duration=2.000[audio]");
    QCOMPARE(trackMixArguments(m_source, tracks, sourceInfo(false), 2000, out),
        words(kHead) + inputOf(m_source) + QStringList({"-filter_complex", graph})
            + words("-map 0:v:0 -map [audio] -c:a pcm_f32le -c:v:0 copy -t 2.000 -f matroska") + QStringList{out});
    // Without sound there is no graph at all.
    QCOMPARE(trackPreviewMixArguments(m_source, tracks, sourceInfo(false), 2000, out),
        words(kHead) + inputOf(m_source) + words("-map 0:v:0 -c:v:0 copy -t 2.000 -f matroska") + QStringList{out});

    // An untouched source on top hides every later video track.
    const QList<MediaTrack> covered{
        tracks.at(0), trackOf("video-1", MediaTrackVideo, {clipOf(m_other, 0, 0, 0, 1000)})};
    // Tracks are listed from top to bottom. As the hidden clip cannot be seen, its file is not
    // even opened as an input.
    const QStringList arguments = trackPreviewMixArguments(m_source, covered, sourceInfo(false), 2000, out);
    QVERIFY(!arguments.contains(m_other));
    QVERIFY(!arguments.contains(QStringLiteral("-filter_complex")));
}

void TrackMixBuilderTest::laysACutOnACanvas()
{
    const QList<MediaTrack> tracks{
        trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 800), clipOf({}, 0, 800, 1200, 2000)})};
    const QString out = m_folder.filePath(QStringLiteral("cut.mkv"));
    // At 30 fps 0 to 800 ms are frames 0 to 24, and 1200 to 2000 ms are frames 36 to 60, shifted
    // by 24 to follow the first clip. Scaling and padding fit any source into the canvas without
    // distorting it.
    const QString picture = QStringLiteral(
        "fps=30:start_time=0:round=near,trim=start_frame=%1:end_frame=%2,setpts=PTS-STARTPTS+%3,"
        "scale=320:240:force_original_aspect_ratio=decrease,pad=320:240:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv444p");
    // The window includes its first frame and excludes its last, so at the cut frame 24 belongs to
    // the second clip alone. With repeatlast=0 and eof_action=pass a finished clip shows the
    // canvas again instead of its last picture.
    const QString overlay =
        QStringLiteral("overlay=x=0:y=0:eof_action=pass:repeatlast=0:format=yuv444:enable='gte(n,%1)*lt(n,%2)'");
    const QStringList graph{QStringLiteral("color=c=black:s=320x240:r=30:d=1.600,format=yuv444p[mix1]"),
        "[0:v:0]" + picture.arg(0).arg(24).arg(0) + "[mix2]", "[mix1][mix2]" + overlay.arg(0).arg(24) + "[mix3]",
        "[0:v:0]" + picture.arg(36).arg(60).arg(24) + "[mix4]", "[mix3][mix4]" + overlay.arg(24).arg(48) + "[mix5]"};
    QCOMPARE(trackPreviewMixArguments(m_source, tracks, sourceInfo(false), 1600, out),
        words(kHead) + inputOf(m_source) + QStringList({"-filter_complex", graph.join(QLatin1Char(';'))})
            + words("-map [mix5] " + kLosslessVideo0 + " -t 1.600 -f matroska") + QStringList{out});
}

void TrackMixBuilderTest::skipsAClipShorterThanAFrame()
{
    // The first clip starts and ends on frame 0 at 30 fps: no chain, but its
    // label is used up. The second runs from 10 ms (frame 0) to 1020 ms (frame 31).
    const QList<MediaTrack> tracks{
        trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 10), clipOf({}, 0, 10, 500, 1510)})};
    TrackMixGraph graph;
    // The result is the label of the last overlay, the one to be mapped. Three filters remain:
    // canvas mix1, clip mix3 and overlay mix4; mix2 went to the skipped clip.
    QCOMPARE(buildVideoCanvas(graph, m_source, tracks, sourceInfo(false), 1510, false), QStringLiteral("mix4"));
    QCOMPARE(graph.filters.size(), 3);
    QVERIFY(graph.filters.at(1).endsWith(QLatin1String("[mix3]")));
    QCOMPARE(graph.filters.at(2), QStringLiteral("[mix1][mix3]overlay=x=0:y=0:eof_action=pass:repeatlast=0:"
                                                 "format=yuv444:enable='gte(n,0)*lt(n,31)'[mix4]"));
}

void TrackMixBuilderTest::refusesMissingInputs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<MediaTrack>>("tracks");
    // Says which partial list must be refused besides the full one: the sound mix for a bad sound
    // clip, the picture preview for a bad picture or source.
    QTest::addColumn<bool>("audioMixRefused");

    const QString missing = m_folder.filePath(QStringLiteral("missing.mkv"));
    const MediaTrack main = trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 1000)});
    QTest::addRow("missing source") << missing << QList<MediaTrack>{main} << false;
    QTest::addRow("relative source") << QStringLiteral("source.mp4") << QList<MediaTrack>{main} << false;
    QTest::addRow("missing video clip")
        << m_source << QList<MediaTrack>{trackOf("video-0", MediaTrackVideo, {clipOf(missing, 0, 0, 0, 1000)})}
        << false;
    // The path exists, so this row fails only because it is not a file. Likewise pipe:1 below is
    // an ffmpeg address and not a path to a file.
    QTest::addRow("folder as a video clip")
        << m_source
        << QList<MediaTrack>{trackOf("video-0", MediaTrackVideo, {clipOf(m_folder.path(), 0, 0, 0, 1000)})}
        << false;
    QTest::addRow("missing sound clip")
        << m_source << QList<MediaTrack>{main, trackOf("audio-1", MediaTrackAudio, {clipOf(missing, 0, 0, 0, 500)})}
        << true;
    QTest::addRow("sound clip read from a pipe")
        << m_source
        << QList<MediaTrack>{main, trackOf("audio-1", MediaTrackAudio, {clipOf(QStringLiteral("pipe:1"), 0, 0, 0, 500)})}
        << true;
}

void TrackMixBuilderTest::refusesMissingInputs()
{
    QFETCH(QString, source);
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(bool, audioMixRefused);
    const QString out = m_folder.filePath(QStringLiteral("refused.mkv"));
    // A refusal is an empty list, so callers have to check for it before starting ffmpeg. One
    // unusable input refuses the whole mix; the clip is not silently left out.
    QVERIFY(trackMixArguments(source, tracks, sourceInfo(false), 1000, out).isEmpty());
    if (audioMixRefused)
        QVERIFY(trackAudioMixArguments(source, tracks, 1000, out).isEmpty());
    else
        QVERIFY(trackPreviewMixArguments(source, tracks, sourceInfo(false), 1000, out).isEmpty());
}

void TrackMixBuilderTest::rampsBetweenSeamlessClips()
{
    // One cut through the sound with two gains: the second clip ramps from
    // the first one's gain, and the first does not fade out.
    const QList<MediaTrack> tracks{
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, 1000, 1.0), clipOf({}, 0, 1000, 1000, 2000, 0.5)})};
    TrackMixGraph graph;
    QVERIFY(buildAudioMix(graph, m_source, tracks, 2000));
    // The 1 in (1-1) is the level the clip ends on relative to its own gain, so the factor stays 1
    // and nothing fades. The next clip goes from 1.0 to 0.5 within 480 samples and is at 0.75
    // after 240. It starts at 48000 samples, which is 1000 ms.
    QCOMPARE(chainWith(graph.filters, "mix2"),
        gainChain("mix1", "(0.000000+(1.000000-0.000000)*min(n/480,1))*(1-(1-1)*max(0,(n-47520)/480))", 0, "mix2"));
    QCOMPARE(chainWith(graph.filters, "mix4"),
        gainChain("mix3", "(1.000000+(0.500000-1.000000)*min(n/480,1))*(1-(1-0)*max(0,(n-47520)/480))", 48000,
            "mix4"));
    QCOMPARE(graph.filters.constLast(),
        QStringLiteral("[mix2][mix4][mix5]amix=inputs=3:duration=longest:normalize=0,atrim=duration=2.000[audio]"));

    // A gap on the timeline or in the file breaks the ramp.
    const QList<MediaTrack> apart{
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, 1000, 1.0), clipOf({}, 0, 1000, 1200, 2000, 0.5)})};
    // The clips still touch at 1000 ms on the timeline, but the file jumps from 1000 to 1200. The
    // first one now fades to 0 and the second rises from 0, so the jump falls into silence.
    TrackMixGraph separate;
    QVERIFY(buildAudioMix(separate, m_source, apart, 2000));
    QVERIFY(chainWith(separate.filters, "mix2").contains(QLatin1String("*(1-(1-0)*")));
    QVERIFY(chainWith(separate.filters, "mix4").contains(QLatin1String("(0.000000+(0.500000-0.000000)")));
}

// The ramp is 480 samples or half the clip, whichever is less, so fading in and out never overlap.
// 20 ms are 960 samples and the two ramps just meet; 10 ms are 480 samples with ramps of 240. An
// empty clip gets a ramp of 1, as the expression divides by it, and its fade starts at 0 rather
// than -1.
void TrackMixBuilderTest::rampsOverAtMostTenMilliseconds_data()
{
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("ramp");
    QTest::addColumn<qint64>("fadeFrom");
    QTest::addRow("1 s") << qint64(1000) << 480 << qint64(47520);
    QTest::addRow("20 ms") << qint64(20) << 480 << qint64(480);
    QTest::addRow("10 ms, half its length") << qint64(10) << 240 << qint64(240);
    QTest::addRow("0 samples") << qint64(0) << 1 << qint64(0);
}

void TrackMixBuilderTest::rampsOverAtMostTenMilliseconds()
{
    QFETCH(qint64, lengthMs);
    QFETCH(int, ramp);
    QFETCH(qint64, fadeFrom);
    TrackMixGraph graph;
    // The clip starts at 100 ms, hence the delay of 4800 samples. The gain of 2.0 shows up only as
    // the target of the first ramp; the fade-out is a factor from 1 to 0 on top of it.
    QVERIFY(buildAudioMix(graph, m_source,
        {trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 100, 300, 300 + lengthMs, 2.0)})}, 1000));
    QCOMPARE(chainWith(graph.filters, "mix2"),
        gainChain("mix1",
            QStringLiteral("(0.000000+(2.000000-0.000000)*min(n/%1,1))*(1-(1-0)*max(0,(n-%2)/%1))")
                .arg(ramp)
                .arg(fadeFrom),
            4800, "mix2"));
}

void TrackMixBuilderTest::mixesTheSilentBaseAlone()
{
    const QList<MediaTrack> tracks{trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 2000)}),
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, 2000)}, false)};
    // A disabled sound track adds neither a chain nor an input, yet the graph still ends in
    // [audio]. The mix is then 2 s of silence and can be mapped like any other.
    TrackMixGraph graph;
    QVERIFY(buildAudioMix(graph, m_source, tracks, 2000));
    QCOMPARE(graph.filters,
        (QStringList{"anullsrc=r=48000:cl=stereo,atrim=duration=2.000[mix1]",
            "[mix1]amix=inputs=1:duration=longest:normalize=0,atrim=duration=2.000[audio]"}));
    QVERIFY(graph.inputs.isEmpty());
}

void TrackMixBuilderTest::choosesTheWebcamPicture()
{
    const QString out = m_folder.filePath(QStringLiteral("webcam.mkv"));
    const MediaTrack main = trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 2000)});
    const MediaTrack hiddenWebcam = trackOf("webcam", MediaTrackVideo, {clipOf({}, 1, 0, 0, 2000)}, false);
    const QStringList copied = words(kHead) + inputOf(m_source)
                               + words("-map 0:v:0 -map 0:v:1 -c:v:0 copy -c:v:1 copy -t 2.000 -f matroska")
                               + QStringList{out};
    // A hidden webcam track still feeds the camera picture.
    QCOMPARE(trackPreviewMixArguments(m_source, {main, hiddenWebcam}, sourceInfo(true), 2000, out), copied);

    // A camera stream shorter than the mix is laid on a canvas.
    VideoMediaInfo shorter = sourceInfo(true);
    shorter.webcamDurationMs = 1990;
    // Copied, the camera stream would end 10 ms before the mix. Laid on a canvas of its own size
    // it lasts the full 60 frames, and black stands in wherever the camera has no picture.
    const QStringList encoded = trackPreviewMixArguments(m_source, {main, hiddenWebcam}, shorter, 2000, out);
    QVERIFY(encoded.contains(QStringLiteral("color=c=black:s=160x120:r=30:d=2.000,format=yuv444p[mix1];"
                                            "[0:v:1]fps=30:start_time=0:round=near,trim=start_frame=0:end_frame=60,"
                                            "setpts=PTS-STARTPTS+0,scale=160:120:force_original_aspect_ratio="
                                            "decrease,pad=160:120:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv444p[mix2];"
                                            "[mix1][mix2]overlay=x=0:y=0:eof_action=pass:repeatlast=0:"
                                            "format=yuv444:enable='gte(n,0)*lt(n,60)'[mix3]")));
    // Each picture is decided on its own: the main one is still copied while only the camera is
    // encoded, so the encoder options carry the number 1.
    QCOMPARE(encoded.mid(encoded.indexOf(QStringLiteral("-map"))),
        words("-map 0:v:0 -map [mix3] -c:v:0 copy -c:v:1 libx264 -threads:v:1 2 -preset:v:1 ultrafast -crf:v:1 0 "
              "-g:v:1 12 -pix_fmt:v:1 yuv444p -t 2.000 -f matroska")
            + QStringList{out});

    // A disabled extra video track shows nothing on the main picture.
    const MediaTrack hiddenExtra = trackOf("video-1", MediaTrackVideo, {clipOf(m_other, 0, 0, 0, 1000)}, false);
    // An empty main track is not refused. With nothing visible to lay on it, the bare canvas mix1
    // is mapped as the picture.
    const QStringList extra = trackPreviewMixArguments(
        m_source, {trackOf("video-0", MediaTrackVideo, {}), hiddenExtra}, sourceInfo(false), 2000, out);
    QVERIFY(!extra.isEmpty());
    QVERIFY(!extra.contains(m_other));
    QCOMPARE(extra.at(extra.indexOf(QStringLiteral("-map")) + 1), QStringLiteral("[mix1]"));
}

void TrackMixBuilderTest::normalisesTracks()
{
    const QString other = m_other;
    // The first two clips join at 500 ms both on the timeline and in the file with the same gain,
    // so they become one from 0 to 900. A disabled video track and tracks without clips disappear.
    // The disabled webcam track stays because its clips still feed the camera picture.
    const QList<MediaTrack> tracks{
        trackOf("video-0", MediaTrackVideo,
            {clipOf({}, 0, 0, 0, 500), clipOf({}, 0, 500, 500, 900), clipOf(other, 0, 900, 900, 1000),
                clipOf({}, 0, 1000, 1000, 1500, 0.5)}),
        trackOf("video-1", MediaTrackVideo, {clipOf(other, 0, 0, 0, 100)}, false),
        trackOf("audio-1", MediaTrackAudio, {}),
        trackOf("webcam", MediaTrackVideo, {clipOf({}, 1, 0, 0, 500)}, false),
        trackOf("webcam", MediaTrackVideo, {}, false)};

    const auto bare = [](const QString& path, qint64 startMs, qint64 inMs, qint64 outMs, double gain, int stream) {
        return MediaClip{QString(), path, stream, startMs, inMs, outMs, gain, QString()};
    };
    // Names and ids are cleared, except the id that marks the webcam track, and what remains
    // counts as enabled. Arrangements that differ only in such details thus come out equal.
    const QList<MediaTrack> expected{
        MediaTrack{QString(), QString(), MediaTrackVideo, true,
            {bare({}, 0, 0, 900, 1.0, 0), bare(other, 900, 900, 1000, 1.0, 0), bare({}, 1000, 1000, 1500, 0.5, 0)}},
        MediaTrack{QStringLiteral("webcam"), QString(), MediaTrackVideo, true, {bare({}, 0, 0, 500, 1.0, 1)}}};
    QCOMPARE(canonicalMixTracks(tracks), expected);
    // Normalising a second time must change nothing, so a list may be passed through again at any
    // point.
    QCOMPARE(canonicalMixTracks(expected), expected);
}

void TrackMixBuilderTest::runsTheLists_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<qint64>("durationMs");

    // The real file, as the editor would have probed it.
    VideoMediaInfo info;
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(m_source));
    QVERIFY(parseVideoMediaInfo(probe.standardOutput, &info, nullptr));
    QVERIFY(info.hasWebcam());
    // The clips of the untouched row end at the probed length and not at a fixed 2000, because the
    // picture is copied only if its clip covers the whole stream.
    const qint64 full = info.durationMs;

    const QList<MediaTrack> untouched{trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, full)}),
        trackOf("webcam", MediaTrackVideo, {clipOf({}, 1, 0, 0, full)}),
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, full)})};
    // A cut, an inserted clip over the main picture, extra sound from a WAV
    // file after the recording's own.
    const QList<MediaTrack> edited{
        trackOf("video-1", MediaTrackVideo, {clipOf(m_other, 0, 300, 0, 600)}),
        trackOf("video-0", MediaTrackVideo, {clipOf({}, 0, 0, 0, 700), clipOf({}, 0, 700, 1100, 1800)}),
        trackOf("webcam", MediaTrackVideo, {clipOf({}, 1, 0, 0, 700), clipOf({}, 1, 700, 1100, 1800)}),
        trackOf("audio-0", MediaTrackAudio, {clipOf({}, 0, 0, 0, 700), clipOf({}, 0, 700, 1100, 1800, 0.5)}),
        trackOf("audio-1", MediaTrackAudio, {clipOf(m_sound, 0, 1200, 0, 900, 2.0)})};

    const QString out = m_folder.filePath(QStringLiteral("mix.mkv"));
    const QStringList withSound{"video h264 320x240", "video h264 160x120", "audio pcm_f32le 2"};
    QTest::addRow("untouched source, copied")
        << trackMixArguments(m_source, untouched, info, full, out) << withSound << full;
    QTest::addRow("edited export mix")
        << trackMixArguments(m_source, edited, info, 2100, out)
        << QStringList{"video h264 320x240", "video h264 160x120", "audio pcm_f32le 2"} << qint64(2100);
    QTest::addRow("edited picture preview")
        << trackPreviewMixArguments(m_source, edited, info, 1800, out)
        << QStringList{"video h264 320x240", "video h264 160x120"} << qint64(1800);
    // The sound preview is written as 16-bit samples, unlike the 32-bit float in the export mix.
    QTest::addRow("edited sound preview") << trackAudioMixArguments(m_source, edited, 2100, out)
                                          << QStringList{"audio pcm_s16le 2"} << qint64(2100);
}

void TrackMixBuilderTest::runsTheLists()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, streams);
    QFETCH(qint64, durationMs);
    QVERIFY(!arguments.isEmpty());

    const QString out = arguments.constLast();
    // All rows write to the same path. Without the removal, a run that wrote nothing could leave
    // the previous row's file to be probed.
    QFile::remove(out);
    // Moves the graph out of the argument list into graph.txt, so the real runs test this step as
    // well. All rows have a graph, even the copied one, whose sound is always mixed.
    const QStringList run = filterGraphScriptArguments(arguments, m_folder.filePath(QStringLiteral("graph.txt")));
    QVERIFY(!run.isEmpty());
    QVERIFY(!run.contains(QStringLiteral("-filter_complex")));
    const test::ToolRun mix = test::runTool(QStringLiteral("ffmpeg"), run);
    QVERIFY2(mix.exitedCleanly, mix.standardError.constData());

    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height,channels:format=duration:"
            "format=format_name", "-of", "json", out});
    QVERIFY2(probe.exitedCleanly, probe.standardError.constData());
    const QJsonObject answer = QJsonDocument::fromJson(probe.standardOutput).object();
    QCOMPARE(answer.value("format").toObject().value("format_name").toString(), QStringLiteral("matroska,webm"));
    QStringList found;
    // Builds one line per stream, such as "video h264 320x240" or "audio pcm_f32le 2". A width
    // tells pictures from sound. The lines are compared in file order, so main picture, camera and
    // sound must also come out in that order.
    for (const QJsonValue value : answer.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        QString line = stream.value("codec_type").toString() + ' ' + stream.value("codec_name").toString() + ' ';
        line += stream.contains("width")
                    ? QStringLiteral("%1x%2").arg(stream.value("width").toInt()).arg(stream.value("height").toInt())
                    : QString::number(stream.value("channels").toInt());
        found << line;
    }
    QCOMPARE(found, streams);
    // Within one frame at 30 fps.
    const double seconds = answer.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(seconds * 1000 - double(durationMs)) <= 34, qPrintable(QString::number(seconds)));
}

ORVANTHELIX_TEST_MAIN(TrackMixBuilderTest)
#include "tst_track_mix_builder.moc"
