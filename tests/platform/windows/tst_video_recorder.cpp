#include "VideoRecorderFixture.h"

#include "support/FileSizeLimit.h"
#include "support/FixtureVideo.h"
#include "support/TestMain.h"

#include "platform/windows/PresentationInput.h"

#include "video/model/CursorSidecar.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QString kDevicesText = QStringLiteral(
    "Der Videobereich muss vollständig auf einem Monitor liegen und alle gewählten Geräte müssen verfügbar sein.");
const QString kTargetText = QStringLiteral("Die Video-Zieldatei ist ungültig oder bereits vorhanden.");
const QString kCheckText = QStringLiteral("Die aufgenommene Videodatei konnte nicht geprüft werden.");

// ffmpeg applies options to the input that follows them, so the order counts: all of these have to
// stand before the camera's -i.
const QStringList kCameraInput{QStringLiteral("-thread_queue_size"), QStringLiteral("8"), QStringLiteral("-f"),
    QStringLiteral("v4l2"), QStringLiteral("-use_wallclock_as_timestamps"), QStringLiteral("1"), QStringLiteral("-i"),
    QStringLiteral("/dev/video0")};

// The files a recording left in folder, beside what the test put there.
QStringList recordingLeftovers(const QString& folder)
{
    // The names start with a dot, so they are listed only with QDir::Hidden.
    return QDir(folder).entryList({QStringLiteral(".orvanthelix-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class VideoRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void probeOffersWhatTheToolsList();
    void refusedOptions_data();
    void refusedOptions();
    void preparesFromTheEventLoop();
    void callsOutOfStateEmitNothing();
    void screenOnlyStartsNoFurtherSource();

    void endsOfARecording_data();
    void endsOfARecording();
    void secondStopLeavesTheTimer();
    void programThatFailsToStart();
    void systemSoundThatFailsToStart();
    void limitsEndTheTrackNotTheRecording_data();
    void limitsEndTheTrackNotTheRecording();
    void unwritableCursorTrack();

    void cameraRecording_data();
    void cameraRecording();

private:
    VideoRecordingOptions options(const QRect& region = QRect(100, 100, 320, 240)) const;
    // A recording that lasts: the stand-in's frame times on the scripted
    // wall clock, its progress, and a fixture video of the recorded size.
    void scriptFrames(bool camera, const QSize& webcamSize = QSize());
    // Starts a prepared recording; false when it did not get to Recording.
    bool startRecording(const VideoRecordingOptions& options);

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<StandInRecorderTools> m_tools;
    std::unique_ptr<windows::VideoRecorder> m_recorder;
    std::unique_ptr<RecorderEvents> m_events;
    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir m_fixtures; // the recordings the stand-in "writes", by webcam size
};

void VideoRecorderTest::initTestCase()
{
    // Made by the real ffmpeg, before the stand-ins take its place.
    for (const QSize& webcam : {QSize(), QSize(1280, 720), QSize(640, 360), QSize(1280, 722)}) {
        FixtureVideoSpec spec;
        spec.size = QSize(320, 240);
        spec.webcamSize = webcam;
        // scriptFrames() builds the same name from the same size to find the file again. A default
        // QSize() is -1 x -1, so the video without a webcam is called video--1x-1.mp4.
        const QString name = QStringLiteral("video-%1x%2.mp4").arg(webcam.width()).arg(webcam.height());
        QVERIFY(!makeFixtureVideo(m_fixtures.filePath(name), spec).isEmpty());
    }
}

// The tools have to be in place before probedRecorder(), whose probe runs them. The event log is
// attached after the probe, so a test starts with an empty list of names.
void VideoRecorderTest::init()
{
    m_desktop = installRecorderDesktop();
    m_tools = std::make_unique<StandInRecorderTools>();
    QVERIFY(m_tools->isReady());
    m_folder = std::make_unique<QTemporaryDir>();
    m_recorder = probedRecorder();
    QVERIFY(m_recorder);
    m_events = std::make_unique<RecorderEvents>(*m_recorder);
}

// The event log refers to the recorder and goes first; the recorder goes before the tools and the
// folder it works with.
void VideoRecorderTest::cleanup()
{
    m_events.reset();
    m_recorder.reset();
    m_tools.reset();
    m_folder.reset();
}

// Valid as it stands: the default region has the 320 x 240 of the fixture videos, and the target
// does not exist yet in the new folder.
VideoRecordingOptions VideoRecorderTest::options(const QRect& region) const
{
    VideoRecordingOptions options;
    options.region = region;
    options.outputPath = m_folder->filePath(QStringLiteral("out.mp4"));
    return options;
}

// To be called once in a test: QFile::copy() does not overwrite, so a second call would fail on
// the video. The webcam size has to be one of those made in initTestCase().
void VideoRecorderTest::scriptFrames(bool camera, const QSize& webcamSize)
{
    // The pointer sampler's first sample is taken at the start, on this wall clock.
    const qint64 start = m_desktop->wallClockUs() + 1000;
    QByteArray diagnostics = showinfoConfigLine("showinfo@cursor");
    if (camera)
        diagnostics += showinfoConfigLine("showinfo@camera");
    // 61 frames that are 33333 us apart span 60 x 33333 = 1999980 us, about two seconds. The
    // camera's frames lie 10 ms behind the screen's.
    for (int n = 0; n < 61; ++n) {
        diagnostics += showinfoFrameLine("showinfo@cursor", n, start + n * 33333);
        if (camera)
            diagnostics += showinfoFrameLine("showinfo@camera", n, start + 10000 + n * 33333);
    }
    QVERIFY(m_tools->write(QStringLiteral("stderr"), diagnostics));
    // The frame count is what makes the recorder report started. Tests that need a recording
    // without a first frame write this file again.
    QVERIFY(m_tools->write(QStringLiteral("stdout"), "frame=1\nprogress=continue\n"));
    const QString name = QStringLiteral("video-%1x%2.mp4").arg(webcamSize.width()).arg(webcamSize.height());
    QVERIFY(QFile::copy(m_fixtures.filePath(name), m_tools->scenarioFile(QStringLiteral("video"))));
}

// prepared comes from the event loop and has to be awaited, while start() changes the state before
// it returns. The started event follows later, with the first frame, and is left to the caller.
bool VideoRecorderTest::startRecording(const VideoRecordingOptions& options)
{
    m_recorder->prepare(options);
    if (!QTest::qWaitFor([&] { return m_events->names.contains(QStringLiteral("prepared")); }))
        return false;
    m_recorder->start();
    return m_recorder->state() == VideoRecordingState::Recording;
}

void VideoRecorderTest::probeOffersWhatTheToolsList()
{
    const VideoRecordingCapabilities offered = m_recorder->capabilities();
    QVERIFY(offered.available);
    QVERIFY(offered.separateCursor);
    QVERIFY(offered.clickHighlight);
    QVERIFY(offered.systemAudio);
    QCOMPARE(offered.cameras.size(), 1);
    QCOMPARE(offered.microphones.size(), 1);
    QCOMPARE(m_recorder->tools().display, QStringLiteral(":99.0"));
    QVERIFY(!m_recorder->tools().hybridFragmented);
    // The probe timer is the recorder's own child.
    QVERIFY(m_recorder->findChild<QTimer*>(QStringLiteral("videoRecorderProbe")));

    // Without ffprobe nothing can be checked, so nothing is offered.
    QVERIFY(QFile::remove(m_tools->program(QStringLiteral("ffprobe"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(QFileInfo(m_tools->program(QStringLiteral("ffmpeg"))).absolutePath()));
    QSignalSpy probed(m_recorder.get(), &VideoRecordingService::capabilitiesChanged);
    m_recorder->refreshCapabilities();
    QVERIFY(probed.wait());
    qputenv("PATH", path);
    QVERIFY(!m_recorder->capabilities().available);
    QVERIFY(!m_recorder->capabilities().description.isEmpty());
}

// change names the one thing that refusedOptions() alters in otherwise valid options. Reason 1
// covers a running probe and a bad region, rate or device; reason 9 covers a target that exists
// already or is not absolute.
void VideoRecorderTest::refusedOptions_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");

    QTest::addRow("while probing") << "probe" << 1 << kDevicesText;
    QTest::addRow("one pixel wide") << "narrow" << 1 << kDevicesText;
    QTest::addRow("across two monitors") << "across" << 1 << kDevicesText;
    QTest::addRow("fps 0") << "fps0" << 1 << kDevicesText;
    QTest::addRow("fps 61") << "fps61" << 1 << kDevicesText;
    QTest::addRow("unknown camera") << "camera" << 1 << kDevicesText;
    QTest::addRow("unknown microphone") << "microphone" << 1 << kDevicesText;
    QTest::addRow("system sound other than default") << "systemDevice" << 1 << kDevicesText;
    QTest::addRow("existing target") << "target" << 9 << kTargetText;
    QTest::addRow("existing cursor track") << "track" << 9 << kTargetText;
    QTest::addRow("relative target") << "relative" << 9 << kTargetText;
}

void VideoRecorderTest::refusedOptions()
{
    QFETCH(QString, change);
    QFETCH(int, reason);
    QFETCH(QString, message);

    VideoRecordingOptions o = options();
    // Nothing in the options is wrong here: a running probe alone is enough for a refusal.
    if (change == QLatin1String("probe"))
        m_recorder->refreshCapabilities();
    else if (change == QLatin1String("narrow"))
        o.region = QRect(100, 100, 1, 240);
    else if (change == QLatin1String("across"))
        o.region = QRect(1800, 100, 320, 240);
    else if (change == QLatin1String("fps0"))
        o.fps = 0;
    else if (change == QLatin1String("fps61"))
        o.fps = 61;
    else if (change == QLatin1String("camera")) {
        o.webcam = true;
        o.webcamDevice = QStringLiteral("/dev/video9");
    } else if (change == QLatin1String("microphone")) {
        o.microphone = true;
        // Text in ffmpeg's own option syntax is treated as a device name like another, and is
        // refused because the probe did not list it.
        o.microphoneDevice = QStringLiteral("-f lavfi -i sine");
    } else if (change == QLatin1String("systemDevice")) {
        o.systemAudio = true;
        o.systemAudioDevice = QStringLiteral("null.monitor");
    } else if (change == QLatin1String("target")) {
        QFile file(o.outputPath);
        // Opening creates the file, and its existence is enough for a refusal, even while it is
        // empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (change == QLatin1String("track")) {
        QFile file(o.outputPath + QStringLiteral(".cursor.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (change == QLatin1String("relative"))
        o.outputPath = QStringLiteral("out.mp4");

    m_events->names.clear();
    m_recorder->prepare(o);
    // Compared right after the call, with no turn of the event loop between: a refusal answers
    // before prepare() returns and passes through no other state.
    QCOMPARE(m_events->names, (QStringList{"state 0", "completed"}));
    QCOMPARE(m_events->outcomes.first().status, 2);
    QCOMPARE(m_events->outcomes.first().reason, reason);
    QCOMPARE(m_events->outcomes.first().message, message);
    QVERIFY(m_events->outcomes.first().videoPath.isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Idle);
    QVERIFY(recordingLeftovers(m_folder->path()).isEmpty());
    // Gives a prepared event that was queued by mistake the time to arrive.
    QTest::qWait(20);
    QVERIFY(!m_events->names.contains(QStringLiteral("prepared")));
}

void VideoRecorderTest::preparesFromTheEventLoop()
{
    m_recorder->prepare(options());
    // The state changes inside the call, while prepared waits for the event loop.
    QCOMPARE(m_events->names, QStringList{"state 2"});
    QTRY_COMPARE(m_events->names, (QStringList{"state 2", "prepared"}));

    // A cancel before the start keeps nothing.
    m_recorder->cancel();
    QVERIFY(m_events->endedOnce());
    QCOMPARE(m_events->outcomes.first().status, 1);
    QCOMPARE(m_events->outcomes.first().reason, 0);
    QVERIFY(m_events->outcomes.first().message.isEmpty());

    // A cancel inside the prepare's own turn leaves no late prepared(), nor
    // a second one for the next prepare.
    m_events->names.clear();
    m_recorder->prepare(options());
    m_recorder->cancel();
    QTest::qWait(20);
    QCOMPARE(m_events->names, (QStringList{"state 2", "state 0", "completed"}));
    m_recorder->prepare(options());
    m_recorder->cancel();
    m_recorder->prepare(options());
    QTest::qWait(20);
    // The cancelled prepare and its successor together give one answer. A queued answer that
    // survived the cancel would be counted here as a second one.
    QCOMPARE(m_events->names.count(QStringLiteral("prepared")), 1);
}

void VideoRecorderTest::callsOutOfStateEmitNothing()
{
    m_events->names.clear();
    // In Idle there is nothing to start, stop or cancel, and the calls do not even produce an
    // outcome.
    m_recorder->start();
    m_recorder->stop();
    m_recorder->cancel();
    QTest::qWait(10);
    QVERIFY(m_events->names.isEmpty());

    m_recorder->prepare(options());
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("prepared")));
    m_events->names.clear();
    // Once prepared, the recorder ignores a stop, a second prepare and a new probe, so the options
    // already accepted stay in force.
    m_recorder->stop();
    m_recorder->prepare(options());
    m_recorder->refreshCapabilities();
    QTest::qWait(10);
    QVERIFY(m_events->names.isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Prepared);
}

void VideoRecorderTest::screenOnlyStartsNoFurtherSource()
{
    scriptFrames(false);
    QVERIFY(startRecording(options()));
    QTRY_VERIFY(!m_tools->read(QStringLiteral("record-arguments")).isEmpty());
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));

    const QStringList arguments
        = QString::fromUtf8(m_tools->read(QStringLiteral("record-arguments"))).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!arguments.contains(QStringLiteral("pulse")));
    QVERIFY(!arguments.contains(QStringLiteral("v4l2")));
    // One probe of five steps and the recording: no sound capture of its own.
    QCOMPARE(m_tools->calls().size(), 6);
    // These options ask for no highlight of clicks, so the recorder must not open the desktop's
    // watchers for buttons, keys or focus either.
    QCOMPARE(m_desktop->callCount(os::FakeCall::WatchButtonPresses), 0);
    QCOMPARE(m_desktop->callCount(os::FakeCall::OpenKeyboardReader), 0);
    QCOMPARE(m_desktop->callCount(os::FakeCall::WatchAccessibleFocus), 0);
    m_recorder->cancel();
    QTRY_VERIFY(!m_events->outcomes.isEmpty());
}

void VideoRecorderTest::endsOfARecording_data()
{
    QTest::addColumn<QByteArray>("recordMode");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("messageEnd");
    QTest::addColumn<bool>("keepsFile");

    QTest::addRow("no first frame") << QByteArray("silent") << "wait" << 2 << 9 << "Recording timeout" << false;
    QTest::addRow("no first frame, file written")
        << QByteArray("hang") << "noProgress" << 2 << 9 << "Recording timeout" << true;
    QTest::addRow("crash") << QByteArray("crash") << "wait" << 2 << 9 << "" << true;
    QTest::addRow("monitor layout changed")
        << QByteArray("hang") << "layout" << 2 << 9 << "Capture source stopped or changed" << true;
    QTest::addRow("screen silent") << QByteArray("hang") << "screenSilent" << 2 << 9
                                   << "Capture source stopped or changed" << true;
    QTest::addRow("camera silent before the first frame")
        << QByteArray("hang") << "cameraSilent" << 2 << 9 << "Capture source stopped or changed" << true;
    QTest::addRow("cancel") << QByteArray("quit") << "cancel" << 1 << 0 << "" << true;
    QTest::addRow("ends by itself, empty") << QByteArray("exit") << "empty" << 2 << 9 << "" << false;
    QTest::addRow("failed rewrite") << QByteArray("quit") << "remuxFails" << 2 << 7 << kCheckText << true;
    QTest::addRow("failed check") << QByteArray("quit") << "checkCrashes" << 2 << 7 << kCheckText << true;
}

void VideoRecorderTest::endsOfARecording()
{
    QFETCH(QByteArray, recordMode);
    QFETCH(QString, event);
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(QString, messageEnd);
    QFETCH(bool, keepsFile);

    const bool camera = event == QLatin1String("cameraSilent");
    scriptFrames(false);
    // Progress without a frame= line leaves the recording without its first frame, so started does
    // not come.
    if (event == QLatin1String("noProgress") || camera)
        QVERIFY(m_tools->write(QStringLiteral("stdout"), "progress=continue\n"));
    if (event == QLatin1String("empty"))
        QVERIFY(QFile::remove(m_tools->scenarioFile(QStringLiteral("video"))));
    if (event == QLatin1String("remuxFails"))
        QVERIFY(m_tools->write(QStringLiteral("mux-mode"), "fail"));
    if (event == QLatin1String("checkCrashes"))
        QVERIFY(m_tools->write(QStringLiteral("probe-mode"), "crash"));
    QVERIFY(m_tools->write(QStringLiteral("record-mode"), recordMode));
    windows::VideoRecorderTimeouts timeouts;
    // The short limits keep the rows quick: 600 ms for the first frame, with a watchdog interval
    // of 50 ms in place of the default.
    timeouts.firstFrameMs = 600;
    timeouts.watchdogMs = 50;
    m_recorder->setTimeouts(timeouts);

    VideoRecordingOptions o = options();
    if (camera) {
        o.webcam = true;
        o.webcamDevice = QStringLiteral("/dev/video0");
    }
    QVERIFY(startRecording(o));
    if (recordMode != "silent")
        QTRY_VERIFY(!m_tools->read(QStringLiteral("record-arguments")).isEmpty());

    if (event == QLatin1String("layout")) {
        QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
        QList<os::FakeMonitor> monitors = twoMonitors();
        monitors.removeLast();
        m_desktop->setMonitors(monitors);
        // 400 ms is less than the 600 ms allowed for a first frame, so the change itself has to be
        // noticed; waiting for that timeout would be too late.
        QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 400);
    } else if (event == QLatin1String("screenSilent")) {
        QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
        // The scripted clock leaps ahead, so the silence passes without a wait in real time.
        m_desktop->advanceClock(5100);
        QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 400);
    } else if (camera) {
        // The short wait shows that the recording is still running before the clock leaps, so the
        // leap is what ends it.
        QTest::qWait(100);
        QVERIFY(m_events->outcomes.isEmpty());
        m_desktop->advanceClock(10100);
        QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 400);
        QVERIFY(!m_events->names.contains(QStringLiteral("started")));
    } else if (event == QLatin1String("cancel") || event == QLatin1String("remuxFails")
        || event == QLatin1String("checkCrashes")) {
        QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
        if (event == QLatin1String("cancel"))
            m_recorder->cancel();
        else
            m_recorder->stop();
        // Both calls only begin the end. The outcome follows from the event loop, after a stop
        // only when the rewrite and the check have been tried.
        QCOMPARE(m_recorder->state(), VideoRecordingState::Finishing);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 15000);

    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.reason, reason);
    if (messageEnd.isEmpty() && status == 1)
        QVERIFY(outcome.message.isEmpty());
    else
        QVERIFY2(outcome.message.endsWith(messageEnd), qPrintable(outcome.message));
    // No row publishes anything: even where the recording is kept, it stays under its working name
    // and the target remains free.
    QVERIFY(outcome.cursorTrackPath.isEmpty());
    QVERIFY(!QFileInfo::exists(o.outputPath));
    const QStringList left = recordingLeftovers(m_folder->path());
    if (keepsFile) {
        QVERIFY(QFileInfo(outcome.videoPath).fileName().startsWith(QStringLiteral(".orvanthelix-recording-")));
        QVERIFY(QFileInfo(outcome.videoPath).size() > 0);
        // The kept recording is the only one of the recorder's files in the folder, so its other
        // working files have to be gone by the time the outcome arrives.
        QCOMPARE(left, QStringList{QFileInfo(outcome.videoPath).fileName()});
    } else {
        QVERIFY(outcome.videoPath.isEmpty());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
    if (event == QLatin1String("cancel")) {
        // A cancel still ends ffmpeg through q, its own key for a regular end, which lets it
        // finish the file that is kept.
        QCOMPARE(m_tools->read(QStringLiteral("stdin")), QByteArray("q\n"));
        // No rewrite, mix or check ran.
        QCOMPARE(m_tools->calls().size(), 6);
    }
}

