// Closing and quitting, on their own and in the editor window: a quit waits
// for running work, gaming mode and the archive, asks about unsaved changes
// and ends the program once.

#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "FlowStack.h"
#include "ImageFixtures.h"
#include "MainWindowFixture.h"

#include "archive/CaptureArchive.h"

#include <QStatusBar>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QString status(const WindowFixture& fixture)
{
    return fixture.window->statusBar()->currentMessage();
}

// The window shown with an unsaved image and a short quit retry.
bool prepare(WindowFixture& fixture)
{
    // With 10 ms between retries, the waits in the tests below span several of them. A test that
    // needs another interval sets it after calling this.
    fixture.timer("quitRetryTimer")->setInterval(10);
    fixture.window->show();
    // The added rectangle is what leaves the document with unsaved changes. The chain stops at the
    // first step that fails, so callers have to check the result.
    return fixture.loadImage() && fixture.document().addObject(areaOf(AnnotationRectangle))
        && QTest::qWaitForWindowExposed(fixture.window.get());
}

} // namespace

// The first three tests drive QuitFlow through a FlowStack whose host flags they set by hand. The
// others use a whole MainWindow with scripted prompts and let the event loop fire the retry timer.
class QuitFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so no test sees settings that an earlier one stored.
    void init() { clearSettings(); }

    void aQuitRetriesUntilTheWorkIsDone();
    void withThePanelInUseACloseHides();
    void aCancelledQuestionCancelsTheQuit();
    void quitWaitsForTheArchiveThenAsks();
    void quitDuringAnExportClosesAtTheNextRetry();
    void quitWaitsForGamingMode();
    void twoQuitsArmOneRetry();
    void closeWithThePanelInUseOnlyHides();
    void aSaveWhoseDialogIsCancelledReplacesNothing();
    void aSavedPromptReplaces();
    void discardClosesOnce();
};

// Steps through the retries by hand: busy work holds the quit back, then gaming mode alone does,
// and the first retry with both gone closes the window.
void QuitFlowTest::aQuitRetriesUntilTheWorkIsDone()
{
    FlowStack setup;
    QVERIFY(setup.showWindow());
    QSignalSpy stopGaming(&setup.quit, &QuitFlow::gamingStopRequested);
    QSignalSpy accepted(&setup.quit, &QuitFlow::shutdownAccepted);
    QTimer* retry = setup.timer(setup.quit, "quitRetryTimer");
    QCOMPARE(retry->interval(), 100);

    setup.host.busy = true;
    // The request asks gaming mode to stop and arms the timer, but does not close anything itself.
    setup.quit.requestQuit();
    QVERIFY(setup.quit.isQuitRequested());
    QCOMPARE(stopGaming.size(), 1);
    QVERIFY(retry->isActive());
    QVERIFY(fireOnce(retry));
    // Still busy: it waits on.
    QVERIFY(retry->isActive());
    QVERIFY(setup.window.isVisible());

    setup.host.busy = false;
    setup.host.gamingActive = true;
    // Work is done, but gaming mode is still active, so this retry has to arm the next one instead
    // of closing.
    QVERIFY(fireOnce(retry));
    QVERIFY(retry->isActive());
    setup.host.gamingActive = false;
    QVERIFY(fireOnce(retry));
    QVERIFY(!setup.window.isVisible());
    QVERIFY(setup.quit.isClosing());
    QCOMPARE(accepted.size(), 1);
    // The window state is saved once for the whole shutdown, not at each retry that found the
    // program busy.
    QCOMPARE(setup.host.windowStateSaves, 1);

    // Closed for good: another quit or close changes nothing.
    setup.quit.requestQuit();
    setup.window.close();
    // Still 1 from the first request: a quit after closing does not ask gaming mode to stop again.
    QCOMPARE(stopGaming.size(), 1);
    QCOMPARE(accepted.size(), 1);
}

void QuitFlowTest::withThePanelInUseACloseHides()
{
    FlowStack setup;
    QVERIFY(setup.showWindow());
    QSignalSpy accepted(&setup.quit, &QuitFlow::shutdownAccepted);
    setup.host.panelOperational = true;
    setup.window.close();
    // Hidden but not closing: the window state is saved, while the program goes on for the panel.
    QVERIFY(!setup.window.isVisible());
    QVERIFY(!setup.quit.isClosing());
    QVERIFY(accepted.isEmpty());
    QCOMPARE(setup.host.windowStateSaves, 1);

    // A quit ends the program even so.
    setup.window.show();
    // panelOperational is still true here, so it is the quit request that makes the difference
    // between hiding and ending.
    setup.quit.requestQuit();
    QVERIFY(fireOnce(setup.timer(setup.quit, "quitRetryTimer")));
    QCOMPARE(accepted.size(), 1);
}

