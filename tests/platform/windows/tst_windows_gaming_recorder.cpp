// The gaming recorder on the scripted desktop with a stand-in ffmpeg: how a
// run is prepared on its monitor, how the ring's output starts, keeps and
// ends a run, and system sound scripted beside it.

#include "support/TestMain.h"

#include "GamingRecorderFixture.h"
#include "ScriptedSoundSource.h"

#include "platform/windows/GamingMonitorPrompt.h"
#include "platform/windows/GamingSessionDirectory.h"
#include "platform/windows/SystemAudioRecorder.h"

#include <QApplication>
#include <QInputDialog>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <functional>

using namespace orvanthelix;
using windows::WindowsGamingRecorder;

namespace {

const char kSourceRefused[] = "Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen.";
const char kSourceLost[] = "Die Gamingquelle wurde getrennt, verändert oder liefert keine Bilder mehr.";
const char kRaster[] = "Der Spielmonitor benötigt ein bestätigtes geradzahliges Videoraster.";
// Both rectangles are in desktop coordinates, not pixels. Monitor A has the same size in both, but
// monitor B's 2560 × 1440 stands for 3840 × 2160 pixels, a scale of 1.5, so the tests can tell the
// two units apart.
const QRect kMonitorA(0, 0, 1920, 1080);
const QRect kMonitorB(1920, 0, 2560, 1440);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

GamingRecordingOptions optionsOn(const QRect& monitor)
{
    GamingRecordingOptions options;
    options.monitor = monitor;
    return options;
}

// Takes the newest outcome, so a spy that has seen several runs answers for the last one. In these
// tests status 0 is a normal stop, 1 a rejected question or a shutdown and 2 a failure; reason 4
// goes with refused sources and 9 with a run that failed later. An empty spy gives a default
// outcome, since last() must not be called on an empty list.
VideoRecordingOutcome outcomeOf(const QSignalSpy& completed)
{
    return completed.isEmpty() ? VideoRecordingOutcome() : completed.last().at(0).value<VideoRecordingOutcome>();
}

QList<VideoRecordingState> statesOf(const QSignalSpy& changes)
{
    QList<VideoRecordingState> states;
    for (const QList<QVariant>& change : changes)
        states.append(change.at(0).value<VideoRecordingState>());
    return states;
}

// Answers the monitor question when the test says so.
class ScriptedMonitorPrompt final : public windows::GamingMonitorPrompt {
public:
    // Only stores the two callbacks and returns, so the recorder stays in Preparing until the test
    // calls one of them. A test may copy a callback and call it after its run is over, to play a
    // late answer.
    void open(const QStringList& offered, std::function<void(int)> choose, std::function<void()> reject) override
    {
        ++opens;
        monitors = offered;
        chosen = std::move(choose);
        rejected = std::move(reject);
    }
    void close() override { ++closes; }

    int opens = 0;
    int closes = 0;
    QStringList monitors;
    std::function<void(int)> chosen;
    std::function<void()> rejected;
};

using OptionsChange = std::function<void(GamingRecordingOptions&)>;
using DesktopChange = std::function<void(os::FakeDesktop&)>;

} // namespace

// QFETCH and addColumn need the function types known to the meta-type system. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OptionsChange)
Q_DECLARE_METATYPE(DesktopChange)

class WindowsGamingRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void prepareChecksTheSources_data();
    void prepareChecksTheSources();
    void prepareOutsideIdleDoesNothing();
    void withoutFfprobeNothingIsAvailable();
    void theMonitor_data();
    void theMonitor();
    void theUserReleasesTheMonitor();
    void aLateAnswerOrPreparedShotDoesNothing();
    void rejectingTheQuestionCancels();
    void theDialogAsksWithoutBlocking();

    void theRingRecordsUntilStopped();
    void aStopBeforeFfmpegStartedQuitsItOnceStarted();
    void ringEnds_data();
    void ringEnds();
    void aStreamSilentAfterTheStartEndsTheRun();
    void aMonitorChangeEndsTheRun();
    void aRingThatWillNotQuitIsKilled();
    void shutdownAndDestructionEndTheRing();
    void theBlackboxRingReadsTheFeedsSocket();

    void systemSoundBesideTheRing();
    void systemSoundFailures_data();
    void systemSoundFailures();

    void aKilledOwnerLeavesNoFfmpeg();

private:
    // Prepares the run and waits for prepared.
    bool prepareOn(const GamingRecordingOptions& options);
    // Starts the ring with frames stamped from now, and waits for the history.
    bool startRecording(const QByteArray& extraStderr = QByteArray());
    QByteArray framesFromNow() const;
    // The timer is looked up by its object name, so that name in the recorder and the one here
    // must stay the same. At 10 ms, a real wait of 100 ms spans several checks.
    void shortenTheCheck() { m_recorder->findChild<QTimer*>(QStringLiteral("gamingRingCheck"))->setInterval(10); }
    bool ringHasEnded() const;

    // Members are destroyed in reverse order, so even without cleanup() the recorder goes before
    // the tools and the desktop it works on.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<test::StandInGamingTools> m_tools;
    std::unique_ptr<WindowsGamingRecorder> m_recorder;
    // Owned by m_recorder once init() has handed it over, so it may be used only while that
    // recorder lives.
    ScriptedMonitorPrompt* m_prompt = nullptr;
};