// The stop may take 3000 ms and the second one comes about 1000 ms later, when some 2000 ms are
// left. The bound is then about 2200 ms with its slack of 200, which a timer restarted at 3000 ms
// would exceed.
void VideoRecorderTest::secondStopLeavesTheTimer()
{
    scriptFrames(false);
    QVERIFY(m_tools->write(QStringLiteral("record-mode"), "hang"));
    windows::VideoRecorderTimeouts timeouts;
    timeouts.stopMs = 3000;
    m_recorder->setTimeouts(timeouts);
    QVERIFY(startRecording(options()));
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
    QElapsedTimer sinceStop;
    m_recorder->stop();
    sinceStop.start();
    auto* timer = m_recorder->findChild<QTimer*>(QStringLiteral("videoRecorderOperation"));
    QVERIFY(timer && timer->isActive());
    QTest::qWait(1000);
    m_recorder->stop();
    // Still the first stop's wait: what is left of it, give or take the
    // timer's coarseness, not a fresh one.
    QVERIFY(m_events->outcomes.isEmpty());
    QVERIFY2(timer->remainingTime() <= 3000 - sinceStop.elapsed() + 200,
        qPrintable(QString::number(timer->remainingTime())));
    QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 10000);
    QVERIFY(m_events->endedOnce());
    QVERIFY(m_events->outcomes.first().message.endsWith(QStringLiteral("Recording timeout")));
}

