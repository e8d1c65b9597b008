// Clips of the gaming recorder on the scripted desktop with the stand-in
// ffmpeg and ffprobe: which requests are refused, how a request waits for
// its history, and how an export and its check end in a delivered clip or
// in nothing left behind.

#include "support/TestMain.h"

#include "GamingRecorderFixture.h"

#include "platform/windows/GamingSessionDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvanthelix;
using windows::WindowsGamingRecorder;

namespace {

// Puts a recorder through whole clip requests with a clock the tests move by hand and external
// tools steered by small named scenario files. startRun brings a run to a known history,
// listTheSegment supplies the segment that covers it, and saveClip is then answered through
// clipSaved, which carries the id and the outcome. The order matters: scenario files are written
// before the step that reads them, and the session folder is filled once the run has started. The
// spies separate answers given inside a call from those that need the event loop.
const QRect kMonitorA(0, 0, 1920, 1080);
const char kNotConfirmed[] = "Der Gamingclip oder seine getrennten Spuren konnten nicht bestätigt werden.";
const char kRangeMissing[] = "Der angeforderte Gamingzeitraum ist nicht vollständig verfügbar.";

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// clipSaved carries the request's id as argument 0 and the outcome as argument 1. The index must
// lie below saved.size(), so callers check or wait for the signal first.
VideoRecordingOutcome outcomeAt(const QSignalSpy& saved, qsizetype index)
{
    return saved.at(index).at(1).value<VideoRecordingOutcome>();
}

// ffprobe's list for the clip the fixture's history gives: 55 frames.
QByteArray clipStreams(const char* frames = "55")
{
    // nb_frames, start_time and duration are strings because ffprobe prints them so in JSON, while
    // width and height are numbers. The duration stays at 55 / 30 = 1.833333 s whatever count is
    // passed, so clipStreams("54") contradicts the expected clip in its frame count alone.
    const QJsonObject picture{{QStringLiteral("codec_type"), QStringLiteral("video")},
        {QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080},
        {QStringLiteral("nb_frames"), QString::fromLatin1(frames)}, {QStringLiteral("start_time"), QStringLiteral("0.000000")},
        {QStringLiteral("duration"), QStringLiteral("1.833333")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("streams"), QJsonArray{picture}}}).toJson();
}

bool writeFile(const QString& path, const QByteArray& contents)
{
    // Opening with WriteOnly truncates an existing file, and the QFile closes at the end of the
    // function, so the contents are flushed before a caller goes on. A short write gives false.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

// Qt Test calls init and cleanup around every test function and around every data row, so each row
// of clipOutcomes gets its own desktop, tools and recorder. The slots run in the order of their
// declaration.
class WindowsGamingRecorderClipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void requestsAreRefused();
    void aClipIsCutCheckedAndDelivered();
    void clipOutcomes_data();
    void clipOutcomes();
    void requestsWaitForTheirHistoryUntilTheDeadline();
    void aStopEndsTheWaitAtOnce();
    void aRangeTheHistoryCannotCoverFailsAtOnce();
    void shutdownCancelsPendingClipsBeforeTheRun();

private:
    // A run on monitor A whose history reaches 1.9 s: frames from 0.04 s
    // and 1.9 s, the clock at 1.9 s, and one segment of 0 to 2 s listed.
    bool startRun(const QByteArray& laterStderr = QByteArray());
    bool listTheSegment();
    QString target(const QString& name) const { return m_targets.filePath(name); }
    // QDir::System adds entries that are not regular files, such as sockets and pipes, so that
    // those left behind are noticed too.
    QStringList leftInTargets() const { return QDir(m_targets.path()).entryList(QDir::Files | QDir::System); }

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<test::StandInGamingTools> m_tools;
    std::unique_ptr<WindowsGamingRecorder> m_recorder;
    // Lives as long as the test object, unlike the three pointers above it, which init replaces.
    // Files of one test would therefore reach the next if init did not remove them.
    QTemporaryDir m_targets;
};

