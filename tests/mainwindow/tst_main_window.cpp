/*
 * Builds the complete main window through WindowFixture and checks its start-up state, stored
 * preferences, busy lock, video permission, saving of the geometry and closing. Settings are
 * cleared before each test and data row. The window reads its preferences while it is being built,
 * so a test has to write them before it creates the fixture. Actions are looked up by their German
 * text and boxes by object name, so a changed label or name breaks the lookup.
 */
#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/Theme.h"
#include "ocr/OcrService.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Sends a move to the editor window the first time the window is seen while
// it is still being built.
class EarlyMover : public QObject {
public:
    // Limits the filter to one move, and lets the test prove that the move was sent at all.
    bool sent = false;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        if (!sent && watched->objectName() == QLatin1StringView("OrvanthelixEditor")) {
            // Set before sending, because the move passes through this same application-wide
            // filter and would otherwise be sent again without end.
            sent = true;
            QMoveEvent move(QPoint(40, 40), QPoint(0, 0));
            QCoreApplication::sendEvent(watched, &move);
        }
        // Nothing is swallowed, so the window is built as it would be without the filter.
        return false;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void ownsOnlyTheRecogniserItMade();
    void dataDirectory_data();
    void dataDirectory();
    void startsWithItsGreetingAndSelect();
    void theme_data();
    void theme();
    void captureDelay_data();
    void captureDelay();
    void busyLocksOnceAndUnlocks();
    void busyWithAHiddenEditorFiltersNothing();
    void busyLeavesTheZoom();
    void videoPermissionFollowsGamingMode();
    void windowStateIsSavedOnceAfterABurst();
    void closeHidesWhileThePanelIsInUse();
};

void MainWindowTest::ownsOnlyTheRecogniserItMade()
{
    // The QPointer turns null when the recogniser is deleted, which shows that it died with the
    // window that made it.
    QPointer<OcrService> made;
    {
        WindowFixture fixture;
        made = fixture.window->ocr();
        QVERIFY(made);
        QCOMPARE(made->parent(), fixture.window.get());
    }
    QVERIFY(!made);

    // This one lives on the stack and outlives the window. Had the window adopted it as a child,
    // it would be deleted twice.
    OcrService given;
    {
        WindowFixture fixture(&given);
        QCOMPARE(fixture.window->ocr(), &given);
    }
    QVERIFY(given.parent() == nullptr);
}

void MainWindowTest::dataDirectory_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // An empty directory falls back to the application's data location, and the expected path is
    // taken from the same Qt call instead of being spelled out.
    QTest::newRow("empty") << QString() << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QTest::newRow("given") << QDir::tempPath() << QDir::tempPath();
}

void MainWindowTest::dataDirectory()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // An empty expectation would let a window without any directory pass.
    QVERIFY(!expected.isEmpty());
    WindowFixture fixture(nullptr, given);
    QCOMPARE(fixture.window->dataDirectory(), expected);
}

void MainWindowTest::startsWithItsGreetingAndSelect()
{
    WindowFixture fixture;
    QCOMPARE(fixture.window->statusBar()->currentMessage(), QStringLiteral("Bild öffnen oder eine neue Aufnahme starten."));
    QCOMPARE(fixture.window->objectName(), QStringLiteral("OrvanthelixEditor"));
    QVERIFY(fixture.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!fixture.window->menuBar()->isNativeMenuBar());
    QVERIFY(fixture.toolAction(EditorView::Select)->isChecked());
    QVERIFY(!fixture.action(QStringLiteral("Abbrechen"))->isEnabled());
    QCOMPARE(fixture.window->findChild<QComboBox*>(QStringLiteral("captureTarget"))->currentText(),
        QStringLiteral("Fenster / Bereich"));
    QVERIFY(fixture.service.hasVideoPermission());
}

void MainWindowTest::theme_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << QVariant("dark") << true;
    // The stored value is matched with its exact case; anything but "dark" in these rows gives the
    // light theme.
    QTest::newRow("Dark") << QVariant("Dark") << false;
    QTest::newRow("absent") << QVariant() << false;
}

void MainWindowTest::theme()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, dark);
    // Starts from the opposite theme, so the check passes only if building the window applies the
    // right one. For the "dark" row the light theme is set first.
    applyTheme(!dark);
    // An invalid QVariant stands for an absent key, which is not written at all.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("preferences/theme"), stored);
    WindowFixture fixture;
    QCOMPARE(isDarkTheme(), dark);
}

