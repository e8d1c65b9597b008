// What the editor window makes of a capture's outcome: the new document,
// clipboard content, the failure banner and the event lines.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A request writes this line first. Most tests compare the complete list of lines byte for byte,
// so key order and the lack of spaces count as much as the values.
const QByteArray kRequested = R"({"event":"capture-requested"})";

// Starts a capture of that mode and lets it reach the service.
bool request(WindowFixture& fixture, int mode)
{
    // Only three modes have a start method of their own here. Anything else goes through
    // startSelectedCapture(), which is not given the mode, so a caller that wants another target
    // has to select it in the window first, as failures() does for SystemPicker.
    if (mode == int(CaptureMode::ColorPick))
        fixture.window->startColorPickCapture();
    else if (mode == int(CaptureMode::Measure))
        fixture.window->startMeasureCapture();
    else if (mode == int(CaptureMode::TextRecognition))
        fixture.window->startDirectTextRecognition();
    else
        fixture.window->startSelectedCapture();
    // The pending id is looked at only after passTransition() has succeeded. False therefore means
    // either that the transition did not finish or that no request is waiting for an answer.
    return fixture.passTransition() && !fixture.service.pendingId().isEmpty();
}

// Fills in status, reason and message only. No image, colour or size is set, so Completed from
// here is a success without a result, which the "null image" and "no colour" rows rely on.
CaptureOutcome ended(int status, int reason, const QString& message = QString())
{
    CaptureOutcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    outcome.message = message;
    return outcome;
}

// Looks the label up by object name on each call. findChild() returns null when no label matches,
// and the tests use the pointer directly, so the name has to stay in step with the window.
QLabel* banner(const WindowFixture& fixture)
{
    return fixture.window->findChild<QLabel*>(QStringLiteral("captureError"));
}

} // namespace

class CaptureFlowResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Settings and clipboard
    // outlive a WindowFixture, so without the reset the "rgb" format or the text "vorher" from one
    // test would reach the next.
    void init()
    {
        clearSettings();
        QGuiApplication::clipboard()->clear();
    }

    void imageBecomesTheDocument();
    void declinedReplacementKeepsTheDocument();
    void failures_data();
    void failures();
    void cancellations_data();
    void cancellations();
    void clipboardOnlyCaptureParksTheEditor();
    void answerForAnotherRequestChangesNothing();
    void pickedColourGoesToTheClipboard();
    void measurements_data();
    void measurements();
    void measurementAfterAClipboardChangeIsDropped();
};

// Runs two captures through one window. The first replaces the freshly loaded image with no prompt
// answer queued; it leaves the document modified, so the second has to get past a question.
void CaptureFlowResultsTest::imageBecomesTheDocument()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QVERIFY(request(fixture, int(CaptureMode::WindowOrRegion)));
    QVERIFY(!fixture.window->isVisible());

    QVERIFY(fixture.service.answer(capturedImage(QSize(640, 480))));
    QCOMPARE(fixture.eventLines(),
        QList<QByteArray>({kRequested, R"({"event":"capture-success","height":480,"width":640})"}));
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(640, 480));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme übernommen."));
    // The captured image counts as unsaved work although nothing was drawn on it.
    QVERIFY(fixture.window->isWindowModified());
    QVERIFY(fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());

    // The service's message follows.
    QVERIFY(request(fixture, int(CaptureMode::WindowOrRegion)));
    CaptureOutcome withMessage = capturedImage(QSize(50, 40));
    withMessage.message = QStringLiteral("Fenster erkannt.");
    // Has to be queued before answer(), because the question comes up while the outcome is
    // handled. With nothing queued the old document would stay, as in
    // declinedReplacementKeepsTheDocument().
    fixture.prompts->answers = {QMessageBox::Discard};
    QVERIFY(fixture.service.answer(withMessage));
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(50, 40));
    QCOMPARE(fixture.status(), QStringLiteral("Aufnahme übernommen. Fenster erkannt."));
}

