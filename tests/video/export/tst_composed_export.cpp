#include "support/DesktopFixture.h"
#include "support/FixtureVideo.h"
#include "support/TestMain.h"

#include "ExportJobHarness.h"
#include "video/recording/FfmpegRun.h"

#include "video/export/ExportVerification.h"
#include "video/export/VideoExportJob.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QByteArray kErrors = "Fehler: Größe ungültig\n";
const QString kErrorText = QString::fromUtf8(kErrors);

struct Recording {
    QString path;
    VideoMediaInfo info;
};

// One cursor sample: enough to send an export down the composed route.
VideoCursorTrack oneCursorSample(QSize size)
{
    VideoCursorTrack track;
    track.sourceSize = size;
    track.samples = {VideoCursorSample{0, QPointF(40, 40), QImage(), QPoint(), true}};
    return track;
}

MediaClip sourceClip(const QString& id, int stream, qint64 outMs, const QString& path = QString())
{
    return MediaClip{id, path, stream, 0, 0, outMs, 1.0, QString()};
}

// The bytes waiting in the pipe that the process pid reads as its standard
// input, and what that pipe holds at most; (-1, -1) when it cannot be read.
std::pair<int, int> standardInputPipe(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/fd/0";
    // Opening the /proc entry of a pipe gives another read end of the same pipe. Nothing is read
    // from it, so the encoder's data stays untouched, and O_NONBLOCK keeps the open from waiting
    // for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return {-1, -1};
    int waiting = -1;
    // A failed query leaves -1, which encoderBlocked() rejects, so two failed queries that both
    // give -1 are not taken for a full pipe.
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = -1;
    // The descriptor is closed right after this: while it stayed open the pipe would still have a
    // reader, and the worker would get no broken pipe when the encoder dies.
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    ::close(fd);
    return {waiting, capacity};
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has exited but
// was not yet waited for still exists, so ESRCH also proves that it was reaped. An empty list
// counts as ended, so the callers establish separately that a run took place.
bool allEnded(const QList<qint64>& pids)
{
    return std::all_of(pids.cbegin(), pids.cend(), [](qint64 pid) { return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; });
}

// Gives the index of the option, not of its value, or -1. Both must be neighbours, which finds the
// right one among repeated options such as -map. Stopping one short of the end keeps the look at
// the next argument in range.
qsizetype indexAfter(const QStringList& arguments, const QString& option, const QString& value)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == option && arguments.at(i + 1) == value)
            return i;
    }
    return -1;
}

} // namespace

// The recordings and the root folder live for the whole run, while the scenario and the content of
// the old target are renewed by init(). A test may therefore replace the target or change modes
// without affecting the next one.
class ComposedExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void composesAnMp4WithSound();
    void padsAnOddCanvasWithBlack();
    void mixesMediaTracksAndTheWebcamFirst();
    void encodesAGif_data();
    void encodesAGif();

    void workerFailures_data();
    void workerFailures();
    void emptyMixListStartsNothing();
    void silentDecoderTimesOut();
    void cancelWhileTheEncoderWaits();
    void progressAfterCancelIsDropped();
    void destroyingARunningJob();

private:
    // An export of recording that takes the composed route through its
    // cursor sample, into the old target.
    ExportRequest composed(const Recording& recording) const;
    ExportRequest requestOfKind(const QString& kind) const;
    QString targetFolder() const { return m_root.filePath(QStringLiteral("out")); }
    bool makeRecording(const QString& name, const QStringList& ffmpegArguments, Recording* recording) const;
    bool probe(Recording* recording) const;
    // Waits until the encoder's input pipe is full: the worker then waits
    // inside a frame write.
    bool encoderBlocked() const;

    // Held so that silentDecoderTimesOut() can move the clock the worker's inactivity limit is
    // measured on.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    QTemporaryDir m_root;
    QString m_realFfmpeg;
    QString m_realFfprobe;
    std::unique_ptr<StandInScenario> m_scenario;
    QString m_oldTarget;
    Recording m_recording;       // 320 × 180, 3 s, with sound
    Recording m_webcamRecording; // the same with a 160 × 90 camera stream
    Recording m_oddRecording;    // 319 × 179 of white, 1 s
    Recording m_wideRecording;   // 333 × 111, 1 s
};