void MainWindowTest::captureDelay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // The box has four entries, so -1 and 4 lie just outside the valid indexes 0 to 3 and fall
    // back to "Sofort", as does text that is no number. The text "2" does convert and selects the
    // third entry.
    QTest::newRow("absent") << QVariant() << QStringLiteral("Sofort");
    QTest::newRow("not a number") << QVariant("soon") << QStringLiteral("Sofort");
    QTest::newRow("negative") << QVariant(-1) << QStringLiteral("Sofort");
    QTest::newRow("the entry count") << QVariant(4) << QStringLiteral("Sofort");
    QTest::newRow("the last entry") << QVariant(3) << QStringLiteral("10 s Verzögerung");
    QTest::newRow("as text") << QVariant("2") << QStringLiteral("5 s Verzögerung");
}

void MainWindowTest::captureDelay()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("captureDelayIndex"), stored);
    WindowFixture fixture;
    auto* delay = fixture.window->findChild<QComboBox*>(QStringLiteral("captureDelay"));
    QCOMPARE(delay->currentText(), shown);

    // A later choice is stored, except while busy, when the box goes back.
    delay->setCurrentIndex(1);
    QCOMPARE(QSettings().value(QStringLiteral("captureDelayIndex")).toInt(), 1);
    fixture.window->setBusy(true);
    // A disabled box still accepts an index set from code, so the window itself has to put the old
    // choice back. Both the box and the stored value stay at 1.
    delay->setCurrentIndex(2);
    QCOMPARE(delay->currentIndex(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("captureDelayIndex")).toInt(), 1);
}

void MainWindowTest::busyLocksOnceAndUnlocks()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const QStringList locked = {"Öffnen …", "Projekt öffnen …", "Video öffnen …", "Testbild",
        "Bild aus Zwischenablage öffnen", "Rückgängig", "Wiederholen", "Einstellungen …"};
    auto* target = fixture.window->findChild<QComboBox*>(QStringLiteral("captureTarget"));
    auto* delay = fixture.window->findChild<QComboBox*>(QStringLiteral("captureDelay"));
    QSignalSpy busyChanged(fixture.window.get(), &MainWindow::busyChanged);

    fixture.window->setBusy(true);
    // Setting the same state again must not emit busyChanged: the count stays at 1 here and
    // reaches 2 only with the unlock below.
    fixture.window->setBusy(true);
    QCOMPARE(busyChanged.count(), 1);
    QCOMPARE(busyChanged.first().first().toBool(), true);
    QVERIFY(fixture.window->isBusy());
    QVERIFY(!fixture.canvas().isEnabled());
    QVERIFY(!target->isEnabled());
    QVERIFY(!delay->isEnabled());
    for (const QString& text : locked) {
        // A text that matches no action is reported by name here, before the next line would
        // dereference a null pointer.
        QVERIFY2(fixture.action(text), qPrintable(text));
        QVERIFY2(!fixture.action(text)->isEnabled(), qPrintable(text));
    }
    QVERIFY(!fixture.toolAction(EditorView::Rectangle)->isEnabled());
    QVERIFY(!fixture.action(QStringLiteral("Aufnehmen"))->isEnabled());

    fixture.window->setBusy(false);
    QCOMPARE(busyChanged.count(), 2);
    QVERIFY(fixture.canvas().isEnabled());
    QVERIFY(target->isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Öffnen …"))->isEnabled());
    QVERIFY(fixture.toolAction(EditorView::Rectangle)->isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Aufnehmen"))->isEnabled());
    // Nothing to undo after a new image; the settings open again.
    QVERIFY(!fixture.action(QStringLiteral("Rückgängig"))->isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Einstellungen …"))->isEnabled());
}

void MainWindowTest::busyWithAHiddenEditorFiltersNothing()
{
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    fixture.window->setBusy(true);

    // The window's filter sees events before any object's own filter does.
    // A plain widget of the window receives them, so nothing answers back.
    EventRecorder recorder;
    // Declared after the fixture, so it is destroyed first and leaves its parent before the window
    // deletes its children.
    QWidget target(fixture.window->centralWidget());
    target.show();
    target.installEventFilter(&recorder);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, {}, {});
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Escape, {});
    QWheelEvent wheel(QPointF(4, 4), QPointF(4, 4), {}, QPoint(0, 120), {}, {}, Qt::NoScrollPhase, false);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
    // The events live on the stack, which suits sendEvent() because it delivers at once and takes
    // no ownership; postEvent() would try to delete them.
    const QList<QEvent*> events = {&press, &release, &key, &escape, &shortcut, &wheel, &menu};
    for (QEvent* event : events) {
        // Cleared for each event, so that a type recorded earlier, such as the first key press,
        // cannot satisfy the check for a later one.
        recorder.seen.clear();
        QCoreApplication::sendEvent(&target, event);
        QVERIFY2(recorder.seen.contains(event->type()), qPrintable(QString::number(event->type())));
    }
    target.removeEventFilter(&recorder);
}

