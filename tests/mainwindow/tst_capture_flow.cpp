// The capture flow against a scripted capture service, on its own and in the
// editor window: the guards, the countdown, hiding, the request, cancelling
// at every stage and the window put back.

#include "support/TestMain.h"

#include "FlowStack.h"
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The event lines are compared byte for byte, so spacing and the form of the JSON matter as well
// as the event name.
const QByteArray kRequested = R"({"event":"capture-requested"})";

QComboBox* combo(const WindowFixture& fixture, const char* name)
{
    return fixture.window->findChild<QComboBox*>(QLatin1StringView(name));
}

void setHideDuringCapture(const WindowFixture& fixture, bool on)
{
    fixture.window->findChild<QCheckBox*>(QStringLiteral("hideDuringCapture"))->setChecked(on);
}

// Sends the event and reports whether the watched object received it.
bool reaches(QObject* target, QEvent* event)
{
    // Qt asks filters on the application before those on the target, and among the target's own
    // filters the last one installed goes first. The recorder therefore misses an event only if it
    // was swallowed before it got to the target.
    EventRecorder recorder;
    target->installEventFilter(&recorder);
    QCoreApplication::sendEvent(target, event);
    target->removeEventFilter(&recorder);
    return recorder.seen.contains(event->type());
}

} // namespace

class CaptureFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several tests write preferences or change capture options, and these must not reach the next
    // test.
    void init() { clearSettings(); }

    void guardsKeepTheWindowsWork_data();
    void guardsKeepTheWindowsWork();
    void gamingLeavesOnlyTheShortcut();
    void hiddenForTheRequestAndBackWhenCancelled();
    void measurementReachesTheClipboardUnlessItChanged();
    void countdownThenHidesAndRequests();
    void cancelBeforeTheRequest_data();
    void cancelBeforeTheRequest();
    void cancelOfTheRequestAsksTheService();
    void requestCarriesTheSettingsAndTheClickTime();
    void visibleEditorSwallowsInputUntilEscape();
    void destroyingTheWindowCancelsThePendingRequest();
    void lostPanelShowsAHiddenIdleEditor_data();
    void lostPanelShowsAHiddenIdleEditor();
    void gamingModeRefusesAllButTheShortcut();
    void unavailableModes_data();
    void unavailableModes();
    void quitEndsAHiddenSelectionAndShowsTheEditor();
};

void CaptureFlowTest::guardsKeepTheWindowsWork_data()
{
    QTest::addColumn<QString>("taken");
    // The row name doubles as the value from which the test body derives the one flag to set.
    for (const char* taken : {"busy", "closing", "quit requested", "confirming a replace"})
        QTest::addRow("%s", taken) << QString::fromLatin1(taken);
}

void CaptureFlowTest::guardsKeepTheWindowsWork()
{
    QFETCH(QString, taken);
    FlowStack setup;
    QSignalSpy uiActive(&setup.capture, &CaptureFlow::captureUiActiveChanged);
    // Exactly one of the four flags becomes true in each row, so every guard is shown to be enough
    // on its own.
    setup.host.busy = taken == QLatin1StringView("busy");
    setup.host.closing = taken == QLatin1StringView("closing");
    setup.host.quitRequested = taken == QLatin1StringView("quit requested");
    setup.host.confirmingReplace = taken == QLatin1StringView("confirming a replace");
    setup.capture.startCapture(int(CaptureMode::Region), CaptureFlow::Origin::Editor);
    QVERIFY(!setup.capture.isCaptureUiActive());
    // The silent spy also rules out a capture that starts and is taken back at once, which the
    // state check alone would miss.
    QVERIFY(uiActive.isEmpty());
    QVERIFY(!setup.timer(setup.capture, "captureTransition")->isActive());
    QVERIFY(setup.service.requests.isEmpty());
}

