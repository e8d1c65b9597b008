// The editor window with the settings dialog: when it opens, what it is
// handed, and how the window follows what the dialog stored.

#include "support/TestMain.h"

#include "MainWindowFixture.h"
#include "archive/views/ArchiveEntryFixture.h"

#include "app/SettingsKeys.h"
#include "app/Theme.h"
#include "archive/CaptureArchive.h"
#include "archive/views/CaptureArchiveStrip.h"
#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/SettingsDialog.h"
#include "services/DesktopIntegration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <optional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A desktop that offers a decoration option and answers each origin-status
// refresh with a fixed text.
class OriginDesktop final : public DesktopIntegration {
    Q_OBJECT

public:
    // The filled option is what the settingsNativeFrame check box in
    // dialogGetsWhatTheWindowKnows() stands for.
    WindowDecorationOption windowDecorationOption() const override
    {
        return {QStringLiteral("window/nativeFrame"), QStringLiteral("Systemrahmen verwenden"), QString()};
    }
    WindowDecorationState windowDecoration(bool) const override { return {}; }
    void setDarkTitleBars(bool) override {}
    // Emits before it returns, so a caller can read the new status on its next line. The running
    // number in the text tells the first answer from the second.
    void refreshOriginStatus() override
    {
        ++refreshes;
        Q_EMIT originStatusChanged(QStringLiteral("Herkunft %1").arg(refreshes));
    }
    // From here on the overrides only complete the interface: they do nothing and return false or
    // an empty value.
    bool openWith(const QStringList&, QWidget*, QString*) override { return false; }
    void activateWindow(QWidget*, const QString&) override {}
    bool minimizeInsteadOfHide(QWindow*) const override { return false; }
    void pinWindow(QWidget*) override {}
    void watchClipboard(QObject*, std::function<void()>) override {}
    void copyText(const QString&) override {}
    void copyImage(const QImage&) override {}
    bool panelSupported() const override { return false; }
    QString placePanel(QWidget*, QScreen*, PanelEdge, double) override { return QString(); }
    ActivationReply sendCommand(const QString&, const QString&, const QString&) override { return {}; }
    ActivationReply sendPanelRequest(const QString&, int) override { return {}; }
    bool listen(const QString&) override { return false; }
    void setActivationAllowed(std::function<bool()>) override {}

    // Read directly by the test to see how many refreshes had happened at a given moment.
    int refreshes = 0;
};

// Searches all descendants and returns null when none has both the type and the name. The test of
// the frame check box relies on that null.
template <typename T>
T* child(const QObject& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1StringView(name));
}

// The label must exist, since the result of child() is dereferenced unchecked.
QString labelText(const QDialog& dialog, const char* name)
{
    return child<QLabel>(dialog, name)->text();
}

// A window over an archive of count image entries.
struct ArchiveWindow {
    // The entries are written to the folder before the archive is opened over it, and the window
    // comes last because it is handed the archive's pointer. That order is also why the fixture is
    // an optional, filled in the body.
    explicit ArchiveWindow(int count = 0)
    {
        for (int i = 0; i < count; ++i)
            writeImageEntry(root.path(), minuteOf(i));
        archive = std::make_unique<CaptureArchive>(root.path());
        fixture.emplace(nullptr, QString(), archive.get());
    }
    MainWindow& window() const { return *fixture->window; }

    // Members are destroyed in reverse order: first the window, then the archive it points to,
    // then the folder below both. Keep this order when adding members.
    QTemporaryDir root;
    std::unique_ptr<CaptureArchive> archive;
    std::optional<WindowFixture> fixture;
};

} // namespace

// Checks the settings in both directions. Triggering settingsAction opens a SettingsDialog, which
// the fixture's prompts pass to dialogRunner in place of a user; the dialog's name is recorded, so
// an empty list proves that the window refused. The other direction writes to QSettings and calls
// applySettings(), which must bring the window in line with the store. QSettings and the theme are
// shared by the whole process, so init() and cleanup() reset them around every row.
class MainWindowSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Runs after a failed test too, so a dark theme cannot leak into the next one.
    void cleanup() { applyTheme(false); }

    void refusedWhileTheWindowCannotAnswer_data();
    void refusedWhileTheWindowCannotAnswer();
    void dialogGetsWhatTheWindowKnows();
    void blackboxPageWithAReplaySession();
    void dialogApplyReachesTheWindow();
    void windowFollowsTheStore_data();
    void windowFollowsTheStore();
    void switchingArchivingOnFilesTheShownImageOnce();
    void archiveButtonAndStripFollow();
    void settingsChangedAfterTheRefresh();
    void shortcutRequestOpensTheShortcutMenu_data();
    void shortcutRequestOpensTheShortcutMenu();
};

