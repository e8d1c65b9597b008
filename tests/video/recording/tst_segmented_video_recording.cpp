/*
 * Runs a SegmentedVideoRecording on top of a scripted inner recorder and checks the signals it
 * emits, the calls it passes down, the outcome it reports and the files left on disk. init() gives
 * each test a new folder, target path and inner recorder, while the fixture video is made once and
 * shared. Tests call the recording, let queued events run with settle(), and wait for completed()
 * where saving or joining takes longer. Parts lie in a hidden take directory beside the target,
 * and many tests change that directory between two calls to force a certain ending. Takes with two
 * parts are joined by a real ffmpeg process.
 */
#include "support/ScriptedVideoRecorder.h"
#include "support/TestMain.h"

#include "video/model/CursorSidecar.h"
#include "video/recording/SegmentedVideoRecording.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvanthelix;
using orvanthelix::test::ScriptedVideoRecorder;

namespace {

// Upper bound for waits on a real ffmpeg run. The QTRY macros return as soon as their condition
// holds, so the full 30 seconds pass only when a test fails.
constexpr int kJoinWaitMs = 30000;

QString stateName(VideoRecordingState state)
{
    // Indexed by the enum's integer value, so the order must match VideoRecordingState: value 3
    // gives "=Recording". A state added to the enum needs its name here, or the lookup reads past
    // the end.
    static const char* const names[] = {"Idle", "Preparing", "Prepared", "Recording", "Finishing", "Paused"};
    return QStringLiteral("=") + QLatin1String(names[int(state)]);
}

// Everything the recording emits, in order: "=State" for stateChanged,
// the other signals by name, "completed <status>".
QStringList* logSignals(SegmentedVideoRecording& recording, QStringList* log)
{
    // The recording is the context object of each connection, so they end with it. The lambdas
    // keep the bare log pointer, so the list must still exist at the last emission.
    QObject::connect(&recording, &VideoRecordingService::stateChanged, &recording,
        [log](VideoRecordingState state) { *log << stateName(state); });
    QObject::connect(&recording, &VideoRecordingService::prepared, &recording, [log] { *log << "prepared"; });
    QObject::connect(&recording, &SegmentedVideoRecording::restartPrepared, &recording,
        [log] { *log << "restartPrepared"; });
    QObject::connect(&recording, &VideoRecordingService::recordingStarted, &recording, [log] { *log << "started"; });
    QObject::connect(&recording, &SegmentedVideoRecording::paused, &recording, [log] { *log << "paused"; });
    // Only the status goes into the log. Reason, message and paths are checked by the tests that
    // look at the whole outcome.
    QObject::connect(&recording, &VideoRecordingService::completed, &recording,
        [log](const VideoRecordingOutcome& outcome) { *log << QStringLiteral("completed %1").arg(outcome.status); });
    return log;
}

// Handling one event may post the next, so a single pass could stop halfway through a chain of
// queued calls. processEvents() returns when nothing is pending, so this does not wait for a
// process to end; use a QTRY macro for that.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The hidden take directories in folder.
QStringList takeDirectories(const QString& folder)
{
    // The names start with a dot, so entryList() would leave them out without QDir::Hidden. The
    // list is empty when no take is open, and callers that use value(0) then get an empty string.
    QStringList found;
    for (const QString& name :
        QDir(folder).entryList({QStringLiteral(".orvanthelix-take-*")}, QDir::Dirs | QDir::Hidden))
        found << QDir(folder).filePath(name);
    return found;
}

// A tree whose deepest folders lie beyond PATH_MAX, which no recursive
// removal by path can take away, not even root's.
bool plantUnremovableTree(const QString& folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // 250 bytes stay below the usual limit of 255 for one name, while 20 levels with their slashes
    // make 20 * 251 = 5020 bytes, more than Linux's PATH_MAX of 4096.
    const QByteArray name(250, 'd');
    // Each level is made and opened relative to its parent's descriptor, because a full path would
    // itself become too long. The parent is closed once the child is open, so one descriptor is
    // held between rounds.
    for (int depth = 0; fd >= 0 && depth < 20; ++depth) {
        if (::mkdirat(fd, name.constData(), 0700) != 0) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    // Reached with a negative descriptor when the first open() or a later openat() failed; there
    // is nothing left to close then.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

class SegmentedVideoRecordingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each row of a data table too, so no row sees the
    // folder or the recorded calls of the row before.
    void init();
    void cleanup();

    // Qt Test finds the table by its name: the function with the suffix _data runs first and fills
    // the rows that QFETCH reads.
    void followsTheCalls_data();
    void followsTheCalls();
    void publishesASinglePartByRenamingWithoutFfmpeg();
    void publishesAJoinedTake();
    void keepsEarlierPartsWhenALaterPartFails_data();
    void keepsEarlierPartsWhenALaterPartFails();
    void keepsThePartsWhenTheJoinFails_data();
    void keepsThePartsWhenTheJoinFails();
    void keepsThePartWhenItCannotBePublished_data();
    void keepsThePartWhenItCannotBePublished();
    void endsOnceWhenTheTakeCannotBeRemoved();
    void cancelKillsTheJoinAndRemovesTheTake();

private:
    VideoRecordingOptions options() const;
    // Records part 0, pauses and waits until the part is kept.
    void recordPausedPart(SegmentedVideoRecording& recording);

    // Lives as long as the test object, because m_video points into it and each new inner recorder
    // is given that path.
    QTemporaryDir m_fixtures;
    QString m_video;
    // Held by pointer so that init() can replace it; a QTemporaryDir keeps one directory for its
    // whole life.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_target;
    // The recordings get this as a raw pointer. They are locals of the test functions, so they are
    // gone before cleanup() deletes the recorder.
    std::unique_ptr<ScriptedVideoRecorder> m_inner;
};

void SegmentedVideoRecordingTest::initTestCase()
{
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    // The same 160 by 120 as the region in options() and the cursor's sourceSize in init(). Change
    // them together, since the tests load the published cursor track with this size.
    spec.size = QSize(160, 120);
    m_video = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("part.mp4")), spec);
    // A failure in initTestCase() keeps Qt Test from running the test functions, which could do
    // nothing without this video.
    QVERIFY(!m_video.isEmpty());
}

void SegmentedVideoRecordingTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_target = m_folder->filePath(QStringLiteral("take.mp4"));
    test::FixtureCursorData cursor;
    cursor.sourceSize = QSize(160, 120);
    // One second, the length of the fixture video. The joined take's 2000 ms and its second sample
    // at 1000 ms follow from this.
    cursor.durationMs = 1000;
    m_inner = std::make_unique<ScriptedVideoRecorder>(m_video, cursor);
}

void SegmentedVideoRecordingTest::cleanup()
{
    m_inner.reset();
    // Trees no removal by path can take (see plantUnremovableTree).
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_folder->path()});
    // The directory object's own removal finds nothing left to do once rm has taken the tree away.
    m_folder.reset();
}

VideoRecordingOptions SegmentedVideoRecordingTest::options() const
{
    VideoRecordingOptions options;
    options.region = QRect(0, 0, 160, 120);
    options.outputPath = m_target;
    return options;
}

// Completions must not be held here, as settle() alone has to bring the part to its end.
void SegmentedVideoRecordingTest::recordPausedPart(SegmentedVideoRecording& recording)
{
    recording.prepare(options());
    settle();
    recording.start();
    settle();
    recording.pause();
    settle();
    QCOMPARE(recording.state(), VideoRecordingState::Paused);
    // An idle inner recorder shows that the part is finished, so callers may replace or remove its
    // files in the take directory straight away.
    QCOMPARE(m_inner->state(), VideoRecordingState::Idle);
}