void VideoRecorderTest::programThatFailsToStart()
{
    // Removed after the probe in init(), so prepare() still accepts the options and the failure
    // falls to start().
    QVERIFY(QFile::remove(m_tools->program(QStringLiteral("ffmpeg"))));
    m_recorder->prepare(options());
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("prepared")));
    m_recorder->start();
    QTRY_VERIFY(!m_events->outcomes.isEmpty());
    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 2);
    QVERIFY(outcome.message.startsWith(QStringLiteral("FFmpeg konnte nicht gestartet werden: ")));
    QVERIFY(outcome.videoPath.isEmpty());
    QVERIFY(recordingLeftovers(m_folder->path()).isEmpty());
    // The pointer sampler ended with the recording.
    const int samples = m_desktop->callCount(os::FakeCall::CursorPosition);
    QTest::qWait(100);
    QCOMPARE(m_desktop->callCount(os::FakeCall::CursorPosition), samples);
}

void VideoRecorderTest::systemSoundThatFailsToStart()
{
    // No sound server answers there.
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Leads the sound client to a socket that does not exist. The variable has to be set while
    // start() runs, and it is restored before the next checks, since a failing one leaves the
    // function at once.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_folder->filePath(QStringLiteral("no-server"))));
    VideoRecordingOptions o = options();
    o.systemAudio = true;
    o.systemAudioDevice = QStringLiteral("default");
    m_recorder->prepare(o);
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("prepared")));
    m_recorder->start();
    // A variable that was not set before is removed again; an empty value would not be the same
    // state for later tests.
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);

    // There is no wait before this check: the failure is reported before start() returns.
    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 2);
    // The prefix is 26 characters long, so some cause has to follow it.
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Systemton fehlgeschlagen: ")) && outcome.message.size() > 26,
        qPrintable(outcome.message));
    QVERIFY(outcome.videoPath.isEmpty());
    QVERIFY(recordingLeftovers(m_folder->path()).isEmpty());
    // Neither the screen nor the input was started.
    QVERIFY(m_tools->read(QStringLiteral("record-arguments")).isEmpty());
    QCOMPARE(m_desktop->callCount(os::FakeCall::WatchButtonPresses), 0);
}