// Light is the fixed starting point; dialogApplyReachesTheWindow() needs it to see the change to
// dark.
void MainWindowSettingsTest::init()
{
    clearSettings();
    applyTheme(false);
}

// The column is only a tag that picks the branch in the test; each branch builds its situation and
// fires the command within it.
void MainWindowSettingsTest::refusedWhileTheWindowCannotAnswer_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("busy") << QStringLiteral("busy");
    QTest::newRow("replace question open") << QStringLiteral("question");
    QTest::newRow("modal window open") << QStringLiteral("modal");
}

void MainWindowSettingsTest::refusedWhileTheWindowCannotAnswer()
{
    QFETCH(QString, situation);
    WindowFixture fixture;
    QAction* settings = fixture.window->findChild<QAction*>(QStringLiteral("settingsAction"));
    // Enabled at first, so a later refusal comes from the situation and not from an action that
    // was never available.
    QVERIFY(settings->isEnabled());

    if (situation == QLatin1StringView("busy")) {
        fixture.window->setBusy(true);
        QVERIFY(!settings->isEnabled());
        // A shortcut that still reaches the command is refused as well.
        settings->setEnabled(true);
        settings->trigger();
    } else if (situation == QLatin1StringView("question")) {
        QVERIFY(fixture.loadImage());
        fixture.add(areaOf(AnnotationRectangle));
        // The callback runs while the question is on screen, which is the moment the command has
        // to be refused. The added rectangle is what makes showTestCard() ask before it replaces
        // the image.
        fixture.prompts->whileAsking = [settings] { settings->trigger(); };
        fixture.window->showTestCard();
        // Proves that the question was really asked. Otherwise the callback would not have run and
        // the final check would pass without testing anything.
        QCOMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
    } else {
        // show() is used instead of exec() so that the test goes on while the dialog is modal.
        // Modality holds back user input but not a trigger() from code, so the window has to
        // refuse by itself.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QVERIFY(QApplication::activeModalWidget());
        settings->trigger();
    }
    // Shared by all branches: no dialog was handed to the prompts.
    QVERIFY(fixture.prompts->dialogs.isEmpty());
}

