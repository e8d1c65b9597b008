// The gaming controller's runs: a table of event sequences from the
// recorder, the environment and the user, each checked by everything the
// controller said and asked for on its last step; and the run's options,
// refusals, availability and answers given inside the calls.

#include "support/TestMain.h"

#include "GamingControllerFixture.h"

#include <QSignalSpy>

using namespace orvanthelix;
using test::GamingControllerFixture;

namespace {

// Plays named steps against a GamingController whose recorder and environment are scripted, and
// compares the whole log of the last step, so an extra line fails like a missing one. A row of
// eventSequences_data gives the steps that lead to a state; eventSequences runs them through
// runStep, clears the log and runs one more. The scripted parts normally answer when a step tells
// them to, which lets a test hold the controller between request and answer. The later tests use
// the same fixture to look at the options handed to the recorder, at refusals, and at answers that
// arrive inside the calls.
const char kRunning[] = "Gaming-Aufnahme läuft. Das Tastenkürzel speichert die letzten verfügbaren Minuten.";
const char kWrongMonitor[] =
    "Das Spiel liegt nicht auf dem freigegebenen Monitor. Bitte neu starten und den Spielmonitor wählen.";

// The messages contain umlauts and ellipses, so their bytes are decoded as UTF-8 before they are
// compared with the log.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs one named step of a sequence.
void runStep(GamingControllerFixture& f, const QString& step)
{
    // The runs record system sound, switched on as a user would.
    GamingRecordingOptions gaming;
    // Without it the controller reports a recording without system sound in other words, and the
    // rows that expect kRunning would fail.
    gaming.systemAudio = true;
    GamingRecordingOptions blackbox = gaming;
    blackbox.blackbox = true;
    const QString key = QStringLiteral("Shift+F8");
    // Positive margins push the window's edges outwards, negative ones pull them in. With 1 at
    // every edge, a window of 1920 x 1080 at 0, 0 becomes 1922 x 1082 at -1, -1. The default size
    // is invalid and leaves the fixture's pixel size as it is.
    const auto game = [&f](const QMarginsF& grown, QSize pixelSize = QSize()) {
        GamingWindow window = f.gameOnMonitor();
        window.geometry = window.geometry.marginsAdded(grown);
        if (pixelSize.isValid())
            window.pixelSize = pixelSize;
        return window;
    };

    // A step either calls the controller, as the user would, or lets the recorder or environment
    // speak. "not confirmed" does neither: it sets the answer that a later "prepared" will meet. A
    // misspelt name fails the test instead of passing as a step that logs nothing.
    if (step == QLatin1String("start gaming"))
        f.controller->start(5, key, gaming);
    else if (step == QLatin1String("start blackbox"))
        f.controller->start(5, key, blackbox);
    else if (step == QLatin1String("start 0 minutes"))
        f.controller->start(0, key, gaming);
    else if (step == QLatin1String("start 31 minutes"))
        f.controller->start(31, key, gaming);
    else if (step == QLatin1String("start blank key"))
        f.controller->start(5, QStringLiteral("  "), gaming);
    else if (step == QLatin1String("stop"))
        f.controller->stop();
    else if (step == QLatin1String("other capture"))
        f.controller->setEditorCaptureActive(true);
    else if (step == QLatin1String("screenshot"))
        f.controller->setScreenshotActive(true);
    else if (step == QLatin1String("prepared"))
        f.recorder.answerPrepared();
    else if (step == QLatin1String("completed"))
        f.recorder.finish(0);
    else if (step == QLatin1String("completed failed"))
        f.recorder.finish(2, QStringLiteral("Aufnahme gescheitert."));
    else if (step == QLatin1String("armed"))
        Q_EMIT f.environment.armed(key);
    else if (step == QLatin1String("game"))
        Q_EMIT f.environment.gameStarted(game({}));
    else if (step == QLatin1String("game 1 px off at every edge"))
        Q_EMIT f.environment.gameStarted(game(QMarginsF(1, 1, 1, 1)));
    else if (step == QLatin1String("game 1 px inside at every edge"))
        Q_EMIT f.environment.gameStarted(game(QMarginsF(-1, -1, -1, -1)));
    else if (step == QLatin1String("game 2 px off at the bottom"))
        Q_EMIT f.environment.gameStarted(game(QMarginsF(0, 0, 0, 2)));
    else if (step == QLatin1String("game at another scale"))
        Q_EMIT f.environment.gameStarted(game({}, QSize(2880, 1620)));
    else if (step == QLatin1String("interrupted"))
        Q_EMIT f.environment.gameInterruptedForScreenshot();
    else if (step == QLatin1String("restored"))
        Q_EMIT f.environment.gameRestoredAfterScreenshot(game({}));
    else if (step == QLatin1String("not confirmed"))
        f.environment.confirms = false;
    else if (step == QLatin1String("game ended"))
        Q_EMIT f.environment.gameEnded(QStringLiteral("Spiel weg."));
    else if (step == QLatin1String("env failed"))
        Q_EMIT f.environment.failed(QStringLiteral("Taste weg."));
    else if (step == QLatin1String("press"))
        Q_EMIT f.environment.saveRequested();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

} // namespace

// The tests build their controllers afresh, so no run carries over from one row or function to the
// next.
class GamingControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventSequences_data();
    void eventSequences();

