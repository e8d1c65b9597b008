// The editor window's capture flow against a scripted capture service: the
// guards, the countdown, hiding, the request, cancelling at every stage and
// the window put back.

#include "support/TestMain.h"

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

// Drives the editor window through captures and compares its status text, visibility, busy state
// and event lines with what the capture service was asked to do. A test builds a WindowFixture,
// starts a capture, then lets the countdown and transition timers run, cancels, or has the service
// answer. The service keeps requests and cancels in lists, so a test can see both that something
// was asked and that nothing was. Settings outlive a fixture, so they are cleared first and a test
// that needs stored values writes them afterwards.
const QByteArray kRequested = R"({"event":"capture-requested"})";

// Gives null for an unknown object name, and the callers use the result unchecked, so renaming a
// combo box in the window crashes these tests instead of failing a comparison.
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
    // Qt runs filters on the application object before those on the target. An event swallowed at
    // application level therefore never gets to this recorder, while one that passes is seen even
    // if the target itself ignores it.
    EventRecorder recorder;
    target->installEventFilter(&recorder);
    QCoreApplication::sendEvent(target, event);
    target->removeEventFilter(&recorder);
    return recorder.seen.contains(event->type());
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// row, so the column names there must match the QFETCH names.
class MainWindowCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so a preference stored by one cannot change the
    // next.
    void init() { clearSettings(); }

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

// Follows a delayed capture through its full order: countdown, hiding, transition, request. The
// event line and the service request may appear only after the last timer has fired.
void MainWindowCaptureTest::countdownThenHidesAndRequests()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    // Index 2 is the five-second delay, as the first expected status shows.
    combo(fixture, "captureDelay")->setCurrentIndex(2);
    QTimer* countdown = fixture.timer("captureCountdown");
    QTimer* transition = fixture.timer("captureTransition");
    QCOMPARE(countdown->interval(), 1000);
    QCOMPARE(transition->interval(), 200);
    QVERIFY(transition->isSingleShot());

    // A status per tick; the ticks come quicker here.
    QStringList shown;
    // Slots run in the order they were connected, and the window's own came first, so each entry
    // is the status after that tick. Five ticks give 4, 3, 2, 1 and then the hiding notice.
    connect(countdown, &QTimer::timeout, this, [&] { shown.append(fixture.status()); });
    // At the real 1000 ms, five ticks would use up the default five-second limit of QTRY_VERIFY;
    // at 10 ms they take about 50 ms.
    countdown->setInterval(10);
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.window->isBusy());
    QVERIFY(fixture.window->isVisible());
    // The start itself sets the "5 Sekunden" status before any tick, so the lambda cannot have
    // caught it.
    shown.prepend(fixture.status());

    QTRY_VERIFY(!fixture.window->isVisible());
    QCOMPARE(shown,
        QStringList({"Aufnahme in 5 Sekunden …", "Aufnahme in 4 Sekunden …", "Aufnahme in 3 Sekunden …",
            "Aufnahme in 2 Sekunden …", "Aufnahme in 1 Sekunden …", "Orvanthelix wird für die Aufnahme ausgeblendet …"}));
    // Hiding ends the countdown and starts the transition. QTRY_VERIFY polls in steps much shorter
    // than 200 ms, so the transition is still running here and no event may have been written yet.
    QVERIFY(!countdown->isActive());
    QVERIFY(transition->isActive());
    QVERIFY(fixture.eventLines().isEmpty());

    QTRY_COMPARE(fixture.eventLines(), QList<QByteArray>({kRequested}));
    QCOMPARE(fixture.service.requests.size(), 1);
    QCOMPARE(fixture.service.requests.first().mode, int(CaptureMode::WindowOrRegion));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme auswählen oder mit Esc abbrechen."));
    // Cancelling stays possible while the service has the request.
    QVERIFY(fixture.action(QStringLiteral("Abbrechen"))->isEnabled());
}