void MainWindowSettingsTest::dialogGetsWhatTheWindowKnows()
{
    QTemporaryDir root;
    CaptureArchive archive(root.path());
    OriginDesktop desktop;
    WindowFixture fixture(nullptr, QString(), &archive, &desktop);
    // The test sets this property itself; the dialog is expected to show its text unchanged.
    fixture.window->setProperty("windowDecorationStatus", QStringLiteral("Eigener Fensterrahmen aktiv."));
    // The action serves as a carrier of text: the window finds it by object name among its
    // children, and its text is the status.
    auto* shortcutStatus = new QAction(QStringLiteral("Globale Tastenkürzel sind aus."), fixture.window.get());
    shortcutStatus->setObjectName(QStringLiteral("globalShortcutStatus"));

    // What the dialog showed while it ran.
    struct Seen {
        QWidget* parent = nullptr;
        QString archivePath;
        bool decorationOption = false;
        QStringList decorationStatus, shortcutStatus, originStatus;
        int refreshesAtOpening = 0;
        int pages = 0;
    } seen;
    // The dialog is gone once the action returns, so everything is copied out here and compared
    // afterwards. The lambda returns an int, and QCOMPARE, which leaves with a plain return,
    // cannot be used inside it.
    fixture.prompts->dialogRunner = [&](QDialog& dialog) {
        seen.parent = dialog.parentWidget();
        seen.archivePath = child<QLineEdit>(dialog, "settingsArchivePath")->text();
        seen.decorationOption = child<QCheckBox>(dialog, "settingsNativeFrame") != nullptr;
        seen.decorationStatus.append(labelText(dialog, "settingsWindowDecorationStatus"));
        seen.shortcutStatus.append(labelText(dialog, "settingsShortcutsStatus"));
        // Changed while the dialog is open: the label must follow the action live instead of
        // keeping the text from opening.
        shortcutStatus->setText(QStringLiteral("Globale Tastenkürzel sind aktiv."));
        seen.shortcutStatus.append(labelText(dialog, "settingsShortcutsStatus"));
        // Read before the request below, which raises the counter to 2.
        seen.refreshesAtOpening = desktop.refreshes;
        seen.originStatus.append(labelText(dialog, "settingsOriginStatus"));
        // Stands in for the dialog asking for a new status. OriginDesktop answers within the call,
        // so the label can be read straight away.
        Q_EMIT static_cast<SettingsDialog&>(dialog).originStatusRefreshRequested();
        seen.originStatus.append(labelText(dialog, "settingsOriginStatus"));
        seen.pages = child<QListWidget>(dialog, "settingsNavigation")->count();
        return int(QDialog::Rejected);
    };
    // Returns only after the runner has finished, so seen is filled from here on.
    fixture.window->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();

    QCOMPARE(seen.parent, fixture.window.get());
    QCOMPARE(seen.archivePath, archive.rootPath());
    QVERIFY(seen.decorationOption);
    QCOMPARE(seen.decorationStatus, QStringList{QStringLiteral("Eigener Fensterrahmen aktiv.")});
    QCOMPARE(seen.shortcutStatus,
        (QStringList{QStringLiteral("Globale Tastenkürzel sind aus."), QStringLiteral("Globale Tastenkürzel sind aktiv.")}));
    // Refreshed once on opening, and again on the dialog's request.
    QCOMPARE(seen.refreshesAtOpening, 1);
    QCOMPARE(seen.originStatus, (QStringList{QStringLiteral("Herkunft 1"), QStringLiteral("Herkunft 2")}));
    // Six pages without a replay session; blackboxPageWithAReplaySession() expects one more.
    QCOMPARE(seen.pages, 6);
    QCOMPARE(fixture.prompts->dialogs, QStringList{QStringLiteral("settingsDialog")});
    // The dialog went with its run: nothing follows the action any more.
    QVERIFY(!fixture.window->findChild<SettingsDialog*>());
    // Both sources change once more after the dialog's end. A connection that still held one of
    // its labels would reach a destroyed widget here.
    shortcutStatus->setText(QStringLiteral("Globale Tastenkürzel sind aus."));
    desktop.refreshOriginStatus();
}

void MainWindowSettingsTest::blackboxPageWithAReplaySession()
{
    QTemporaryDir clips;
    // Folder, controller and session are declared before the fixture and so outlive the window,
    // which is handed a bare pointer to the session.
    GamingController controller(nullptr, nullptr, nullptr, clips.path());
    ReplaySession replay(&controller);
    WindowFixture fixture;
    fixture.window->setReplaySession(&replay);
    int pages = 0;
    fixture.prompts->dialogRunner = [&pages](QDialog& dialog) {
        pages = child<QListWidget>(dialog, "settingsNavigation")->count();
        return int(QDialog::Rejected);
    };
    fixture.window->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
    // The usual six pages plus the one for the replay session.
    QCOMPARE(pages, 7);
}

void MainWindowSettingsTest::dialogApplyReachesTheWindow()
{
    WindowFixture fixture;
    QSignalSpy changed(fixture.window.get(), &MainWindow::settingsChanged);
    fixture.prompts->dialogRunner = [](QDialog& dialog) {
        auto* theme = child<QComboBox>(dialog, "settingsTheme");
        // The entry is chosen by its stored value, so the test does not depend on the order or
        // wording of the list.
        theme->setCurrentIndex(theme->findData(QStringLiteral("dark")));
        child<QPushButton>(dialog, "settingsApply")->click();
        return int(QDialog::Accepted);
    };
    fixture.window->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
    // One signal for the whole run: clicking Apply and then closing with Accepted must not
    // announce the same change twice.
    QCOMPARE(changed.count(), 1);
    QVERIFY(isDarkTheme());
    QCOMPARE(fixture.canvas().backgroundBrush().color(), themeColors(true).deepBackground);
}