void MainWindowTest::busyLeavesTheZoom()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(1600, 1200)));
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    // A custom zoom of 2 differs from both what fitting and what one step of enlarging would give,
    // so either action getting through would show.
    fixture.canvas().setZoomPreference(QStringLiteral("custom"), 2);

    fixture.window->setBusy(true);
    fixture.action(QStringLiteral("Einpassen"))->trigger();
    fixture.action(QStringLiteral("Vergrößern"))->trigger();
    QCOMPARE(fixture.canvas().currentZoomMode(), QStringLiteral("custom"));
    // m11 is the horizontal scale of the view.
    QCOMPARE(fixture.canvas().transform().m11(), 2.0);

    fixture.window->setBusy(false);
    fixture.action(QStringLiteral("Vergrößern"))->trigger();
    // The same action works again after the unlock, and one step from 2.0 leads to 2.5. This also
    // shows that the busy check above did not pass merely because the action does nothing.
    QCOMPARE(fixture.canvas().transform().m11(), 2.5);
    fixture.action(QStringLiteral("Einpassen"))->trigger();
    QCOMPARE(fixture.canvas().currentZoomMode(), QStringLiteral("fit"));
}

void MainWindowTest::videoPermissionFollowsGamingMode()
{
    WindowFixture fixture;
    QVERIFY(fixture.service.videoMayStart());
    // The first flag says whether gaming mode is on, the second whether video may start during it.
    // Only on without permission blocks; with the mode off, video may start.
    fixture.window->setGamingActive(true, false);
    QVERIFY(!fixture.service.videoMayStart());
    fixture.window->setGamingActive(true, true);
    QVERIFY(fixture.service.videoMayStart());
    fixture.window->setGamingActive(false, true);
    QVERIFY(fixture.service.videoMayStart());

    // The service outlives the window here, so the window has to withdraw its permission when it
    // is destroyed.
    fixture.window.reset();
    QVERIFY(!fixture.service.hasVideoPermission());
}

void MainWindowTest::windowStateIsSavedOnceAfterABurst()
{
    EarlyMover mover;
    // Installed before the fixture, since the move has to arrive while the window is still being
    // built.
    qApp->installEventFilter(&mover);
    WindowFixture fixture;
    qApp->removeEventFilter(&mover);
    QVERIFY(mover.sent);

    auto* timer = fixture.window->findChild<QTimer*>(QStringLiteral("windowStateTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 350);
    // The early move must neither start the timer nor store a geometry, or a half-built window
    // would overwrite the saved one.
    QVERIFY(!timer->isActive());
    QVERIFY(!QSettings().contains(QStringLiteral("windowGeometry")));

    QSignalSpy saves(timer, &QTimer::timeout);
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    // Five moves, to x = 70 up to 110, follow one another without a pause, so they should all end
    // in a single timeout.
    for (int step = 1; step <= 5; ++step)
        fixture.window->move(60 + step * 10, 60);
    QVERIFY(timer->isActive());
    QTRY_VERIFY(QSettings().contains(QStringLiteral("windowGeometry")));
    // Waits a further 450 ms, longer than the interval, so that a second save would show up in the
    // count.
    QTest::qWait(timer->interval() + 100);
    QCOMPARE(saves.count(), 1);
    QVERIFY(QSettings().contains(QStringLiteral("preferences/windowState")));
}

void MainWindowTest::closeHidesWhileThePanelIsInUse()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QSignalSpy accepted(&window, &MainWindow::shutdownAccepted);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.setCapturePanelOperational(true);
    // close() returns false because the window refuses the close event, yet the window disappears:
    // it is hidden and the application's shutdown is not accepted.
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(accepted.count(), 0);
    // Hiding in this way must store the geometry too, not only a real close.
    QVERIFY(QSettings().contains(QStringLiteral("windowGeometry")));

    window.setCapturePanelOperational(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.close());
    QCOMPARE(accepted.count(), 1);
    // A window that is shown and closed again after an accepted shutdown closes normally, but
    // shutdownAccepted is not emitted a second time.
    window.show();
    QVERIFY(window.close());
    QCOMPARE(accepted.count(), 1);
}

ORVANTHELIX_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