void ComposedExportTest::initTestCase()
{
    m_desktop = installFakeDesktop();
    QVERIFY(m_root.isValid());
    m_realFfmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    m_realFfprobe = locateExecutable(QStringLiteral("ffprobe"));
    QVERIFY(!m_realFfmpeg.isEmpty() && !m_realFfprobe.isEmpty());

    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("source")));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("out")));
    m_oldTarget = m_root.filePath(QStringLiteral("out/export.mp4"));

    FixtureVideoSpec spec;
    spec.size = QSize(320, 180);
    spec.sounds = {FixtureSound{}};
    m_recording.path = makeFixtureVideo(m_root.filePath(QStringLiteral("source/recording.mp4")), spec);
    QVERIFY(probe(&m_recording));
    // The spec is reused, so this recording keeps the size and the sound of the first and gains
    // only the camera stream.
    spec.webcamSize = QSize(160, 90);
    m_webcamRecording.path = makeFixtureVideo(m_root.filePath(QStringLiteral("source/webcam.mp4")), spec);
    QVERIFY(probe(&m_webcamRecording));
    QVERIFY(m_webcamRecording.info.hasWebcam());
    // 4:4:4 keeps the odd sides.
    QVERIFY(makeRecording(QStringLiteral("odd.mp4"),
        {"-f", "lavfi", "-i", "testsrc=size=319x179:rate=30,lutrgb=r=255:g=255:b=255", "-t", "1", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv444p"},
        &m_oddRecording));
    QVERIFY(makeRecording(QStringLiteral("wide.mp4"),
        {"-f", "lavfi", "-i", "testsrc=size=333x111:rate=30", "-t", "1", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv444p"},
        &m_wideRecording));

    // One script serves both programs. It goes in last because the recordings above are made and
    // probed before init() has created a scenario folder for it to consult.
    const QString standIn = QStringLiteral("tests/video/export/stand-in-ffmpeg.sh");
    QVERIFY(!installStandInProgram(QStringLiteral("ffmpeg"), standIn).isEmpty());
    QVERIFY(!installStandInProgram(QStringLiteral("ffprobe"), standIn).isEmpty());
}

void ComposedExportTest::init()
{
    // Removes the previous folder first, and with it the modes, run notes and pids that the next
    // test must not count as its own.
    m_scenario.reset();
    m_scenario = std::make_unique<StandInScenario>(m_realFfmpeg, m_realFfprobe);
    QVERIFY(m_scenario->isReady());
    QVERIFY(writeFile(m_scenario->path(QStringLiteral("ffmpeg.stderr")), kErrors));
    // An earlier test may have replaced this file with a real export; tests that fail or cancel
    // compare against the old content.
    QVERIFY(writeFile(m_oldTarget, "the old export"));
}

bool ComposedExportTest::makeRecording(const QString& name, const QStringList& ffmpegArguments,
    Recording* recording) const
{
    // The path is set before the run because it is also the output argument: + binds tighter than
    // <<, so it ends up last, after all the options. On failure the path stays set, and the result
    // alone tells.
    recording->path = m_root.filePath(QStringLiteral("source/") + name);
    const ToolRun made =
        runTool(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + ffmpegArguments << recording->path);
    return made.exitedCleanly && probe(recording);
}

// The empty path is refused here, so initTestCase() can pass on what makeFixtureVideo() returned
// and check both steps at once. The info comes from the same kind of arguments and the parser that
// the tests later use on the finished file.
bool ComposedExportTest::probe(Recording* recording) const
{
    if (recording->path.isEmpty())
        return false;
    const ToolRun answer = runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(recording->path));
    return answer.exitedCleanly && parseVideoMediaInfo(answer.standardOutput, &recording->info, nullptr);
}

ExportRequest ComposedExportTest::composed(const Recording& recording) const
{
    ExportRequest request;
    request.source = recording.path;
    request.target = m_oldTarget;
    request.media = recording.info;
    request.segments = {{0, 1000}};
    request.cursor = oneCursorSample(recording.info.size);
    return request;
}