void VideoRecorderTest::limitsEndTheTrackNotTheRecording_data()
{
    QTest::addColumn<bool>("clicks");
    QTest::addRow("two hours of pointer samples") << false;
    QTest::addRow("a full list of clicks") << true;
}

// Nothing here calls stop(). When the samples or the clicks reach their limit, the recorder itself
// sends ffmpeg its q and finishes as after a stop, with status 0 and both the video and the cursor
// track published.
void VideoRecorderTest::limitsEndTheTrackNotTheRecording()
{
    QFETCH(bool, clicks);
    if (!clicks) {
        // The sampler runs unpaced here: it takes its two hours of samples at once.
        m_recorder.reset();
        // A recorder is tied to the desktop it was probed on, so the change to an unpaced desktop
        // needs a new recorder and a new event log.
        m_desktop = installRecorderDesktop(false);
        m_recorder = probedRecorder();
        QVERIFY(m_recorder);
        m_events = std::make_unique<RecorderEvents>(*m_recorder);
    }
    scriptFrames(false);
    // No progress: the recording never counts as started, so the clock's
    // leap is no silent screen.
    QVERIFY(m_tools->write(QStringLiteral("stdout"), ""));
    windows::VideoRecorderTimeouts timeouts;
    timeouts.watchdogMs = 50;
    m_recorder->setTimeouts(timeouts);
    VideoRecordingOptions o = options();
    o.clickHighlight = clicks;
    // 0666 less 027 is 0640, which the permissions at the end are compared with. The umask belongs
    // to the whole process, so it is set before the recording makes its files and put back once
    // the outcome is there.
    const mode_t previousUmask = umask(027);
    QVERIFY(startRecording(o));
    if (clicks) {
        // The loop runs to kMaxEvents inclusive and so presses once more than the list holds. The
        // event loop gets a turn every 1000 presses, so the recorder can do its work in between.
        for (qsizetype i = 0; i <= windows::PresentationInput::kMaxEvents; ++i) {
            m_desktop->pressButton(1, m_desktop->monotonicNs() / 1000000);
            if (i % 1000 == 0)
                QCoreApplication::processEvents();
        }
    }

    QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 30000);
    umask(previousUmask);
    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));
    QCOMPARE(outcome.videoPath, o.outputPath);
    QCOMPARE(outcome.cursorTrackPath, o.outputPath + QStringLiteral(".cursor.json"));
    QCOMPARE(m_tools->read(QStringLiteral("stdin")), QByteArray("q\n"));
    QVERIFY(recordingLeftovers(m_folder->path()).isEmpty());
    QString error;
    VideoCursorTrack track;
    bool defaultVisible = false;
    // A track that ended at its limit still has to load as a complete file for the published
    // video.
    QVERIFY2(loadCursorTrack(outcome.videoPath, QSize(320, 240), 3000, &track, &defaultVisible, &error),
        qPrintable(error));
    // Published as any new file of the user's: 0666 less the umask.
    const QFileDevice::Permissions published
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup;
    QCOMPARE(QFileInfo(outcome.videoPath).permissions(), published);
    QCOMPARE(QFileInfo(outcome.cursorTrackPath).permissions(), published);
}