void WindowsGamingRecorderTest::init()
{
    m_desktop = test::installGamingDesktop();
    m_tools = std::make_unique<test::StandInGamingTools>();
    QVERIFY(m_tools->isReady());
    m_recorder = test::probedGamingRecorder();
    QVERIFY(m_recorder);
    QVERIFY(m_recorder->capabilities().available);
    auto prompt = std::make_unique<ScriptedMonitorPrompt>();
    m_prompt = prompt.get();
    m_recorder->setMonitorPrompt(std::move(prompt));
}

// The recorder goes first so that a ring still running is ended and its folder removed while the
// tools exist. The check of the cache then covers every test, so a test that leaves a folder on
// purpose has to delete it itself.
void WindowsGamingRecorderTest::cleanup()
{
    m_recorder.reset();
    m_tools.reset();
    // Nothing of any run stays in the cache.
    QCOMPARE(QDir(windows::GamingSessionDirectory::defaultRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList());
}

// The spy can wait after the call because prepared comes from the event loop and not from within
// prepare(). A prepare() that fails at once never sends it, so the result is then false after the
// full five seconds.
bool WindowsGamingRecorderTest::prepareOn(const GamingRecordingOptions& options)
{
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    m_recorder->prepare(options);
    return prepared.wait(5000) && m_recorder->state() == VideoRecordingState::Prepared;
}

QByteArray WindowsGamingRecorderTest::framesFromNow() const
{
    // The stamp lies 40 ms after the fake wall clock's present time. The configuration line has to
    // come first, because a frame stamp without a known time base ends the run, as ringEnds()
    // shows.
    const qint64 now = m_desktop->wallClockUs();
    return test::showinfoConfigLine("showinfo@cursor") + test::ringFrameLine("showinfo@cursor", now + 40000);
}

bool WindowsGamingRecorderTest::startRecording(const QByteArray& extraStderr)
{
    if (!m_tools->write(QStringLiteral("stderr"), framesFromNow() + extraStderr)
        || !m_tools->write(QStringLiteral("stdout"), "frame=0\nprogress=continue\nframe=3\nprogress=continue\n"))
        return false;
    QSignalSpy started(m_recorder.get(), &GamingRecordingService::recordingStarted);
    m_recorder->start();
    return started.wait(10000) && started.size() == 1;
}

bool WindowsGamingRecorderTest::ringHasEnded() const
{
    const QByteArray pid = m_tools->read(QStringLiteral("pid")).trimmed();
    if (pid.isEmpty())
        return false;
    QFile status(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    // Without an entry in /proc the process is gone and already reaped.
    if (!status.open(QIODevice::ReadOnly))
        return true;
    // A child that died but was not reaped yet counts as ended.
    const QByteArray stat = status.readAll();
    // The state letter follows the program name, which stands in parentheses and may itself hold
    // spaces or a ')'. Searching for the last ')' handles that: in "42 (a) b) Z 1" it finds the
    // one before " Z", and two characters on is the Z of a zombie.
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

void WindowsGamingRecorderTest::prepareChecksTheSources_data()
{
    QTest::addColumn<OptionsChange>("change");
    QTest::addColumn<bool>("accepted");

    const auto history = [](int seconds) { return OptionsChange([seconds](GamingRecordingOptions& o) { o.historySeconds = seconds; }); };
    const auto fps = [](int rate) { return OptionsChange([rate](GamingRecordingOptions& o) { o.fps = rate; }); };
    QTest::addRow("59 s of history") << history(59) << false;
    QTest::addRow("60 s of history") << history(60) << true;
    QTest::addRow("1800 s of history") << history(1800) << true;
    QTest::addRow("1801 s of history") << history(1801) << false;
    QTest::addRow("0 fps") << fps(0) << false;
    QTest::addRow("1 fps") << fps(1) << true;
    QTest::addRow("60 fps") << fps(60) << true;
    QTest::addRow("61 fps") << fps(61) << false;
    QTest::addRow("a listed microphone") << OptionsChange([](GamingRecordingOptions& o) {
        o.microphone = true;
        o.microphoneDevice = QStringLiteral("mic1");
    }) << true;
    // The name is worded like an ffmpeg option. As it matches no listed device, the run is refused
    // while still idle, before it could become part of a command line.
    QTest::addRow("an unlisted microphone") << OptionsChange([](GamingRecordingOptions& o) {
        o.microphone = true;
        o.microphoneDevice = QStringLiteral("-f lavfi");
    }) << false;
    QTest::addRow("no camera at all") << OptionsChange([](GamingRecordingOptions& o) { o.webcam = true; }) << false;
    // No device is named here, and that is accepted as the default output, unlike a name that is
    // not in the list.
    QTest::addRow("the default system sound") << OptionsChange([](GamingRecordingOptions& o) { o.systemAudio = true; })
                                              << true;
    QTest::addRow("a listed output") << OptionsChange([](GamingRecordingOptions& o) {
        o.systemAudio = true;
        o.systemAudioDevice = QStringLiteral("null.monitor");
    }) << true;
    QTest::addRow("an unlisted output") << OptionsChange([](GamingRecordingOptions& o) {
        o.systemAudio = true;
        o.systemAudioDevice = QStringLiteral("other.monitor");
    }) << false;
}

void WindowsGamingRecorderTest::prepareChecksTheSources()
{
    QFETCH(OptionsChange, change);
    QFETCH(bool, accepted);

    GamingRecordingOptions options = optionsOn(kMonitorA);
    change(options);
    QSignalSpy changes(m_recorder.get(), &GamingRecordingService::stateChanged);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    m_recorder->prepare(options);

    if (!accepted) {
        // A refusal is reported from within prepare(), so no wait is needed. The run never begins:
        // the state stays Idle and there is no stateChanged, unlike the monitor failures in
        // theMonitor(), which pass through Preparing and Finishing.
        QCOMPARE(completed.size(), 1);
        const VideoRecordingOutcome outcome = outcomeOf(completed);
        QCOMPARE(outcome.status, 2);
        QCOMPARE(outcome.reason, 4);
        QCOMPARE(outcome.message, text(kSourceRefused));
        QVERIFY(outcome.videoPath.isEmpty());
        QVERIFY(changes.isEmpty());
        QCOMPARE(m_recorder->state(), VideoRecordingState::Idle);
        return;
    }
    QVERIFY(prepared.isEmpty()); // it comes from the event loop
    QVERIFY(prepared.wait(5000));
    QCOMPARE(statesOf(changes), (QList<VideoRecordingState>{VideoRecordingState::Preparing, VideoRecordingState::Prepared}));
    QCOMPARE(m_recorder->monitorGeometry(), kMonitorA);
    QCOMPARE(m_recorder->monitorPixelSize(), QSize(1920, 1080));
    // No ring runs yet, so stop() completes the run before it returns, and the outcome can be read
    // at once.
    m_recorder->stop();
    QCOMPARE(completed.size(), 1);
    QCOMPARE(outcomeOf(completed).status, 0);
    QCOMPARE(outcomeOf(completed).reason, 0);
    QCOMPARE(m_recorder->state(), VideoRecordingState::Idle);
}

void WindowsGamingRecorderTest::prepareOutsideIdleDoesNothing()
{
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QSignalSpy changes(m_recorder.get(), &GamingRecordingService::stateChanged);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    // Asks for the other monitor on purpose, so that a second prepare() that took effect would
    // show in monitorGeometry().
    m_recorder->prepare(optionsOn(kMonitorB));
    m_recorder->refreshCapabilities();
    // Gives the event loop time to deliver a signal that was only queued; without this wait, the
    // empty spies would prove little.
    QTest::qWait(50);
    QVERIFY(changes.isEmpty() && completed.isEmpty() && prepared.isEmpty());
    QCOMPARE(m_recorder->monitorGeometry(), kMonitorA);
    QVERIFY(m_recorder->capabilities().available); // no probe while a run is prepared
    m_recorder->stop();
}

// Swaps the tools of init() for a set without ffprobe and probes again. The devices found through
// ffmpeg are still listed, but the recorder as a whole is unavailable, and prepare() is refused
// with reason 4.
void WindowsGamingRecorderTest::withoutFfprobeNothingIsAvailable()
{
    m_recorder.reset();
    // Assigning the new tools over the old ones would build the new set before the old one is
    // destroyed, and the old one's destructor would then put back PATH underneath it.
    m_tools.reset(); // gives PATH back first
    m_tools = std::make_unique<test::StandInGamingTools>(false);
    m_recorder = test::probedGamingRecorder();
    QVERIFY(m_recorder);
    const VideoRecordingCapabilities capabilities = m_recorder->capabilities();
    QVERIFY(!capabilities.available);
    // What ffmpeg offers is still known.
    QVERIFY(capabilities.cursor && capabilities.microphone);
    QCOMPARE(capabilities.microphones, (QList<RecordingDevice>{{QStringLiteral("mic1"), QStringLiteral("USB-Mikrofon")}}));
    QCOMPARE(capabilities.systemAudioDevices,
        (QList<RecordingDevice>{{QStringLiteral("null.monitor"), QStringLiteral("Monitor of Null Output")}}));
    QVERIFY(!capabilities.separateCursor);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->prepare(optionsOn(kMonitorA));
    QCOMPARE(outcomeOf(completed).reason, 4);
}

// Each row changes the options, the desktop or both, starting from monitor A. An empty failure
// text marks the row that must succeed.
void WindowsGamingRecorderTest::theMonitor_data()
{
    QTest::addColumn<OptionsChange>("change");
    QTest::addColumn<DesktopChange>("desktop");
    QTest::addColumn<QString>("failure"); // empty: prepared

    const DesktopChange none = [](os::FakeDesktop&) {};
    const OptionsChange same = [](GamingRecordingOptions&) {};
    QTest::addRow("the given monitor, scaled") << OptionsChange([](GamingRecordingOptions& o) {
        o.monitor = kMonitorB;
        o.monitorPixelSize = QSize(3840, 2160);
        // The cap applies to the video and not to the monitor: theMonitor() still expects a pixel
        // size of 3840 × 2160, although the video may be only 1080 high.
        o.maxVideoHeight = 1080;
    }) << none << QString();
    QTest::addRow("a monitor no longer there") << OptionsChange([](GamingRecordingOptions& o) {
        o.monitor = QRect(0, 0, 1280, 720);
    }) << none << text("Der gewählte Spielmonitor ist nicht mehr verfügbar.");
    QTest::addRow("an odd width, even when scaled") << OptionsChange([](GamingRecordingOptions& o) {
        o.maxVideoHeight = 720;
    }) << DesktopChange([](os::FakeDesktop& desktop) {
        QList<os::FakeMonitor> monitors = test::twoMonitors();
        // Only the physical width is odd; the desktop geometry still matches monitor A. The cap of
        // 720 asks for scaling as well, and the odd source is refused all the same.
        monitors[0].monitor.physical.setWidth(1919);
        desktop.setMonitors(monitors);
    }) << text(kRaster);
    QTest::addRow("another size than the caller saw") << OptionsChange([](GamingRecordingOptions& o) {
        // Monitor A has 1920 × 1080 pixels, so the size the caller noted no longer fits and the
        // run is refused instead of recording at a size nobody confirmed.
        o.monitorPixelSize = QSize(1280, 720);
    }) << none << text(kRaster);
    QTest::addRow("a cap of 480") << OptionsChange([](GamingRecordingOptions& o) { o.maxVideoHeight = 480; }) << none
                                  << text(kRaster);
    QTest::addRow("the screen cannot be read") << same << DesktopChange([](os::FakeDesktop& desktop) {
        desktop.setFailing(os::FakeCall::GrabPhysicalRect, true);
    }) << text("X11 hat den Bildschirmzugriff nicht bestätigt.");
    QTest::addRow("the monitors change meanwhile") << same << DesktopChange([](os::FakeDesktop& desktop) {
        // The first query still sees both monitors and the second only monitor A. The chosen
        // monitor itself is unchanged, so this row shows that the whole layout has to stay the
        // same while a run is prepared.
        desktop.setCallHook(os::FakeCall::ConnectedMonitors, [&desktop](int call) {
            if (call == 2)
                desktop.setMonitors({test::twoMonitors().at(0)});
        });
    }) << text("Die Monitoranordnung hat sich geändert.");
}

void WindowsGamingRecorderTest::theMonitor()
{
    QFETCH(OptionsChange, change);
    QFETCH(DesktopChange, desktop);
    QFETCH(QString, failure);

    GamingRecordingOptions options = optionsOn(kMonitorA);
    change(options);
    desktop(*m_desktop);
    // Clears the counts left by the probe in init(), so that a row which acts on the second call
    // counts from this prepare().
    m_desktop->resetCallCounts();
    QSignalSpy changes(m_recorder.get(), &GamingRecordingService::stateChanged);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    if (failure.isEmpty()) {
        QVERIFY(prepareOn(options));
        QCOMPARE(m_recorder->monitorGeometry(), options.monitor);
        QCOMPARE(m_recorder->monitorPixelSize(), QSize(3840, 2160));
        m_recorder->stop();
        return;
    }
    m_recorder->prepare(options);
    // These failures are found after the run has begun, so it has to go through Finishing back to
    // Idle. All of it happens within prepare(), and the spies can be read without a wait.
    QCOMPARE(statesOf(changes), (QList<VideoRecordingState>{VideoRecordingState::Preparing,
                                    VideoRecordingState::Finishing, VideoRecordingState::Idle}));
    QCOMPARE(completed.size(), 1);
    QCOMPARE(outcomeOf(completed).status, 2);
    QCOMPARE(outcomeOf(completed).reason, 9);
    QCOMPARE(outcomeOf(completed).message, failure);
}

void WindowsGamingRecorderTest::theUserReleasesTheMonitor()
{
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);
    // Default options name no monitor, which is what makes the recorder ask.
    m_recorder->prepare(GamingRecordingOptions());
    QCOMPARE(m_prompt->opens, 1);
    QCOMPARE(m_recorder->state(), VideoRecordingState::Preparing);
    // In the layout's order, which sorts by device name.
    QCOMPARE(m_prompt->monitors,
        (QStringList{QStringLiteral("DISPLAY1 – 3840 × 2160 px"), QStringLiteral("DISPLAY2 – 1920 × 1080 px")}));
    // The index refers to the list as offered, not to the order of the desktop's monitors. Entry 1
    // is DISPLAY2, which is monitor A.
    m_prompt->chosen(1);
    QVERIFY(prepared.wait(5000));
    QCOMPARE(m_recorder->monitorGeometry(), kMonitorA);
    m_recorder->stop();
}

// Three runs show that each callback belongs to its own run. The first answer comes after its run
// was stopped, the second while the third run is asking its own question, and the third run is
// stopped between its answer and the queued prepared signal.
void WindowsGamingRecorderTest::aLateAnswerOrPreparedShotDoesNothing()
{
    QSignalSpy changes(m_recorder.get(), &GamingRecordingService::stateChanged);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    QSignalSpy prepared(m_recorder.get(), &GamingRecordingService::prepared);

    m_recorder->prepare(GamingRecordingOptions());
    const std::function<void(int)> afterStop = m_prompt->chosen;
    m_recorder->stop();
    QCOMPARE(m_prompt->closes, 1);
    QCOMPARE(completed.size(), 1);
    afterStop(0);

    m_recorder->prepare(GamingRecordingOptions());
    const std::function<void(int)> second = m_prompt->chosen;
    const std::function<void()> secondRejected = m_prompt->rejected;
    m_recorder->stop();
    m_recorder->prepare(GamingRecordingOptions());
    // Both answers belong to the stopped second run. If they were matched only by the state
    // Preparing, they would choose a monitor for the third run or cancel it.
    second(0);
    secondRejected();
    QCOMPARE(m_recorder->state(), VideoRecordingState::Preparing);
    m_prompt->chosen(0);
    QCOMPARE(m_recorder->state(), VideoRecordingState::Prepared);
    // Stopped before its shot: no prepared for the stopped run.
    m_recorder->stop();
    // The prepared signal of the third run would come from the event loop, so the loop has to turn
    // before its absence means anything.
    QTest::qWait(50);
    QVERIFY(prepared.isEmpty());
    QCOMPARE(completed.size(), 3);
    for (const QList<QVariant>& end : completed)
        QCOMPARE(end.at(0).value<VideoRecordingOutcome>().status, 0);
    // The first two runs give Preparing, Finishing and Idle. The third also reaches Prepared, so
    // the sum is 3 + 3 + 4 = 10.
    QCOMPARE(changes.size(), 3 * 3 + 1);
}

void WindowsGamingRecorderTest::rejectingTheQuestionCancels()
{
    QSignalSpy changes(m_recorder.get(), &GamingRecordingService::stateChanged);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->prepare(GamingRecordingOptions());
    // Rejecting is a cancellation and no failure: status 1, reason 0 and no message, while stop()
    // during the same question gives status 0.
    m_prompt->rejected();
    QCOMPARE(completed.size(), 1);
    QCOMPARE(outcomeOf(completed).status, 1);
    QCOMPARE(outcomeOf(completed).reason, 0);
    QVERIFY(outcomeOf(completed).message.isEmpty());
    QCOMPARE(statesOf(changes), (QList<VideoRecordingState>{VideoRecordingState::Preparing,
                                    VideoRecordingState::Finishing, VideoRecordingState::Idle}));
}

void WindowsGamingRecorderTest::theDialogAsksWithoutBlocking()
{
    const QStringList monitors{QStringLiteral("DISPLAY1 – 3840 × 2160 px"), QStringLiteral("DISPLAY2 – 1920 × 1080 px")};
    QList<int> chosen;
    int rejected = 0;
    // Opens the real dialog and finds it among the visible top-level widgets by its object name.
    // That the search runs at all shows that open() returned with the dialog still up. The
    // QPointer turns null once the dialog is deleted.
    const auto openDialog = [&](windows::DialogGamingMonitorPrompt& prompt) {
        prompt.open(monitors, [&chosen](int index) { chosen.append(index); }, [&rejected] { ++rejected; });
        QPointer<QInputDialog> dialog;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("gamingMonitorDialog") && widget->isVisible())
                dialog = qobject_cast<QInputDialog*>(widget);
        return dialog;
    };

    windows::DialogGamingMonitorPrompt prompt;
    QPointer<QInputDialog> dialog = openDialog(prompt);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Spielmonitor freigeben"));
    QCOMPARE(dialog->labelText(), text("Diesen Monitor erst nach der Freigabe für das Vollbildspiel verwenden:"));
    QCOMPARE(dialog->comboBoxItems(), monitors);
    QVERIFY(!dialog->isComboBoxEditable());
    dialog->setTextValue(monitors.at(1));
    dialog->accept();
    QCOMPARE(chosen, QList<int>{1});
    // The callback has already run by now, but the deletion may need a turn of the event loop, so
    // this polls.
    QTRY_VERIFY(!dialog);

    dialog = openDialog(prompt);
    QVERIFY(dialog);
    dialog->reject();
    QCOMPARE(rejected, 1);

    // Closed by its owner: no answer at all.
    dialog = openDialog(prompt);
    QVERIFY(dialog);
    // close() must end the dialog without calling either callback, because the recorder closes the
    // prompt itself when a run stops. The lists below therefore still hold only the two earlier
    // answers.
    prompt.close();
    QTRY_VERIFY(!dialog);
    QCOMPARE(chosen, QList<int>{1});
    QCOMPARE(rejected, 1);
}

void WindowsGamingRecorderTest::theRingRecordsUntilStopped()
{
    QVERIFY(prepareOn(optionsOn(kMonitorB)));
    // Taken before the start so that it can be compared with the offset in the filter. That works
    // because the fake clock stands still in between.
    const qint64 startUs = m_desktop->wallClockUs();
    QVERIFY(startRecording());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);

    // Kept in a variable because sessionFolder() is empty once the run has ended, and the test
    // still has to see that the folder is gone.
    const QString session = m_recorder->sessionFolder();
    QVERIFY(windows::GamingSessionDirectory::isOwnedSessionFolder(session, windows::GamingSessionDirectory::defaultRoot()));
    const QStringList arguments = QString::fromUtf8(m_tools->read(QStringLiteral("arguments"))).split('\n');
    QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-i")) + 1), QStringLiteral(":99.0+1920,0"));
    QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("-segment_list")) + 1), session + "/segments.csv");
    // The filter subtracts the start time from each stamp, so the ring's time begins near zero.
    // The microseconds are padded to six digits: 12000005 µs becomes 12.000005, where unpadded
    // digits would read 12.5. The pad step rounds odd sizes up, as 1919 to 1920.
    QVERIFY(arguments.contains(QStringLiteral("[0:v]showinfo@cursor=checksum=0,setpts=PTS-%1.%2/TB,"
                                              "pad=ceil(iw/2)*2:ceil(ih/2)*2[screen];[screen]null[v]")
                                   .arg(startUs / 1000000)
                                   .arg(startUs % 1000000, 6, 10, QLatin1Char('0'))));

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(10000));
    QCOMPARE(m_tools->read(QStringLiteral("stdin")), QByteArrayLiteral("q\n"));
    QCOMPARE(outcomeOf(completed).status, 0);
    QCOMPARE(outcomeOf(completed).reason, 0);
    QVERIFY(!QFileInfo::exists(session));
    QVERIFY(m_recorder->sessionFolder().isEmpty());
}

