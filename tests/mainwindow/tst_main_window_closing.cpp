/*
 * Drives the main window through its ways of closing and checks when it waits, asks, hides or
 * goes. Each test gets a window with an unsaved change from prepare(), scripts the user's replies
 * in fixture.prompts, then calls close() or requestQuit(). The outcome comes later from the event
 * loop as shutdownAccepted or shutdownCancelled, so the checks poll for it with QTRY_COMPARE.
 * Running work holds a quit back until quitRetryTimer tries it again.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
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
    // At 10 ms a test sees several retries within a short wait, about five in 50 ms.
    fixture.timer("quitRetryTimer")->setInterval(10);
    fixture.window->show();
    // The added rectangle is what makes the document unsaved; tests that want no question mark the
    // undo stack clean afterwards. The && stops at the first step that fails.
    return fixture.loadImage() && fixture.document().addObject(areaOf(AnnotationRectangle))
        && QTest::qWaitForWindowExposed(fixture.window.get());
}

} // namespace

class MainWindowClosingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test slot, so settings stored by one test do not reach the
    // next.
    void init() { clearSettings(); }

    void quitWaitsForTheArchiveThenAsks();
    void quitDuringAnExportClosesAtTheNextRetry();
    void quitWaitsForGamingMode();
    void twoQuitsArmOneRetry();
    void closeWithThePanelInUseOnlyHides();
    void aSaveWhoseDialogIsCancelledReplacesNothing();
    void aSavedPromptReplaces();
    void discardClosesOnce();
};

void MainWindowClosingTest::quitWaitsForTheArchiveThenAsks()
{
    QTemporaryDir root;
    // Declared ahead of the fixture, so it is destroyed after the window that uses it.
    CaptureArchive archive(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/archive"));
    WindowFixture fixture(nullptr, QString(), &archive);
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy cancelled(&window, &MainWindow::shutdownCancelled);
    QSignalSpy stopGaming(&window, &MainWindow::gamingStopRequested);
    QSignalSpy idle(&archive, &CaptureArchive::idleChanged);
    // The archive starts writing from the event loop: until then it is busy.
    archive.addImage(plainDocument(), 0, QString(), QString());
    // The image just queued keeps the archive busy, so the close() below is refused and no
    // question is asked yet.
    window.requestQuit();
    QCOMPARE(stopGaming.count(), 1);
    QVERIFY(!window.close());
    QCOMPARE(status(fixture), QStringLiteral("Aufnahmen werden vor dem Schließen im Archiv gespeichert …"));
    QVERIFY(window.isBusy());
    QVERIFY(fixture.prompts->questions.isEmpty());
    QTRY_COMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
    // The last idleChanged carried true, so the question came after the archive had finished.
    QCOMPARE(idle.last().first().toBool(), true);
    // Cancel ends the quit and leaves the window open.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isBusy());
    // Five retry intervals pass without a second question: a cancelled quit leaves no retry
    // running.
    QTest::qWait(50);
    QCOMPARE(fixture.prompts->questions.size(), 1);
}

void MainWindowClosingTest::quitDuringAnExportClosesAtTheNextRetry()
{
    QTemporaryDir folder;
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    fixture.document().undoStack()->setClean(); // nothing to ask about
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    QSignalSpy retries(fixture.timer("quitRetryTimer"), &QTimer::timeout);
    // Stays at -1 if the window does not report the end of its work, which the >= 0 check below
    // catches.
    int retriesAtIdle = -1;
    connect(&window, &MainWindow::busyChanged, this, [&](bool busy) {
        if (!busy)
            retriesAtIdle = int(retries.count());
    });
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
    // The first timeout after the export has to close the window: with 3 timeouts counted at idle,
    // the total must be 4.
    QCOMPARE(int(retries.count()), retriesAtIdle + 1);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("shot.png"))));
    QVERIFY(!window.isVisible());
}

void MainWindowClosingTest::quitWaitsForGamingMode()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.document().undoStack()->setClean();
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    window.setGamingBusyForQuit(true);
    window.requestQuit();
    // About six retries fit into this wait, and none may close the window while gaming mode is
    // busy.
    QTest::qWait(60);
    QCOMPARE(accepted.count(), 0);
    window.setGamingBusyForQuit(false);
    QTRY_COMPARE(accepted.count(), 1);
}

void MainWindowClosingTest::twoQuitsArmOneRetry()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.document().undoStack()->setClean();
    QTimer* retry = fixture.timer("quitRetryTimer");
    retry->setInterval(2000);
    retry->setTimerType(Qt::PreciseTimer); // its remaining time is then exact
    fixture.window->setBusy(true);
    fixture.window->requestQuit();
    QVERIFY(retry->isActive());
    QTest::qWait(100);
    // A second request keeps the pending retry where it stands.
    fixture.window->requestQuit();
    QVERIFY(retry->isActive());
    // About 1900 ms are left after the 100 ms wait. A restarted timer would show nearly 2000 and
    // miss the limit of 1950.
    QVERIFY2(retry->remainingTime() < 1950, qPrintable(QString::number(retry->remainingTime())));

    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    fixture.window->setBusy(false);
    // Fires the retry after 1 ms instead of waiting out the rest of the two seconds.
    retry->start(1);
    QTRY_COMPARE(accepted.count(), 1);
}

void MainWindowClosingTest::closeWithThePanelInUseOnlyHides()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.window->setCapturePanelOperational(true);
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    // The refused close still hides the window. The unsaved change raises no question, since the
    // program goes on.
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

void MainWindowClosingTest::aSaveWhoseDialogIsCancelledReplacesNothing()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    QSignalSpy cancelled(&window, &MainWindow::shutdownCancelled);
    const QSize shown = fixture.document().state().baseImage.size();

    // No file is scripted, so choosing Save leads to a file dialog that ends as cancelled.
    fixture.prompts->answers = {QMessageBox::Save};
    fixture.action(QStringLiteral("Testbild"))->trigger();
    QCOMPARE(fixture.prompts->fileDialogs, QStringList{QStringLiteral("Bearbeitbares Projekt speichern")});
    QCOMPARE(fixture.document().state().baseImage.size(), shown);

    // The same cancelled dialog during a quit has to cancel the quit too, or the unsaved change
    // would be lost.
    fixture.prompts->answers = {QMessageBox::Save};
    window.requestQuit();
    QTRY_COMPARE(cancelled.count(), 1);
    QCOMPARE(fixture.prompts->fileDialogs.size(), 2);
    QVERIFY(window.isVisible());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(window.isWindowModified());
}

void MainWindowClosingTest::aSavedPromptReplaces()
{
    QTemporaryDir folder;
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.prompts->answers = {QMessageBox::Save};
    // Given without an extension; the file checked below has it added.
    fixture.prompts->files = {folder.filePath(QStringLiteral("vorher"))};
    fixture.action(QStringLiteral("Testbild"))->trigger();
    // The card waits for the save to be written.
    QVERIFY(fixture.window->isBusy());
    settle();
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(800, 500));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("vorher.orvanthelix"))));
    QVERIFY(!fixture.window->isWindowModified());
}

void MainWindowClosingTest::discardClosesOnce()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    fixture.prompts->answers = {QMessageBox::Discard};
    // Even with Discard queued, close() returns false: the acceptance follows from the event loop.
    QVERIFY(!window.close());
    QTRY_COMPARE(accepted.count(), 1);
    QVERIFY(!window.isVisible());
    window.show();
    // After an accepted shutdown close() succeeds directly, and a further quit brings neither a
    // second shutdownAccepted nor a second question.
    QVERIFY(window.close());
    window.requestQuit();
    QTest::qWait(30);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(fixture.prompts->questions.size(), 1);
}

ORVANTHELIX_TEST_MAIN(MainWindowClosingTest)
#include "tst_main_window_closing.moc"