// No prompt answer is queued, which counts as declining, so the captured image is dropped.
void CaptureFlowResultsTest::declinedReplacementKeepsTheDocument()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // The annotation gives the document a change to lose, which brings up the question. It must
    // still be there afterwards.
    fixture.add(areaOf(AnnotationRectangle));
    const DocumentState before = fixture.document().state();
    QVERIFY(request(fixture, int(CaptureMode::WindowOrRegion)));

    QVERIFY(fixture.service.answer(capturedImage(QSize(64, 48))));
    QCOMPARE(fixture.prompts->questions, QStringList({QStringLiteral("Änderungen speichern?")}));
    QCOMPARE(fixture.document().state().id, before.id);
    QCOMPARE(fixture.document().state().annotations.size(), 1);
    // The refused image still yields a second event line. Only the number of lines is checked
    // here, not their text.
    QCOMPARE(fixture.eventLines().size(), 2);
}

// Each row feeds either a Failed outcome or a Completed one that lacks its result, and both must
// end as a failure. The expected line carries the outcome's reason as its code: reason 4 gives
// "code":4, the Completed rows give 0.
void CaptureFlowResultsTest::failures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("line");
    // Belongs to the image captures only; the colour pick rows expect a banner without it. The
    // leading line break is part of the compared text.
    const QString retry = QStringLiteral("\nDas bisherige Bild bleibt erhalten. Du kannst die Aufnahme erneut starten.");
    QTest::newRow("reason 4") << int(CaptureMode::WindowOrRegion) << int(OutcomeStatus::Failed) << 4
                              << QStringLiteral("Die Auswahl ist nicht mehr gültig.")
                              << QStringLiteral("Aufnahme fehlgeschlagen: Die Auswahl ist nicht mehr gültig.") + retry
                              << QByteArray(R"({"code":4,"event":"capture-failed"})");
    // The service sends no message here, so the words after the colon have to come from the
    // window.
    QTest::newRow("null image") << int(CaptureMode::SystemPicker) << int(OutcomeStatus::Completed) << 0 << QString()
                                << QStringLiteral("Aufnahme fehlgeschlagen: Kein gültiges Bild empfangen.") + retry
                                << QByteArray(R"({"code":0,"event":"capture-failed"})");
    QTest::newRow("colour pick failed") << int(CaptureMode::ColorPick) << int(OutcomeStatus::Failed) << 2
                                        << QStringLiteral("Pixel nicht lesbar.")
                                        << QStringLiteral("Farbauswahl fehlgeschlagen: Pixel nicht lesbar.")
                                        << QByteArray(R"({"code":2,"event":"capture-failed"})");
    QTest::newRow("no colour") << int(CaptureMode::ColorPick) << int(OutcomeStatus::Completed) << 0 << QString()
                               << QStringLiteral("Farbauswahl fehlgeschlagen: Keine gültige Farbe empfangen.")
                               << QByteArray(R"({"code":0,"event":"capture-failed"})");
}

void CaptureFlowResultsTest::failures()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(QByteArray, line);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString documentId = fixture.document().state().id;
    // Index 1 stands for the system picker. It is set before request(), which cannot choose this
    // target itself.
    if (mode == int(CaptureMode::SystemPicker))
        fixture.window->findChild<QComboBox*>(QStringLiteral("captureTarget"))->setCurrentIndex(1);
    QVERIFY(request(fixture, mode));

    QVERIFY(fixture.service.answer(ended(status, reason, message)));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested, line}));
    QCOMPARE(fixture.document().state().id, documentId);
    // The status takes the service's message alone, so it is empty for the two Completed rows
    // while the banner still explains the failure.
    QCOMPARE(fixture.status(), message);
    QVERIFY(banner(fixture)->isVisible());
    QCOMPARE(banner(fixture)->text(), shown);
    QCOMPARE(banner(fixture)->property("errorSource").toString(), QStringLiteral("capture"));
    QVERIFY(fixture.timer("captureErrorTimer")->isActive());
    // Only the running timer and its interval in milliseconds are checked; the test does not wait
    // for it to expire.
    QCOMPARE(fixture.timer("captureErrorTimer")->interval(), 6000);
    // The editor shows the failure, also after a colour pick.
    QVERIFY(fixture.window->isVisible());

    // The next capture clears the banner.
    fixture.window->startSelectedCapture();
    // Checked straight after the start, without passTransition() or an answer, so the clearing has
    // to happen in the start call itself.
    QVERIFY(!banner(fixture)->isVisible());
    QVERIFY(banner(fixture)->text().isEmpty());
    // A dynamic property that is not set reads as an invalid QVariant. Resetting it to an empty
    // string would leave it valid and fail here.
    QVERIFY(!banner(fixture)->property("errorSource").isValid());
}