// Between start() and stop() the event loop does not turn, so the recorder has not yet heard that
// ffmpeg is up. The stop must be remembered and the "q" sent after the launch, and
// recordingStarted must never come.
void WindowsGamingRecorderTest::aStopBeforeFfmpegStartedQuitsItOnceStarted()
{
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    QSignalSpy started(m_recorder.get(), &GamingRecordingService::recordingStarted);
    m_recorder->start();
    m_recorder->stop();
    QCOMPARE(m_recorder->state(), VideoRecordingState::Finishing);
    QVERIFY(completed.wait(10000));
    QCOMPARE(m_tools->read(QStringLiteral("stdin")), QByteArrayLiteral("q\n"));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY(started.isEmpty());
}

void WindowsGamingRecorderTest::ringEnds_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("stderr");
    QTest::addColumn<QString>("message"); // its start

    // Qt Test runs the data function before init(), so there is no desktop yet to ask for the
    // time. ringEnds() therefore checks first that the clock really stands at this origin.
    const qint64 now = os::kFakeWallClockOriginUs;
    const QByteArray config = test::showinfoConfigLine("showinfo@cursor");
    QTest::addRow("ffmpeg ends while recording") << QByteArray("exit") << QByteArray("Conversion failed!\n")
                                                << text("Die Gamingquelle wurde unerwartet beendet: ");
    QTest::addRow("ffmpeg fails") << QByteArray("fail") << QByteArray("Conversion failed!\n")
                                 << text("Die Gamingquelle wurde unerwartet beendet: ");
    // The frame line comes without the configuration line before it, so its stamp cannot be turned
    // into a time.
    QTest::addRow("a stamp before its time base") << QByteArray("quit")
                                                  << test::ringFrameLine("showinfo@cursor", now)
                                                  << text("Die native Gaming-Zeitbasis konnte nicht bestätigt werden.");
    QTest::addRow("a stamp 2.5 s ahead") << QByteArray("quit")
                                         << config + test::ringFrameLine("showinfo@cursor", now + 2500000)
                                         << text("Die Gamingquellzeit ist nicht eindeutig.");
    // 262145 bytes are 256 KiB and one more, with no line break among them. A line that never ends
    // has to end the run instead of filling memory.
    QTest::addRow("an endless line") << QByteArray("quit") << QByteArray(262145, 'x')
                                     << text("Die Gamingquelle liefert ungültige Metadaten.");
    // Only the configuration line arrives and no frame follows, so the run ends through the short
    // response timeout set in ringEnds().
    QTest::addRow("no history in time") << QByteArray("quit") << config
                                        << text("Die Gamingquelle hat nicht rechtzeitig geantwortet.");
}