void CaptureFlowTest::gamingLeavesOnlyTheShortcut()
{
    FlowStack setup;
    setup.host.gamingHolds = true;
    setup.capture.startCapture(int(CaptureMode::Region), CaptureFlow::Origin::Panel);
    QVERIFY(!setup.capture.isCaptureUiActive());
    // A start from the panel is refused with a message and leaves the flow idle, so the shortcut
    // below can start from the same setup.
    QCOMPARE(setup.host.quickStatuses, QStringList {QStringLiteral("Bitte zuerst den Gaming-Modus beenden.")});

    // The game's window or region, from the shortcut only.
    setup.capture.startCapture(int(CaptureMode::Region), CaptureFlow::Origin::GlobalShortcut);
    // The game capture is already marked as such before the transition has passed. The region
    // asked for by the shortcut then goes out as window or region, with the game flag set in the
    // request.
    QVERIFY(setup.capture.isGameCapture());
    QVERIFY(setup.passTransition());
    QCOMPARE(setup.service.requests.size(), 1);
    QCOMPARE(setup.service.requests.first().mode, int(CaptureMode::WindowOrRegion));
    QVERIFY(setup.service.requests.first().gameCapture);
}

void CaptureFlowTest::hiddenForTheRequestAndBackWhenCancelled()
{
    FlowStack setup;
    QSignalSpy uiActive(&setup.capture, &CaptureFlow::captureUiActiveChanged);
    QVERIFY(setup.showWindow());
    setup.capture.startCapture(int(CaptureMode::Region), CaptureFlow::Origin::Editor);
    QVERIFY(setup.capture.isCaptureUiActive());
    // The signal comes once at the start and once at the end, which makes the count two after the
    // cancel.
    QCOMPARE(uiActive.size(), 1);
    QVERIFY(setup.host.busy);
    // The window disappears at once, but the request has to wait for the transition, so that the
    // window is off the screen before anything is captured.
    QVERIFY(!setup.window.isVisible());
    QVERIFY(setup.capture.isCancelable());
    QVERIFY(setup.service.requests.isEmpty());

    QVERIFY(setup.passTransition());
    QCOMPARE(setup.service.requests.size(), 1);
    QCOMPARE(setup.service.requests.first().mode, int(CaptureMode::Region));
    QCOMPARE(setup.host.eventLines.size(), 1);
    QCOMPARE(setup.host.eventLines.first().value(QStringLiteral("event")).toString(),
        QStringLiteral("capture-requested"));

    // The service answers the cancel; the window was on screen, so it comes back.
    setup.capture.cancelCapture();
    // Only the one pending request is cancelled, by its own id. Everything the start changed is
    // then back: the busy state, the window and the cancel option.
    QCOMPARE(setup.service.cancels, QStringList {setup.service.requests.first().id});
    QVERIFY(!setup.capture.isCaptureUiActive());
    QCOMPARE(uiActive.size(), 2);
    QVERIFY(!setup.host.busy);
    QVERIFY(setup.window.isVisible());
    QVERIFY(!setup.capture.isCancelable());
    QCOMPARE(setup.host.eventLines.last().value(QStringLiteral("event")).toString(),
        QStringLiteral("capture-cancelled"));
}

void CaptureFlowTest::measurementReachesTheClipboardUnlessItChanged()
{
    FlowStack setup;
    // This ties the two flows together: a clipboard change counts against a result only while the
    // capture flow is waiting for one.
    setup.clipboard.watchSystemClipboard([&setup] { return setup.capture.awaitsSelectionResult(); });
    CaptureOutcome measured;
    measured.status = int(OutcomeStatus::Completed);
    measured.measuredSize = QSize(12, 7);

    setup.capture.startCapture(int(CaptureMode::Measure), CaptureFlow::Origin::Editor);
    QVERIFY(setup.passTransition());
    QVERIFY(setup.capture.awaitsSelectionResult());
    // The measured size of 12 by 7 becomes the text "12 × 7 px", and the same text appears in the
    // status.
    QVERIFY(setup.service.answer(measured));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12 × 7 px"));
    QCOMPARE(setup.host.quickStatuses.last(), QStringLiteral("Maße 12 × 7 px in die Zwischenablage kopiert."));

    // Something else copied meanwhile stays on the clipboard.
    setup.capture.startCapture(int(CaptureMode::Measure), CaptureFlow::Origin::Editor);
    QVERIFY(setup.passTransition());
    // This change comes while the measurement is awaited, so it makes the coming result stale. The
    // answer is still taken and ends the capture, but its text is not written over the newer
    // content.
    QGuiApplication::clipboard()->setText(QStringLiteral("danach kopiert"));
    QVERIFY(setup.service.answer(measured));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("danach kopiert"));
    QVERIFY(!setup.capture.isCaptureUiActive());
}