void SegmentedVideoRecordingTest::followsTheCalls_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<QStringList>("innerCalls");

    // The signals of prepare and start on a new take, with which each row's expectation begins.
    const QStringList begin{"=Preparing", "=Prepared", "prepared", "=Recording", "started"};
    QTest::addRow("a take never paused is one part")
        << QStringList{"prepare", "start", "stop", "done"}
        << begin + QStringList{"=Finishing", "=Idle", "completed 0"}
        << QStringList{"prepare part-0.mp4", "start", "stop"};
    // "hold" keeps the part's completion back until "deliver". The first inner stop comes from
    // pause(), the second from stop() being passed on while the part is still finishing.
    QTest::addRow("stop while the paused part finishes saves on its completion")
        << QStringList{"hold", "prepare", "start", "pause", "stop", "deliver", "done"}
        << begin + QStringList{"=Paused", "paused", "=Finishing", "=Idle", "completed 0"}
        << QStringList{"prepare part-0.mp4", "start", "stop", "stop"};
    // The next part is prepared only after the held one is delivered, and the second resume adds
    // nothing. Recording then begins without a start() from the caller, so the state passes
    // through Prepared but prepared() is not emitted.
    QTest::addRow("two resumes start one next part, without prepared()")
        << QStringList{"hold", "prepare", "start", "pause", "resume", "resume", "deliver", "stop", "deliver", "done"}
        << begin
            + QStringList{"=Paused", "paused", "=Preparing", "=Prepared", "=Recording", "started", "=Finishing",
                "=Idle", "completed 0"}
        << QStringList{"prepare part-0.mp4", "start", "stop", "prepare part-1.mp4", "start", "stop"};
    // The discarded take gets no completed() of its own. The new one counts from part-0 again and
    // announces itself with restartPrepared; "completed 1" belongs to the final cancel.
    QTest::addRow("restart while paused and idle discards at once")
        << QStringList{"prepare", "start", "pause", "restart", "cancel"}
        << begin
            + QStringList{"=Paused", "paused", "=Idle", "=Preparing", "=Prepared", "restartPrepared", "=Idle",
                "completed 1"}
        << QStringList{"prepare part-0.mp4", "start", "stop", "prepare part-0.mp4", "cancel"};
    // The running part is cancelled, not stopped, and the new take waits until that is delivered.
    // The last stop meets a take that is only prepared and causes neither a signal nor an inner
    // call.
    QTest::addRow("restart while recording waits for the cancelled part")
        << QStringList{"hold", "prepare", "start", "restart", "deliver", "stop"}
        << begin + QStringList{"=Idle", "=Preparing", "=Prepared", "restartPrepared"}
        << QStringList{"prepare part-0.mp4", "start", "cancel", "prepare part-0.mp4"};
    QTest::addRow("prepare during a take and cancel while idle do nothing")
        << QStringList{"cancel", "prepare", "start", "prepare", "cancel"}
        << begin + QStringList{"=Idle", "completed 1"}
        << QStringList{"prepare part-0.mp4", "start", "cancel"};
    // The second part's end starts the saving without a stop from outside, so the inner calls end
    // with "start". The stop that follows finds the take finishing and adds nothing.
    QTest::addRow("a part that ends by itself saves; stop then starts nothing")
        << QStringList{"prepare", "start", "pause", "resume", "end", "stop", "done"}
        << begin
            + QStringList{"=Paused", "paused", "=Preparing", "=Prepared", "=Recording", "started", "=Finishing",
                "=Idle", "completed 0"}
        << QStringList{"prepare part-0.mp4", "start", "stop", "prepare part-1.mp4", "start"};
    // The same course up to Finishing, but cancel there turns the result from status 0 into status
    // 1.
    QTest::addRow("a part that ends by itself; cancel still stops the join")
        << QStringList{"prepare", "start", "pause", "resume", "end", "cancel", "done"}
        << begin
            + QStringList{"=Paused", "paused", "=Preparing", "=Prepared", "=Recording", "started", "=Finishing",
                "=Idle", "completed 1"}
        << QStringList{"prepare part-0.mp4", "start", "stop", "prepare part-1.mp4", "start"};
    // The part fails with a default outcome and no file. There is nothing to join, so the outcome
    // arrives within settle() and the row needs no "done".
    QTest::addRow("a failing first part passes its outcome on")
        << QStringList{"failBare", "prepare", "start", "stop"}
        << begin + QStringList{"=Finishing", "=Idle", "completed 2"}
        << QStringList{"prepare part-0.mp4", "start", "stop"};
}

void SegmentedVideoRecordingTest::followsTheCalls()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectedSignals);
    QFETCH(QStringList, innerCalls);

    QStringList log;
    SegmentedVideoRecording recording(m_inner.get());
    logSignals(recording, &log);
    // Steps run one at a time with settle() after each, so a row decides by "hold" and "deliver"
    // what is still pending when the next call comes.
    for (const QString& step : steps) {
        if (step == QLatin1String("prepare"))
            recording.prepare(options());
        else if (step == QLatin1String("start"))
            recording.start();
        else if (step == QLatin1String("stop"))
            recording.stop();
        else if (step == QLatin1String("pause"))
            recording.pause();
        else if (step == QLatin1String("resume"))
            recording.resume();
        else if (step == QLatin1String("restart"))
            recording.restart();
        else if (step == QLatin1String("cancel"))
            recording.cancel();
        else if (step == QLatin1String("hold"))
            m_inner->setHoldCompletions(true);
        else if (step == QLatin1String("deliver"))
            m_inner->deliver();
        else if (step == QLatin1String("end"))
            m_inner->endPartByItself();
        else if (step == QLatin1String("failBare"))
            m_inner->failNextStop(VideoRecordingOutcome{}, false);
        else if (step == QLatin1String("done"))
            QTRY_VERIFY_WITH_TIMEOUT(log.last().startsWith(QLatin1String("completed")), kJoinWaitMs);
        else
            QFAIL(qPrintable(step));
        settle();
    }
    QCOMPARE(log, expectedSignals);
    QCOMPARE(m_inner->calls(), innerCalls);
    // A row may end with a take still open, as the restart while recording does in Prepared, and
    // its directory rightly exists. Once Idle, no row may leave one behind.
    if (recording.state() == VideoRecordingState::Idle)
        QCOMPARE(takeDirectories(m_folder->path()), QStringList());
}