// key and stored go into QSettings. control names the widget to read, except for "theme", which
// has no widget here and is checked by the theme and the canvas colour; shown is the value
// expected there.
void MainWindowSettingsTest::windowFollowsTheStore_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("no hiding") << QStringLiteral("hideDuringCapture") << QVariant(false)
                               << QStringLiteral("hideDuringCapture") << QVariant(false);
    // Some settings backends hand a bool back as text, so the string "false" has to count as false
    // and not as a filled, therefore true, value.
    QTest::newRow("no automatic copy") << QStringLiteral("preferences/autoClipboard") << QVariant("false")
                                       << QStringLiteral("autoClipboard") << QVariant(false);
    // An index past the end is brought to the last entry, and in the next row -1 is brought to the
    // first, instead of leaving the combo box without a selection.
    QTest::newRow("delay beyond the last") << QStringLiteral("captureDelayIndex") << QVariant(7)
                                           << QStringLiteral("captureDelay") << QVariant("10 s Verzögerung");
    QTest::newRow("delay below the first") << QStringLiteral("captureDelayIndex") << QVariant(-1)
                                           << QStringLiteral("captureDelay") << QVariant("Sofort");
    QTest::newRow("delay as text") << QStringLiteral("captureDelayIndex") << QVariant("2")
                                   << QStringLiteral("captureDelay") << QVariant("5 s Verzögerung");
    QTest::newRow("dark theme") << QStringLiteral("preferences/theme") << QVariant("dark")
                                << QStringLiteral("theme") << QVariant(true);
    // Theme names are compared with their case: "Dark" is not "dark" and falls back to light.
    QTest::newRow("unknown theme") << QStringLiteral("preferences/theme") << QVariant("Dark")
                                   << QStringLiteral("theme") << QVariant(false);
}

void MainWindowSettingsTest::windowFollowsTheStore()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);

    // Start from the opposite look and delay, so each row shows a change.
    QSettings().setValue(settingKeys::captureDelayIndex, 1);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // Set after the window was built, so applySettings() has to bring about the change. It matters
    // to the theme rows only; in the delay rows the text converts to true and this simply selects
    // light.
    applyTheme(!shown.toBool());
    QSettings().setValue(key, stored);
    fixture.window->applySettings();

    if (control == QLatin1StringView("theme")) {
        QCOMPARE(isDarkTheme(), shown.toBool());
        QCOMPARE(fixture.canvas().backgroundBrush().color(), themeColors(shown.toBool()).deepBackground);
    } else if (control == QLatin1StringView("captureDelay")) {
        QCOMPARE(fixture.window->findChild<QComboBox*>(control)->currentText(), shown.toString());
    } else {
        QCOMPARE(fixture.window->findChild<QCheckBox*>(control)->isChecked(), shown.toBool());
    }
    // What the dialog stored stays as it was stored.
    QCOMPARE(QSettings().value(key), stored);
}

void MainWindowSettingsTest::switchingArchivingOnFilesTheShownImageOnce()
{
    // Stored before the window exists, so loading the image does not file it.
    QSettings().setValue(settingKeys::autoArchiveImages, false);
    ArchiveWindow archived;
    QVERIFY(archived.fixture->loadImage());
    archived.window().applySettings();
    // Filing may still be under way when applySettings() returns. Without this wait a count of 0
    // would prove nothing.
    settle();
    QCOMPARE(archived.archive->entries().size(), 0);

    QSettings().setValue(settingKeys::autoArchiveImages, true);
    archived.window().applySettings();
    settle();
    // Switching on files the image already shown, without it being loaded again.
    QCOMPARE(archived.archive->entries().size(), 1);

    // Off and on again: the image is an entry already.
    for (const bool on : {false, true}) {
        QSettings().setValue(settingKeys::autoArchiveImages, on);
        archived.window().applySettings();
    }
    // Waits after both switches; a second filing would show here as 2 entries.
    settle();
    QCOMPARE(archived.archive->entries().size(), 1);
}

void MainWindowSettingsTest::archiveButtonAndStripFollow()
{
    ArchiveWindow archived(3);
    // The window has to be on screen, because the strip is checked with isVisible(), which depends
    // on its parents too.
    QVERIFY(archived.fixture->show());
    auto* button = archived.window().findChild<QToolButton*>(QStringLiteral("archiveButton"));
    auto* strip = archived.window().findChild<CaptureArchiveStrip*>();
    auto* thumbnails = strip->findChild<QListWidget*>(QStringLiteral("archiveThumbnails"));
    QVERIFY(!button->isChecked());

    QSettings().setValue(settingKeys::archiveExpanded, true);
    archived.window().applySettings();
    QVERIFY(button->isChecked());
    QVERIFY(strip->isVisible());
    QCOMPARE(thumbnails->count(), 3);

    // The strip reloads with the limit the dialog stored.
    QSettings().setValue(settingKeys::archiveStripLimit, 1);
    // The strip is already open at this point, so the new limit has to reach it without closing
    // and opening it: 3 thumbnails become 1.
    archived.window().applySettings();
    QCOMPARE(thumbnails->count(), 1);

    QSettings().setValue(settingKeys::archiveExpanded, false);
    archived.window().applySettings();
    QVERIFY(!button->isChecked());
    QVERIFY(!strip->isVisible());
}