void VideoRecorderTest::unwritableCursorTrack()
{
    // ffmpeg that writes "+hybrid_fragmented" needs no rewrite: the check
    // runs on the recording itself.
    QVERIFY(m_tools->write(QStringLiteral("muxer-help"), "  hybrid_fragmented            E.......... \n"));
    // init() probed before the help text listed this option, so a new recorder has to be probed
    // for it to be seen.
    m_recorder = probedRecorder();
    QVERIFY(m_recorder);
    QVERIFY(m_recorder->tools().hybridFragmented);
    m_events = std::make_unique<RecorderEvents>(*m_recorder);
    scriptFrames(false);
    QVERIFY(startRecording(options()));
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
    {
        // Files this process writes stop at 16 bytes; ffprobe only reads.
        FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        m_recorder->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 15000);
    }
    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 9);
    // The prefix is 61 characters long, so the cause of the failed write has to follow it.
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Die getrennten Cursordaten konnten nicht gespeichert werden: "))
            && outcome.message.size() > 61,
        qPrintable(outcome.message));
    // Without its track the video is not published: it is kept under the working name, and no
    // partial track is left beside the target.
    QVERIFY(QFileInfo(outcome.videoPath).fileName().startsWith(QStringLiteral(".orvanthelix-recording-")));
    QVERIFY(!QFileInfo::exists(options().outputPath + QStringLiteral(".cursor.json")));
    QCOMPARE(recordingLeftovers(m_folder->path()), QStringList{QFileInfo(outcome.videoPath).fileName()});
}