void SegmentedVideoRecordingTest::publishesASinglePartByRenamingWithoutFfmpeg()
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir emptyPath;
    // With an empty directory as PATH, looking up ffmpeg or ffprobe by name fails, so the save can
    // only succeed if it needs neither.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    // A failed check returns from the function at once. The guard puts PATH back on that way too,
    // or later tests would not find their tools.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recording.prepare(options());
    settle();
    // The take directory lies in the target's own folder, so publishing stays within one directory
    // tree and a rename is enough.
    QCOMPARE(QFileInfo(m_inner->lastOptions().outputPath).dir().path(), takeDirectories(m_folder->path()).value(0));
    QVERIFY(QFileInfo(m_inner->lastOptions().outputPath).dir().dirName().startsWith(".orvanthelix-take-"));
    recording.start();
    settle();
    recording.stop();
    QTRY_COMPARE(completed.size(), 1);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.reason, 0);
    QCOMPARE(outcome.message, QString());
    QCOMPARE(outcome.videoPath, m_target);
    QCOMPARE(outcome.cursorTrackPath, m_target + ".cursor.json");
    // Equal hashes show that the part reached the target byte for byte, without being remuxed.
    QCOMPARE(sha256HexOfFile(m_target), sha256HexOfFile(m_video));
    VideoCursorTrack track;
    bool visible = false;
    // Loading by the target's name shows that the sidecar moved along with the video and still
    // fits its size and duration.
    QVERIFY(loadCursorTrack(m_target, QSize(160, 120), 1000, &track, &visible, nullptr));
    QCOMPARE(takeDirectories(m_folder->path()), QStringList());
}

void SegmentedVideoRecordingTest::publishesAJoinedTake()
{
    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recordPausedPart(recording);
    recording.resume();
    settle();
    QCOMPARE(recording.state(), VideoRecordingState::Recording);
    recording.stop();
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, kJoinWaitMs);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.videoPath, m_target);
    VideoCursorTrack track;
    bool visible = false;
    QVERIFY(loadCursorTrack(m_target, QSize(160, 120), 2000, &track, &visible, nullptr));
    // Each part brings one sample at its own time 0. The second is moved by the first part's
    // length: 0 + 1000 = 1000 ms.
    QCOMPARE(track.samples.size(), 2);
    QCOMPARE(track.samples.at(1).timeMs, 1000);
    QCOMPARE(takeDirectories(m_folder->path()), QStringList());
}

void SegmentedVideoRecordingTest::keepsEarlierPartsWhenALaterPartFails_data()
{
    QTest::addColumn<bool>("earlierPart");
    QTest::addColumn<bool>("partialFile");
    // It differs from partialFile in one row: a later part that fails without a file reports the
    // general save failure in place of the inner message.
    QTest::addColumn<bool>("innerMessage"); // the message starts with the inner one, else with the save failure
    QTest::addColumn<bool>("takeKept");

    QTest::addRow("first part fails with a partial file") << false << true << true << true;
    // The only row in which the take holds nothing worth keeping, so its directory is removed.
    QTest::addRow("first part fails without a file") << false << false << true << false;
    QTest::addRow("later part fails with a partial file") << true << true << true << true;
    QTest::addRow("later part fails without a file") << true << false << false << true;
}