// Every kind but "webcam", "gif" and "tracks" yields the plain MP4 request. The webcam and tracks
// kinds clear the cursor sample, so the camera stream or the tracks alone must lead to the
// composed route.
ExportRequest ComposedExportTest::requestOfKind(const QString& kind) const
{
    if (kind == QLatin1String("webcam")) {
        ExportRequest request = composed(m_webcamRecording);
        request.cursor = VideoCursorTrack();
        return request;
    }
    ExportRequest request = composed(m_recording);
    if (kind == QLatin1String("gif")) {
        request.target = m_root.filePath(QStringLiteral("out/export.gif"));
        // From 0 to 1000 ms, with a long edge of at most 640, at 10 frames per second and looping.
        request.gif = VideoGifOptions{0, 1000, 640, 10, true};
    } else if (kind == QLatin1String("tracks")) {
        request.cursor = VideoCursorTrack();
        request.tracks = {MediaTrack{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true,
                              {sourceClip(QStringLiteral("main"), 0, 1000)}},
            MediaTrack{QStringLiteral("audio-0"), QStringLiteral("Ton"), MediaTrackAudio, true,
                {sourceClip(QStringLiteral("sound"), 0, 1000)}}};
    }
    return request;
}

// Polls for up to 30 s of real time, and the wait between the looks runs the event loop, so the
// job's signals still arrive. The started note may be there before the pid can be read; the pid is
// then 0, the pipe cannot be opened and the next round tries again.
bool ComposedExportTest::encoderBlocked() const
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        if (m_scenario->started(QStringLiteral("encoder"))) {
            const auto [waiting, capacity] = standardInputPipe(m_scenario->pidOf(QStringLiteral("encoder")));
            // Only a pipe filled to its capacity proves that the writer is stuck; a partly filled
            // one may just be between two writes.
            if (waiting > 0 && waiting == capacity)
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

void ComposedExportTest::composesAnMp4WithSound()
{
    ExportRequest request = composed(m_recording);
    request.segments = {{0, 1000}, {1500, 2500}};
    request.presentation.background.enabled = true;
    request.presentation.background.padding = 24;
    VideoZoom zoom;
    zoom.id = QStringLiteral("zoom");
    zoom.inMs = 200;
    zoom.outMs = 1600;
    zoom.scale = 2;
    request.presentation.zooms = {zoom};

    VideoExportJob job;
    // The spies are connected before the start, so the first progress value, 0, is among those
    // checked below.
    Signals spies(job);
    QVERIFY(startExport(job, request));
    QVERIFY(spies.completed.wait(90000));
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(spies.completed.at(0).at(0).toString(), m_oldTarget);

    const QList<int> percentages = spies.percentages();
    QVERIFY2(percentages.size() >= 5, qPrintable(QString::number(percentages.size())));
    QCOMPARE(percentages.first(), 0);
    QVERIFY(std::is_sorted(percentages.cbegin(), percentages.cend()));
    // The last but one value is fixed: 100 may come only after the mux has ended at 96, so the
    // check of the finished file lies between the two.
    QCOMPARE(percentages.at(percentages.size() - 2), 96); // the sound mux's end
    QCOMPARE(percentages.last(), 100);

    // The encoder, a decoder per segment and the sound mux; then the check.
    QCOMPARE(m_scenario->runs(QStringLiteral("ffmpeg")), 4);
    // Read before this test runs ffprobe itself further down, so the count covers the job alone.
    QCOMPARE(m_scenario->runs(QStringLiteral("ffprobe")), 1);
    const QList<QStringList> decoders = m_scenario->runArguments(QStringLiteral("decoder"));
    QCOMPARE(decoders.size(), 2);
    for (const QStringList& decoder : decoders) {
        // ffmpeg applies options to the input that follows them, so the whitelists must stand
        // before -i. The check for more than 4 keeps the slice of four arguments inside the list
        // and leaves room for something ahead of it.
        const qsizetype input = decoder.indexOf(QStringLiteral("-i"));
        QVERIFY(input > 4);
        QCOMPARE(decoder.at(input + 1), m_recording.path);
        QCOMPARE(decoder.mid(input - 4, 4),
            (QStringList{"-protocol_whitelist", "file", "-format_whitelist",
                "mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus"}));
    }
    // The second segment, 1500 to 2500 ms, becomes frames 45 to 75 at 30 frames per second. The
    // end frame is exclusive in trim, which leaves 30 frames, and setpts lets them start at zero
    // again.
    QVERIFY(decoders.at(1).contains(QStringLiteral(
        "fps=fps=30.000000000:start_time=0:round=near,trim=start_frame=45:end_frame=75,setpts=PTS-STARTPTS,"
        "scale=320:180")));
    // Asking with value(0) yields an empty list when no mux ran, so the checks below fail instead
    // of reading past the end.
    const QStringList mux = m_scenario->runArguments(QStringLiteral("mux")).value(0);
    QVERIFY(indexAfter(mux, QStringLiteral("-f"), QStringLiteral("mp4")) >= 0);
    // The sound is cut to the frames of each segment: 0..1 s and 1.5..2.5 s.
    const qsizetype graph = mux.indexOf(QStringLiteral("-filter_complex"));
    QVERIFY(graph > 0);
    // The padding followed by a second trim gives the segment exactly one second of sound even if
    // the source's sound ends early; otherwise the concatenation would shift against the picture.
    QVERIFY2(mux.at(graph + 1).contains(QStringLiteral(
                 "[1:a:0]atrim=start=1.500000000:duration=1.000000000,asetpts=PTS-STARTPTS,"
                 "apad=whole_dur=1.000000000,atrim=duration=1.000000000[a1];[a0][a1]concat=n=2:v=0:a=1[aout]")),
        qPrintable(mux.at(graph + 1)));

    const ToolRun answer = runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(m_oldTarget));
    VideoMediaInfo result;
    QString error;
    QVERIFY2(parseVideoMediaInfo(answer.standardOutput, &result, &error), qPrintable(error));
    QVERIFY(result.hasAudio);
    // The background's padding makes the canvas larger than the recording, and both sides must
    // still come out even.
    QVERIFY(result.size.width() > 320 && result.size.height() > 180);
    QVERIFY(result.size.width() % 2 == 0 && result.size.height() % 2 == 0);
    QVERIFY2(qAbs(result.durationMs - 2000) <= mp4DurationToleranceMs(30, 2),
        qPrintable(QString::number(result.durationMs)));
    QVERIFY(workFolders(targetFolder()).isEmpty());
}