void WindowsGamingRecorderClipsTest::init()
{
    // The desktop and the tools stand before the recorder is created, and the probe answer for a
    // good 55-frame clip is written as the default. A test that needs another answer writes the
    // same scenario file again.
    m_desktop = test::installGamingDesktop();
    m_tools = std::make_unique<test::StandInGamingTools>();
    QVERIFY(m_tools->isReady());
    QVERIFY(m_tools->write(QStringLiteral("probe-json"), clipStreams()));
    m_recorder = test::probedGamingRecorder();
    QVERIFY(m_recorder);
    QVERIFY(m_targets.isValid());
    for (const QString& name : leftInTargets())
        QFile::remove(target(name));
}

void WindowsGamingRecorderClipsTest::cleanup()
{
    // The recorder goes before its tools, because some tests end right after stop() without
    // waiting for completed, and a run may still be using them. After that no session folder may
    // be left under the root, however the test ended.
    m_recorder.reset();
    m_tools.reset();
    QCOMPARE(QDir(windows::GamingSessionDirectory::defaultRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList());
}

bool WindowsGamingRecorderClipsTest::startRun(const QByteArray& laterStderr)
{
    // QSignalSpy::wait() reports signals that arrive during the wait, not earlier ones. startRun
    // thus also relies on prepare() and start() answering from the event loop and not inside the
    // call.
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    GamingRecordingOptions options;
    options.monitor = kMonitorA;
    m_recorder->prepare(options);
    if (!prepared.wait(5000))
        return false;
    // Frame times are wall clock values in microseconds, so now + 40000 is 0.04 s and now +
    // 1900000 is 1.9 s into the history. The reading is taken after preparing and before the clock
    // is moved.
    const qint64 now = m_desktop->wallClockUs();
    if (!m_tools->write(QStringLiteral("stderr"),
            test::showinfoConfigLine("showinfo@cursor") + test::ringFrameLine("showinfo@cursor", now + 40000)
                + test::ringFrameLine("showinfo@cursor", now + 1900000))
        || !m_tools->write(QStringLiteral("stdout"), "frame=3\nprogress=continue\n")
        || (!laterStderr.isEmpty() && !m_tools->write(QStringLiteral("later-stderr"), laterStderr)))
        return false;
    QSignalSpy started(m_recorder.get(), &GamingRecordingService::recordingStarted);
    m_recorder->start();
    if (!started.wait(10000))
        return false;
    // In milliseconds: the clock moves to 1.9 s and so meets the newest frame, which was ahead of
    // it until now.
    m_desktop->advanceClock(1900);
    // The recorder's check of its ring is found by object name, so renaming that timer breaks this
    // line. With 10 ms between checks, short real waits cover many of them while the scripted
    // clock jumps by seconds.
    m_recorder->findChild<QTimer*>(QStringLiteral("gamingRingCheck"))->setInterval(10);
    return true;
}

bool WindowsGamingRecorderClipsTest::listTheSegment()
{
    const QString session = m_recorder->sessionFolder();
    return writeFile(session + QStringLiteral("/ring-000000000.mp4"), QByteArray(200, 'v'))
        && writeFile(session + QStringLiteral("/segments.csv"), "ring-000000000.mp4,0.000000,2.000000\n");
}

void WindowsGamingRecorderClipsTest::requestsAreRefused()
{
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    QSignalSpy accepted(m_recorder.get(), &GamingRecordingService::clipSaveStarted);
    m_recorder->saveClip(QString(), target(QStringLiteral("clip.mp4")));
    // A request without an id gets no answer at all, since there would be nothing to match the
    // answer to. The next one has an id and is refused inside the call, before any run exists.
    QVERIFY(saved.isEmpty());
    m_recorder->saveClip(QStringLiteral("idle"), target(QStringLiteral("clip.mp4")));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(outcomeAt(saved, 0).status, 2);
    QCOMPARE(outcomeAt(saved, 0).reason, 5);
    QCOMPARE(outcomeAt(saved, 0).message, text("Es ist noch keine Gaminghistorie verfügbar."));

    QVERIFY(startRun());
    QVERIFY(writeFile(target(QStringLiteral("taken.mp4")), "x"));
    struct Refusal {
        QString id;
        QString target;
        int reason;
        const char* message;
    };
    // The ids are valid and a run is recording, so the target is all that can cause these
    // refusals: a file that exists, a path that is not absolute, and a folder that does not exist.
    const QList<Refusal> refusals{
        {QStringLiteral("taken"), target(QStringLiteral("taken.mp4")), 9,
            "Das Gaming-Clipziel ist ungültig oder bereits vorhanden."},
        {QStringLiteral("relative"), QStringLiteral("clip.mp4"), 9,
            "Das Gaming-Clipziel ist ungültig oder bereits vorhanden."},
        {QStringLiteral("no folder"), target(QStringLiteral("missing/clip.mp4")), 9,
            "Das Gaming-Clipziel ist ungültig oder bereits vorhanden."},
    };
    for (const Refusal& refusal : refusals) {
        m_recorder->saveClip(refusal.id, refusal.target);
        QCOMPARE(saved.last().at(0).toString(), refusal.id);
        QCOMPARE(outcomeAt(saved, saved.size() - 1).reason, refusal.reason);
        QCOMPARE(outcomeAt(saved, saved.size() - 1).message, text(refusal.message));
    }
    // Covers the earlier requests as well: a refused request gives clipSaved without a
    // clipSaveStarted before it.
    QVERIFY(accepted.isEmpty());

    // 32 wait for their history (nothing is listed yet); the 33rd is refused.
    for (int i = 0; i < WindowsGamingRecorder::kMaxPendingClips; ++i)
        m_recorder->saveClip(QString::number(i), target(QStringLiteral("clip-%1.mp4").arg(i)));
    QCOMPARE(accepted.size(), WindowsGamingRecorder::kMaxPendingClips);
    // Four answers by now: the idle request and the three bad targets. The 33rd request makes
    // five, and the shutdown below adds one for each of the 32 waiting clips, which gives 37.
    const qsizetype answered = saved.size();
    m_recorder->saveClip(QStringLiteral("33rd"), target(QStringLiteral("clip-33.mp4")));
    QCOMPARE(saved.size(), answered + 1);
    QCOMPARE(outcomeAt(saved, answered).reason, 5);
    QCOMPARE(outcomeAt(saved, answered).message, text("Clips werden noch gespeichert. Bitte kurz warten."));

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->shutdown();
    // Counted without running the event loop, so shutdown() must answer the waiting clips inside
    // the call, while completed arrives later.
    QCOMPARE(saved.size(), answered + 1 + WindowsGamingRecorder::kMaxPendingClips);
    QVERIFY(completed.wait(5000));
}

void WindowsGamingRecorderClipsTest::aClipIsCutCheckedAndDelivered()
{
    QVERIFY(startRun());
    QVERIFY(listTheSegment());
    const QString session = m_recorder->sessionFolder();
    QSignalSpy accepted(m_recorder.get(), &GamingRecordingService::clipSaveStarted);
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    m_recorder->saveClip(QStringLiteral("key"), target(QStringLiteral("clip.mp4")));
    // Acceptance is announced inside saveClip(), but the result needs the event loop, because the
    // export and the check run as processes.
    QCOMPARE(accepted.size(), 1);
    QVERIFY(saved.wait(10000));

    const VideoRecordingOutcome outcome = outcomeAt(saved, 0);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("key"));
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));
    QCOMPARE(outcome.reason, 0);
    QCOMPARE(outcome.videoPath, target(QStringLiteral("clip.mp4")));
    QCOMPARE(QFileInfo(outcome.videoPath).size(), 4096);
    QCOMPARE(leftInTargets(), QStringList{QStringLiteral("clip.mp4")});

    // The export ran below normal priority in the session folder, over the
    // listed segment, cutting 0.0667 s to 1.9 s (frames 2 to 57).
    QCOMPARE(m_tools->read(QStringLiteral("export-nice")).trimmed(), QByteArrayLiteral("10"));
    QCOMPARE(QString::fromUtf8(m_tools->read(QStringLiteral("export-folder")).trimmed()), session);
    // The first frame at 0.04 s lies at 0.04 * 30 = 1.2 and is rounded up to frame 2; the save at
    // 1.9 s gives 1.9 * 30 = 57. The end is exclusive, so 57 - 2 = 55 frames remain, or 55 / 30 =
    // 1.833333 s. The line breaks around the duration make it match as a whole argument.
    const QByteArray arguments = m_tools->read(QStringLiteral("export-arguments"));
    QVERIFY2(arguments.contains("trim=start_frame=2:end_frame=57,") && arguments.contains("\n1.833333\n"),
        arguments.constData());
    // The duration is the segment's end minus its start from segments.csv, 2.000000 - 0.000000.
    // The list can still be read here because the run, and with it the session folder, goes on
    // after the clip.
    QFile list(session + QStringLiteral("/export-video.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), QByteArrayLiteral("file 'ring-000000000.mp4'\nduration 2.000000\n"));

    // The run ends after its clip.
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(5000));
    QCOMPARE(completed.last().at(0).value<VideoRecordingOutcome>().status, 0);
}