void QuitFlowTest::aCancelledQuestionCancelsTheQuit()
{
    FlowStack setup;
    QVERIFY(setup.showWindow());
    QVERIFY(setup.document.setImage(sampleCapture(QSize(40, 30))));
    setup.session.setModified(true);
    QSignalSpy accepted(&setup.quit, &QuitFlow::shutdownAccepted);
    QSignalSpy cancelled(&setup.quit, &QuitFlow::shutdownCancelled);
    setup.quit.requestQuit();
    QVERIFY(fireOnce(setup.timer(setup.quit, "quitRetryTimer")));

    // The question comes from the retry, once. Cancelling it clears the request as well, so no
    // later retry can close the window.
    QCOMPARE(setup.host.questions, QStringList {QStringLiteral("Änderungen speichern?")});
    QCOMPARE(cancelled.size(), 1);
    QVERIFY(accepted.isEmpty());
    QVERIFY(!setup.quit.isQuitRequested());
    QVERIFY(setup.window.isVisible());
}

void QuitFlowTest::quitWaitsForTheArchiveThenAsks()
{
    QTemporaryDir root;
    // The canonical path resolves symbolic links in the temporary folder's path before the archive
    // is placed below it.
    CaptureArchive archive(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/archive"));
    WindowFixture fixture(nullptr, QString(), &archive);
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy cancelled(&window, &MainWindow::shutdownCancelled);
    QSignalSpy stopGaming(&window, &MainWindow::gamingStopRequested);
    QSignalSpy idle(&archive, &CaptureArchive::idleChanged);
    // The archive starts writing from the event loop: until then it is busy.
    archive.addImage(plainDocument(), 0, QString(), QString());
    window.requestQuit();
    QCOMPARE(stopGaming.count(), 1);
    // The close is refused while the archive has work, and the status bar gives the reason. The
    // question about unsaved changes must not appear yet.
    QVERIFY(!window.close());
    QCOMPARE(status(fixture), QStringLiteral("Aufnahmen werden vor dem Schließen im Archiv gespeichert …"));
    QVERIFY(window.isBusy());
    QVERIFY(fixture.prompts->questions.isEmpty());
    // Spins the event loop, so the archive can write and the next retry can ask.
    QTRY_COMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
    QCOMPARE(idle.last().first().toBool(), true);
    // Cancel ends the quit and leaves the window open.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isBusy());
    // 50 ms is about five retry intervals of 10 ms; a retry that survived the cancel would ask a
    // second time.
    QTest::qWait(50);
    QCOMPARE(fixture.prompts->questions.size(), 1);
}

// Shows that the end of an export does not close the window itself: the quit is carried out by the
// retry that follows.
void QuitFlowTest::quitDuringAnExportClosesAtTheNextRetry()
{
    QTemporaryDir folder;
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    fixture.document().undoStack()->setClean(); // nothing to ask about
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    QSignalSpy retries(fixture.timer("quitRetryTimer"), &QTimer::timeout);
    // -1 means the window has not become idle yet. The lambda notes how many retries had fired
    // when busy ended.
    int retriesAtIdle = -1;
    connect(&window, &MainWindow::busyChanged, this, [&](bool busy) {
        if (!busy)
            retriesAtIdle = int(retries.count());
    });
    // Scripted answers for the save dialog, set before the action is triggered because it asks
    // right away.
    fixture.prompts->files = {folder.filePath(QStringLiteral("shot.png"))};
    fixture.prompts->chosenFilter = QStringLiteral("PNG (*.png)");
    fixture.action(QStringLiteral("Bild speichern …"))->trigger();
    QVERIFY(window.isBusy());
    window.requestQuit();
    QVERIFY(!window.close());
    QCOMPARE(status(fixture), QStringLiteral("Bitte den laufenden Vorgang beenden oder abbrechen."));
    QCOMPARE(accepted.count(), 0);
    QTRY_COMPARE(accepted.count(), 1);
    QVERIFY(retriesAtIdle >= 0);
    // Exactly one more retry than at idle: if three had fired when the export ended, the fourth
    // accepts the shutdown.
    QCOMPARE(int(retries.count()), retriesAtIdle + 1);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("shot.png"))));
    QVERIFY(!window.isVisible());
}