    void aStartSetsTheRunsHistoryAndClearsItsMonitor();
    void theRestartUsesTheRestoredGamesMonitor();
    void refusalsWithoutAServiceOrAnArchive();
    void sourceErrors_data();
    void sourceErrors();
    void answersInsideTheCallsRunTheSameRoad();
    void refreshProbesOnlyWhileIdle();
};

// The lists below are the states the rows start from, each made by adding steps to a shorter one.
// An empty expected list means that the step must be ignored without a word.
void GamingControllerTest::eventSequences_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("expected");

    const QStringList gamingArmed{"start gaming", "prepared", "armed"};
    const QStringList gamingRecording = gamingArmed + QStringList{"game"};
    // Ends at "prepared", when the key has been asked for but not granted. In blackbox mode the
    // "armed" step already starts the recording, while a gaming run also needs the game.
    const QStringList blackboxArmed{"start blackbox", "prepared"};
    const QStringList blackboxRecording = blackboxArmed + QStringList{"armed"};
    // The interruption stops the recording and its clean end parks the run, which stays active
    // without a recording until the game returns.
    const QStringList awaitingRestore = gamingRecording + QStringList{"interrupted", "completed"};
    const QString stopRun = QStringLiteral("env disarm");

    // Starting.
    QTest::addRow("0 minutes") << QStringList() << "start 0 minutes"
                               << QStringList{u("status Bitte einen Zeitraum und eine Taste wählen.")};
    // aStartSetsTheRunsHistoryAndClearsItsMonitor starts with 30 minutes, so 31 is the first value
    // over the limit. The missing "active 1" shows that no run began.
    QTest::addRow("31 minutes") << QStringList() << "start 31 minutes"
                                << QStringList{u("status Bitte einen Zeitraum und eine Taste wählen.")};
    // The key is two spaces, so a check for an empty string would let it pass.
    QTest::addRow("a blank key") << QStringList() << "start blank key"
                                 << QStringList{u("status Bitte einen Zeitraum und eine Taste wählen.")};
    QTest::addRow("another capture runs") << QStringList{"other capture"} << "start gaming"
                                          << QStringList{u("status Bitte zuerst die laufende Aufnahme beenden.")};
    // The run is announced as active and busy before the recorder is asked, since the recorder may
    // answer inside that call.
    QTest::addRow("gaming") << QStringList() << "start gaming"
                            << QStringList{"active 1", "busy 1", u("status Spielmonitor freigeben …"),
                                   "recorder prepare"};
    QTest::addRow("blackbox") << QStringList() << "start blackbox"
                              << QStringList{"active 1", "busy 1",
                                     u("status Blackbox-Fensteraufnahme wird vorbereitet …"), "recorder prepare"};
    // The second start neither replaces the run nor switches its mode, and gives no message.
    QTest::addRow("a start while one runs") << QStringList{"start gaming"} << "start blackbox" << QStringList();
    QTest::addRow("gaming prepared") << QStringList{"start gaming"} << "prepared"
                                     << QStringList{u("status Tastenkürzel freigeben …"), "env arm Shift+F8"};
    // Blackbox mode takes another call to the environment than a gaming run, as it does not wait
    // for a game.
    QTest::addRow("blackbox prepared") << QStringList{"start blackbox"} << "prepared"
                                       << QStringList{u("status Tastenkürzel freigeben …"), "env armHotkey Shift+F8"};
    // The recorder's answer comes too late: it is told to stop, and the environment is not asked
    // for the key.
    QTest::addRow("a preparation after the stop") << QStringList{"start gaming", "stop"} << "prepared"
                                                  << QStringList{"recorder stop"};
    // No recording starts yet; the run now waits for the environment to report a game.
    QTest::addRow("gaming armed") << QStringList{"start gaming", "prepared"} << "armed"
                                  << QStringList{u("status Zum Vollbildspiel wechseln. Clip speichern: Shift+F8")};
    QTest::addRow("blackbox armed") << blackboxArmed << "armed"
                                    << QStringList{"gameActive 1", "recorder start",
                                           u("status Blackbox läuft. Shift+F8 speichert den letzten Rückblick.")};
    // The other capture began after the start was accepted, so it is checked again before
    // recording. Here the run ends without a message, whereas a gaming run names the reason when
    // the game appears.
    QTest::addRow("blackbox armed during another capture")
        << blackboxArmed + QStringList{"other capture"} << "armed" << QStringList{stopRun, "recorder stop"};
    // The stop came while the key was being granted, so the late grant is given back at once.
    QTest::addRow("armed after the stop") << QStringList{"start gaming", "prepared", "stop"} << "armed"
                                          << QStringList{stopRun};

    // The game.
    QTest::addRow("the game on the monitor")
        << gamingArmed << "game" << QStringList{"gameActive 1", "recorder start", u("status ") + u(kRunning)};
    // One pixel of difference is allowed at each edge, here outwards and in the next row inwards.
    QTest::addRow("1 px off at every edge")
        << gamingArmed << "game 1 px off at every edge"
        << QStringList{"gameActive 1", "recorder start", u("status ") + u(kRunning)};
    QTest::addRow("1 px inside at every edge")
        << gamingArmed << "game 1 px inside at every edge"
        << QStringList{"gameActive 1", "recorder start", u("status ") + u(kRunning)};
    // Three edges fit exactly and the height is 2 pixels too large, which is enough to refuse the
    // game and end the run.
    QTest::addRow("2 px off at one edge")
        << gamingArmed << "game 2 px off at the bottom"
        << QStringList{u("error ") + u(kWrongMonitor), u("status ") + u(kWrongMonitor), stopRun, "recorder stop"};
    // The geometry matches the monitor, but 2880 x 1620 is one and a half times its 1920 x 1080
    // pixels, so the position alone does not settle it.
    QTest::addRow("another scale") << gamingArmed << "game at another scale"
                                   << QStringList{u("error ") + u(kWrongMonitor), u("status ") + u(kWrongMonitor),
                                          stopRun, "recorder stop"};
    QTest::addRow("a game while another capture runs")
        << gamingArmed + QStringList{"other capture"} << "game"
        << QStringList{u("status Eine andere Aufnahme läuft bereits."), stopRun, "recorder stop"};
    // A repeated report must not start the recorder a second time.
    QTest::addRow("a game while one is recorded") << gamingRecording << "game" << QStringList();
    QTest::addRow("a game during an interruption")
        << gamingRecording + QStringList{"interrupted"} << "game" << QStringList();
    // The run is in blackbox mode and still waits for its key, so a reported game does not start
    // it.
    QTest::addRow("a game in blackbox mode") << blackboxArmed << "game" << QStringList();
    // The run does not become inactive here. That follows when the recorder reports its end, as in
    // the rows on ending below.
    QTest::addRow("the game ended") << gamingRecording << "game ended"
                                    << QStringList{"status Spiel weg.", "gameActive 0", stopRun, "recorder stop"};
    // A failure is logged as error and as status, while a game that ends is a status alone. There
    // is no "gameActive 0" because nothing was being recorded.
    QTest::addRow("the environment failed")
        << QStringList{"start gaming", "prepared"} << "env failed"
        << QStringList{"error Taste weg.", "status Taste weg.", stopRun, "recorder stop"};

    // The save key.
    QTest::addRow("a press before recording") << gamingArmed << "press" << QStringList();
    QTest::addRow("a press while recording") << gamingRecording << "press" << QStringList{"recorder saveClip"};
    // The first clip is still outstanding, as no step has answered it, and the second press is
    // passed on all the same.
    QTest::addRow("a second press while recording")
        << gamingRecording + QStringList{"press"} << "press" << QStringList{"recorder saveClip"};
    QTest::addRow("a blackbox press") << blackboxRecording << "press" << QStringList{"recorder saveClip"};
    // The recorder has been asked to stop but has not finished; from that moment a press is
    // ignored.
    QTest::addRow("a press while stopping") << gamingRecording + QStringList{"stop"} << "press" << QStringList();
    QTest::addRow("a press while interrupted")
        << gamingRecording + QStringList{"interrupted"} << "press" << QStringList();
    QTest::addRow("a press while awaiting the game") << awaitingRestore << "press" << QStringList();

    // Screenshots over the game.
    QTest::addRow("a screenshot is passed on") << gamingRecording << "screenshot" << QStringList{"env poll 1"};
    // Unlike the end of the game, this leaves the environment armed, because it still has to
    // report the game's return.
    QTest::addRow("the game interrupted")
        << gamingRecording << "interrupted"
        << QStringList{"gameActive 0", u("status Gaming pausiert. Wechsle zurück zum Vollbildspiel."),
               "recorder stop"};
    QTest::addRow("blackbox ignores interruptions") << blackboxRecording << "interrupted" << QStringList();
    QTest::addRow("an interruption before the game") << gamingArmed << "interrupted" << QStringList();
    // Nothing is logged, and above all no "active 0": the run goes on waiting without a recording.
    QTest::addRow("the interrupted recording parks the run")
        << gamingRecording + QStringList{"interrupted"} << "completed" << QStringList();
    // Only a recording that ends with status 0 parks the run; this one ends with status 2 and
    // takes the run with it.
    QTest::addRow("a failed recording after an interruption ends the run")
        << gamingRecording + QStringList{"interrupted"} << "completed failed"
        << QStringList{stopRun, "error Aufnahme gescheitert.", "status Aufnahme gescheitert.", "active 0",
               "busy 0"};
    // The recorder is prepared anew. The key is not asked for again, as the environment was not
    // disarmed in between.
    QTest::addRow("the game restored") << awaitingRestore << "restored" << QStringList{"recorder prepare"};
    QTest::addRow("restored while recording") << gamingRecording << "restored" << QStringList();
    // The report is dropped but the run is not ended, so no stop appears.
    QTest::addRow("restored during another capture")
        << awaitingRestore + QStringList{"other capture"} << "restored" << QStringList();
    // After a restart the environment confirms the game in place of arming, and recording begins
    // in the same step.
    QTest::addRow("the restart confirmed")
        << awaitingRestore + QStringList{"restored"} << "prepared"
        << QStringList{"env confirm", "gameActive 1", "recorder start", u("status ") + u(kRunning)};
    // The prepared recorder is stopped, but the environment stays armed and the run active.
    // theRestartUsesTheRestoredGamesMonitor goes on from this state.
    QTest::addRow("the restart not confirmed")
        << awaitingRestore + QStringList{"restored", "not confirmed"} << "prepared"
        << QStringList{"env confirm", "recorder stop"};
    // No "gameActive 0" this time, since the restarted recording had not begun.
    QTest::addRow("an interruption while restarting")
        << awaitingRestore + QStringList{"restored"} << "interrupted"
        << QStringList{u("status Gaming pausiert. Wechsle zurück zum Vollbildspiel."), "recorder stop"};
    // The recorder has already finished, so there is no end to wait for and the run closes within
    // this step.
    QTest::addRow("the game ended while awaiting it")
        << awaitingRestore << "game ended" << QStringList{"status Spiel weg.", stopRun, "active 0", "busy 0"};

    // Ending.
    QTest::addRow("stop while recording") << gamingRecording << "stop"
                                          << QStringList{"gameActive 0", stopRun, "recorder stop"};
    // The environment is disarmed again although the stop has done it already: the end of a run
    // does so whatever led to it.
    QTest::addRow("the gaming recording ended")
        << gamingRecording + QStringList{"stop"} << "completed"
        << QStringList{stopRun, u("status Gaming-Aufnahme beendet."), "active 0", "busy 0"};
    QTest::addRow("the blackbox ended") << blackboxRecording + QStringList{"stop"} << "completed"
                                        << QStringList{stopRun, u("status Blackbox beendet."), "active 0", "busy 0"};
    QTest::addRow("a failed preparation ends the run")
        << QStringList{"start gaming"} << "completed failed"
        << QStringList{stopRun, "error Aufnahme gescheitert.", "status Aufnahme gescheitert.", "active 0",
               "busy 0"};
    // Disarming is harmless to repeat, so it happens without a run too, but no signal or status
    // follows.
    QTest::addRow("stop while idle") << QStringList() << "stop" << QStringList{stopRun};
}

