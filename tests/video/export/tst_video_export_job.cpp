#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "ExportJobHarness.h"
#include "ProbeAnswers.h"
#include "video/recording/FfmpegRun.h"

#include "video/export/VideoExportJob.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A qint64, because QCOMPARE wants both sides of one type and the file sizes compared with it are
// qint64.
constexpr qint64 kMiB = 1024 * 1024;

const QString kRequestRefused = QStringLiteral(
    "Exportziel oder Video ist ungültig. Das Original kann nicht überschrieben werden; FFmpeg und ffprobe werden "
    "benötigt.");
const QString kInvalidCuts = QStringLiteral("Die Schnittbereiche sind ungültig.");
const QString kInvalidGif = QStringLiteral("Der GIF-Zeitbereich oder die GIF-Exportoptionen sind ungültig.");
const QString kStalled = QStringLiteral("Die Videoverarbeitung antwortet nicht mehr.");
// This text and the next are beginnings that the job completes with details. Where there are none,
// the message is exactly this, including the space or line break at its end.
const QString kCheckFailed = QStringLiteral("Die exportierte Datei hat die Video-/Tonprüfung nicht bestanden. ");
const QString kExportFailed = QStringLiteral("Der Videoexport ist fehlgeschlagen.\n");

VideoMediaInfo mediaOf(QSize size, bool audio)
{
    VideoMediaInfo media;
    media.durationMs = 2000;
    media.fps = 30;
    media.size = size;
    media.hasAudio = audio;
    return media;
}

// The times count on the composed video, after the cuts, not on the source.
VideoOverlay textOverlay(qint64 inMs, qint64 outMs)
{
    VideoOverlay overlay;
    overlay.annotation.id = QStringLiteral("text");
    overlay.annotation.kind = AnnotationText;
    overlay.annotation.bounds = QRectF(40, 30, 260, 80);
    overlay.annotation.text = QStringLiteral("Überschrift");
    overlay.annotation.fontSize = 40;
    overlay.inMs = inMs;
    overlay.outMs = outMs;
    return overlay;
}

// Every entry below folder with its size: what a refused request must leave as it was.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    // Hidden entries are listed because the job's working folder starts with a dot, and system
    // entries so that special files and dangling links count too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // The iterator promises no order, and two listings are compared as whole lists.
    entries.sort();
    return entries;
}

// The size of a file below folder that this process holds open and that lies
// outside the job's working folder: the save file the copy writes (Qt may make
// it unnamed). -1 when there is none.
qint64 pendingSaveFileSize(const QString& folder)
{
    // On Linux each entry here is a link to a file this process has open. That also finds a save
    // file without a name, which no folder listing would show.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(descriptors.filePath(name));
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        // The descriptor used for listing the folder is closed again by now, so its link can no
        // longer be read and is passed over. readlink() adds no terminating zero; length alone
        // marks the end of the path.
        if (length <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, length));
        struct stat info {};
        // The slash after folder keeps a neighbour such as "out2" from matching "out". stat() goes
        // through the descriptor's link to the open file itself, so it gives the size even when
        // the file has no name.
        if (path.startsWith(folder + QLatin1Char('/')) && !path.contains(QStringLiteral("/.orvanthelix-video-"))
            && ::stat(link.constData(), &info) == 0 && S_ISREG(info.st_mode))
            return info.st_size;
    }
    return -1;
}

// One turn of the event loop; a wake-up timer keeps a quiet loop from waiting forever.
void oneTurn()
{
    QTimer wake;
    wake.start(20);
    // One processEvents() call rather than a timed wait, so that the chunk tests can look at the
    // save file between two turns.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// PATH for as long as it lives: folder alone, or folder before the system's
// tools (which the stand-in scripts need).
class SearchPath {
public:
    enum Tools { FolderOnly, WithSystemTools };
    SearchPath(const QString& folder, Tools tools)
        : m_previous(qgetenv("PATH"))
    {
        // The folder comes first, so its ffmpeg and ffprobe win over installed ones of the same
        // name.
        qputenv("PATH", QFile::encodeName(folder) + (tools == WithSystemTools ? ":/usr/bin:/bin" : ""));
    }
    ~SearchPath() { qputenv("PATH", m_previous); }
    // A copy would put PATH back a second time, possibly while the first object is still meant to
    // hold it.
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

private:
    QByteArray m_previous;
};

} // namespace

class VideoExportJobTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void refusals_data();
    void refusals();
    void secondStartWhileBusy();
    void idleCancelEmitsNothing();

    void exportsWithTheFilterGraph();

    void encodingAndCheckFailures_data();
    void encodingAndCheckFailures();
    void unstartableProgram_data();
    void unstartableProgram();
    void watchdog_data();
    void watchdog();
    void cancelWhileRunning_data();
    void cancelWhileRunning();
    void destroyingARunningJob();

    void copiesOneChunkPerTurn();
    void cancelBetweenChunksKeepsTheTarget();
    void writeFailureKeepsTheTarget();

