/*
 * Builds the program's objects inside the test process through ProgramFixture and checks how
 * editor, capture panel, autostart and shutdown work together. Requests of a second start are
 * played in through the scripted desktop's hand(), and a test then reads the effect from the
 * window, the settings or the lists kept by the scripted services. Effects that need the event
 * loop are waited for with the QTRY macros; the others must be there at once. Settings are cleared
 * before each test, because the tests share one store. The last test does without the fixture and
 * runs a hand-off against the real desktop class.
 */
#include "ProgramFixture.h"

#include "archive/CaptureArchive.h"
#include "capture/CapturePanel.h"
#include "gaming/GamingController.h"
#include "gaming/GamingPanel.h"
#include "mainwindow/MainWindowPrompts.h"
#include "platform/os/Clock.h"
#include "platform/windows/WindowsDesktop.h"
#include "program/BlackboxAutostart.h"
#include "program/HandOff.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The title must match exactly; the result is nullptr if no menu has it.
QMenu* menuTitled(MainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// An entry reads "objectName|title", so a menu can be found by either part. An action without a
// menu gives an empty string, which keeps the positions equal to those in the menu bar.
QStringList menuTitles(MainWindow& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles.append(action->menu() ? action->menu()->objectName() + QLatin1Char('|') + action->text() : QString());
    return titles;
}

// The recovery action's state as the menu shows it.
bool recoveryActionEnabled(MainWindow& window)
{
    QMenu* menu = menuTitled(window, QStringLiteral("Aufnahmepanel"));
    // Sent by hand so that whatever the menu refreshes before it opens has run, without a popup on
    // the screen.
    Q_EMIT menu->aboutToShow();
    return menu->findChild<QAction*>(QStringLiteral("capturePanelRecoveryAction"))->isEnabled();
}

// Returns the path of a 30 by 20 image, or an empty string if it could not be saved.
QString writeFixtureImage(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fixture.png"));
    QImage image(QSize(30, 20), QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    return image.save(path) ? path : QString();
}

// Keeps each message as "title|text", so one comparison covers both.
class ScriptedHandOffPrompt final : public HandOffPrompt {
public:
    void inform(const QString& title, const QString& text) override { shown.append(title + QLatin1Char('|') + text); }
    QStringList shown;
};

// Records the dialogs the window runs and cancels them; asks nothing else.
class DialogRecorder final : public MainWindowPrompts {
public:
    QMessageBox::StandardButton ask(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
        QMessageBox::StandardButton) override
    {
        return QMessageBox::Cancel;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override { return {}; }
    QColor chooseColor(QWidget*, const QString&, const QColor&, bool) override { return {}; }
    void inform(QWidget*, QMessageBox::Icon, const QString&, const QString&) override {}
    int runDialog(QDialog& dialog) override
    {
        // Only a dialog with this list is recorded; another one leaves no entry.
        if (auto* pages = dialog.findChild<QListWidget*>(QStringLiteral("settingsNavigation")))
            settingsPages.append(pages->count());
        // Reported as cancelled, so the caller has nothing to accept.
        return QDialog::Rejected;
    }

    // The number of pages, one entry for each settings dialog that was run.
    QList<int> settingsPages;
};

} // namespace

class RunningProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void menusStandBeforeTheHelpMenu();
    void editorActivationAfterPanelStartOffersRecoveryOnce();
    void openActivationOpensInsteadOfOfferingRecovery();
    void panelActivationWithoutPanelShowsTheEditor();
    void pendingAutostartReprobesOnItsSchedule();
    void panelEnabledActionHidesThePanelAndStoresIt();
    void settingsOfferTheBlackboxPage();
    void recoveryActionNeedsCopiesAndNoCapture();
    void panelCaptureButtonStartsAPanelCapture();
    void panelArchiveButtonTogglesTheArchiveView();
    void shutDownGoesInReverseOrderAndReleasesTheLockLast();
    void panelHandOffRetriesThenTellsTheUser();
};

void RunningProgramTest::menusStandBeforeTheHelpMenu()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    const QStringList titles = menuTitles(program.mainWindow());
    // Finds a position by "|title" at the end or "objectName|" at the start. The bar in the
    // pattern makes the whole part match: "|Tastenkürzel" does not fit a title that merely ends in
    // that word. Gives -1 if there is none.
    const auto index = [&titles](const QString& suffix) {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (titles.at(i).endsWith(suffix) || titles.at(i).startsWith(suffix))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype panelMenu = index(QStringLiteral("|Aufnahmepanel"));
    const qsizetype shortcutMenu = index(QStringLiteral("|Tastenkürzel"));
    const qsizetype helpMenu = index(QStringLiteral("helpMenu|"));
    // With the first position at 0 or above and each next one greater, all three are known to be
    // found.
    QVERIFY2(panelMenu >= 0 && shortcutMenu > panelMenu && helpMenu > shortcutMenu, qPrintable(titles.join(u',')));
    // One entry: the program listens once, and for its own data folder.
    QCOMPARE(fixture.desktop->listened, QStringList{fixture.dataDirectory()});
}

void RunningProgramTest::editorActivationAfterPanelStartOffersRecoveryOnce()
{
    ProgramFixture fixture;
    // Left before the start, so that the program finds the copy when it comes up.
    fixture.leaveRecoveryCopy();
    RunningProgram& program = fixture.start({}, true);
    QVERIFY(program.isPanelStart());
    QVERIFY(!program.mainWindow().isVisible());
    // Lets queued work run first; an offer made too early would then be counted below.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.recoveryOffers(), 0); // a panel start waits for the editor

    fixture.desktop->hand(QStringLiteral("editor"));
    // The offer comes through the event loop, so it is waited for.
    QTRY_COMPARE(fixture.recoveryOffers(), 1);
    QVERIFY(program.mainWindow().isVisible());
    QCOMPARE(fixture.desktop->activated, QList<QWidget*>{&program.mainWindow()});
    fixture.desktop->hand(QStringLiteral("editor"));
    // Gives a second offer time to show up before the count is taken as final.
    QTest::qWait(20);
    QCOMPARE(fixture.recoveryOffers(), 1);
}

void RunningProgramTest::openActivationOpensInsteadOfOfferingRecovery()
{
    ProgramFixture fixture;
    fixture.leaveRecoveryCopy();
    const QString image = writeFixtureImage(fixture.dataDirectory());
    RunningProgram& program = fixture.start({}, true);
    fixture.desktop->hand(QStringLiteral("open"), image);
    // Searched for and not compared, since the stream may hold other events too.
    QTRY_VERIFY(fixture.events.data().contains(R"({"event":"import-success","height":20,"width":30})"));
    QCOMPARE(fixture.recoveryOffers(), 0);
    // The offer is put off, not dropped: the copy is still waiting for a later occasion.
    QVERIFY(program.isRecoveryPending());
}

void RunningProgramTest::panelActivationWithoutPanelShowsTheEditor()
{
    // A fixture without a capture panel. The start below still asks for the panel and has to fall
    // back to the editor.
    ProgramFixture fixture(false);
    RunningProgram& program = fixture.start({}, true);
    QVERIFY(!program.capturePanel());
    QVERIFY(program.mainWindow().isVisible()); // no panel start without a panel
    // Hidden first, so that being visible afterwards can only come from the hand-over.
    program.mainWindow().hide();
    fixture.desktop->hand(QStringLiteral("panel"));
    QVERIFY(program.mainWindow().isVisible());
    QCOMPARE(fixture.desktop->activated, QList<QWidget*>{&program.mainWindow()});
}

void RunningProgramTest::pendingAutostartReprobesOnItsSchedule()
{
    ProgramFixture fixture;
    // Written before the start, because the autostart is already expected to be pending right
    // after it.
    QSettings().setValue(QStringLiteral("blackbox/autostart"), true);
    fixture.autostart->enabled = true;
    RunningProgram& program = fixture.start({}, true);
    BlackboxAutostart& autostart = program.blackboxAutostart();
    QVERIFY(autostart.isPending());
    QCOMPARE(autostart.timer().objectName(), QStringLiteral("blackboxAutostartTimer"));
    QVERIFY(autostart.timer().isActive());

    QList<int> probedAt;
    // The ticks are called by hand, so the whole schedule is checked without waiting for the
    // timer.
    for (int tick = 1; tick <= 66; ++tick) {
        // Compared with the count before the tick, so a tick is listed when it really probed the
        // recorder.
        const int before = fixture.gamingRecorder->probes;
        autostart.tick();
        if (fixture.gamingRecorder->probes > before)
            probedAt.append(tick);
    }
    // Up to tick 60 every fifth tick probes, which makes 12 probes; from 61 on each tick does, 6
    // more. The timer has gone to its slow interval by then, so skipping ticks would stretch the
    // attempts too far.
    const QList<int> expected{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 61, 62, 63, 64, 65, 66};
    QCOMPARE(probedAt, expected);
    QCOMPARE(autostart.timer().interval(), BlackboxAutostart::kSlowIntervalMs);
    QVERIFY(autostart.isPending()); // the sources never become usable here

    // Switched off in the settings, the attempts end and a "panel" hand-over
    // does not start them again.
    QSettings().setValue(QStringLiteral("blackbox/autostart"), false);
    // The setting alone tells nobody; the window's signal makes the autostart read it again.
    Q_EMIT program.mainWindow().settingsChanged();
    QVERIFY(autostart.isFinished());
    QVERIFY(!autostart.timer().isActive());
    fixture.desktop->hand(QStringLiteral("panel"));
    QVERIFY(!autostart.isPending());
}

void RunningProgramTest::settingsOfferTheBlackboxPage()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    auto owned = std::make_unique<DialogRecorder>();
    // Kept because the window takes over ownership in the next step. The pointer is good for as
    // long as the window keeps these prompts.
    DialogRecorder* prompts = owned.get();
    program.mainWindow().setPrompts(std::move(owned));
    // The dialog goes through runDialog() during this call, so its page count can be read straight
    // after it.
    program.mainWindow().findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
    // The replay session reached the window.
    QCOMPARE(prompts->settingsPages, QList<int>{7});
}