void GamingControllerTest::eventSequences()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QStringList, expected);

    GamingControllerFixture f;
    for (const QString& earlier : before)
        runStep(f, earlier);
    // The steps before have rows of their own, so their lines are dropped and the last step is
    // compared alone.
    f.log.clear();
    runStep(f, step);
    QCOMPARE(f.log, expected);
    // The signals agree with what can be read.
    QCOMPARE(f.controller->isGameActive(), f.recorder.current == VideoRecordingState::Recording
                                               && !f.log.contains(QStringLiteral("recorder stop")));
}

void GamingControllerTest::aStartSetsTheRunsHistoryAndClearsItsMonitor()
{
    GamingControllerFixture f;
    GamingRecordingOptions options;
    options.monitor = QRect(0, 0, 800, 600);
    options.monitorPixelSize = QSize(800, 600);
    // Meant to be overruled: the minutes given to start count, and 30 of them are 1800 seconds.
    options.historySeconds = 60;
    options.fps = 24;
    f.controller->start(30, QStringLiteral(" F8 "), options);
    QCOMPARE(f.recorder.preparedWith.size(), 1);
    const GamingRecordingOptions asked = f.recorder.preparedWith.first();
    QCOMPARE(asked.historySeconds, 1800);
    QVERIFY(asked.monitor.isNull());
    QVERIFY(!asked.monitorPixelSize.isValid());
    // A value that start has no reason to touch, which shows that the options are adjusted and not
    // replaced.
    QCOMPARE(asked.fps, 24);
    QVERIFY(!f.controller->isBlackboxMode());

    // The key goes to the environment as it was given.
    f.recorder.answerPrepared();
    // There are two spaces before F8, one from the log's own format and one from the key. The
    // blank check does not trim the key that is passed on.
    QVERIFY(f.log.contains(QStringLiteral("env arm  F8 ")));
}