void QuitFlowTest::quitWaitsForGamingMode()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.document().undoStack()->setClean();
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    window.setGamingBusyForQuit(true);
    window.requestQuit();
    // About six retry intervals, each of which has to find gaming mode busy and wait on.
    QTest::qWait(60);
    QCOMPARE(accepted.count(), 0);
    window.setGamingBusyForQuit(false);
    QTRY_COMPARE(accepted.count(), 1);
}

void QuitFlowTest::twoQuitsArmOneRetry()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.document().undoStack()->setClean();
    QTimer* retry = fixture.timer("quitRetryTimer");
    // Long enough that the timer cannot fire during the test. After the 100 ms wait about 1900 ms
    // remain; a restarted timer would be back near 2000 and miss the limit of 1950.
    retry->setInterval(2000);
    retry->setTimerType(Qt::PreciseTimer); // its remaining time is then exact
    fixture.window->setBusy(true);
    fixture.window->requestQuit();
    QVERIFY(retry->isActive());
    QTest::qWait(100);
    // A second request keeps the pending retry where it stands.
    fixture.window->requestQuit();
    QVERIFY(retry->isActive());
    QVERIFY2(retry->remainingTime() < 1950, qPrintable(QString::number(retry->remainingTime())));

    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    fixture.window->setBusy(false);
    // Cuts the long wait short: the timer restarts with 1 ms and finds the window no longer busy.
    retry->start(1);
    QTRY_COMPARE(accepted.count(), 1);
}

void QuitFlowTest::closeWithThePanelInUseOnlyHides()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.window->setCapturePanelOperational(true);
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    // close() reports false because the window was only hidden. Unsaved changes raise no question,
    // since nothing is lost while the program runs on.
    QVERIFY(!fixture.window->close());
    QVERIFY(!fixture.window->isVisible());
    QVERIFY(fixture.prompts->questions.isEmpty());
    QCOMPARE(accepted.count(), 0);

    // A quit closes after all, with the question.
    fixture.prompts->answers = {QMessageBox::Discard};
    fixture.window->requestQuit();
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
}

// Choosing Save is not enough: when the file dialog gives no file, the pending step is dropped, be
// it a new image or the quit.
void QuitFlowTest::aSaveWhoseDialogIsCancelledReplacesNothing()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    QSignalSpy cancelled(&window, &MainWindow::shutdownCancelled);
    const QSize shown = fixture.document().state().baseImage.size();

    fixture.prompts->answers = {QMessageBox::Save};
    // Loading the test image would replace the unsaved one, so it asks first. No file is prepared
    // for the dialog, which counts as cancelled.
    fixture.action(QStringLiteral("Testbild"))->trigger();
    QCOMPARE(fixture.prompts->fileDialogs, QStringList{QStringLiteral("Bearbeitbares Projekt speichern")});
    QCOMPARE(fixture.document().state().baseImage.size(), shown);

    fixture.prompts->answers = {QMessageBox::Save};
    window.requestQuit();
    QTRY_COMPARE(cancelled.count(), 1);
    // One file dialog for the replacement and one for the quit: the second attempt asks for a file
    // again.
    QCOMPARE(fixture.prompts->fileDialogs.size(), 2);
    QVERIFY(window.isVisible());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(window.isWindowModified());
}

void QuitFlowTest::aSavedPromptReplaces()
{
    QTemporaryDir folder;
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.prompts->answers = {QMessageBox::Save};
    // Given without a suffix; the file is expected with ".orvanthelix" appended.
    fixture.prompts->files = {folder.filePath(QStringLiteral("vorher"))};
    fixture.action(QStringLiteral("Testbild"))->trigger();
    // The card waits for the save to be written.
    QVERIFY(fixture.window->isBusy());
    settle();
    // The test image's size shows that the replacement went ahead once the save was done.
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(800, 500));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("vorher.orvanthelix"))));
    QVERIFY(!fixture.window->isWindowModified());
}

void QuitFlowTest::discardClosesOnce()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    fixture.prompts->answers = {QMessageBox::Discard};
    // Even with Discard the first close is refused. The window goes down from the event loop
    // afterwards, hence the waiting comparison.
    QVERIFY(!window.close());
    QTRY_COMPARE(accepted.count(), 1);
    QVERIFY(!window.isVisible());
    window.show();
    // Once the shutdown is accepted, a window shown again closes at once. The counts below prove
    // that neither this nor another quit repeats the question or the signal.
    QVERIFY(window.close());
    window.requestQuit();
    QTest::qWait(30);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(fixture.prompts->questions.size(), 1);
}

// Supplies the program entry for this test class; the class's moc output is included right after
// it.
ORVANTHELIX_TEST_MAIN(QuitFlowTest)
#include "tst_quit_flow.moc"
