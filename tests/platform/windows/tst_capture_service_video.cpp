// The capture service's screen-video hand-off on the scripted two-screen
// desktop: which regions go to the recording controls, where the video goes,
// how the controls and the pausable recording (over the scripted recorder)
// are wired, and the one outcome that ends the request.

#include "support/TestMain.h"

#include "CaptureServiceFixture.h"
#include "support/ScriptedVideoRecorder.h"

#include "video/recording/VideoCapturePanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvanthelix;
using test::CaptureServiceHarness;
using test::compareEnd;
using test::outcomeOf;
using test::ScriptedVideoRecorder;
using Phase = VideoCapturePanel::Phase;

namespace {

// Both texts are compared with the message of the outcome, so they must follow the service's
// wording exactly.
const QString kOneMonitor = QStringLiteral("Für Video bitte einen Bereich innerhalb eines einzelnen Monitors wählen.");
const QString kNoFolder = QStringLiteral("Der Videoordner konnte nicht angelegt werden.");
// On A, with room around it for the controls.
const QRectF kRegion(200, 200, 600, 400);

// Handling one event can post the next, so a single pass would not do. Ten passes let chains of
// queued answers run out, but they do not wait for time to go by.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Points the Movies location at folder through the user-dirs file of the
// process's private home.
bool setVideosFolder(const QString& folder)
{
    // The file is truncated, so a second call in the same test replaces the folder set by init().
    // False covers a missing directory, a file that cannot be opened and a failed write, which
    // returns -1.
    const QString config = QDir::home().filePath(QStringLiteral(".config"));
    QFile file(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    return QDir().mkpath(config) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write("XDG_VIDEOS_DIR=\"" + QFile::encodeName(folder) + "\"\n") > 0;
}

// A capture service whose recording records through the scripted recorder,
// with the recording controls' timers at hand.
struct VideoHarness {
    // The order of the members matters: inner takes its reference while the raw pointer is still
    // at hand, then the harness takes ownership, and only then can the panel be found in the
    // service. The recorder therefore lives as long as the service keeps it.
    explicit VideoHarness(ScriptedVideoRecorder* recorder)
        : inner(*recorder)
        , harness(std::unique_ptr<VideoRecordingService>(recorder))
        , panel(*harness.service->findChild<VideoCapturePanel*>())
    {
        panel.setTrayAvailability([] { return false; });
        // Reads the flag at the time of asking, so a test can withdraw the permission in the
        // middle of a recording's start. The lambda holds this, so the harness must stay where it
        // was built.
        harness.service->setVideoPermission([this] { return permitted; });
        // With no interval the countdown starts on the next turn of the event loop.
        timer("videoCountdownStartDelay")->setInterval(0);
    }

    // Looked up by object name; a renamed timer gives null here.
    QTimer* timer(const char* name) const { return panel.findChild<QTimer*>(QLatin1String(name)); }

    // Drags kRegion in a new request's overlay and picks "Video aufnehmen".
    bool chooseRegion(const CaptureRequest& request)
    {
        // Kept for the cancel step and for checking whose outcome arrived.
        requestId = request.id;
        if (!harness.captureWithOverlay(request))
            return false;
        // Goes through the real drag and button, unlike regions(), which emits the overlay's
        // signal itself. True means that the controls have reached their options; nothing has been
        // asked of the recorder by then.
        harness.pointer.drag(kRegion.topLeft(), kRegion.bottomRight());
        auto* video = harness.surfaceAt(kRegion.center())->findChild<QPushButton*>(QStringLiteral("selectionVideo"));
        if (!video || !video->isEnabled())
            return false;
        video->click();
        return panel.phase() == Phase::Options;
    }
    bool chooseRegion() { return chooseRegion(CaptureServiceHarness::request(CaptureMode::Region)); }

    // From the options through the countdown into a running recording.
    bool record()
    {
        // The recorder prepares through the event loop, so the countdown phase has to be waited
        // for. False means that one of the two phases did not come in time.
        panel.confirmOptions();
        if (!QTest::qWaitFor([this] { return panel.phase() == Phase::Countdown; }))
            return false;
        countdown();
        return QTest::qWaitFor([this] { return panel.phase() == Phase::Recording; });
    }
    void countdown()
    {
        // The fake clock goes first, so that the tick fired by hand finds the countdown's time
        // gone. No real seconds pass.
        harness.desktop->advanceClock(3000);
        QMetaObject::invokeMethod(timer("videoControlTimer"), "timeout");
    }

    // References into what harness owns, valid only as long as it is.
    ScriptedVideoRecorder& inner;
    CaptureServiceHarness harness;
    VideoCapturePanel& panel;
    QString requestId;
    bool permitted = true;
};

} // namespace

class CaptureServiceVideoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void regions_data();
    void regions();
    void gameCaptureOffersNoVideo();
    void aProbeSwitchesTheOpenOffer();
    void aFolderThatCannotBeMadeFails();
    void connections_data();
    void connections();
    void endsOnceWithTheApplication();
    void aMonitorChangeIsLeftToTheControls();

private:
    ScriptedVideoRecorder* newRecorder() const;