void WindowsGamingRecorderTest::ringEnds()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, stderr);
    QFETCH(QString, message);

    QCOMPARE(m_desktop->wallClockUs(), os::kFakeWallClockOriginUs);
    QVERIFY(m_tools->write(QStringLiteral("mode"), mode));
    QVERIFY(m_tools->write(QStringLiteral("stderr"), stderr));
    // The first value limits the wait for the ring to deliver, the second the wait for it to quit,
    // both in milliseconds. The short first value keeps the row without frames quick.
    m_recorder->setResponseTimeouts(300, 5000);
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->start();
    QVERIFY(completed.wait(10000));
    const VideoRecordingOutcome outcome = outcomeOf(completed);
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 9);
    QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
    // A trailing space marks the messages that end with ffmpeg's own stderr. For these the whole
    // text is compared, for the others only the start.
    if (message.endsWith(QLatin1Char(' ')))
        QCOMPARE(outcome.message, message + QStringLiteral("Conversion failed!\n"));
    QCOMPARE(completed.size(), 1);
    QVERIFY(ringHasEnded());
}

// Covers both sides of the silence rule: a stream that has not begun cannot fall silent, but one
// that has begun may stay quiet for only 5000 on the fake clock. The microphone lines wait in
// their own file until "go" is written.
void WindowsGamingRecorderTest::aStreamSilentAfterTheStartEndsTheRun()
{
    GamingRecordingOptions options = optionsOn(kMonitorA);
    options.microphone = true;
    options.microphoneDevice = QStringLiteral("mic1");
    QVERIFY(prepareOn(options));
    QVERIFY(m_tools->write(QStringLiteral("later-stderr"),
        test::ringFrameLine("ashowinfo@microphone", m_desktop->wallClockUs() + 20000)
            + test::ringFrameLine("showinfo@cursor", m_desktop->wallClockUs() + 73333)));
    QVERIFY(m_tools->write(QStringLiteral("stderr"), framesFromNow()));
    QVERIFY(m_tools->write(QStringLiteral("stdout"), "frame=2\n"));
    shortenTheCheck();
    QSignalSpy started(m_recorder.get(), &GamingRecordingService::recordingStarted);
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->start();
    QVERIFY(QTest::qWaitFor([this] { return !m_tools->read(QStringLiteral("pid")).isEmpty(); }, 10000));

    // The microphone keeps the history back; silence before it came counts for nothing.
    m_desktop->advanceClock(6000);
    QTest::qWait(100);
    // The state is already Recording, but recordingStarted is held back until every chosen stream
    // has delivered. The screen alone is not enough.
    QVERIFY(started.isEmpty());
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);
    QVERIFY(m_tools->write(QStringLiteral("go"), ""));
    QVERIFY(started.wait(10000));

    // Exactly 5000 of silence is still allowed, and the single step after it is one too many. The
    // short wait lets the real check timer run at the limit before the clock moves on.
    m_desktop->advanceClock(5000);
    QTest::qWait(100);
    QCOMPARE(m_recorder->state(), VideoRecordingState::Recording);
    m_desktop->advanceClock(1);
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).message, text(kSourceLost));
    QCOMPARE(m_tools->read(QStringLiteral("stdin")), QByteArrayLiteral("q\n"));
    QCOMPARE(started.size(), 1);
}