// 1280 x 720 and 640 x 360 are both exactly 16:9, as 640 x 9 = 360 x 16 = 5760. 1280 x 722 is two
// lines taller, and a recording with it ends in a failed check.
void VideoRecorderTest::cameraRecording_data()
{
    QTest::addColumn<QSize>("webcamSize");
    QTest::addColumn<int>("status");

    QTest::addRow("1280 x 720") << QSize(1280, 720) << 0;
    QTest::addRow("640 x 360") << QSize(640, 360) << 0;
    QTest::addRow("1280 x 722") << QSize(1280, 722) << 2;
}

void VideoRecorderTest::cameraRecording()
{
    QFETCH(QSize, webcamSize);
    QFETCH(int, status);

    scriptFrames(true, webcamSize);
    VideoRecordingOptions o = options();
    o.webcam = true;
    o.webcamDevice = QStringLiteral("/dev/video0");
    QVERIFY(startRecording(o));
    QTRY_VERIFY(m_events->names.contains(QStringLiteral("started")));
    QTest::qWait(300); // the sampler passes the video start
    m_recorder->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_events->outcomes.isEmpty(), 60000);

    const QStringList arguments
        = QString::fromUtf8(m_tools->read(QStringLiteral("record-arguments"))).split(u'\n', Qt::SkipEmptyParts);
    // v4l2 has index 3 in kCameraInput, so the camera's arguments begin three places before it.
    // Comparing the whole stretch also checks that they stand together and in order.
    const qsizetype camera = arguments.indexOf(QStringLiteral("v4l2")) - 3;
    QCOMPARE(arguments.mid(camera, kCameraInput.size()), kCameraInput);
    const QStringList calls = m_tools->calls();
    // Somewhere after the recording ffmpeg has to run again for the mix: it trims the start of
    // 0:v:1, the second video stream of its first input, and names a track as the webcam's.
    QVERIFY(std::any_of(calls.begin(), calls.end(), [](const QString& call) {
        return call.startsWith(QStringLiteral("ffmpeg ")) && call.contains(QStringLiteral("[0:v:1]trim=start="))
            && call.contains(QStringLiteral("handler_name=Orvanthelix Webcam"));
    }));

    QVERIFY(m_events->endedOnce());
    const VideoRecordingOutcome outcome = m_events->outcomes.first();
    QVERIFY2(outcome.status == status, qPrintable(outcome.message));
    if (status == 0) {
        QCOMPARE(outcome.videoPath, o.outputPath);
        QVERIFY(recordingLeftovers(m_folder->path()).isEmpty());
    } else {
        // The same reason and text as for a check that crashes: recording and mix went through,
        // and only the result was refused.
        QCOMPARE(outcome.reason, 7);
        QCOMPARE(outcome.message, kCheckText);
        // The mixed file is what is kept.
        QVERIFY(outcome.videoPath.endsWith(QStringLiteral(".mux.mp4")));
    }
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(VideoRecorderTest, kTwoScreens)
#include "tst_video_recorder.moc"