void RunningProgramTest::panelEnabledActionHidesThePanelAndStoresIt()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    CapturePanel* panel = program.capturePanel();
    QVERIFY(panel);
    // The panel appears through the event loop, not within start().
    QTRY_VERIFY(panel->isVisible());
    QMenu* menu = menuTitled(program.mainWindow(), QStringLiteral("Aufnahmepanel"));
    auto* enabled = menu->findChild<QAction*>(QStringLiteral("capturePanelEnabledAction"));
    QVERIFY(enabled->isChecked());

    // Works like a click on the entry: toggled() is sent, and by the next lines the panel is gone
    // and the choice is stored.
    enabled->setChecked(false);
    QVERIFY(!panel->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("capturePanel/enabled")).toBool(), false);

    // A change in the settings dialog reaches the check mark once.
    QSettings().setValue(QStringLiteral("capturePanel/enabled"), true);
    // Created after the first change, so it sees only what applySettings() causes. The check mark
    // has to follow the setting without toggled(), which would otherwise look like a choice made
    // in the menu.
    QSignalSpy toggles(enabled, &QAction::toggled);
    program.mainWindow().applySettings();
    QVERIFY(enabled->isChecked());
    QVERIFY(toggles.isEmpty());
    QTRY_VERIFY(panel->isVisible());
}