void WindowsGamingRecorderClipsTest::clipOutcomes_data()
{
    QTest::addColumn<QString>("scenario"); // file of the stand-ins' scenario
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");  // empty: delivered

    // This row and the next fix the size limit from both sides: 128 bytes are rejected, one more
    // is accepted.
    QTest::addRow("a clip of 129 bytes") << QStringLiteral("export-bytes") << QByteArray("129") << QString();
    QTest::addRow("a clip of exactly 128 bytes")
        << QStringLiteral("export-bytes") << QByteArray("128") << text(kNotConfirmed);
    QTest::addRow("a frame short") << QStringLiteral("probe-json") << clipStreams("54") << text(kNotConfirmed);
    QTest::addRow("the check fails") << QStringLiteral("probe-exit") << QByteArray("1") << text(kNotConfirmed);
    // The contents stay empty because clipOutcomes writes the path of the clip in their place.
    QTest::addRow("a file appears at the target during the export")
        << QStringLiteral("export-creates-target") << QByteArray() << text(kNotConfirmed);
    // An export that fails passes ffmpeg's error output on in the message, including its final
    // line break.
    QTest::addRow("ffmpeg fails") << QStringLiteral("export-exit") << QByteArray("1")
                                  << QStringLiteral("Gaming-Export fehlgeschlagen: disk on fire\n");
}