private:
    ExportRequest request() const;
    // The old target's folder: a stand-in export of request() writes there.
    QString targetFolder() const { return m_root.filePath(QStringLiteral("out")); }
    // The scenario's files work in both directions: a test writes settings such as "ffmpeg.bytes"
    // and reads logs such as "ffmpeg.arguments".
    QString scenario(const QString& name) const { return m_scenario->path(name); }
    // A failing QVERIFY leaves only this helper. The test is marked as failed, but the caller's
    // next lines still run.
    void act(const QString& program, const QByteArray& mode) const { QVERIFY(m_scenario->act(program, mode)); }
    int runs(const QString& program) const { return m_scenario->runs(program); }
    // The stand-in ffmpeg writes bytes zero bytes, ffprobe answers as an MP4 of request().
    void encodeAndPass(qint64 bytes) const;

    QTemporaryDir m_root;
    // Folders of programs for SearchPath, kept apart from m_root, whose tree refusals() compares
    // before and after.
    QTemporaryDir m_tools;
    std::unique_ptr<StandInScenario> m_scenario;
    QString m_realFfmpeg;
    QString m_realFfprobe;
    QString m_source;
    QString m_oldTarget;
    QString m_recording;
    VideoMediaInfo m_recordingInfo;
};

void VideoExportJobTest::initTestCase()
{
    QVERIFY(m_root.isValid() && m_tools.isValid());
    m_realFfmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    m_realFfprobe = locateExecutable(QStringLiteral("ffprobe"));
    QVERIFY(!m_realFfmpeg.isEmpty() && !m_realFfprobe.isEmpty());

    // A recording of 3 s with sound, made by the real ffmpeg.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("source")));
    m_recording = m_root.filePath(QStringLiteral("source/recording.mp4"));
    const test::ToolRun made = test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=30", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000", "-t", "3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest", m_recording});
    QVERIFY2(made.exitedCleanly, made.standardError.constData());
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(m_recording));
    QString error;
    // The recording is described by the parser the application offers for ffprobe answers, so the
    // export test works with measured values rather than assumed ones.
    QVERIFY2(parseVideoMediaInfo(probe.standardOutput, &m_recordingInfo, &error), qPrintable(error));

    // The stand-ins never read their source: any file serves.
    m_source = m_root.filePath(QStringLiteral("source/stand-in.mp4"));
    QVERIFY(writeFile(m_source, "no video"));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("out")));
    m_oldTarget = m_root.filePath(QStringLiteral("out/export.mp4"));
    QVERIFY(writeFile(m_oldTarget, "the old export"));
    // A second path to the source, for the row that must see through a link when it compares
    // source and target.
    QVERIFY(QFile::link(m_source, m_root.filePath(QStringLiteral("out/link.mp4"))));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("locked")));
    // Readable and enterable but not writable, so that no export file can be created inside.
    QVERIFY(QFile::setPermissions(m_root.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner));

    // The stand-ins come first on PATH; a folder holding ffmpeg alone; and
    // programs that cannot be started.
    const QString standIn = QStringLiteral("tests/video/export/stand-in-ffmpeg.sh");
    QVERIFY(!test::installStandInProgram(QStringLiteral("ffmpeg"), standIn).isEmpty());
    QVERIFY(!test::installStandInProgram(QStringLiteral("ffprobe"), standIn).isEmpty());
    QVERIFY(QDir(m_tools.path()).mkpath(QStringLiteral("ffmpeg-only")));
    QVERIFY(QFile::copy(
        locateExecutable(QStringLiteral("ffmpeg")), m_tools.filePath(QStringLiteral("ffmpeg-only/ffmpeg"))));
    // Builds two folders: broken-ffmpeg holds a broken ffmpeg beside a working ffprobe,
    // broken-ffprobe the reverse.
    for (const char* broken : {"ffmpeg", "ffprobe"}) {
        const QString folder = m_tools.filePath(QStringLiteral("broken-%1").arg(QLatin1String(broken)));
        QVERIFY(QDir().mkpath(folder));
        for (const char* program : {"ffmpeg", "ffprobe"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(program);
            // The broken script names an interpreter that does not exist. It is found and is
            // executable, yet starting it fails, which is a different case from a missing program.
            if (qstrcmp(program, broken) == 0)
                QVERIFY(writeFile(path, "#!/nonexistent/interpreter\n"));
            else
                QVERIFY(QFile::copy(locateExecutable(QLatin1String(program)), path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        }
    }
}

void VideoExportJobTest::init()
{
    // Ends the old scenario before the next one is built; a plain assignment would construct the
    // new one while the old still exists.
    m_scenario.reset();
    m_scenario = std::make_unique<StandInScenario>(m_realFfmpeg, m_realFfprobe);
    QVERIFY(m_scenario->isReady());
    // A successful export replaces this file, so it is written anew for every test.
    QVERIFY(writeFile(m_oldTarget, "the old export"));
}

void VideoExportJobTest::cleanupTestCase()
{
    // Gives the folder its write permission back before m_root's destructor removes the tree,
    // since without it nothing inside could be deleted.
    QFile::setPermissions(
        m_root.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A request the job accepts, with segments and options left at their defaults. Tests change single
// fields, so a refusal can be traced to that change. The target already exists, which is allowed.
ExportRequest VideoExportJobTest::request() const
{
    ExportRequest request;
    request.source = m_source;
    request.target = m_oldTarget;
    request.media = mediaOf(QSize(640, 360), true);
    return request;
}

void VideoExportJobTest::encodeAndPass(qint64 bytes) const
{
    act(QStringLiteral("ffmpeg"), "write");
    QVERIFY(writeFile(scenario(QStringLiteral("ffmpeg.bytes")), QByteArray::number(bytes)));
    act(QStringLiteral("ffprobe"), "answer");
    QVERIFY(writeFile(scenario(QStringLiteral("ffprobe.answer")), test::mp4ProbeAnswer(QSize(640, 360), 1.0, true)));
}

void VideoExportJobTest::refusals_data()
{
    QTest::addColumn<ExportRequest>("request");
    QTest::addColumn<bool>("withoutFfprobe");
    QTest::addColumn<QString>("message");

    const auto add = [](const char* name, const ExportRequest& request, const QString& message,
                         bool withoutFfprobe = false) {
        // addRow() takes a printf format, so the name goes in as an argument.
        QTest::addRow("%s", name) << request << withoutFfprobe << message;
    };
    const ExportRequest base = request();

    ExportRequest r = base;
    r.source = m_root.filePath(QStringLiteral("source/missing.mp4"));
    add("no source", r, kRequestRefused);
    r = base;
    r.target = QStringLiteral("  ");
    add("a blank target", r, kRequestRefused);
    r = base;
    r.segments.clear();
    add("no segments", r, kRequestRefused);
    r = base;
    r.segments.clear();
    // The segments are in order, do not overlap and end at 128 * 15 + 10 = 1930 ms, inside the
    // source of 2000 ms. Their number is all that is wrong.
    for (int i = 0; i < 129; ++i)
        r.segments.append({i * 15, i * 15 + 10});
    add("129 segments", r, kRequestRefused);
    r = base;
    r.target = m_root.filePath(QStringLiteral("missing/export.mp4"));
    add("no target folder", r, kRequestRefused);
    r = base;
    r.media.durationMs = 0;
    add("duration 0", r, kRequestRefused);
    r = base;
    r.media.fps = 241;
    add("fps 241", r, kRequestRefused);
    r = base;
    r.media.size = QSize(16385, 360);
    add("media 16385 wide", r, kRequestRefused);
    r = base;
    r.media.webcamStreamIndex = 1;
    r.media.webcamVideoOrdinal = 1;
    add("a webcam index without a usable webcam", r, kRequestRefused);
    r = base;
    r.target = m_source;
    add("the target is the source", r, kRequestRefused);
    r = base;
    r.target = m_root.filePath(QStringLiteral("out/link.mp4"));
    add("the target links to the source", r, kRequestRefused);
    // The request itself is fine here; the flag makes refusals() hide ffprobe from the search
    // path.
    add("no ffprobe", base, kRequestRefused, true);

    r = base;
    // The second segment starts 100 ms before the first ends. Segments that merely touch are
    // accepted, as secondStartWhileBusy() shows.
    r.segments = {{0, 1000}, {900, 1500}};
    add("overlapping segments", r, kInvalidCuts);
    r = base;
    // One millisecond past the 2000 ms that mediaOf() gives the source.
    r.segments = {{1000, 2001}};
    add("a segment past the source", r, kInvalidCuts);
    r = base;
    r.segments = {{500, 500}};
    add("an empty segment", r, kInvalidCuts);
    const MediaClip sourceClip{QStringLiteral("clip"), QString(), 0, 0, 0, 1500, 1.0, QString()};
    r = base;
    r.tracks = {MediaTrack{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true, {sourceClip}}};
    add("media tracks longer than their segment", r, kInvalidCuts);
    // This and the following track rows build on the row before instead of starting from base, so
    // their order matters.
    r.segments = {{0, 1500}, {1500, 2000}};
    add("media tracks with two segments", r, kInvalidCuts);
    MediaClip tooLong = sourceClip;
    tooLong.outMs = 2500;
    r.tracks.first().clips = {tooLong};
    // The segment grows with the clip, so the two lengths agree and what remains is a clip end of
    // 2500 ms in a recording of 2000 ms.
    r.segments = {{0, 2500}};
    add("a recording clip past the recording", r, kInvalidCuts);
    MediaClip readsTarget = sourceClip;
    readsTarget.path = m_oldTarget;
    r.tracks.first().clips = {readsTarget};
    // Clip and segment both last 1500 ms again, which leaves the clip's path, equal to the target,
    // as the reason for the refusal.
    r.segments = {{0, 1500}};
    add("a clip that reads the target",
        r, QStringLiteral("Eine Quelldatei kann nicht überschrieben werden."));

    r = base;
    r.options.quality = 5;
    add("quality 5", r, QStringLiteral("Die Exportoptionen sind ungültig."));

    r = base;
    r.overlays = {textOverlay(500, 1500)};
    QString overlayMessage;
    // The expected message is taken from the validator itself. The overlay ends at 1500 ms, past a
    // composed length of 1000 ms though still within the 2000 ms source.
    QVERIFY(!validateVideoOverlays(r.overlays, 1000, &overlayMessage));
    add("an overlay past the end", r, overlayMessage);

    r = base;
    r.cursor.sourceSize = QSize(320, 180);
    r.cursor.samples = {VideoCursorSample{0, QPointF(10, 10), QImage(), QPoint(), true}};
    // Makes sure the cursor data is valid in itself, so that only its 320 × 180 against the
    // video's 640 × 360 can cause the refusal.
    QVERIFY(r.cursor.isValid());
    add("cursor samples of another size", r, QStringLiteral("Die Cursordaten passen nicht zum Video."));

    // Root may write regardless of folder permissions, so the row would not be refused there and
    // is left out.
    if (::geteuid() != 0) {
        r = base;
        r.target = m_root.filePath(QStringLiteral("locked/export.mp4"));
        add("a folder without write permission", r,
            QStringLiteral("Im Zielordner kann keine Exportdatei angelegt werden."));
    }

    r = base;
    // The fields are start, end, long edge, rate and loop. An end of 1001 is one millisecond past
    // the composed 1000 ms.
    r.gif = VideoGifOptions{0, 1001, 640, 15, true};
    add("a GIF range past the end", r, kInvalidGif);
    r.gif = VideoGifOptions{0, 1000, 0, 15, true};
    add("a GIF long edge of 0", r, kInvalidGif);
    r.gif = VideoGifOptions{0, 1000, 640, 31, true};
    add("a GIF rate of 31", r, kInvalidGif);
}

void VideoExportJobTest::refusals()
{
    QFETCH(ExportRequest, request);
    QFETCH(bool, withoutFfprobe);
    QFETCH(QString, message);

    const QStringList before = treeOf(m_root.path());
    VideoExportJob job;
    Signals spies(job);
    // Starts as true so that the check below can only pass if startExport() really returned false.
    bool started = true;
    {
        // PATH is changed for the one row that needs it and restored at the end of the block,
        // before the checks run.
        std::optional<SearchPath> path;
        if (withoutFfprobe)
            path.emplace(m_tools.filePath(QStringLiteral("ffmpeg-only")), SearchPath::FolderOnly);
        started = startExport(job, request);
    }
    QVERIFY(!started);
    // No event loop has run since the start, so the failure must already be emitted when
    // startExport() returns.
    QCOMPARE(spies.failure(), message);
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(spies.progress.size(), 0);
    QVERIFY(!job.isRunning());
    QCOMPARE(treeOf(m_root.path()), before);
    // A refusal comes before any encoding: ffmpeg was not started even once.
    QCOMPARE(runs(QStringLiteral("ffmpeg")), 0);
}

void VideoExportJobTest::secondStartWhileBusy()
{
    // Keeps the first job busy until it is cancelled, however long the checks take.
    act(QStringLiteral("ffmpeg"), "hang");
    ExportRequest touching = request();
    touching.segments = {{0, 1000}, {1000, 2000}};
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, touching));
    QCOMPARE(spies.progress.size(), 1);
    QCOMPARE(spies.progress.at(0).at(0).toInt(), 0);
    // The process starts in the background, so its log entry has to be waited for.
    QTRY_COMPARE(runs(QStringLiteral("ffmpeg")), 1);

    // Unlike an invalid request, a start during a run is refused silently: it emits nothing and
    // leaves the first run alone.
    QVERIFY(!startExport(job, request()));
    QVERIFY(job.isRunning());
    QCOMPARE(spies.progress.size(), 1);
    QCOMPARE(spies.outcomes(), 0);
    QCOMPARE(runs(QStringLiteral("ffmpeg")), 1);

    // The first run reads its graph from a file in its working folder.
    const QStringList arguments = QString::fromUtf8(contentsOf(scenario(QStringLiteral("ffmpeg.arguments"))))
                                      .split(QLatin1Char('\n'));
    QVERIFY(!arguments.contains(QStringLiteral("-filter_complex")));
    const qsizetype script = arguments.indexOf(QStringLiteral("-filter_complex_script"));
    // indexOf() gives -1 when the option is missing, and arguments.at(script + 1) would then read
    // the program's first argument.
    QVERIFY(script > 0);
    QVERIFY(arguments.at(script + 1).startsWith(targetFolder() + QStringLiteral("/.orvanthelix-video-")));
    // concat takes its inputs segment by segment, video before sound, so two segments give v0, a0,
    // v1, a1. The file must be read while the job runs, because the folder goes after cancel().
    QVERIFY(contentsOf(arguments.at(script + 1)).contains("[v0][a0][v1][a1]concat=n=2:v=1:a=1[composition0][aout]"));

    job.cancel();
    QCOMPARE(spies.cancelled.size(), 1);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    QCOMPARE(spies.outcomes(), 1);
}

void VideoExportJobTest::idleCancelEmitsNothing()
{
    VideoExportJob job;
    Signals spies(job);
    // Callers may cancel without asking isRunning() first: an idle job does not report a
    // cancellation.
    job.cancel();
    QCOMPARE(spies.outcomes() + spies.progress.size(), 0);
}

void VideoExportJobTest::exportsWithTheFilterGraph()
{
    // The real programs, through the stand-ins that count their starts. The
    // target lies in a folder whose name image2 would read as a pattern.
    const QString folder = m_root.filePath(QStringLiteral("a%dz"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/export.mp4");
    QVERIFY(writeFile(target, "the old export"));

    ExportRequest export_ = request();
    export_.source = m_recording;
    // A relative target, so that the completed signal can be checked for reporting the absolute
    // path.
    export_.target = QDir::current().relativeFilePath(target);
    export_.media = m_recordingInfo;
    // Two pieces of one second with a gap between them give a composed length of 2000 ms, which
    // the overlay times and the final duration check refer to.
    export_.segments = {{0, 1000}, {2000, 3000}};
    VideoOverlay pixels;
    pixels.annotation.id = QStringLiteral("pixels");
    pixels.annotation.kind = AnnotationPixelate;
    pixels.annotation.bounds = QRectF(300, 100, 120, 80);
    pixels.outMs = 2000;
    export_.overlays = {textOverlay(200, 1800), pixels};
    export_.options.resolution = QSize(320, 180);

    VideoExportJob job;
    Signals spies(job);
    bool targetKept = true;
    // The slot runs directly inside each emission, so it sees the target as it is at that moment.
    // Below 100 percent it must still hold the old content.
    connect(&job, &VideoExportJob::progress, this, [&](int percent) {
        if (percent < 100)
            targetKept = targetKept && contentsOf(target) == "the old export";
    });
    QVERIFY(startExport(job, export_));
    QVERIFY(spies.completed.wait(60000));
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(spies.completed.at(0).at(0).toString(), QFileInfo(target).absoluteFilePath());
    QVERIFY(targetKept);
    QVERIFY(!job.isRunning());

    QList<int> percentages;
    for (const QList<QVariant>& emitted : spies.progress)
        percentages << emitted.at(0).toInt();
    QVERIFY2(percentages.size() >= 3, qPrintable(QString::number(percentages.size())));
    QCOMPARE(percentages.first(), 0);
    QCOMPARE(percentages.last(), 100);
    QVERIFY(std::is_sorted(percentages.cbegin(), percentages.cend()));
    // The last value before 100 lies between 1 and 98, so 100 is reached in one step when the
    // target has been replaced.
    QVERIFY(percentages.at(percentages.size() - 2) > 0 && percentages.at(percentages.size() - 2) <= 98);

    QCOMPARE(runs(QStringLiteral("ffmpeg")), 1);
    QCOMPARE(runs(QStringLiteral("ffprobe")), 1);
    const QStringList arguments = QString::fromUtf8(contentsOf(scenario(QStringLiteral("ffmpeg.arguments"))))
                                      .split(QLatin1Char('\n'));
    const qsizetype layer = arguments.indexOf(QStringLiteral("-loop"));
    QVERIFY(layer > 0);
    // Seven arguments from layer + 4 to layer + 10, the last being "-i", which puts the image's
    // path at layer + 11. Pattern type "none" makes image2 take the "%d" in the folder name
    // literally.
    QCOMPARE(arguments.mid(layer + 4, 7),
        (QStringList{"-protocol_whitelist", "file", "-f", "image2", "-pattern_type", "none", "-i"}));
    QVERIFY(arguments.at(layer + 11).endsWith(QStringLiteral("/overlay-0.png")));

    // Hidden entries are included, so a leftover working folder or temporary file would show up
    // here.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("export.mp4")});
    // Comes after the start counts were compared, so this extra probe cannot add to them.
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(target));
    VideoMediaInfo result;
    QString error;
    QVERIFY2(parseVideoMediaInfo(probe.standardOutput, &result, &error), qPrintable(error));
    QVERIFY(result.hasAudio);
    QCOMPARE(result.size, QSize(320, 180));
    // Allows four frames at 30 fps, rounded to 133 ms, plus 100 ms: results from 1767 to 2233 ms
    // pass.
    QVERIFY2(qAbs(result.durationMs - 2000) <= qRound(1000.0 / 30 * 4) + 100,
        qPrintable(QString::number(result.durationMs)));
}

void VideoExportJobTest::encodingAndCheckFailures_data()
{
    QTest::addColumn<QByteArray>("ffmpegMode");
    QTest::addColumn<QByteArray>("ffprobeMode");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QString>("message");

    const QByteArray errors = QByteArray(2500, 'x') + "\nEnde: Größe ungültig\n";
    // The limit of 2000 counts characters after decoding, not bytes, so umlauts count once. The
    // last line with its two line breaks has 22 characters, which leaves 1978 of the x's before
    // it.
    const QString tail = kExportFailed + QString::fromUtf8(errors).right(2000);
    QTest::addRow("ffmpeg exits with 1") << QByteArray("fail") << QByteArray() << errors << true << tail;
    QTest::addRow("ffmpeg crashes") << QByteArray("crash") << QByteArray() << QByteArray() << true << kExportFailed;
    QTest::addRow("ffprobe exits with 1") << QByteArray("write") << QByteArray("fail") << errors << true << tail;

    // The probe finds eight rows more than the request's 1080, and the exact size is part of the
    // check.
    QTest::addRow("1920 × 1088 where 1920 × 1080 was promised")
        << QByteArray("write") << QByteArray("answer") << test::mp4ProbeAnswer(QSize(1920, 1088), 1.0, true) << true
        << kCheckFailed;
    QTest::addRow("sound where none was promised")
        << QByteArray("write") << QByteArray("answer") << test::mp4ProbeAnswer(QSize(1920, 1080), 1.0, true) << false
        << kCheckFailed;
    QString parserMessage;
    QVERIFY(!parseVideoMediaInfo("{}", nullptr, &parserMessage));
    QTest::addRow("no video") << QByteArray("write") << QByteArray("answer") << QByteArray("{}") << true
                              << kCheckFailed + parserMessage;
    // One byte over the limit is enough. This message comes without the usual beginning of a
    // failed check.
    QTest::addRow("an answer over 1 MiB")
        << QByteArray("write") << QByteArray("answer") << QByteArray(VideoExportJob::kMaxProbeAnswerBytes + 1, ' ')
        << true << QStringLiteral("Ungültige Video-Prüfantwort.");
}

void VideoExportJobTest::encodingAndCheckFailures()
{
    QFETCH(QByteArray, ffmpegMode);
    QFETCH(QByteArray, ffprobeMode);
    QFETCH(QByteArray, answer);
    QFETCH(bool, audio);
    QFETCH(QString, message);

    act(QStringLiteral("ffmpeg"), ffmpegMode);
    QVERIFY(writeFile(scenario(QStringLiteral("ffmpeg.bytes")), "1000"));
    // The same bytes are laid out as ffmpeg's errors, ffprobe's errors and ffprobe's answer; the
    // modes of the row decide which of them matters.
    QVERIFY(writeFile(scenario(QStringLiteral("ffmpeg.stderr")), answer));
    if (!ffprobeMode.isEmpty())
        act(QStringLiteral("ffprobe"), ffprobeMode);
    QVERIFY(writeFile(scenario(QStringLiteral("ffprobe.stderr")), answer));
    QVERIFY(writeFile(scenario(QStringLiteral("ffprobe.answer")), answer));

    ExportRequest failing = request();
    // These values are what the export promises; the probe answer of the row is judged against
    // them.
    failing.media = mediaOf(QSize(1920, 1080), audio);
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, failing));
    QVERIFY(spies.failed.wait(20000));
    QCOMPARE(spies.failure(), message);
    QCOMPARE(spies.outcomes(), 1);
    QVERIFY(!job.isRunning());
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
    // An empty mode marks the rows where encoding already fails, and ffprobe must then not be
    // started at all.
    QCOMPARE(runs(QStringLiteral("ffprobe")), ffprobeMode.isEmpty() ? 0 : 1);
}

void VideoExportJobTest::unstartableProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addRow("ffmpeg") << QStringLiteral("ffmpeg");
    QTest::addRow("ffprobe") << QStringLiteral("ffprobe");
}