// The recording is 319 × 179 and the file 320 × 180, so only column 319 and row 179 are padding. A
// white picture makes the added black stand out.
void ComposedExportTest::padsAnOddCanvasWithBlack()
{
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, composed(m_oddRecording)));
    QVERIFY(spies.completed.wait(60000));

    const QString still = m_root.filePath(QStringLiteral("out/still.png"));
    const ToolRun decoded = runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-i", m_oldTarget, "-frames:v", "1", "-f", "image2", "-c:v", "png", still});
    QVERIFY2(decoded.exitedCleanly, decoded.standardError.constData());
    const QImage frame(still);
    QCOMPARE(frame.size(), QSize(320, 180));
    QVERIFY(QFile::remove(still));
    for (const QPoint& padding : {QPoint(319, 20), QPoint(319, 170), QPoint(200, 179), QPoint(319, 179)})
        QVERIFY2(qGray(frame.pixel(padding)) < 60, qPrintable(QStringLiteral("%1,%2").arg(padding.x()).arg(padding.y())));
    // These points keep a distance of about three pixels from the padding, where compression may
    // blur the edge; the wide gap between the limits 60 and 200 allows for the rest.
    for (const QPoint& picture : {QPoint(316, 20), QPoint(200, 176), QPoint(160, 90)})
        QVERIFY2(qGray(frame.pixel(picture)) > 200, qPrintable(QStringLiteral("%1,%2").arg(picture.x()).arg(picture.y())));
}