void WindowsGamingRecorderTest::aMonitorChangeEndsTheRun()
{
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QVERIFY(startRecording());
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    QList<os::FakeMonitor> moved = test::twoMonitors();
    // Monitor B moves by one pixel while monitor A is being recorded. The recorded monitor stays
    // where it was, so it is the change of layout alone that ends the run.
    moved[1].monitor.physical.moveLeft(1921);
    m_desktop->setMonitors(moved);
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).message, text(kSourceLost));
}

void WindowsGamingRecorderTest::aRingThatWillNotQuitIsKilled()
{
    QVERIFY(m_tools->write(QStringLiteral("mode"), "hang"));
    m_recorder->setResponseTimeouts(15000, 200);
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QVERIFY(startRecording());
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).status, 2);
    QCOMPARE(outcomeOf(completed).message, text("Die Gamingquelle hat nicht rechtzeitig geantwortet."));
    QVERIFY(ringHasEnded());
}

void WindowsGamingRecorderTest::shutdownAndDestructionEndTheRing()
{
    QVERIFY(m_tools->write(QStringLiteral("mode"), "hang"));
    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QVERIFY(startRecording());
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->shutdown();
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).status, 1);
    QCOMPARE(outcomeOf(completed).reason, 0);
    QVERIFY(ringHasEnded());

    QVERIFY(prepareOn(optionsOn(kMonitorA)));
    QVERIFY(startRecording());
    const QString session = m_recorder->sessionFolder();
    QSignalSpy ended(m_recorder.get(), &GamingRecordingService::completed);
    // The destructor has to finish its work before it returns: the process has ended and the
    // folder is gone without another turn of the event loop, and no completed signal is sent from
    // an object being destroyed.
    m_recorder.reset();
    QVERIFY(ended.isEmpty());
    QVERIFY(ringHasEnded());
    QVERIFY(!QFileInfo::exists(session));
}