void VideoExportJobTest::unstartableProgram()
{
    QFETCH(QString, program);
    encodeAndPass(1000);
    // Lives until the end of the test, because ffprobe is started only after the encoding and has
    // to be looked up in this folder too. The working program of the pair passes thanks to
    // encodeAndPass().
    const SearchPath path(m_tools.filePath(QStringLiteral("broken-") + program), SearchPath::WithSystemTools);
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request()));
    QVERIFY(spies.failed.wait(20000));
    QCOMPARE(spies.failure(), QStringLiteral("FFmpeg/ffprobe konnte nicht gestartet werden."));
    QCOMPARE(spies.outcomes(), 1);
    QVERIFY(workFolders(targetFolder()).isEmpty());
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
}

void VideoExportJobTest::watchdog_data()
{
    QTest::addColumn<QByteArray>("ffmpegMode");
    QTest::addColumn<QByteArray>("ffprobeMode");
    QTest::addColumn<int>("stalledMs");
    QTest::addColumn<int>("verificationMs");

    // One limit is 300 ms and the other two minutes, longer than the 20 s the test waits. A
    // failure in time therefore shows that the limit meant for this phase was the one that ran
    // out.
    QTest::addRow("encoding without output") << QByteArray("hang") << QByteArray() << 300 << 120000;
    QTest::addRow("a check that takes too long") << QByteArray("write") << QByteArray("hang") << 120000 << 300;
}