    // Holds the clip for the whole run, while m_movies is replaced before each test.
    QTemporaryDir m_fixtures;
    QString m_video;
    std::unique_ptr<QTemporaryDir> m_movies;
};

void CaptureServiceVideoTest::initTestCase()
{
    // One short clip is made once and handed to each scripted recorder as its recording.
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    spec.size = QSize(160, 120);
    m_video = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("part.mp4")), spec);
    QVERIFY(!m_video.isEmpty());
    // Outside test mode the Movies location comes from the user-dirs file;
    // the home is this process's private one.
    QStandardPaths::setTestModeEnabled(false);
}

// Each test gets an empty Movies location. The folder Filme is only named here, not made, so a
// video can arrive only if the service makes the path. The comparison proves that Qt really reads
// the file just written.
void CaptureServiceVideoTest::init()
{
    m_movies = std::make_unique<QTemporaryDir>();
    QVERIFY(setVideosFolder(m_movies->filePath(QStringLiteral("Filme"))));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), m_movies->filePath("Filme"));
}

// The caller takes ownership, which VideoHarness does at once. Size and duration of the cursor
// data agree with the clip: 160 x 120 and 1000 ms for its one second.
ScriptedVideoRecorder* CaptureServiceVideoTest::newRecorder() const
{
    test::FixtureCursorData cursor;
    cursor.sourceSize = QSize(160, 120);
    cursor.durationMs = 1000;
    return new ScriptedVideoRecorder(m_video, cursor);
}

void CaptureServiceVideoTest::regions_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("changeLayout");
    QTest::addColumn<QSize>("physicalSize"); // invalid: refused

    // Both borders count as inside: a region may fill its monitor to the last pixel.
    QTest::newRow("exactly monitor A") << QRectF(0, 0, 1920, 1080) << false << QSize(1920, 1080);
    // The region is logical, the expected size physical: 2560 x 1.5 = 3840 and 1440 x 1.5 = 2160.
    QTest::newRow("exactly monitor B, at 150 %") << QRectF(1920, 0, 2560, 1440) << false << QSize(3840, 2160);
    // A width of 1921 from 0 takes in column 1920, the first one of B.
    QTest::newRow("one pixel into B") << QRectF(0, 0, 1921, 1080) << false << QSize();
    // Starts at y 1100, below A's height of 1080.
    QTest::newRow("outside every monitor") << QRectF(0, 1100, 100, 100) << false << QSize();
    // The region lies wholly on A and would be accepted but for the change of layout.
    QTest::newRow("the monitors changed") << QRectF(200, 200, 600, 400) << true << QSize();
}