// Index 2 starts a countdown, so the cancel hits that stage. Index 0 has no delay and goes
// straight to the transition, which has its own message.
void MainWindowCaptureTest::cancelBeforeTheRequest_data()
{
    QTest::addColumn<int>("delayIndex");
    QTest::addColumn<QString>("message");
    QTest::newRow("countdown") << 2 << QStringLiteral("Countdown abgebrochen.");
    QTest::newRow("transition") << 0 << QStringLiteral("Aufnahme vor der Systemauswahl abgebrochen.");
}

// Cancels before the service has heard of the capture, so the window must undo everything by
// itself: geometry, busy state and the cancel action, with the document untouched.
void MainWindowCaptureTest::cancelBeforeTheRequest()
{
    QFETCH(int, delayIndex);
    QFETCH(QString, message);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    // In the transition row the window is hidden and shown again, so it must come back with
    // exactly this position and size.
    fixture.window->setGeometry(120, 90, 900, 640);
    const QRect geometry = fixture.window->geometry();
    const Document& document = fixture.document();
    const QString documentId = document.state().id;
    combo(fixture, "captureDelay")->setCurrentIndex(delayIndex);
    QSignalSpy active(fixture.window.get(), &MainWindow::captureUiActiveChanged);

    fixture.window->startSelectedCapture();
    QVERIFY(fixture.window->isBusy());
    // No event loop runs between the start and this trigger, so neither timer can fire and the
    // cancel is sure to hit the first stage.
    fixture.action(QStringLiteral("Abbrechen"))->trigger();

    QCOMPARE(fixture.status(), message);
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.window->geometry(), geometry);
    QVERIFY(!fixture.window->isBusy());
    QCOMPARE(document.state().id, documentId);
    // One signal for the start and one for the cancel; a further one would mean the state had
    // flickered.
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.at(1).first().toBool(), false);
    QVERIFY(!fixture.action(QStringLiteral("Abbrechen"))->isEnabled());
    // Nothing is requested afterwards.
    QTest::qWait(fixture.timer("captureTransition")->interval() + 50);
    // The wait was 200 + 50 = 250 ms, so a transition timer left running would have fired by now.
    QVERIFY(fixture.service.requests.isEmpty());
    QVERIFY(fixture.eventLines().isEmpty());
}

// Once the request is out, the window can't simply stop a timer: it has to pass the request's id
// to the service, and a cancelled event must follow the requested one.
void MainWindowCaptureTest::cancelOfTheRequestAsksTheService()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    // Taken before the cancel, so the comparison below doesn't depend on what the service reports
    // afterwards.
    const QString id = fixture.service.pendingId();
    QVERIFY(!id.isEmpty());

    fixture.action(QStringLiteral("Abbrechen"))->trigger();
    QCOMPARE(fixture.service.cancels, QStringList({id}));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested, R"({"event":"capture-cancelled"})"}));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten."));
    QVERIFY(fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());
}

void MainWindowCaptureTest::requestCarriesTheSettingsAndTheClickTime()
{
    // Stored before the window exists, so it doesn't matter when the window reads them. The second
    // value is the string "true", the form an INI file gives back, and must still count as on.
    QSettings().setValue(QStringLiteral("preferences/detectApplication"), false);
    QSettings().setValue(QStringLiteral("preferences/detectWebsite"), QStringLiteral("true"));
    WindowFixture fixture;
    combo(fixture, "captureTarget")->setCurrentIndex(1);
    // Together with the current time read at the check, this brackets the click: requestedAt has
    // to lie between the two.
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
    // 32 hexadecimal digits and 4 hyphens make 36 characters; braces would make it 38.
    QCOMPARE(request.id.size(), 36); // a UUID without braces
    QVERIFY(!request.id.startsWith(QLatin1Char('{')));

    // Only the panel's click carries a time.
    QVERIFY(fixture.service.answer(capturedImage(QSize(20, 10))));
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    QVERIFY(!fixture.service.requests.last().requestedAt.isValid());
    QVERIFY(fixture.service.requests.last().id != request.id);
}