void RunningProgramTest::recoveryActionNeedsCopiesAndNoCapture()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    QVERIFY(!recoveryActionEnabled(program.mainWindow()));
    // The copy appears while the program runs, so the action has to look again each time the menu
    // opens.
    fixture.leaveRecoveryCopy();
    QVERIFY(recoveryActionEnabled(program.mainWindow()));
    // The copy is still there, so it is the running capture alone that disables the action below.
    Q_EMIT program.capturePanel()->captureRequested();
    QVERIFY(program.mainWindow().isCaptureUiActive());
    QVERIFY(!recoveryActionEnabled(program.mainWindow()));
}

void RunningProgramTest::panelCaptureButtonStartsAPanelCapture()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    QSignalSpy captureUi(&program.mainWindow(), &MainWindow::captureUiActiveChanged);
    Q_EMIT program.capturePanel()->captureRequested();
    // The window switches at once and just one time, while the request reaches the service later
    // through the event loop.
    QCOMPARE(captureUi.size(), 1);
    QTRY_COMPARE(fixture.captureService->requests.size(), 1);
}

void RunningProgramTest::panelArchiveButtonTogglesTheArchiveView()
{
    ProgramFixture fixture;
    RunningProgram& program = fixture.start();
    auto* stack = program.mainWindow().findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    Q_EMIT program.capturePanel()->archiveRequested();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("archiveWorkspace"));
    QVERIFY(program.mainWindow().isVisible());
    // The same button again: the view goes back to the editor instead of opening the archive anew.
    Q_EMIT program.capturePanel()->archiveRequested();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("editorCanvas"));
}