void CaptureFlowTest::countdownThenHidesAndRequests()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    // Index 2 is the delay of five seconds, as the first status below shows.
    combo(fixture, "captureDelay")->setCurrentIndex(2);
    QTimer* countdown = fixture.timer("captureCountdown");
    QTimer* transition = fixture.timer("captureTransition");
    // The real intervals are checked first, because the countdown is made quicker further down.
    QCOMPARE(countdown->interval(), 1000);
    QCOMPARE(transition->interval(), 200);
    QVERIFY(transition->isSingleShot());

    // A status per tick; the ticks come quicker here.
    QStringList shown;
    // Slots run in the order in which they were connected, so this one reads the status after the
    // flow has already handled the tick.
    connect(countdown, &QTimer::timeout, this, [&] { shown.append(fixture.status()); });
    countdown->setInterval(10);
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.window->isBusy());
    QVERIFY(fixture.window->isVisible());
    // The first status is set by the start itself, before any tick, and so has to be put in front
    // by hand.
    shown.prepend(fixture.status());

    // Five ticks lead from 5 to the hiding: the first four show 4, 3, 2 and 1, and the fifth hides
    // the window. Together with the status from the start that makes six texts.
    QTRY_VERIFY(!fixture.window->isVisible());
    QCOMPARE(shown,
        QStringList({"Aufnahme in 5 Sekunden …", "Aufnahme in 4 Sekunden …", "Aufnahme in 3 Sekunden …",
            "Aufnahme in 2 Sekunden …", "Aufnahme in 1 Sekunden …", "Orvanthelix wird für die Aufnahme ausgeblendet …"}));
    QVERIFY(!countdown->isActive());
    QVERIFY(transition->isActive());
    // The hidden window alone sends nothing; the request follows only when the transition timer
    // has run out.
    QVERIFY(fixture.eventLines().isEmpty());

    QTRY_COMPARE(fixture.eventLines(), QList<QByteArray>({kRequested}));
    QCOMPARE(fixture.service.requests.size(), 1);
    QCOMPARE(fixture.service.requests.first().mode, int(CaptureMode::WindowOrRegion));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme auswählen oder mit Esc abbrechen."));
    QVERIFY(fixture.action(QStringLiteral("Abbrechen"))->isEnabled());
}

void CaptureFlowTest::cancelBeforeTheRequest_data()
{
    QTest::addColumn<int>("delayIndex");
    QTest::addColumn<QString>("message");
    // Index 2 is cancelled while the countdown runs, index 0 has no delay and is already in the
    // transition. The message tells the two stages apart.
    QTest::newRow("countdown") << 2 << QStringLiteral("Countdown abgebrochen.");
    QTest::newRow("transition") << 0 << QStringLiteral("Aufnahme vor der Systemauswahl abgebrochen.");
}