void GamingControllerTest::theRestartUsesTheRestoredGamesMonitor()
{
    GamingControllerFixture f;
    f.startRecording(false);
    // Parks the run, which is the state in which a restored game is accepted.
    for (const char* step : {"interrupted", "completed"})
        runStep(f, QString::fromLatin1(step));
    GamingWindow restored = f.gameOnMonitor();
    // Reaches from 0.5 to 1919.7 across, off whole pixels. The recorder must be given 0 to 1920,
    // the whole pixels that enclose it.
    restored.geometry = QRectF(0.5, 0, 1919.2, 1080);
    Q_EMIT f.environment.gameRestoredAfterScreenshot(restored);
    // The first preparation belongs to startRecording, the second to the restored game.
    QCOMPARE(f.recorder.preparedWith.size(), 2);
    QCOMPARE(f.recorder.preparedWith.last().monitor, QRect(0, 0, 1920, 1080));
    QCOMPARE(f.recorder.preparedWith.last().monitorPixelSize, QSize(1920, 1080));
    // The length of the history survives the restart: 300 seconds are 5 minutes.
    QCOMPARE(f.recorder.preparedWith.last().historySeconds, 300);

    // Not confirmed, the run waits again; the next restart starts from the
    // run's own options, not from the restored game's.
    f.environment.confirms = false;
    f.recorder.answerPrepared();
    // Answers the stop that followed the refused confirmation. The end is a clean one, so the run
    // is parked again and not closed.
    f.recorder.finish(0);
    QVERIFY(f.controller->isActive());
    restored.geometry = QRectF(f.recorder.monitor);
    Q_EMIT f.environment.gameRestoredAfterScreenshot(restored);
    QCOMPARE(f.recorder.preparedWith.size(), 3);
    QCOMPARE(f.recorder.preparedWith.last().monitor, f.recorder.monitor);
    // The run began without a monitor; it is the restarts that carry one.
    QVERIFY(f.recorder.preparedWith.first().monitor.isNull());
}