void VideoExportJobTest::watchdog()
{
    QFETCH(QByteArray, ffmpegMode);
    QFETCH(QByteArray, ffprobeMode);
    QFETCH(int, stalledMs);
    QFETCH(int, verificationMs);

    encodeAndPass(1000);
    // Replaces the mode set by encodeAndPass(), so it has to come after it.
    act(QStringLiteral("ffmpeg"), ffmpegMode);
    if (!ffprobeMode.isEmpty())
        act(QStringLiteral("ffprobe"), ffprobeMode);
    VideoExportJob job;
    auto* timer = job.findChild<QTimer*>(QStringLiteral("videoExportWatchdog"));
    QVERIFY(timer && timer->isSingleShot());
    // Set before the start, so that the short limit already applies to the first phase.
    job.setTimeLimits(stalledMs, verificationMs);
    Signals spies(job);
    QVERIFY(startExport(job, request()));
    QVERIFY(spies.failed.wait(20000));
    QCOMPARE(spies.failure(), kStalled);
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(runs(QStringLiteral("ffprobe")), ffprobeMode.isEmpty() ? 0 : 1);
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
}

void VideoExportJobTest::cancelWhileRunning_data()
{
    QTest::addColumn<QByteArray>("ffmpegMode");
    QTest::addColumn<QByteArray>("ffprobeMode");
    QTest::addColumn<QString>("running");

    QTest::addRow("encoding") << QByteArray("hang") << QByteArray("answer") << QStringLiteral("ffmpeg");
    QTest::addRow("verifying") << QByteArray("write") << QByteArray("hang") << QStringLiteral("ffprobe");
}