void CaptureServiceVideoTest::regions()
{
    QFETCH(QRectF, region);
    QFETCH(bool, changeLayout);
    QFETCH(QSize, physicalSize);

    VideoHarness video(newRecorder());
    CaptureServiceHarness& harness = video.harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    // Only B moves, by 10 physical pixels, after the overlay has opened. That is enough to refuse
    // a region on A.
    if (changeLayout) {
        QList<os::FakeMonitor> monitors = test::twoMonitors();
        monitors[1].monitor.physical.translate(10, 0);
        harness.desktop->setMonitors(monitors);
    }
    // Emitted directly, since a drag on the surfaces could not produce a region outside every
    // monitor.
    Q_EMIT harness.overlay.selectedVideoRegion(region);

    // QSize() is the table's mark for a refusal. It is expected within the signal itself, so
    // nothing is waited for, and the controls must not have left Idle.
    if (!physicalSize.isValid()) {
        QCOMPARE(harness.completed.size(), 1);
        compareEnd(outcomeOf(harness.completed), OutcomeStatus::Failed, OutcomeReason::Unsupported, kOneMonitor);
        QVERIFY(!harness.service->isRecordingVideo());
        QCOMPARE(video.panel.phase(), Phase::Idle);
        return;
    }
    QVERIFY(harness.service->isRecordingVideo());
    QCOMPARE(video.panel.phase(), Phase::Options);
    QCOMPARE(video.panel.options().region, region.toRect());
    QCOMPARE(video.panel.options().pixelSize, physicalSize);
    QCOMPARE(harness.completed.size(), 0);
    // Choosing a region only opens the options; the recorder is first called once they are
    // confirmed.
    QVERIFY(video.inner.calls().isEmpty());
}

void CaptureServiceVideoTest::gameCaptureOffersNoVideo()
{
    VideoHarness video(newRecorder());
    CaptureServiceHarness& harness = video.harness;
    CaptureRequest request = CaptureServiceHarness::request(CaptureMode::WindowOrRegion);
    request.gameCapture = true; // no game in front: the overlay opens over the desktop
    QVERIFY(harness.captureWithOverlay(request));
    QVERIFY(!harness.overlay.state().videoAvailable);

    harness.service->refreshCapabilities(); // the recorder answers from the event loop
    QSignalSpy probed(&video.inner, &VideoRecordingService::capabilitiesChanged);
    QVERIFY(probed.wait(5000));
    // An answer with working capabilities must not bring the offer back during a game capture.
    QVERIFY(!harness.overlay.state().videoAvailable);
    // No reason is given either, since the video is not offered at all here rather than
    // temporarily unavailable.
    QVERIFY(harness.overlay.state().videoUnavailableReason.isEmpty());

    // Even a video selection that arrives regardless is ignored, and the request goes on: neither
    // controls nor an outcome.
    Q_EMIT harness.overlay.selectedVideoRegion(kRegion);
    QVERIFY(!harness.service->isRecordingVideo());
    QCOMPARE(video.panel.phase(), Phase::Idle);
    QCOMPARE(harness.completed.size(), 0);
}

// The overlay stays open throughout; its offer has to follow each answer of the recorder in place,
// in both directions.
void CaptureServiceVideoTest::aProbeSwitchesTheOpenOffer()
{
    VideoHarness video(newRecorder());
    CaptureServiceHarness& harness = video.harness;
    QVERIFY(harness.captureWithOverlay(CaptureMode::Region));
    QVERIFY(harness.overlay.state().videoAvailable);

    // Default capabilities stand for a recorder that cannot record; their description becomes the
    // reason shown by the overlay.
    VideoRecordingCapabilities none;
    none.description = QStringLiteral("ffmpeg fehlt");
    Q_EMIT video.inner.capabilitiesChanged(none);
    QVERIFY(!harness.overlay.state().videoAvailable);
    QCOMPARE(harness.overlay.state().videoUnavailableReason, none.description);

    Q_EMIT video.inner.capabilitiesChanged(video.inner.capabilities());
    QVERIFY(harness.overlay.state().videoAvailable);
}