void CaptureFlowTest::cancelBeforeTheRequest()
{
    QFETCH(int, delayIndex);
    QFETCH(QString, message);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    // A position and size of its own make sure that the comparison after the cancel shows a
    // restored window and not merely a default one.
    fixture.window->setGeometry(120, 90, 900, 640);
    const QRect geometry = fixture.window->geometry();
    const Document& document = fixture.document();
    const QString documentId = document.state().id;
    combo(fixture, "captureDelay")->setCurrentIndex(delayIndex);
    QSignalSpy active(fixture.window.get(), &MainWindow::captureUiActiveChanged);

    fixture.window->startSelectedCapture();
    QVERIFY(fixture.window->isBusy());
    fixture.action(QStringLiteral("Abbrechen"))->trigger();

    QCOMPARE(fixture.status(), message);
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.window->geometry(), geometry);
    QVERIFY(!fixture.window->isBusy());
    QCOMPARE(document.state().id, documentId);
    // One signal for the start and one for the end; the second carries false.
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.at(1).first().toBool(), false);
    QVERIFY(!fixture.action(QStringLiteral("Abbrechen"))->isEnabled());
    // Nothing is requested afterwards.
    QTest::qWait(fixture.timer("captureTransition")->interval() + 50);
    // The wait above outlasts the transition interval by 50 ms, so a timer left running would have
    // sent its request by now.
    QVERIFY(fixture.service.requests.isEmpty());
    QVERIFY(fixture.eventLines().isEmpty());
}

void CaptureFlowTest::cancelOfTheRequestAsksTheService()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    // The id is taken while the request is still pending, to compare it with the one the service
    // is asked to cancel.
    const QString id = fixture.service.pendingId();
    QVERIFY(!id.isEmpty());

    fixture.action(QStringLiteral("Abbrechen"))->trigger();
    // From here on the selection belongs to the service, so the flow has to cancel there by id.
    // Before the request, stopping its own timers is enough.
    QCOMPARE(fixture.service.cancels, QStringList({id}));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested, R"({"event":"capture-cancelled"})"}));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten."));
    QVERIFY(fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());
}

void CaptureFlowTest::requestCarriesTheSettingsAndTheClickTime()
{
    QSettings().setValue(QStringLiteral("preferences/detectApplication"), false);
    // The value is stored as text on purpose, the form in which settings read from an INI file
    // come back. It still has to count as true.
    QSettings().setValue(QStringLiteral("preferences/detectWebsite"), QStringLiteral("true"));
    WindowFixture fixture;
    combo(fixture, "captureTarget")->setCurrentIndex(1);
    // The time of the click is bracketed: it must not lie before this moment nor after the moment
    // of the check below.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    fixture.window->startCaptureFromPanel();
    QVERIFY(fixture.passTransition());

    QCOMPARE(fixture.service.requests.size(), 1);
    const CaptureRequest& request = fixture.service.requests.first();
    QCOMPARE(request.mode, int(CaptureMode::SystemPicker));
    QVERIFY(!request.detectApplication);
    QVERIFY(request.detectWebsite);
    QVERIFY(!request.gameCapture);
    QCOMPARE(request.requestedAt.timeSpec(), Qt::UTC);
    QVERIFY(request.requestedAt >= before && request.requestedAt <= QDateTime::currentDateTimeUtc());
    // A UUID has 32 hexadecimal digits and 4 hyphens; with braces it would be 38 characters long.
    QCOMPARE(request.id.size(), 36); // a UUID without braces
    QVERIFY(!request.id.startsWith(QLatin1Char('{')));

    // Only the panel's click carries a time.
    QVERIFY(fixture.service.answer(capturedImage(QSize(20, 10))));
    // The first capture had to be answered before this start, because a busy flow refuses another
    // one.
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    QVERIFY(!fixture.service.requests.last().requestedAt.isValid());
    QVERIFY(fixture.service.requests.last().id != request.id);
}