void WindowsGamingRecorderClipsTest::clipOutcomes()
{
    QFETCH(QString, scenario);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    const QString clip = target(QStringLiteral("clip.mp4"));
    QVERIFY(m_tools->write(scenario, scenario == QStringLiteral("export-creates-target") ? clip.toUtf8() : contents));
    // Written for every row, though it may show up in the message of the failing export alone; the
    // other failures must keep their fixed text.
    QVERIFY(m_tools->write(QStringLiteral("export-stderr"), "disk on fire\n"));
    QVERIFY(startRun());
    QVERIFY(listTheSegment());
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    m_recorder->saveClip(QStringLiteral("key"), clip);
    QVERIFY(saved.wait(10000));

    const VideoRecordingOutcome outcome = outcomeAt(saved, 0);
    QCOMPARE(outcome.message, message);
    if (message.isEmpty()) {
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.videoPath, clip);
    } else {
        QCOMPARE(outcome.status, 2);
        QCOMPARE(outcome.reason, 9);
        QVERIFY(outcome.videoPath.isEmpty());
        // No partial file stays; a file someone else put at the target does.
        const bool foreign = scenario == QStringLiteral("export-creates-target");
        QCOMPARE(leftInTargets(), foreign ? QStringList{QStringLiteral("clip.mp4")} : QStringList());
        // The foreign file is empty, so a size of 0 shows that the finished clip was not moved
        // over it.
        if (foreign)
            QCOMPARE(QFileInfo(clip).size(), 0);
    }
    // A failed clip does not end the run.
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);
    m_recorder->stop();
}

void WindowsGamingRecorderClipsTest::requestsWaitForTheirHistoryUntilTheDeadline()
{
    // A frame at 5 s keeps the picture alive while the clock passes the
    // deadline, 8 s after the requests at 1.9 s.
    QVERIFY(startRun(test::ringFrameLine("showinfo@cursor", m_desktop->wallClockUs() + 5000000)));
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    m_recorder->saveClip(QStringLiteral("first"), target(QStringLiteral("first.mp4")));
    m_recorder->saveClip(QStringLiteral("second"), target(QStringLiteral("second.mp4")));

    m_desktop->advanceClock(3100);
    QVERIFY(m_tools->write(QStringLiteral("go"), ""));
    QTRY_VERIFY(QFileInfo::exists(m_tools->scenarioFile(QStringLiteral("later-done"))));
    // "later-done" says that the line was written, not that the recorder has read it; this wait
    // gives it time to do so.
    QTest::qWait(50);
    m_desktop->advanceClock(4899); // 7999 ms after the requests
    QTest::qWait(100);
    QVERIFY(saved.isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);

    // 1.9 + 3.1 + 4.899 + 0.001 = 9.9 s, exactly 8 s after the requests. Both then fail in the
    // order they were made, and no export was started for them.
    m_desktop->advanceClock(1);
    QTRY_COMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("first"));
    QCOMPARE(saved.at(1).at(0).toString(), QStringLiteral("second"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(outcomeAt(saved, i).status, 2);
        QCOMPARE(outcomeAt(saved, i).reason, 9);
        QCOMPARE(outcomeAt(saved, i).message, text(kRangeMissing));
    }
    QVERIFY(m_tools->read(QStringLiteral("export-arguments")).isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);
    m_recorder->stop();
}