void VideoExportJobTest::cancelWhileRunning()
{
    QFETCH(QByteArray, ffmpegMode);
    QFETCH(QByteArray, ffprobeMode);
    QFETCH(QString, running);

    encodeAndPass(1000);
    act(QStringLiteral("ffmpeg"), ffmpegMode);
    act(QStringLiteral("ffprobe"), ffprobeMode);
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request()));
    // Waits until the program of the phase under test has really started; cancelling earlier would
    // test another moment.
    QTRY_COMPARE(runs(running), 1);
    job.cancel();
    QCOMPARE(spies.cancelled.size(), 1);
    QVERIFY(!job.isRunning());
    // The job is idle by now, so this second call must not add an outcome to the one counted
    // below.
    job.cancel();
    // The folder goes once the killed process has ended.
    QTRY_VERIFY(workFolders(targetFolder()).isEmpty());
    // Gives late process events the chance to emit something wrong before the outcomes are
    // counted.
    QTest::qWait(50);
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
}

void VideoExportJobTest::destroyingARunningJob()
{
    act(QStringLiteral("ffmpeg"), "hang");
    auto job = std::make_unique<VideoExportJob>();
    Signals spies(*job);
    QVERIFY(startExport(*job, request()));
    QTRY_COMPARE(runs(QStringLiteral("ffmpeg")), 1);
    // With a single start the log holds just one process id, so the whole file can be read as a
    // number.
    const pid_t pid = pid_t(contentsOf(scenario(QStringLiteral("ffmpeg.runs"))).trimmed().toLongLong());
    QVERIFY(pid > 0);
    job.reset();
    // Checked without waiting: the destructor itself has to end the process and remove the folder
    // before it returns.
    QVERIFY(workFolders(targetFolder()).isEmpty());
    // Signal 0 sends nothing and only asks whether the process exists. An ended process that has
    // not been waited for still exists, so ESRCH also shows that it was collected.
    QVERIFY(::kill(pid, 0) == -1 && errno == ESRCH);
    QTest::qWait(50);
    QCOMPARE(spies.outcomes(), 0);
}