void SegmentedVideoRecordingTest::keepsEarlierPartsWhenALaterPartFails()
{
    QFETCH(bool, earlierPart);
    QFETCH(bool, partialFile);
    QFETCH(bool, innerMessage);
    QFETCH(bool, takeKept);

    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    if (earlierPart) {
        recordPausedPart(recording);
        recording.resume();
    } else {
        recording.prepare(options());
        settle();
        recording.start();
    }
    settle();
    // Looked up before stop(), because the directory may be gone afterwards and its path is still
    // needed for the checks.
    const QString take = takeDirectories(m_folder->path()).value(0);
    VideoRecordingOutcome failure;
    failure.reason = 9;
    failure.message = QStringLiteral("Die Videoaufnahme ist fehlgeschlagen: x");
    m_inner->failNextStop(failure, partialFile);
    recording.stop();
    QTRY_COMPARE(completed.size(), 1);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    const QString part = QDir(take).filePath(earlierPart ? "part-1.mp4" : "part-0.mp4");
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 9);
    // A partial file is reported where it lies in the take directory; it is not moved to the
    // target.
    QCOMPARE(outcome.videoPath, partialFile ? part : QString());
    QString message =
        innerMessage ? failure.message : QStringLiteral("Die Videoaufnahme konnte nicht gespeichert werden.");
    // The folder is named only when earlier parts wait there. A failing first part is already
    // reported through videoPath, if it left a file.
    if (earlierPart)
        message += ' ' + QDir::toNativeSeparators(take);
    QCOMPARE(outcome.message, message);
    QCOMPARE(QFileInfo::exists(take), takeKept);
    if (earlierPart) {
        QVERIFY(QFileInfo::exists(QDir(take).filePath("part-0.mp4")));
        QVERIFY(QFileInfo::exists(QDir(take).filePath("part-0.mp4.cursor.json")));
    }
    QCOMPARE(recording.state(), VideoRecordingState::Idle);
}

void SegmentedVideoRecordingTest::keepsThePartsWhenTheJoinFails_data()
{
    QTest::addColumn<QByteArray>("sidecar"); // of the first part; empty: none

    QTest::addRow("sidecar missing") << QByteArray();
    QTest::addRow("not a JSON object") << QByteArray("[1, 2]");
    // Two braces and the limit less one in spaces make a file one byte over the limit: 2 + max - 1
    // = max + 1.
    QTest::addRow("over 32 MiB") << QByteArray("{}") + QByteArray(kCursorSidecarMaxBytes - 1, ' ');
    // Size and fields fit the fixture, which leaves the duration of 0 as the odd value.
    QTest::addRow("duration 0") << QByteArray(
        R"({"version":1,"sourceWidth":160,"sourceHeight":120,"durationMs":0,"defaultVisible":true,)"
        R"("samples":[{"timeMs":0,"x":1,"y":1,"visible":true}],"sourceSha256":"0"})");
}

void SegmentedVideoRecordingTest::keepsThePartsWhenTheJoinFails()
{
    QFETCH(QByteArray, sidecar);

    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recordPausedPart(recording);
    const QString take = takeDirectories(m_folder->path()).value(0);
    const QString firstSidecar = QDir(take).filePath("part-0.mp4.cursor.json");
    // The sidecar is spoiled during the pause, when part 0 is finished and the join has not yet
    // read it.
    QVERIFY(QFile::remove(firstSidecar));
    if (!sidecar.isEmpty()) {
        QFile file(firstSidecar);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(sidecar), sidecar.size());
    }
    // The second part is needed to reach the join at all, as a single part is published by
    // renaming.
    recording.resume();
    settle();
    recording.stop();
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, kJoinWaitMs);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 9);
    QCOMPARE(outcome.message,
        QStringLiteral("Die Videoaufnahme konnte nicht gespeichert werden. ") + QDir::toNativeSeparators(take));
    // No single file stands for the take here, so the path stays empty and the message names the
    // folder with the parts.
    QVERIFY(outcome.videoPath.isEmpty());
    for (const char* file : {"part-0.mp4", "part-1.mp4", "part-1.mp4.cursor.json"})
        QVERIFY2(QFileInfo::exists(QDir(take).filePath(file)), file);
    // The failed join leaves the first sidecar as it found it: a missing one is not created and an
    // unusable one is not deleted.
    QCOMPARE(QFileInfo::exists(firstSidecar), !sidecar.isEmpty());
    QVERIFY(!QFileInfo::exists(m_target));
    QVERIFY(!QFileInfo::exists(m_target + ".cursor.json"));
}