void ComposedExportTest::mixesMediaTracksAndTheWebcamFirst()
{
    ExportRequest request = composed(m_webcamRecording);
    request.cursor = VideoCursorTrack();
    request.segments = {{0, 2000}};
    // The camera clip names stream 1 of the recording, the other two stream 0. The cursor is
    // cleared above, so the route does not depend on it.
    request.tracks = {MediaTrack{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true,
                          {sourceClip(QStringLiteral("main"), 0, 2000)}},
        MediaTrack{QStringLiteral("webcam"), QStringLiteral("Webcam"), MediaTrackVideo, true,
            {sourceClip(QStringLiteral("camera"), 1, 2000)}},
        MediaTrack{QStringLiteral("audio-0"), QStringLiteral("Ton"), MediaTrackAudio, true,
            {sourceClip(QStringLiteral("sound"), 0, 2000)}}};

    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request));
    QVERIFY(spies.completed.wait(90000));
    QCOMPARE(spies.outcomes(), 1);
    const QList<int> percentages = spies.percentages();
    QVERIFY(std::is_sorted(percentages.cbegin(), percentages.cend()));
    QVERIFY(std::any_of(percentages.cbegin(), percentages.cend(), [](int v) { return v > 40 && v < 100; }));
    QCOMPARE(percentages.last(), 100);

    // The mix, the encoder, the picture and camera decoders, the sound mux.
    QCOMPARE(m_scenario->runs(QStringLiteral("ffmpeg")), 5);
    const QStringList mix = m_scenario->runArguments(QStringLiteral("mix")).value(0);
    // The mix gets its filters from a file beside tracks.mkv instead of an argument, unlike the
    // mux, whose graph is read from -filter_complex in composesAnMp4WithSound().
    QVERIFY(!mix.contains(QStringLiteral("-filter_complex")));
    const qsizetype script = mix.indexOf(QStringLiteral("-filter_complex_script"));
    QVERIFY(script >= 0);
    QVERIFY(mix.at(script + 1).endsWith(QStringLiteral("/tracks.mkv.filters")));
    const QString mixPath = mix.last();
    QVERIFY(mixPath.endsWith(QStringLiteral("/tracks.mkv")));
    const QByteArray graph = contentsOf(m_scenario->path(QStringLiteral("ffmpeg.filters")));
    QVERIFY2(graph.contains("amix=inputs=2:duration=longest:normalize=0,atrim=duration=2.000[audio]"),
        graph.constData());
    QVERIFY(graph.contains("[0:v:1]fps=30"));

    // Both decoders and the mux read the mix: the camera as its stream 1.
    const QStringList decoder = m_scenario->runArguments(QStringLiteral("decoder")).value(0);
    const QStringList camera = m_scenario->runArguments(QStringLiteral("webcam")).value(0);
    const QStringList mux = m_scenario->runArguments(QStringLiteral("mux")).value(0);
    // The mix is the job's own file, so each reader names its format outright, directly before the
    // input it applies to.
    for (const QStringList& reader : {decoder, camera, mux}) {
        const qsizetype input = indexAfter(reader, QStringLiteral("-i"), mixPath);
        QVERIFY2(input >= 2, qPrintable(reader.join(QLatin1Char(' '))));
        QCOMPARE(reader.mid(input - 2, 2), (QStringList{"-f", "matroska"}));
    }
    QVERIFY(indexAfter(decoder, QStringLiteral("-map"), QStringLiteral("0:v:0")) >= 0);
    QVERIFY(indexAfter(camera, QStringLiteral("-map"), QStringLiteral("0:1")) >= 0);
    QVERIFY(mux.contains(QStringLiteral("[aout]")));

    const ToolRun answer = runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(m_oldTarget));
    VideoMediaInfo result;
    QVERIFY(parseVideoMediaInfo(answer.standardOutput, &result, nullptr));
    QVERIFY(result.hasAudio);
    QCOMPARE(result.size, QSize(320, 180));
}