void VideoExportJobTest::copiesOneChunkPerTurn()
{
    // 10 MiB are copied as 4, 4 and 2 MiB, which gives two stops where the copy is under way and a
    // third turn that finishes it.
    encodeAndPass(10 * kMiB);
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request()));

    // The verification's end copies the first chunk; each further turn of the
    // event loop one more, the last with the commit.
    const QDeadlineTimer deadline(30000);
    // Stops at the first sight of the save file. An early outcome or the deadline also ends the
    // loop, so a broken run fails at the next check instead of hanging.
    while (pendingSaveFileSize(targetFolder()) < 0 && spies.outcomes() == 0 && !deadline.hasExpired())
        oneTurn();
    QCOMPARE(pendingSaveFileSize(targetFolder()), 4 * kMiB);
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
    oneTurn();
    QCOMPARE(pendingSaveFileSize(targetFolder()), 8 * kMiB);
    QCOMPARE(spies.outcomes(), 0);
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
    // Writes the last 2 MiB and commits in the same turn, so the outcome is there without another
    // one.
    oneTurn();
    QCOMPARE(spies.completed.size(), 1);
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(spies.completed.at(0).at(0).toString(), m_oldTarget);

    QList<int> percentages;
    for (const QList<QVariant>& emitted : spies.progress)
        percentages << emitted.at(0).toInt();
    // The three chunks add no values of their own: after 98 comes 100, once the target is
    // replaced.
    QCOMPARE(percentages, (QList<int>{0, 50, 98, 100}));
    QCOMPARE(contentsOf(m_oldTarget), QByteArray(10 * kMiB, '\0'));
    QCOMPARE(pendingSaveFileSize(targetFolder()), -1);
    QVERIFY(workFolders(targetFolder()).isEmpty());
}