void CaptureFlowResultsTest::cancellations_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shownAfterwards");
    QTest::newRow("capture") << int(CaptureMode::WindowOrRegion)
                             << QStringLiteral("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten.") << true;
    QTest::newRow("colour pick") << int(CaptureMode::ColorPick) << QStringLiteral("Farbauswahl abgebrochen.")
                                 << false;
}

// Unlike a failure, a cancelled outcome leaves the banner hidden. A cancelled capture brings the
// editor back, a cancelled colour pick does not.
void CaptureFlowResultsTest::cancellations()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(bool, shownAfterwards);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QVERIFY(request(fixture, mode));

    QVERIFY(fixture.service.answer(ended(int(OutcomeStatus::Cancelled), int(OutcomeReason::None))));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested, R"({"event":"capture-cancelled"})"}));
    QCOMPARE(fixture.status(), message);
    QCOMPARE(fixture.window->isVisible(), shownAfterwards);
    QVERIFY(!banner(fixture)->isVisible());
    QVERIFY(!fixture.window->isBusy());
}

void CaptureFlowResultsTest::clipboardOnlyCaptureParksTheEditor()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    const QString title = fixture.window->windowTitle();
    const QString documentId = fixture.document().state().id;
    // Set up before the request so that no message is missed.
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(request(fixture, int(CaptureMode::WindowOrRegion)));

    // Shown before, so parked minimised rather than hidden.
    fixture.service.confirmClipboard();
    // Qt counts a minimised window as visible, so it takes both checks to tell minimised from
    // hidden.
    QVERIFY(fixture.window->isVisible());
    QVERIFY(fixture.window->isMinimized());
    QVERIFY(fixture.service.answer(capturedImage(QSize(320, 200), int(CaptureDestination::Clipboard))));

    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(320, 200));
    QCOMPARE(quick.size(), 1);
    QCOMPARE(quick.first().first().toString(), QStringLiteral("Fertiges Bild in die Zwischenablage kopiert."));
    QCOMPARE(fixture.eventLines(),
        QList<QByteArray>({kRequested, R"({"event":"capture-success","height":200,"width":320})"}));
    // The image went to the clipboard only, so document and title must be the ones from before the
    // request.
    QCOMPARE(fixture.document().state().id, documentId);
    QCOMPARE(fixture.window->windowTitle(), title);
    QVERIFY(fixture.window->isMinimized());
    QVERIFY(!fixture.window->isBusy());
}

void CaptureFlowResultsTest::answerForAnotherRequestChangesNothing()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QString documentId = fixture.document().state().id;
    QVERIFY(request(fixture, int(CaptureMode::WindowOrRegion)));

    // Emits the signal directly, because the id has to differ from the pending one. The empty id
    // is tried as well, since it must not pass as a match.
    Q_EMIT fixture.service.completed(QStringLiteral("an older request"), capturedImage(QSize(64, 64)));
    Q_EMIT fixture.service.completed(QString(), capturedImage(QSize(64, 64)));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested}));
    QCOMPARE(fixture.document().state().id, documentId);
    // Still busy means the stray answers did not use up the request. The matching answer below
    // must then be accepted as usual.
    QVERIFY(fixture.window->isBusy());

    QVERIFY(fixture.service.answer(capturedImage(QSize(64, 32))));
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(64, 32));
}