void WindowsGamingRecorderTest::theBlackboxRingReadsTheFeedsSocket()
{
    GamingRecordingOptions options;
    // No monitor is named, yet nobody has to answer the prompt. The canvas takes the size of
    // DISPLAY1, which is monitor B with 3840 × 2160 pixels.
    options.blackbox = true;
    QVERIFY(prepareOn(options));
    QCOMPARE(m_recorder->monitorGeometry(), kMonitorB); // the layout's first sets the canvas
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->start();
    QVERIFY(QTest::qWaitFor([this] { return !m_tools->read(QStringLiteral("pid")).isEmpty(); }, 10000));

    // The ring reads raw frames of the canvas from a socket only the user may reach.
    const QStringList arguments = QString::fromUtf8(m_tools->read(QStringLiteral("arguments"))).split(QLatin1Char('\n'));
    const qsizetype input = arguments.indexOf(QStringLiteral("rawvideo"));
    QVERIFY(input > 0);
    // The search starts at "rawvideo" so that it finds the input which belongs to that format and
    // not an earlier one.
    const QString socket = arguments.at(arguments.indexOf(QStringLiteral("-i"), input) + 1);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // \Q and \E make the directory match literally, so a dot in it stands only for a dot. The name
    // ends in 32 hexadecimal digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^unix:\\Q%1\\E/Orvanthelix-Blackbox-[0-9a-f]{32}$").arg(runtime))
                 .match(socket)
                 .hasMatch(),
        qPrintable(socket));
    // Drops the five characters of "unix:", which belong to ffmpeg's notation and not to the file
    // name.
    const QString path = socket.mid(5);
    // A Unix socket address on Linux has room for 108 bytes with the closing zero, so a longer
    // path could not be bound.
    QVERIFY(path.size() < 108);
    struct stat status {};
    // lstat() looks at the entry itself, so a symbolic link to a socket would not pass. The mask
    // 077 covers all rights of the group and of others, and none may be set.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
    QVERIFY(S_ISSOCK(status.st_mode));
    QCOMPARE(status.st_mode & 077, 0u);
    QVERIFY(arguments.contains(QStringLiteral("3840x2160")));

    m_recorder->stop();
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY(!QFileInfo::exists(path));

    // Without window capture the blackbox cannot run, and prepare() reports it at once. The spy
    // from before is still attached, and outcomeOf() reads its newest entry.
    m_desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
    m_recorder->prepare(options);
    QCOMPARE(outcomeOf(completed).message, text("Die Blackbox benötigt die isolierte Fensteraufnahme (X11 Composite)."));
}