void RunningProgramTest::shutDownGoesInReverseOrderAndReleasesTheLockLast()
{
    ProgramFixture fixture;
    // Taken without waiting, as the only instance in this fresh folder. The lock file exists for
    // as long as the lock is held.
    QVERIFY(fixture.instance->lock().tryLock(0));
    RunningProgram& program = fixture.start();
    const QString lockPath = QDir(fixture.dataDirectory()).filePath(QStringLiteral("instance.lock"));

    QStringList order;
    // Writes down the order in which objects die. destroyed() comes from the QObject destructor,
    // when the derived parts are already gone, so the name is captured as a copy and the object is
    // not touched.
    const auto watch = [&order, &lockPath](QObject* object, const QString& name) {
        QObject::connect(object, &QObject::destroyed, [&order, &lockPath, name] {
            // If the lock file is gone already, the entry gets a suffix and the comparison with
            // the expected list fails.
            order.append(name + (QFileInfo::exists(lockPath) ? QString() : QStringLiteral(" (unlocked)")));
        });
    };
    watch(program.capturePanel(), QStringLiteral("panel"));
    watch(&program.blackboxAutostart().timer(), QStringLiteral("autostart timer"));
    watch(&program.gamingController(), QStringLiteral("gaming controller"));
    watch(&program.mainWindow(), QStringLiteral("editor"));
    watch(&program.archive(), QStringLiteral("archive"));
    PlatformServices& services = fixture.instance->services();
    watch(services.gamingEnvironment.get(), QStringLiteral("gaming environment"));
    watch(services.desktop.get(), QStringLiteral("desktop"));
    watch(services.capture.get(), QStringLiteral("capture"));
    // The gaming panel is reached through the list of top-level widgets and recognised by its
    // type.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<GamingPanel*>(widget))
            watch(widget, QStringLiteral("gaming panel"));
    }

    // Ends the program and its services in one go; the references taken above must not be used
    // after this.
    fixture.instance.reset();
    // Users go before what they use: the panels before the controller, the editor before the
    // archive, and the platform services at the end.
    const QStringList expected{QStringLiteral("panel"), QStringLiteral("autostart timer"),
        QStringLiteral("gaming panel"), QStringLiteral("gaming controller"), QStringLiteral("editor"),
        QStringLiteral("archive"), QStringLiteral("gaming environment"), QStringLiteral("desktop"),
        QStringLiteral("capture")};
    QCOMPARE(order, expected);
    QVERIFY(!QFileInfo::exists(lockPath));
}

void RunningProgramTest::panelHandOffRetriesThenTellsTheUser()
{
    const QTemporaryDir dataDirectory;
    // Another process holds the lock but never listens.
    QLockFile holder(QDir(dataDirectory.path()).filePath(QStringLiteral("instance.lock")));
    QVERIFY(holder.tryLock(0));
    windows::WindowsDesktop desktop;
    ScriptedHandOffPrompt prompt;
    // Passed in place of the default, so the test does not have to sit through the full time.
    constexpr int kShortenedTimeoutMs = 300;
    const qint64 start = os::steadyClockMs();
    FILE* errors = std::tmpfile();
    QVERIFY(errors);
    // The request is for the panel, and false says there is no terminal, so the refusal must also
    // reach the prompt.
    const int code = handOffToRunningInstance(desktop, dataDirectory.path(),
        handOffRequest(StartOptions{}, true), HandOffNotice{prompt, false, errors}, kShortenedTimeoutMs);
    std::fclose(errors);
    QCOMPARE(code, 1);
    // A lower limit: giving up at the first failed try would return sooner than 300 ms.
    QVERIFY(os::steadyClockMs() - start >= kShortenedTimeoutMs);
    QCOMPARE(prompt.shown, QStringList{QStringLiteral(
        "Orvanthelix|Orvanthelix ist bereits geöffnet, antwortet aber nicht.")});
}

ORVANTHELIX_TEST_MAIN(RunningProgramTest)
#include "tst_running_program.moc"