void CaptureFlowResultsTest::pickedColourGoesToTheClipboard()
{
    // Written before the window exists, so it is in place however early the window reads it.
    QSettings().setValue(QStringLiteral("capture/colorFormat"), QStringLiteral("rgb"));
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(request(fixture, int(CaptureMode::ColorPick)));
    QVERIFY(!fixture.window->isVisible());
    QCOMPARE(fixture.service.requests.first().mode, int(CaptureMode::ColorPick));

    QVERIFY(fixture.service.answer(pickedColor(Qt::white)));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("rgb(255, 255, 255)"));
    QCOMPARE(quick.last().first().toString(), QStringLiteral("Farbe rgb(255, 255, 255) in die Zwischenablage kopiert."));
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested, R"({"event":"color-picked"})"}));
    QVERIFY(!fixture.window->isVisible());
    // Being hidden is not enough for isHiddenAndIdle(): after a pick the window stays hidden, yet
    // this must be false.
    QVERIFY(!fixture.window->isHiddenAndIdle());
}

// The clipboard changes only for a completed outcome with both sides above zero, and 1 × 1 is the
// smallest such size. The other rows expect the text that measurements() put there beforehand.
void CaptureFlowResultsTest::measurements_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("quick");
    const QString before = QStringLiteral("vorher");
    QTest::newRow("1 × 1") << int(OutcomeStatus::Completed) << QSize(1, 1) << QString() << QStringLiteral("1 × 1 px")
                           << QStringLiteral("Maße 1 × 1 px in die Zwischenablage kopiert.");
    QTest::newRow("no width") << int(OutcomeStatus::Completed) << QSize(0, 5) << QString() << before
                              << QStringLiteral("Die Auswahl konnte nicht ausgewertet werden.");
    QTest::newRow("no height") << int(OutcomeStatus::Completed) << QSize(5, 0) << QString() << before
                               << QStringLiteral("Die Auswahl konnte nicht ausgewertet werden.");
    // The size is usable on purpose: the status alone must keep 5 × 5 off the clipboard. With no
    // message from the service, the window's own text is expected.
    QTest::newRow("failed") << int(OutcomeStatus::Failed) << QSize(5, 5) << QString() << before
                            << QStringLiteral("Auswahl fehlgeschlagen.");
    QTest::newRow("failed with a message") << int(OutcomeStatus::Failed) << QSize() << QStringLiteral("Kein Bildschirm.")
                                           << before << QStringLiteral("Kein Bildschirm.");
    QTest::newRow("cancelled") << int(OutcomeStatus::Cancelled) << QSize(5, 5) << QString() << before << QString();
}

void CaptureFlowResultsTest::measurements()
{
    QFETCH(int, status);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    QFETCH(QString, clipboard);
    QFETCH(QString, quick);
    // Has to come before the request, since a clipboard change during a running measurement makes
    // the window drop the result.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    QSignalSpy quickMessages(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(request(fixture, int(CaptureMode::Measure)));

    CaptureOutcome outcome = ended(status, int(OutcomeReason::None), message);
    outcome.measuredSize = size;
    QVERIFY(fixture.service.answer(outcome));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // An empty expected text means that no signal is sent at all, not one with an empty message.
    QCOMPARE(quickMessages.size(), quick.isEmpty() ? 0 : 1);
    if (!quick.isEmpty())
        QCOMPARE(quickMessages.first().first().toString(), quick);
    // A measurement writes no record beyond its request, and the editor it
    // hid stays hidden.
    QCOMPARE(fixture.eventLines(), QList<QByteArray>({kRequested}));
    QVERIFY(!fixture.window->isVisible());
    QVERIFY(!fixture.window->isBusy());
}

void CaptureFlowResultsTest::measurementAfterAClipboardChangeIsDropped()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(request(fixture, int(CaptureMode::Measure)));

    QGuiApplication::clipboard()->setText(QStringLiteral("kopiert"));
    CaptureOutcome outcome = ended(int(OutcomeStatus::Completed), int(OutcomeReason::None));
    // A valid size that would normally be copied as 12 × 8 px, so only the clipboard change above
    // can explain why it is dropped.
    outcome.measuredSize = QSize(12, 8);
    QVERIFY(fixture.service.answer(outcome));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kopiert"));
    QVERIFY(quick.isEmpty());
    // The result is dropped silently, but the request still has to be finished.
    QVERIFY(!fixture.window->isBusy());
}

ORVANTHELIX_TEST_MAIN(CaptureFlowResultsTest)
#include "tst_capture_flow_results.moc"