void WindowsGamingRecorderTest::systemSoundBesideTheRing()
{
    // Static because the recorder holds the sound recorder until cleanup(), after this function
    // has returned, and the clock must live as long.
    static os::SteadyClock steady;
    test::SoundScript script;
    // 480 frames at 48000 per second last 10 ms, and the stamps advance by 10000 µs, so the 500
    // blocks join without a gap.
    for (int i = 0; i < 500; ++i) // five seconds in 10 ms blocks, all there at once
        script.packets.append({0, i * 10000, 480});
    // The script has no end, so the sound stops only because the run does.
    script.endAtUs = std::numeric_limits<qint64>::max();
    m_recorder->setSystemAudioRecorder(std::make_unique<windows::SystemAudioRecorder>(
        std::make_unique<test::ScriptedSoundSource>(*m_desktop, script, nullptr), steady));

    GamingRecordingOptions options = optionsOn(kMonitorA);
    options.systemAudio = true;
    QVERIFY(prepareOn(options));
    QVERIFY(startRecording());
    const QString session = m_recorder->sessionFolder();
    QVERIFY(QTest::qWaitFor([&session] { return QFileInfo::exists(session + "/audio-000000002.wav"); }, 10000));
    // The files are cut by length, and the third has begun by now. The first must hold more than 2
    // * 48000 * 4 = 384000 bytes, which is two seconds of sound at four bytes per frame.
    QVERIFY(QFileInfo(session + "/audio-000000000.wav").size() > 2 * 48000 * 4);

    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->stop();
    QVERIFY(completed.wait(10000));
    QCOMPARE(outcomeOf(completed).status, 0);
    QVERIFY(!QFileInfo::exists(session));
}