void CaptureFlowTest::visibleEditorSwallowsInputUntilEscape()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    setHideDuringCapture(fixture, false);

    fixture.window->startSelectedCapture();
    // Nothing left the screen, so the request goes at once.
    QCOMPARE(fixture.service.requests.size(), 1);
    // With hiding switched off there is no window to wait for, so the transition is skipped
    // altogether.
    QVERIFY(!fixture.timer("captureTransition")->isActive());
    QVERIFY(fixture.window->isVisible());
    QVERIFY(fixture.window->isBusy());
    // The canvas and the actions stay enabled during the selection. Input is kept away by
    // swallowing the events, so the editor does not change its look.
    QVERIFY(fixture.canvas().isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Aufnehmen"))->isEnabled());

    QWidget* viewport = fixture.canvas().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton, {});
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
    QVERIFY(!reaches(viewport, &press));
    QVERIFY(!reaches(viewport, &key));
    // Events sent to an action of the window are held back as well, not only those for its
    // widgets.
    QVERIFY(!reaches(fixture.action(QStringLiteral("Rückgängig")), &key));
    // Other top-level windows and the cancel button still get theirs.
    QWidget other;
    QVERIFY(reaches(&other, &press));
    QToolButton* cancelButton = nullptr;
    // The button has no name to search for here, so it is found through the action it shows.
    for (QToolButton* button : fixture.window->findChildren<QToolButton*>()) {
        if (button->defaultAction() == fixture.action(QStringLiteral("Abbrechen")))
            cancelButton = button;
    }
    QVERIFY(cancelButton);
    QVERIFY(reaches(cancelButton, &press));
    QVERIFY(fixture.service.cancels.isEmpty());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    // Escape does not reach the canvas either, but it cancels the request. After that the same key
    // event gets through again.
    QVERIFY(!reaches(viewport, &escape));
    QCOMPARE(fixture.service.cancels, QStringList({fixture.service.pendingId()}));
    QVERIFY(!fixture.window->isBusy());
    QVERIFY(reaches(viewport, &key));
}

void CaptureFlowTest::destroyingTheWindowCancelsThePendingRequest()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    // The first request is answered, so that only the second is open when the window goes. The
    // finished one must not be cancelled as well.
    QVERIFY(fixture.service.answer(capturedImage(QSize(30, 20))));
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    const QString pending = fixture.service.pendingId();
    QCOMPARE(fixture.service.requests.size(), 2);
    QVERIFY(fixture.service.cancels.isEmpty());

    // Only the window is destroyed; the service belongs to the fixture and lives on to record the
    // cancel.
    fixture.window.reset();
    QCOMPARE(fixture.service.cancels, QStringList({pending}));
}

void CaptureFlowTest::lostPanelShowsAHiddenIdleEditor_data()
{
    QTest::addColumn<bool>("colourPick");
    QTest::addColumn<bool>("shownAfterwards");
    QTest::newRow("idle editor") << false << true;
    // Both rows end up with a hidden editor. Only the one that was closed while idle comes back
    // when the panel is lost.
    QTest::newRow("hidden by a colour pick") << true << false;
}

void CaptureFlowTest::lostPanelShowsAHiddenIdleEditor()
{
    QFETCH(bool, colourPick);
    QFETCH(bool, shownAfterwards);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    fixture.window->setCapturePanelOperational(true);
    if (colourPick) {
        fixture.window->startColorPickCapture();
        QVERIFY(!fixture.window->isVisible());
        QVERIFY(fixture.passTransition());
        QVERIFY(fixture.service.answer(pickedColor(Qt::red)));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FF0000"));
    } else {
        // With the panel at work, closing merely hides the window, and the object stays usable for
        // the rest of the test.
        fixture.window->close();
    }
    QVERIFY(!fixture.window->isVisible());

    fixture.window->setCapturePanelOperational(false);
    QCOMPARE(fixture.window->isVisible(), shownAfterwards);
}