void VideoExportJobTest::cancelBetweenChunksKeepsTheTarget()
{
    encodeAndPass(10 * kMiB);
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request()));
    const QDeadlineTimer deadline(30000);
    while (pendingSaveFileSize(targetFolder()) < 0 && spies.outcomes() == 0 && !deadline.hasExpired())
        oneTurn();
    QCOMPARE(pendingSaveFileSize(targetFolder()), 4 * kMiB);

    job.cancel();
    QCOMPARE(spies.cancelled.size(), 1);
    // The half-written save file must be closed and discarded within cancel() itself, with no turn
    // of the event loop in between.
    QCOMPARE(pendingSaveFileSize(targetFolder()), -1);
    // No process is running during the copy, so the folder goes at once here, while
    // cancelWhileRunning() has to wait for it.
    QVERIFY(workFolders(targetFolder()).isEmpty());
    QTest::qWait(50);
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
}

void VideoExportJobTest::writeFailureKeepsTheTarget()
{
    encodeAndPass(10 * kMiB);
    // Holds ffprobe until the test creates "ffprobe.go", which fixes the moment between encoding
    // and copying.
    act(QStringLiteral("ffprobe"), "wait");
    VideoExportJob job;
    Signals spies(job);
    QVERIFY(startExport(job, request()));
    // By now ffmpeg has written its full 10 MiB. With the limit set earlier, the encoding could
    // fail instead of the copy.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(scenario(QStringLiteral("ffprobe.waiting"))), 20000);
    {
        // The file system takes no more than 6 MiB of a file from here on.
        const test::FileSizeLimit limit(6 * kMiB);
        QVERIFY(limit.isActive());
        QVERIFY(writeFile(scenario(QStringLiteral("ffprobe.go")), {}));
        // The failure is awaited inside the block, because the limit ends with it and the copy
        // could then succeed.
        QVERIFY(spies.failed.wait(20000));
    }
    // Either text is right: the error may show while a chunk is written or when the save file is
    // committed.
    QVERIFY2(spies.failure() == QStringLiteral("Beim Speichern des Videos ist ein Schreibfehler aufgetreten.")
            || spies.failure() == QStringLiteral("Das Video konnte nicht sicher gespeichert werden."),
        qPrintable(spies.failure()));
    QCOMPARE(spies.outcomes(), 1);
    QCOMPARE(contentsOf(m_oldTarget), QByteArray("the old export"));
    QCOMPARE(pendingSaveFileSize(targetFolder()), -1);
    QVERIFY(workFolders(targetFolder()).isEmpty());
}

ORVANTHELIX_TEST_MAIN(VideoExportJobTest)
#include "tst_video_export_job.moc"