void WindowsGamingRecorderTest::systemSoundFailures_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");

    QTest::addRow("the output cannot be captured")
        << false << text("Die gewählte Systemtonquelle konnte nicht gestartet werden: WASAPI loopback initialization failed");
    QTest::addRow("the output goes away") << true << text("Systemton fehlgeschlagen: WASAPI device lost");
}

void WindowsGamingRecorderTest::systemSoundFailures()
{
    QFETCH(bool, opens);
    QFETCH(QString, message);

    static os::SteadyClock steady;
    test::SoundScript script;
    script.opens = opens;
    // The device is lost from the very first moment. This matters only for the row that opens, as
    // the other one fails before any sound is read.
    script.lostAtUs = 0;
    script.endAtUs = std::numeric_limits<qint64>::max();
    m_recorder->setSystemAudioRecorder(std::make_unique<windows::SystemAudioRecorder>(
        std::make_unique<test::ScriptedSoundSource>(*m_desktop, script, nullptr), steady));
    GamingRecordingOptions options = optionsOn(kMonitorA);
    options.systemAudio = true;
    QVERIFY(prepareOn(options));
    QVERIFY(m_tools->write(QStringLiteral("stderr"), framesFromNow()));
    QSignalSpy completed(m_recorder.get(), &GamingRecordingService::completed);
    m_recorder->start();
    // The failure may be reported within start() or later from the event loop. wait() sees only
    // new signals, so one that has already come must be checked for first.
    QVERIFY(!completed.isEmpty() || completed.wait(10000));
    QCOMPARE(outcomeOf(completed).status, 2);
    QCOMPARE(outcomeOf(completed).message, message);
    // The sound is opened before the ring is launched, so if it cannot be opened there must be no
    // ffmpeg process at all.
    if (!opens)
        QVERIFY(m_tools->read(QStringLiteral("pid")).isEmpty());
}

void WindowsGamingRecorderTest::aKilledOwnerLeavesNoFfmpeg()
{
    m_recorder.reset();
    QVERIFY(m_tools->write(QStringLiteral("mode"), "hang"));
    QVERIFY(m_tools->write(QStringLiteral("stderr"), framesFromNow()));
    QVERIFY(m_tools->write(QStringLiteral("stdout"), "frame=3\n"));
    QProcess owner;
    owner.start(QStringLiteral(ORVANTHELIX_GAMING_RING_OWNER), {});
    QVERIFY(owner.waitForReadyRead(30000));
    QCOMPARE(owner.readLine(), QByteArrayLiteral("recording\n"));
    QVERIFY(!m_tools->read(QStringLiteral("pid")).isEmpty());
    // The ring must be seen alive before the kill; otherwise its end afterwards would prove
    // nothing.
    QVERIFY(!ringHasEnded());
    ::kill(pid_t(owner.processId()), SIGKILL);
    QVERIFY(owner.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(ringHasEnded(), 10000);
    // The dead run's folder is left for the next run to clear.
    QDir(windows::GamingSessionDirectory::defaultRoot()).removeRecursively();
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(WindowsGamingRecorderTest, orvanthelix::test::kTwoScreens)

#include "tst_windows_gaming_recorder.moc"