void ComposedExportTest::encodesAGif_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<VideoGifOptions>("gif");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("packets");

    // The doubled percent sign is for addRow(), which formats its text like printf; the folder is
    // really called a%dz. ffmpeg's image2 muxer takes %d for a frame number, so a picture written
    // below such a folder needs care. Two seconds at 15 fps make 30 packets, and the long edge of
    // 640 does not enlarge 320 × 180.
    QTest::addRow("0..2000 ms at 15 fps into a folder a%%dz")
        << QStringLiteral("a%dz") << VideoGifOptions{0, 2000, 640, 15, true} << QSize(320, 180) << 30;
    // A long edge of 100 scales 333 × 111 to 100 × 33.3, expected as 33, an odd height that a GIF
    // may have. One second at 10 fps makes 10 packets.
    QTest::addRow("333 × 111 at long edge 100, played once")
        << QStringLiteral("wide") << VideoGifOptions{0, 1000, 100, 10, false} << QSize(100, 33) << 10;
}

void ComposedExportTest::encodesAGif()
{
    QFETCH(QString, kind);
    QFETCH(VideoGifOptions, gif);
    QFETCH(QSize, size);
    QFETCH(int, packets);

    const bool wide = kind == QLatin1String("wide");
    ExportRequest request = composed(wide ? m_wideRecording : m_recording);
    const QString folder = m_root.filePath(kind);
    QVERIFY(QDir().mkpath(folder));
    request.target = folder + QStringLiteral("/export.gif");
    // The first row's segment is longer than its GIF range, 3000 against 2000 ms, so the packet
    // count also shows that the range is respected.
    request.segments = {{0, wide ? 1000 : 3000}};
    request.gif = gif;

    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request));
    QVERIFY(spies.completed.wait(90000));
    QCOMPARE(spies.outcomes(), 1);
    const QList<int> percentages = spies.percentages();
    QVERIFY(std::is_sorted(percentages.cbegin(), percentages.cend()));
    QCOMPARE(percentages.at(percentages.size() - 2), 97); // the GIF pass's end
    QCOMPARE(percentages.last(), 100);
    QCOMPARE(m_scenario->runs(QStringLiteral("ffmpeg")), 4); // encoder, decoder, palette, GIF
    // Hidden entries are listed as well, so a leftover working folder, whose name starts with a
    // dot, would fail this.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("export.gif")});

    const ToolRun answer = runTool(QStringLiteral("ffprobe"), gifProbeArguments(request.target));
    QVERIFY2(answer.exitedCleanly, answer.standardError.constData());
    const QJsonObject root = QJsonDocument::fromJson(answer.standardOutput).object();
    const QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    QCOMPARE(streams.size(), 1);
    const QJsonObject stream = streams.at(0).toObject();
    QCOMPARE(stream.value(QLatin1String("codec_name")).toString(), QStringLiteral("gif"));
    QCOMPARE(stream.value(QLatin1String("nb_read_packets")).toString(), QString::number(packets));
    QCOMPARE(QSize(stream.value(QLatin1String("width")).toInt(), stream.value(QLatin1String("height")).toInt()), size);
    const double seconds = root.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble();
    // GIF delays are whole hundredths of a second, so a frame at 15 fps cannot last exactly 66.7
    // ms. The tolerance is two such units.
    QVERIFY2(qAbs(seconds * 1000 - double(gif.endMs - gif.startMs)) <= 20, qPrintable(QString::number(seconds)));
}