void CaptureFlowTest::gamingModeRefusesAllButTheShortcut()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    // The system picker is chosen to show that the shortcut does not follow this choice while
    // gaming is on.
    combo(fixture, "captureTarget")->setCurrentIndex(1); // "Systemauswahl"
    fixture.window->setGamingActive(true, false);

    fixture.window->startCaptureFromPanel();
    fixture.window->startSelectedCapture();
    fixture.window->startColorPickCapture();
    // Each of the three refused starts sends exactly one message.
    QCOMPARE(quick.size(), 3);
    for (const QList<QVariant>& message : std::as_const(quick))
        QCOMPARE(message.first().toString(), QStringLiteral("Bitte zuerst den Gaming-Modus beenden."));
    QCOMPARE(fixture.status(), QStringLiteral("Bitte zuerst den Gaming-Modus beenden."));
    QVERIFY(!fixture.window->isBusy());
    QVERIFY(fixture.window->isVisible());

    fixture.window->startCaptureFromShortcut();
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.size(), 1);
    // The shortcut asks for window or region although the system picker is selected. While this
    // game capture is pending, the service is also told that no video may start.
    QCOMPARE(fixture.service.requests.first().mode, int(CaptureMode::WindowOrRegion));
    QVERIFY(fixture.service.requests.first().gameCapture);
    QVERIFY(!fixture.service.videoMayStart());

    // In its blackbox mode gaming leaves captures alone.
    QVERIFY(fixture.service.answer(capturedImage(QSize(20, 10))));
    // The game capture has been answered by now, so the flow is free. The second argument selects
    // the blackbox mode, in which the panel follows the chosen target again and the request is no
    // game capture.
    fixture.window->setGamingActive(true, true);
    fixture.window->startCaptureFromPanel();
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.last().mode, int(CaptureMode::SystemPicker));
    QVERIFY(!fixture.service.requests.last().gameCapture);
}

void CaptureFlowTest::unavailableModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("editorShown");
    // The selection tools report their failure without bringing up the editor. Only the capture of
    // a window or region, started from the editor's own settings, shows it together with the
    // message.
    QTest::newRow("measure") << int(CaptureMode::Measure)
                             << QStringLiteral("Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar.") << false;
    QTest::newRow("text recognition")
        << int(CaptureMode::TextRecognition)
        << QStringLiteral("Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar.") << false;
    QTest::newRow("colour pick") << int(CaptureMode::ColorPick)
                                 << QStringLiteral("Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar.") << false;
    QTest::newRow("window or region")
        << int(CaptureMode::WindowOrRegion)
        << QStringLiteral(
               "Der gewählte Aufnahmemodus ist nicht verfügbar. Bitte erneut prüfen oder die Systemauswahl wählen.")
        << true;
}

void CaptureFlowTest::unavailableModes()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(bool, editorShown);
    WindowFixture fixture;
    // This is a reference into the service, so the changes take effect although the window already
    // exists.
    CaptureCapabilities& offered = fixture.service.offered;
    offered.selectionTools = int(CaptureAvailability::Unavailable);
    offered.colorPicker = int(CaptureAvailability::Unavailable);
    offered.windowOrRegion = int(CaptureAvailability::Unavailable);
    // The window has to be hidden at first, or the later check could not tell whether the refusal
    // brought it up.
    QVERIFY(!fixture.window->isVisible());

    if (mode == int(CaptureMode::Measure))
        fixture.window->startMeasureCapture();
    else if (mode == int(CaptureMode::TextRecognition))
        fixture.window->startDirectTextRecognition();
    else if (mode == int(CaptureMode::ColorPick))
        fixture.window->startColorPickCapture();
    else
        fixture.window->startSelectedCapture();

    QCOMPARE(fixture.status(), message);
    QCOMPARE(fixture.window->isVisible(), editorShown);
    QVERIFY(!fixture.window->isBusy());
    // No timer runs and no request is recorded, so the refusal comes before the transition begins.
    QVERIFY(!fixture.timer("captureTransition")->isActive());
    QVERIFY(fixture.service.requests.isEmpty());
}

void CaptureFlowTest::quitEndsAHiddenSelectionAndShowsTheEditor()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    fixture.window->startMeasureCapture();
    QVERIFY(!fixture.window->isVisible());

    fixture.window->requestQuit();
    // The message names the stage before the request, so the quit ended the selection during the
    // transition and the service never heard of it.
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme vor der Systemauswahl abgebrochen."));
    QVERIFY(fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());
    // The spy waits for a signal that comes after this call begins, so the shutdown is accepted
    // from the event loop and not within requestQuit().
    QVERIFY(accepted.wait());
    QVERIFY(fixture.service.requests.isEmpty());
}

ORVANTHELIX_TEST_MAIN(CaptureFlowTest)
#include "tst_capture_flow.moc"