void GamingControllerTest::refusalsWithoutAServiceOrAnArchive()
{
    {
        GamingControllerFixture f;
        QVERIFY(f.controller->isAvailable());
        QCOMPARE(f.controller->statusText(),
            u("Zuerst den Spielmonitor und das Tastenkürzel freigeben, danach zum Vollbildspiel wechseln."));

        // The support is withdrawn without a refresh, and the controller must notice it when
        // asked.
        f.environment.supported = false;
        QVERIFY(!f.controller->isAvailable());
        f.controller->start(5, QStringLiteral("F8"), {});
        QCOMPARE(f.log, QStringList{QStringLiteral("status Kein Spieldesktop.")});

        // Given back so that the recorder is now the one thing lacking, and the refusal must carry
        // the recorder's reason instead.
        f.environment.supported = true;
        f.recorder.caps.available = false;
        f.log.clear();
        f.controller->start(5, QStringLiteral("F8"), {});
        QCOMPARE(f.log, QStringList{QStringLiteral("status Kein Aufnahmegerät.")});
        QVERIFY(f.recorder.preparedWith.isEmpty());
    }
    {
        // Declared before the controllers that hold a pointer to it, so it is destroyed after
        // them.
        test::ScriptedRecorder recorder;
        GamingController withoutEnvironment(&recorder, nullptr, nullptr, QString());
        QVERIFY(!withoutEnvironment.isAvailable());
        QCOMPARE(withoutEnvironment.statusText(), u("Gaming-Modus ist auf diesem System noch nicht verfügbar."));
        test::ScriptedEnvironment environment;
        // Recorder and environment are both there, which leaves the archive as the reason for not
        // being available.
        GamingController withoutArchive(&recorder, &environment, nullptr, QString());
        QVERIFY(!withoutArchive.isAvailable());
    }
}