void WindowsGamingRecorderClipsTest::aStopEndsTheWaitAtOnce()
{
    QVERIFY(startRun());
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->saveClip(QStringLiteral("key"), target(QStringLiteral("clip.mp4")));
    // Several ring checks pass without an answer, so the failure below comes from stop(): with the
    // run ending, the missing segment can no longer arrive. The run itself still ends with status
    // 0.
    QTest::qWait(50);
    QVERIFY(saved.isEmpty());
    m_recorder->stop();
    QVERIFY(completed.wait(5000));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(outcomeAt(saved, 0).message, text(kRangeMissing));
    QCOMPARE(completed.last().at(0).value<VideoRecordingOutcome>().status, 0);
}

void WindowsGamingRecorderClipsTest::aRangeTheHistoryCannotCoverFailsAtOnce()
{
    QVERIFY(startRun());
    // The only segment starts 0.05 s after the clip's first frame (2 / 30 s).
    const QString session = m_recorder->sessionFolder();
    QVERIFY(writeFile(session + QStringLiteral("/ring-000000000.mp4"), QByteArray(200, 'v')));
    QVERIFY(writeFile(session + QStringLiteral("/segments.csv"), "ring-000000000.mp4,0.116667,2.000000\n"));
    QSignalSpy saved(m_recorder.get(), &GamingRecordingService::clipSaved);
    m_recorder->saveClip(QStringLiteral("key"), target(QStringLiteral("clip.mp4")));
    // No event loop runs between the request and this line, so the answer came inside saveClip().
    // Waiting could not help, because later segments extend the history at its end and do not fill
    // a gap at its start.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(outcomeAt(saved, 0).message, text(kRangeMissing));
    QVERIFY(m_tools->read(QStringLiteral("export-arguments")).isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);
    m_recorder->stop();
}

void WindowsGamingRecorderClipsTest::shutdownCancelsPendingClipsBeforeTheRun()
{
    // Keeps the export from finishing, so that shutdown() meets one in progress.
    QVERIFY(m_tools->write(QStringLiteral("export-hang"), ""));
    QVERIFY(startRun());
    QVERIFY(listTheSegment());
    QStringList order;
    connect(m_recorder.get(), &GamingRecordingService::clipSaved, this,
        [&order](const QString& id, const VideoRecordingOutcome& outcome) {
            order.append(QStringLiteral("%1:%2").arg(id).arg(outcome.status));
        });
    connect(m_recorder.get(), &GamingRecordingService::completed, this,
        [&order](const VideoRecordingOutcome& outcome) { order.append(QStringLiteral("run:%1").arg(outcome.status)); });
    m_recorder->saveClip(QStringLiteral("one"), target(QStringLiteral("one.mp4")));
    m_recorder->saveClip(QStringLiteral("two"), target(QStringLiteral("two.mp4")));
    // Recorded arguments prove that an export is under way before the shutdown.
    QTRY_VERIFY(!m_tools->read(QStringLiteral("export-arguments")).isEmpty());

    m_recorder->shutdown();
    QTRY_COMPARE(order.size(), 3);
    // Status 1 marks what shutdown cut off, against 0 for success and 2 for failure. Both clips
    // must be answered, in request order, before the run reports its own end.
    QCOMPARE(order, QStringList({"one:1", "two:1", "run:1"}));
    QCOMPARE(leftInTargets(), QStringList()); // the partial file went with the run
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(WindowsGamingRecorderClipsTest, orvanthelix::test::kTwoScreens)

#include "tst_windows_gaming_recorder_clips.moc"