void CaptureServiceVideoTest::aFolderThatCannotBeMadeFails()
{
    // A plain file where a directory is needed makes creating file/Filme fail whatever the user's
    // rights are.
    QFile blocker(m_movies->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(setVideosFolder(m_movies->filePath(QStringLiteral("file/Filme"))));

    VideoHarness video(newRecorder());
    QVERIFY(video.chooseRegion());
    // The folder is made on confirming, ahead of the recorder's preparation: the failure comes at
    // once and the list of calls stays empty.
    video.panel.confirmOptions();
    QCOMPARE(video.harness.completed.size(), 1);
    compareEnd(outcomeOf(video.harness.completed), OutcomeStatus::Failed, OutcomeReason::FileError, kNoFolder);
    QVERIFY(video.inner.calls().isEmpty());
    QVERIFY(!video.harness.service->isRecordingVideo());
}

void CaptureServiceVideoTest::connections_data()
{
    // Steps: "confirm" (the options' start), "prepared" (waits for the
    // countdown), "countdown" (runs it out), "record" (confirm, prepared and
    // countdown until the recording runs), "hold" / "deliver" (the scripted
    // recorder's completions), "stop", "pause", "resume", "restart",
    // "discard" (the controls' buttons), "fail" (the controls report a
    // presentation failure), "cancel" (of the request), "refuse" (the
    // permission says no from now on).
    QTest::addColumn<QStringList>("steps");
    // The complete list in order, so an extra call fails a row just as a missing one does.
    QTest::addColumn<QStringList>("innerCalls");
    QTest::addColumn<int>("status"); // -1: the request still runs
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("video"); // the outcome carries a video in the Movies folder

    // What the step "record" leaves behind; the rows append what follows from it.
    const QStringList recorded{"prepare part-0.mp4", "start"};
    const int done = int(OutcomeStatus::Completed);
    const int cancelled = int(OutcomeStatus::Cancelled);
    const int failed = int(OutcomeStatus::Failed);
    const int none = int(OutcomeReason::None);

    QTest::addRow("stop saves the video") << QStringList{"record", "stop"} << recorded + QStringList{"stop"} << done
                                          << none << QString() << true;
    // Pausing ends the current part with a stop, and resuming prepares the next under a new
    // number, part-1. The row checks these calls and that the request is still running after them;
    // it does not wait for the outcome. Reason and message are not looked at when the status is
    // -1.
    QTest::addRow("pause and resume record a second part")
        << QStringList{"record", "pause", "resume", "stop"}
        << recorded + QStringList{"stop", "prepare part-1.mp4", "start", "stop"} << -1 << 0 << QString() << false;
    // Unlike resuming, a restart drops the part and uses its number again. The second "start" is
    // absent because the new countdown is not run out.
    QTest::addRow("restart prepares the take again and counts down")
        << QStringList{"record", "restart"} << recorded + QStringList{"cancel", "prepare part-0.mp4"} << -1 << 0
        << QString() << false;
    QTest::addRow("discard ends cancelled") << QStringList{"record", "discard"} << recorded + QStringList{"cancel"}
                                            << cancelled << none << QString() << false;
    // The take is stopped, not cancelled, so what was recorded up to then is kept.
    QTest::addRow("a presentation failure while recording keeps the video")
        << QStringList{"record", "fail"} << recorded + QStringList{"stop"} << done << none << QString() << true;
    // Holding affects the recorder's completions only, so "record" still gets through after it.
    // The failure adds no second "stop".
    QTest::addRow("a presentation failure while finishing waits")
        << QStringList{"hold", "record", "stop", "fail"} << recorded + QStringList{"stop"} << -1 << 0 << QString()
        << false;
    // Still in the options, so there is no take to drop and no call; the message of the failure is
    // passed on to the outcome.
    QTest::addRow("a presentation failure before recording fails")
        << QStringList{"fail"} << QStringList() << failed << int(OutcomeReason::Failed) << "nicht gezeigt" << false;
    QTest::addRow("a presentation failure in the countdown fails and drops the take")
        << QStringList{"confirm", "prepared", "fail"} << QStringList{"prepare part-0.mp4", "cancel"} << failed
        << int(OutcomeReason::Failed) << "nicht gezeigt" << false;
    QTest::addRow("cancel while recording ends with the video")
        << QStringList{"record", "cancel"} << recorded + QStringList{"stop"} << done << none << QString() << true;
    // The pause has already stopped the part, hence a single "stop" in the calls: cancelling only
    // ends the request with what is there.
    QTest::addRow("cancel while paused ends with the video")
        << QStringList{"record", "pause", "cancel"} << recorded + QStringList{"stop"} << done << none << QString()
        << true;
    // The finished video is still on its way when the cancel comes; the outcome waits for
    // "deliver" and is completed, not cancelled.
    QTest::addRow("cancel while finishing waits for the video")
        << QStringList{"hold", "record", "stop", "cancel", "deliver"} << recorded + QStringList{"stop"} << done << none
        << QString() << true;
    // The first "cancel" comes from the restart, the second from the request. The completion is
    // held after the recording runs, so the request ends only once the recorder delivers.
    QTest::addRow("cancel while restarting ends cancelled")
        << QStringList{"record", "hold", "restart", "cancel", "deliver"}
        << recorded + QStringList{"cancel", "cancel"} << cancelled << none << QString() << false;
    // The cancel follows in the same turn of the event loop, before the recorder has reported the
    // take as prepared.
    QTest::addRow("cancel while preparing ends cancelled")
        << QStringList{"confirm", "cancel"} << QStringList{"prepare part-0.mp4", "cancel"} << cancelled << none
        << QString() << false;
    QTest::addRow("cancel in the countdown ends cancelled")
        << QStringList{"confirm", "prepared", "cancel"} << QStringList{"prepare part-0.mp4", "cancel"} << cancelled
        << none << QString() << false;
    QTest::addRow("cancel in the options ends cancelled")
        << QStringList{"cancel"} << QStringList() << cancelled << none << QString() << false;
    // The permission is asked again when the countdown ends. The prepared take is cancelled and
    // "start" never reaches the recorder.
    QTest::addRow("a refusal at the end of the countdown ends cancelled")
        << QStringList{"confirm", "prepared", "refuse", "countdown"} << QStringList{"prepare part-0.mp4", "cancel"}
        << cancelled << none << QString() << false;
}

void CaptureServiceVideoTest::connections()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, innerCalls);
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(QString, message);
    QFETCH(bool, video);

    VideoHarness harness(newRecorder());
    QVERIFY(harness.chooseRegion());
    VideoCapturePanel& panel = harness.panel;
    CaptureService& service = *harness.harness.service;
    const QSignalSpy& completed = harness.harness.completed;
    for (const QString& step : std::as_const(steps)) {
        // Only the last step of a row may end the request; an earlier end is reported with the
        // step that found it.
        QVERIFY2(completed.isEmpty(), qPrintable("ended before " + step));
        QVERIFY(service.isRecordingVideo());
        if (step == "confirm") {
            panel.confirmOptions();
        } else if (step == "prepared") {
            QTRY_COMPARE(panel.phase(), Phase::Countdown);
        } else if (step == "countdown") {
            harness.countdown();
        } else if (step == "record") {
            QVERIFY(harness.record());
        } else if (step == "hold") {
            harness.inner.setHoldCompletions(true);
        } else if (step == "deliver") {
            harness.inner.deliver();
        } else if (step == "stop") {
            panel.requestStop();
        } else if (step == "pause") {
            panel.togglePause();
            QTRY_COMPARE(panel.phase(), Phase::Paused);
        } else if (step == "resume") {
            panel.togglePause();
            QTRY_COMPARE(panel.phase(), Phase::Recording);
        } else if (step == "restart") {
            // Without a hold the restart has to come round to a new countdown before the next
            // step.
            panel.restartCapture();
            // Held, the discarded part has not ended yet.
            if (!steps.contains("hold"))
                QTRY_COMPARE(panel.phase(), Phase::Countdown);
        } else if (step == "discard") {
            panel.discardCapture();
        } else if (step == "fail") {
            Q_EMIT panel.presentationFailed(QStringLiteral("nicht gezeigt"));
        } else if (step == "cancel") {
            service.cancel(harness.requestId);
        } else if (step == "refuse") {
            harness.permitted = false;
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        // Checked before any event is processed: once the recorder's answer is through, the
        // controls may already be back at Idle.
        if (step == "stop" || (step == "fail" && steps.contains("record")))
            QCOMPARE(panel.phase(), Phase::Finalizing); // the recording reached Finishing
        // Every step's answers, or none when the recorder holds them.
        // confirm leaves the take preparing until the event loop runs.
        if (step != "confirm" && (status < 0 || step != steps.constLast()))
            settle();
    }
    // One more round of events gives a wrong outcome the chance to show before its absence is
    // checked.
    if (status < 0) {
        settle();
        QCOMPARE(completed.size(), 0);
        QVERIFY(service.isRecordingVideo());
        QCOMPARE(harness.inner.calls(), innerCalls);
        return;
    }
    // Waits for the first outcome, then lets remaining events run, so that a second one for the
    // same request would be counted.
    QTRY_COMPARE(completed.size(), 1);
    settle();
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.at(0).at(0).toString(), harness.requestId);
    const CaptureOutcome outcome = outcomeOf(completed);
    compareEnd(outcome, OutcomeStatus(status), OutcomeReason(reason), message);
    QVERIFY(!service.isRecordingVideo());
    QCOMPARE(panel.phase(), Phase::Idle);
    QCOMPARE(harness.inner.calls(), innerCalls);
    if (!video) {
        QVERIFY(outcome.videoPath.isEmpty());
        return;
    }
    const QFileInfo file(outcome.videoPath);
    // Also shows that both levels were made, as init() leaves Filme uncreated.
    QCOMPARE(file.absolutePath(), m_movies->filePath(QStringLiteral("Filme/Orvanthelix")));
    QVERIFY(file.isFile());
    // The cursor data lies beside the video under its full name plus a suffix, so name.mp4 goes
    // with name.mp4.cursor.json.
    QVERIFY(QFileInfo(outcome.videoPath + QStringLiteral(".cursor.json")).isFile());
    // Four digits, five groups of two and eight lowercase hex digits, for example
    // Orvanthelix-1234-11-22-33-44-55-0a1b2c3d.mp4. The anchors allow nothing before or after.
    QVERIFY2(QRegularExpression(QStringLiteral("^Orvanthelix-\\d{4}(-\\d\\d){5}-[0-9a-f]{8}\\.mp4$"))
                 .match(file.fileName())
                 .hasMatch(),
             qPrintable(file.fileName()));
}