void SegmentedVideoRecordingTest::keepsThePartWhenItCannotBePublished_data()
{
    QTest::addColumn<QString>("inTheWay"); // appended to the target

    // Appending the empty string leaves the target itself, so the video's own name is taken.
    QTest::addRow("target video exists") << QString();
    QTest::addRow("target sidecar exists") << QStringLiteral(".cursor.json");
}

void SegmentedVideoRecordingTest::keepsThePartWhenItCannotBePublished()
{
    QFETCH(QString, inTheWay);

    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recording.prepare(options());
    settle();
    recording.start();
    settle();
    const QString take = takeDirectories(m_folder->path()).value(0);
    // Someone else wrote a file there meanwhile: it is never replaced.
    QFile other(m_target + inTheWay);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    // Closed so that the bytes are on disk before the save meets the file, and so that it can be
    // opened again for reading below.
    other.close();
    recording.stop();
    QTRY_COMPARE(completed.size(), 1);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 9);
    QCOMPARE(outcome.message,
        QStringLiteral("Die Videoaufnahme konnte nicht gespeichert werden. ") + QDir::toNativeSeparators(take));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("someone else's"));
    // Video and sidecar are published both or not at all: with the video's name taken no sidecar
    // may appear, and with the sidecar's name taken no video may stay at the target.
    QVERIFY(!QFileInfo::exists(m_target + (inTheWay.isEmpty() ? ".cursor.json" : "")));
    // The part must lie unchanged under its old name in the take, even when only the sidecar was
    // in the way.
    QCOMPARE(sha256HexOfFile(QDir(take).filePath("part-0.mp4")), sha256HexOfFile(m_video));
    QVERIFY(QFileInfo::exists(QDir(take).filePath("part-0.mp4.cursor.json")));
}

void SegmentedVideoRecordingTest::endsOnceWhenTheTakeCannotBeRemoved()
{
    SegmentedVideoRecording recording(m_inner.get());
    QStringList log;
    logSignals(recording, &log);
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recordPausedPart(recording);
    // Planted inside the take, so that the removal restart() begins with fails.
    QVERIFY(plantUnremovableTree(takeDirectories(m_folder->path()).value(0)));
    log.clear();
    recording.restart();
    settle();

    // The restart ends here: one outcome with status 2, and no Preparing for a new take.
    QCOMPARE(log, (QStringList{"=Idle", "completed 2"}));
    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.reason, 9);
    QCOMPARE(outcome.message, QStringLiteral("Die Videoaufnahme konnte nicht gespeichert werden."));
    // No second prepare: the inner recorder is not asked for a new part while the old take cannot
    // be removed.
    QCOMPARE(m_inner->calls(), (QStringList{"prepare part-0.mp4", "start", "stop"}));
    QCOMPARE(recording.state(), VideoRecordingState::Idle);
}

void SegmentedVideoRecordingTest::cancelKillsTheJoinAndRemovesTheTake()
{
    SegmentedVideoRecording recording(m_inner.get());
    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    recordPausedPart(recording);
    // The first part becomes a pipe that delivers nothing: ffmpeg waits on it
    // until it is killed.
    const QString take = takeDirectories(m_folder->path()).value(0);
    const QByteArray pipe = QFile::encodeName(QDir(take).filePath("part-0.mp4"));
    QVERIFY(QFile::remove(QString::fromLocal8Bit(pipe)));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // A second part makes stop() start a join, which then blocks on the pipe in place of part 0.
    recording.resume();
    settle();
    recording.stop();

    // Held open without a byte written once ffmpeg reads it, so it never sees an end.
    int writer = -1;
    // Opening a pipe for writing with O_NONBLOCK fails as long as nobody reads it. The first
    // success therefore shows that the join has opened part 0.
    QTRY_VERIFY_WITH_TIMEOUT((writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0, kJoinWaitMs);
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    // Still no outcome, so the cancel below meets a running join and not a finished one.
    QCOMPARE(completed.size(), 0);
    recording.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, kJoinWaitMs);

    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.reason, 0);
    QVERIFY(outcome.message.isEmpty());
    // Cancelling drops the parts as well, unlike a failed join, which keeps them.
    QVERIFY(!QFileInfo::exists(take));
    QVERIFY(!QFileInfo::exists(m_target));
}

// Qt Test finds the slots through the meta-object. The class is declared in a .cpp file, so its
// generated code has to be included below.
ORVANTHELIX_TEST_MAIN(SegmentedVideoRecordingTest)
#include "tst_segmented_video_recording.moc"