// With hiding switched off the editor stays on screen during the selection, so its input has to be
// held back until the capture ends.
void MainWindowCaptureTest::visibleEditorSwallowsInputUntilEscape()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    setHideDuringCapture(fixture, false);

    fixture.window->startSelectedCapture();
    // Nothing left the screen, so the request goes at once.
    QCOMPARE(fixture.service.requests.size(), 1);
    QVERIFY(!fixture.timer("captureTransition")->isActive());
    QVERIFY(fixture.window->isVisible());
    QVERIFY(fixture.window->isBusy());
    // Nothing is greyed out: the widgets and actions stay enabled, and the events are swallowed on
    // their way instead.
    QVERIFY(fixture.canvas().isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Aufnehmen"))->isEnabled());

    QWidget* viewport = fixture.canvas().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton, {});
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
    QVERIFY(!reaches(viewport, &press));
    QVERIFY(!reaches(viewport, &key));
    // An action is a QObject but no widget, so the block has to cover objects that belong to the
    // window in other ways too.
    QVERIFY(!reaches(fixture.action(QStringLiteral("Rückgängig")), &key));
    // Other top-level windows and the cancel button still get theirs.
    QWidget other;
    QVERIFY(reaches(&other, &press));
    QToolButton* cancelButton = nullptr;
    // The button is found through its default action, because it is looked up without an object
    // name.
    for (QToolButton* button : fixture.window->findChildren<QToolButton*>()) {
        if (button->defaultAction() == fixture.action(QStringLiteral("Abbrechen")))
            cancelButton = button;
    }
    QVERIFY(cancelButton);
    QVERIFY(reaches(cancelButton, &press));
    // A press without a release is no click, so the request is still pending for Escape to cancel.
    QVERIFY(fixture.service.cancels.isEmpty());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    // Escape cancels the capture but is swallowed as well, so the canvas doesn't also act on it.
    QVERIFY(!reaches(viewport, &escape));
    QCOMPARE(fixture.service.cancels, QStringList({fixture.service.pendingId()}));
    QVERIFY(!fixture.window->isBusy());
    // The same key gets through again, which shows that the block ends with the capture.
    QVERIFY(reaches(viewport, &key));
}

// Makes two requests, of which the first is answered. Destroying the window may cancel only the
// second, since the first is already finished.
void MainWindowCaptureTest::destroyingTheWindowCancelsThePendingRequest()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    QVERIFY(fixture.service.answer(capturedImage(QSize(30, 20))));
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.passTransition());
    const QString pending = fixture.service.pendingId();
    QCOMPARE(fixture.service.requests.size(), 2);
    QVERIFY(fixture.service.cancels.isEmpty());

    // The service outlives the window here, so its list of cancels can still be read. The
    // fixture's window pointer is null from now on.
    fixture.window.reset();
    QCOMPARE(fixture.service.cancels, QStringList({pending}));
}

// Both rows start from a hidden editor; what differs is why it is hidden. A closed editor comes
// back when the panel is lost, one hidden by a colour pick does not.
void MainWindowCaptureTest::lostPanelShowsAHiddenIdleEditor_data()
{
    QTest::addColumn<bool>("colourPick");
    QTest::addColumn<bool>("shownAfterwards");
    QTest::newRow("idle editor") << false << true;
    QTest::newRow("hidden by a colour pick") << true << false;
}

void MainWindowCaptureTest::lostPanelShowsAHiddenIdleEditor()
{
    QFETCH(bool, colourPick);
    QFETCH(bool, shownAfterwards);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    // Set first, so that the later call with false is a real change from working to lost.
    fixture.window->setCapturePanelOperational(true);
    if (colourPick) {
        fixture.window->startColorPickCapture();
        // Checked without running the event loop, so the window must hide within the call itself.
        QVERIFY(!fixture.window->isVisible());
        QVERIFY(fixture.passTransition());
        QVERIFY(fixture.service.answer(pickedColor(Qt::red)));
        // The picked colour goes to the clipboard as uppercase hex, and the editor stays hidden
        // after the answer.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FF0000"));
    } else {
        fixture.window->close();
    }
    QVERIFY(!fixture.window->isVisible());

    fixture.window->setCapturePanelOperational(false);
    QCOMPARE(fixture.window->isVisible(), shownAfterwards);
}