void ComposedExportTest::workerFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("message");

    QTest::addRow("a decoder that stops after 10 frames")
        << QStringLiteral("mp4") << QStringLiteral("decoder") << QByteArray("bytes")
        << QStringLiteral("Die Videoquelle lieferte nicht alle erwarteten Bilder.\n") + kErrorText;
    // This decoder delivers all its frames first, so counting them reveals nothing and the failure
    // has to come from its exit. The expected message carries no error output.
    QTest::addRow("a decoder that crashes after its frames")
        << QStringLiteral("mp4") << QStringLiteral("decoder") << QByteArray("crash-after")
        << QStringLiteral("Die Videodekodierung ist fehlgeschlagen.\n");
    QTest::addRow("a camera decoder that stops after 10 frames")
        << QStringLiteral("webcam") << QStringLiteral("webcam") << QByteArray("bytes")
        << QStringLiteral("Die Webcamspur lieferte nicht alle erwarteten Bilder.\n") + kErrorText;
    QTest::addRow("an encoder that exits")
        << QStringLiteral("mp4") << QStringLiteral("encoder") << QByteArray("fail")
        << QStringLiteral("Das Videobild konnte nicht kodiert werden.\n") + kErrorText;
    QTest::addRow("a sound mux that fails")
        << QStringLiteral("mp4") << QStringLiteral("mux") << QByteArray("fail")
        << QStringLiteral("Der Videoton konnte nicht abgeschlossen werden.\n") + kErrorText;
    // This message puts the error output on the same line after a colon, so its final newline is
    // expected to be trimmed.
    QTest::addRow("a track mix that fails")
        << QStringLiteral("tracks") << QStringLiteral("mix") << QByteArray("fail")
        << QStringLiteral("Die Medienspuren konnten nicht verarbeitet werden: ") + kErrorText.trimmed();
    QTest::addRow("a palette pass that fails")
        << QStringLiteral("gif") << QStringLiteral("palette") << QByteArray("fail")
        << QStringLiteral("Die GIF-Farbpalette konnte nicht erstellt werden.\n") + kErrorText;
    QTest::addRow("a GIF pass that fails")
        << QStringLiteral("gif") << QStringLiteral("gif") << QByteArray("fail")
        << QStringLiteral("Das GIF konnte nicht kodiert werden.\n") + kErrorText;
}

void ComposedExportTest::workerFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QByteArray, mode);
    QFETCH(QString, message);

    QVERIFY(m_scenario->actAs(role, mode));
    // Ten frames of the decoder that delivers them.
    const qint64 frameBytes = role == QLatin1String("webcam") ? 160 * 90 * 4 : 320 * 180 * 4;
    QVERIFY(writeFile(m_scenario->path(QStringLiteral("ffmpeg.%1.bytes").arg(role)), QByteArray::number(10 * frameBytes)));
    const ExportRequest request = requestOfKind(kind);
    // For the GIF kind no such file exists, and contentsOf() gives "<unreadable>" both times; the
    // comparison at the end then proves that the failed export left no file behind.
    const QByteArray oldTarget = contentsOf(request.target);

    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request));
    QVERIFY(spies.failed.wait(60000));
    QCOMPARE(spies.failure(), message);
    QCOMPARE(spies.outcomes(), 1);
    QVERIFY(!job.isRunning());
    QVERIFY(m_scenario->started(role));
    // The finished file is checked with ffprobe only after all the ffmpeg steps, so a failed step
    // must not get that far.
    QCOMPARE(m_scenario->runs(QStringLiteral("ffprobe")), 0);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    QCOMPARE(contentsOf(request.target), oldTarget);
    QVERIFY(allEnded(m_scenario->pids(QStringLiteral("ffmpeg"))));
}

void ComposedExportTest::emptyMixListStartsNothing()
{
    ExportRequest request = requestOfKind(QStringLiteral("tracks"));
    // The last track is the sound, and its clip now points to a file that was not made. The job
    // must fail while preparing the mix, with another message than a mix that ran and failed.
    request.tracks.last().clips.first().path = m_root.filePath(QStringLiteral("source/missing.wav"));
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request));
    QVERIFY(spies.failed.wait(20000));
    QCOMPARE(spies.failure(),
        QStringLiteral("Die Medienspuren konnten nicht vorbereitet werden. Bitte Quelldateien und Speicherplatz "
                       "prüfen."));
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(m_scenario->runs(QStringLiteral("ffmpeg")), 0);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
}

void ComposedExportTest::silentDecoderTimesOut()
{
    QVERIFY(m_scenario->actAs(QStringLiteral("decoder"), "silent"));
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, composed(m_recording)));
    QTRY_VERIFY_WITH_TIMEOUT(m_scenario->started(QStringLiteral("decoder")), 30000);
    // Two minutes pass on the desktop's clock, however often it takes until
    // the worker waits for the first frame.
    QElapsedTimer waited;
    waited.start();
    // The bound of 30 s counts real time, while the limit under test passes on the fake clock. The
    // short wait gives the worker real time to notice and lets its signal arrive.
    while (spies.outcomes() == 0 && waited.elapsed() < 30000) {
        m_desktop->advanceClock(kWorkerInactivityLimitMs);
        QTest::qWait(20);
    }
    QCOMPARE(spies.failure(), QStringLiteral("Die Videoquelle lieferte nicht alle erwarteten Bilder.\n") + kErrorText);
    QCOMPARE(spies.outcomes(), 1);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    QVERIFY(allEnded(m_scenario->pids(QStringLiteral("ffmpeg"))));
}