void CaptureServiceVideoTest::endsOnceWithTheApplication()
{
    VideoHarness harness(newRecorder());
    // The window spans 100 to 1100 across and 100 to 800 down, so kRegion, 200 to 800 by 200 to
    // 600, lies wholly on it. The outcome names it by the last part of the executable's path.
    os::FakeWindow editor = test::fakeWindow(0xa1, QRect(100, 100, 1000, 700));
    editor.attributes.pid = 1001;
    editor.executable = QStringLiteral("/usr/bin/texteditor");
    harness.harness.desktop->setWindows({editor});
    QVERIFY(harness.chooseRegion(CaptureServiceHarness::request(CaptureMode::Region, true)));
    QVERIFY(harness.record());
    harness.panel.requestStop();
    QTRY_COMPARE(harness.harness.completed.size(), 1);
    const CaptureOutcome outcome = outcomeOf(harness.harness.completed);
    compareEnd(outcome, OutcomeStatus::Completed, OutcomeReason::None);
    QCOMPARE(outcome.application, QStringLiteral("texteditor"));
    QVERIFY(outcome.capturedAt.isValid());

    // A late answer of the finished take reaches no request.
    Q_EMIT harness.inner.completed(VideoRecordingOutcome());
    settle();
    QCOMPARE(harness.harness.completed.size(), 1);
}

// Counterpart of the row "the monitors changed" in regions(): before the options a new layout
// refuses the region, but a running recording is not ended by the service.
void CaptureServiceVideoTest::aMonitorChangeIsLeftToTheControls()
{
    VideoHarness harness(newRecorder());
    QVERIFY(harness.chooseRegion());
    QVERIFY(harness.record());
    QList<os::FakeMonitor> monitors = test::twoMonitors();
    monitors[1].monitor.physical.translate(10, 0);
    harness.harness.desktop->setMonitors(monitors);
    // Both ways in which the service can hear of a change are set off by hand, the overlay's
    // signal and the layout timer, so the test need not wait for an interval.
    Q_EMIT harness.harness.overlay.displayScaleChanged();
    QMetaObject::invokeMethod(harness.harness.service->findChild<QTimer*>(QStringLiteral("layoutTimer")), "timeout");
    settle();
    QCOMPARE(harness.harness.completed.size(), 0);
    QCOMPARE(harness.panel.phase(), Phase::Recording);
    QVERIFY(harness.harness.service->isRecordingVideo());
}

// The tests place their regions on two monitors, so the application is started with two screens.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureServiceVideoTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_service_video.moc"