// The first argument of setGamingActive switches gaming on, the second its blackbox mode. Without
// blackbox only the shortcut may capture; with it the panel works as usual.
void MainWindowCaptureTest::gamingModeRefusesAllButTheShortcut()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    combo(fixture, "captureTarget")->setCurrentIndex(1); // "Systemauswahl"
    fixture.window->setGamingActive(true, false);

    fixture.window->startCaptureFromPanel();
    fixture.window->startSelectedCapture();
    fixture.window->startColorPickCapture();
    // One message for each refused start, so a refusal that is silent or reported twice fails
    // here.
    QCOMPARE(quick.size(), 3);
    for (const QList<QVariant>& message : std::as_const(quick))
        QCOMPARE(message.first().toString(), QStringLiteral("Bitte zuerst den Gaming-Modus beenden."));
    QCOMPARE(fixture.status(), QStringLiteral("Bitte zuerst den Gaming-Modus beenden."));
    QVERIFY(!fixture.window->isBusy());
    QVERIFY(fixture.window->isVisible());

    fixture.window->startCaptureFromShortcut();
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.size(), 1);
    // The combo box is set to the system picker, yet the gaming shortcut asks for a window or
    // region: it doesn't follow the selected target.
    QCOMPARE(fixture.service.requests.first().mode, int(CaptureMode::WindowOrRegion));
    QVERIFY(fixture.service.requests.first().gameCapture);
    QVERIFY(!fixture.service.videoMayStart());

    // In its blackbox mode gaming leaves captures alone.
    QVERIFY(fixture.service.answer(capturedImage(QSize(20, 10))));
    fixture.window->setGamingActive(true, true);
    fixture.window->startCaptureFromPanel();
    QVERIFY(fixture.passTransition());
    // The panel follows the combo box again, and the request is not marked as a game capture
    // although gaming is active.
    QCOMPARE(fixture.service.requests.last().mode, int(CaptureMode::SystemPicker));
    QVERIFY(!fixture.service.requests.last().gameCapture);
}

// The three tools leave a hidden editor hidden. The normal capture shows it, since its message
// asks the user to choose another target there.
void MainWindowCaptureTest::unavailableModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("editorShown");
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

void MainWindowCaptureTest::unavailableModes()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(bool, editorShown);
    WindowFixture fixture;
    // A reference to the service's own record, changed after the window was built, so the refusal
    // must follow what the service offers at the time of the start.
    CaptureCapabilities& offered = fixture.service.offered;
    offered.selectionTools = int(CaptureAvailability::Unavailable);
    offered.colorPicker = int(CaptureAvailability::Unavailable);
    offered.windowOrRegion = int(CaptureAvailability::Unavailable);
    // The fixture doesn't show the window by itself, so a visible editor below can only come from
    // the refusal.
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
    // The refusal comes before the transition, so no timer is left that could send a request
    // later.
    QVERIFY(!fixture.timer("captureTransition")->isActive());
    QVERIFY(fixture.service.requests.isEmpty());
}

// Quits during the transition of a measurement. The selection is ended with the same message as a
// cancel by button, and the editor is visible again before the shutdown is accepted.
void MainWindowCaptureTest::quitEndsAHiddenSelectionAndShowsTheEditor()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    fixture.window->startMeasureCapture();
    QVERIFY(!fixture.window->isVisible());

    fixture.window->requestQuit();
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme vor der Systemauswahl abgebrochen."));
    QVERIFY(fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());
    // wait() counts only signals that arrive after it is called, so the shutdown must be accepted
    // from the event loop, not inside requestQuit().
    QVERIFY(accepted.wait());
    QVERIFY(fixture.service.requests.isEmpty());
}

ORVANTHELIX_TEST_MAIN(MainWindowCaptureTest)
#include "tst_main_window_capture.moc"