void GamingControllerTest::sourceErrors_data()
{
    QTest::addColumn<QString>("source"); // which source the row chooses
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("error");

    // The common end of the messages, put behind the name of the source, as in "Systemton: Das
    // gewählte Gerät ...".
    const QString unavailable =
        u(": Das gewählte Gerät ist nicht verfügbar. Bitte ein Gerät wählen oder die Quelle abwählen.");
    QTest::addRow("nothing chosen") << "" << "" << "";
    QTest::addRow("system sound, default") << "systemAudio" << "" << "";
    QTest::addRow("system sound, a listed device") << "systemAudio" << "out-2" << "";
    QTest::addRow("system sound, an unknown device") << "systemAudio" << "out-9" << u("Systemton") + unavailable;
    // An empty device means the default. System sound gets by with it, but the microphone does
    // not, even though sourceErrors lists one.
    QTest::addRow("microphone without a default") << "microphone" << "" << u("Mikrofon") + unavailable;
    QTest::addRow("microphone, a listed device") << "microphone" << "mic-1" << "";
    // The camera is in the recorder's list, so a listed device is not enough if the recorder does
    // not offer webcams.
    QTest::addRow("webcam the recorder lacks") << "webcam" << "cam-1" << u("Webcam") + unavailable;
    QTest::addRow("cursor the recorder lacks") << "cursor" << "" << u("Mauszeiger ist nicht verfügbar. Bitte abwählen.");
}