void ComposedExportTest::cancelWhileTheEncoderWaits()
{
    QVERIFY(m_scenario->actAs(QStringLiteral("encoder"), "silent"));
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, composed(m_recording)));
    QVERIFY(encoderBlocked());

    QElapsedTimer ending;
    ending.start();
    job.cancel();
    // Checked without running the event loop, so cancel() itself must emit the signal and end the
    // running state, even though the worker is still winding up.
    QCOMPARE(spies.cancelled.size(), 1);
    QVERIFY(!job.isRunning());
    // The worker notices within a wait slice, kills its children and ends;
    // then the working folder goes.
    QTRY_VERIFY_WITH_TIMEOUT(workFolders(targetFolder()).isEmpty(), 5000);
    // The 5000 ms above only bound the polling; the real demand is that the worker, stuck in a
    // write to a full pipe, is gone within 250 ms.
    QVERIFY2(ending.elapsed() < 250, qPrintable(QString::number(ending.elapsed())));
    QVERIFY(allEnded(m_scenario->pids(QStringLiteral("ffmpeg"))));
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(spies.percentages(), QList<int>{0});
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));

    // The job takes the next request.
    QVERIFY(m_scenario->actAs(QStringLiteral("encoder"), "real"));
    // The same job object is used again, so nothing of the cancelled run may remain in it.
    QVERIFY(startExport(job, composed(m_recording)));
    QVERIFY(spies.completed.wait(60000));
}

void ComposedExportTest::progressAfterCancelIsDropped()
{
    VideoExportJob job;
    Signals spies(job);
    qsizetype valuesAtCancel = -1;
    connect(&job, &VideoExportJob::progress, this, [&](int percent) {
        if (percent > 0 && valuesAtCancel < 0) {
            job.cancel();
            // The spy was connected before this handler and Qt calls direct connections in that
            // order, so the value that triggered the cancel is already counted.
            valuesAtCancel = spies.progress.size();
        }
    });
    ExportRequest request = composed(m_recording);
    // The whole 3 s give 90 frames instead of 30, so plenty of work is left when the first value
    // above zero cancels.
    request.segments = {{0, 3000}};
    QVERIFY(startExport(job, request));
    QTRY_VERIFY_WITH_TIMEOUT(valuesAtCancel > 0, 60000);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    // Progress the worker had already queued would be delivered during this wait and raise the
    // count.
    QTest::qWait(100);
    QCOMPARE(spies.progress.size(), valuesAtCancel);
    QCOMPARE(spies.cancelled.size(), 1);
    QCOMPARE(spies.outcomes(), 1);
}

void ComposedExportTest::destroyingARunningJob()
{
    QVERIFY(m_scenario->actAs(QStringLiteral("encoder"), "silent"));
    auto job = std::make_unique<VideoExportJob>();
    Signals spies(*job);
    QVERIFY(startExport(*job, composed(m_recording)));
    QVERIFY(encoderBlocked());
    job.reset();
    // No retry here, unlike after cancel(): the destructor must return only once the worker has
    // ended, its children are reaped and the folder is removed.
    QVERIFY(workFolders(targetFolder()).isEmpty());
    QVERIFY(allEnded(m_scenario->pids(QStringLiteral("ffmpeg"))));
    QTest::qWait(50);
    // The spies outlive the job and keep what they recorded. After the wait has let queued events
    // through, neither a failure nor a cancellation may have been reported.
    QCOMPARE(spies.outcomes(), 0);
    QCOMPARE(spies.percentages(), QList<int>{0});
}

ORVANTHELIX_TEST_MAIN(ComposedExportTest)
#include "tst_composed_export.moc"