void MainWindowSettingsTest::settingsChangedAfterTheRefresh()
{
    // Filing by hand is offered exactly while automatic archiving is off.
    ArchiveWindow archived;
    QVERIFY(archived.fixture->loadImage());
    QAction* fileByHand = archived.fixture->action(QStringLiteral("Im Archiv speichern"));
    QVERIFY(fileByHand);
    // With cleared settings automatic archiving is on, so the action starts out hidden.
    QVERIFY(!fileByHand->isVisible());

    QList<bool> offeredWhenTold;
    // Records the action's state at the moment of the signal. The single true shows both that the
    // signal came once and that the actions were refreshed before it; a check after
    // applySettings() could not show that order.
    connect(&archived.window(), &MainWindow::settingsChanged, this,
        [&] { offeredWhenTold.append(fileByHand->isVisible()); });
    QSettings().setValue(settingKeys::autoArchiveImages, false);
    archived.window().applySettings();
    QCOMPARE(offeredWhenTold, QList<bool>{true});
}

// The rows spell out the precedence: an enabled configure action wins, otherwise an enabled and
// unchecked enable action is triggered, otherwise nothing.
void MainWindowSettingsTest::shortcutRequestOpensTheShortcutMenu_data()
{
    QTest::addColumn<bool>("withConfigure");
    QTest::addColumn<bool>("configureEnabled");
    QTest::addColumn<bool>("enableEnabled");
    QTest::addColumn<bool>("enableChecked");
    QTest::addColumn<QString>("triggered");

    QTest::newRow("configure") << true << true << true << false << QStringLiteral("configure");
    QTest::newRow("configure disabled, switch on") << true << false << true << false << QStringLiteral("enable");
    QTest::newRow("no configure, switch on") << false << false << true << false << QStringLiteral("enable");
    // Triggering the checkable action here would switch the shortcuts off again, so nothing may
    // happen.
    QTest::newRow("already on") << true << false << true << true << QString();
    QTest::newRow("nothing enabled") << true << false << false << false << QString();
}

void MainWindowSettingsTest::shortcutRequestOpensTheShortcutMenu()
{
    QFETCH(bool, withConfigure);
    QFETCH(bool, configureEnabled);
    QFETCH(bool, enableEnabled);
    QFETCH(bool, enableChecked);
    QFETCH(QString, triggered);

    WindowFixture fixture;
    QStringList seen;
    if (withConfigure) {
        // Both actions are children of the window under fixed object names and must exist before
        // the dialog opens. Unlike enable below, this one may be absent.
        auto* configure = new QAction(QStringLiteral("Tastenkürzel ändern …"), fixture.window.get());
        configure->setObjectName(QStringLiteral("configureGlobalShortcuts"));
        configure->setEnabled(configureEnabled);
        connect(configure, &QAction::triggered, this, [&seen] { seen.append(QStringLiteral("configure")); });
    }
    auto* enable = new QAction(QStringLiteral("Globale Tastenkürzel aktivieren"), fixture.window.get());
    enable->setObjectName(QStringLiteral("enableGlobalShortcuts"));
    enable->setCheckable(true);
    // setChecked() emits toggled() but not triggered(), so preparing the state adds nothing to
    // seen.
    enable->setChecked(enableChecked);
    enable->setEnabled(enableEnabled);
    connect(enable, &QAction::triggered, this, [&seen] { seen.append(QStringLiteral("enable")); });

    fixture.prompts->dialogRunner = [](QDialog& dialog) {
        child<QPushButton>(dialog, "settingsShortcutsButton")->click();
        return int(QDialog::Rejected);
    };
    fixture.window->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
    // Comparing the whole list also catches both actions being triggered, or one of them twice.
    QCOMPARE(seen, triggered.isEmpty() ? QStringList() : QStringList{triggered});
}

// The .moc include below also covers OriginDesktop, whose signal handling needs its own
// meta-object.
ORVANTHELIX_TEST_MAIN(MainWindowSettingsTest)
#include "tst_main_window_settings.moc"