void GamingControllerTest::sourceErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, device);
    QFETCH(QString, error);

    GamingControllerFixture f;
    f.recorder.caps.systemAudioDevices = {{QStringLiteral("out-2"), QStringLiteral("Lautsprecher")}};
    f.recorder.caps.microphone = true;
    f.recorder.caps.microphones = {{QStringLiteral("mic-1"), QStringLiteral("Headset")}};
    f.recorder.caps.cameras = {{QStringLiteral("cam-1"), QStringLiteral("Kamera")}};
    const bool cursorMissing = source == QLatin1String("cursor");
    // In every other row the cursor is on offer and not asked for, so it cannot add an error of
    // its own.
    f.recorder.caps.cursor = !cursorMissing;

    GamingRecordingOptions options;
    // Assigned in every row, also as false, so that the result does not depend on the defaults of
    // the options.
    options.systemAudio = source == QLatin1String("systemAudio");
    // The device goes to the chosen source alone; the others are left with an empty name.
    options.systemAudioDevice = options.systemAudio ? device : QString();
    options.microphone = source == QLatin1String("microphone");
    options.microphoneDevice = options.microphone ? device : QString();
    options.webcam = source == QLatin1String("webcam");
    options.webcamDevice = options.webcam ? device : QString();
    options.cursor = cursorMissing;
    QCOMPARE(f.controller->sourceError(options), error);

    f.controller->start(5, QStringLiteral("F8"), options);
    // start must judge as sourceError does: without an error it reaches the recorder, and with one
    // it repeats the same text and no run begins.
    if (error.isEmpty()) {
        QCOMPARE(f.recorder.preparedWith.size(), 1);
    } else {
        QCOMPARE(f.log, (QStringList{QStringLiteral("error ") + error, QStringLiteral("status ") + error}));
        QVERIFY(!f.controller->isActive());
    }
}

void GamingControllerTest::answersInsideTheCallsRunTheSameRoad()
{
    GamingControllerFixture f;
    f.recorder.answerInside = true;
    f.environment.answerInside = true;
    GamingRecordingOptions blackbox;
    blackbox.blackbox = true;
    blackbox.systemAudio = false;
    // This one call runs from start to recording, because each answer arrives before the request
    // that caused it has returned.
    f.controller->start(5, QStringLiteral("Shift+F8"), blackbox);
    // The same lines as in the rows for the single steps, in the same order, though the calls are
    // now nested in each other.
    QCOMPARE(f.log, (QStringList{"active 1", "busy 1", u("status Blackbox-Fensteraufnahme wird vorbereitet …"),
                        "recorder prepare", u("status Tastenkürzel freigeben …"), "env armHotkey Shift+F8",
                        "gameActive 1", "recorder start",
                        u("status Blackbox läuft. Shift+F8 speichert den letzten Rückblick.")}));
    QVERIFY(f.controller->isGameActive());

    f.log.clear();
    f.controller->stop();
    // The first "env disarm" comes from stop. The recorder then reports its end inside "recorder
    // stop", and closing the run disarms once more.
    QCOMPARE(f.log, (QStringList{"gameActive 0", "env disarm", "recorder stop", "env disarm",
                        u("status Blackbox beendet."), "active 0", "busy 0"}));
    QVERIFY(!f.controller->isActive());

    // A gaming run without system sound says so when it records.
    f.environment.answerInside = false;
    GamingRecordingOptions silent;
    silent.systemAudio = false;
    f.controller->start(5, QStringLiteral("F8"), silent);
    Q_EMIT f.environment.armed(QStringLiteral("F8"));
    f.log.clear();
    Q_EMIT f.environment.gameStarted(f.gameOnMonitor());
    QCOMPARE(f.log.last(), u("status Gaming-Aufnahme läuft ohne Systemton. Das Tastenkürzel speichert die letzten "
                             "verfügbaren Minuten."));
}

void GamingControllerTest::refreshProbesOnlyWhileIdle()
{
    GamingControllerFixture f;
    // While idle, the recorder is probed before the status is announced.
    f.controller->refresh();
    const QString idle = QStringLiteral("status ") + f.controller->statusText();
    QCOMPARE(f.log, (QStringList{"recorder refresh", idle}));

    f.controller->start(5, QStringLiteral("F8"), {});
    f.log.clear();
    f.controller->refresh();
    // The status is the same line as before, but the probe is missing: a recorder that is in use
    // must not be disturbed.
    QCOMPARE(f.log, QStringList{idle});
}

ORVANTHELIX_TEST_MAIN(GamingControllerTest)
#include "tst_gaming_controller.moc"
