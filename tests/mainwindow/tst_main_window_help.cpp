// The editor window's help menu: the about box, the web-site entry and the
// update dialog with the quit its installer asks for.

#include "support/TestMain.h"

#include "MainWindowFixture.h"
#include "support/ScriptedNetwork.h"

#include "app/ProductInfo.h"
#include "app/Theme.h"
#include "mainwindow/UpdateDialog.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Both the window's update source and the scripted answers are built on this address, so the
// requests and the script agree.
const QUrl kBase(QStringLiteral("https://updates.example"));
// The status the update dialog shows after the window turned the installation down or the user
// cancelled the quit. The texts here are compared whole, so a change of wording in the program has
// to be made here too.
const QString kCancelled = QStringLiteral("Die Installation wurde abgebrochen.");
const QString kFinishFirst = QStringLiteral("Beende zuerst die laufende Aufnahme oder den laufenden Vorgang.");
const QString kTitle = QStringLiteral("Auf Updates prüfen");

// An empty suffix gives the installer itself, ".sha256" its checksum file. The 1.6.0 in the path
// is newer than the 1.5.1 that init() sets, so the release counts as an update.
QUrl releaseUrl(const QString& suffix = QString())
{
    QUrl url = kBase;
    url.setPath(QStringLiteral("/downloads/releases/1.6.0/Orvanthelix-1.6.0-Windows-x64.exe") + suffix);
    return url;
}

// Receives the addresses the desktop would open.
class UrlReceiver : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, so it has to stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// Gives null when no action carries the object name; most callers trigger the result without a
// check, so a renamed action has to be renamed here as well.
QAction* namedAction(const WindowFixture& fixture, const char* name)
{
    return fixture.window->findChild<QAction*>(QLatin1StringView(name));
}

QString updateStatus(const UpdateDialog* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("updateStatus"))->text();
}

// The colour in the middle of a child's area in a grab of the box.
QColor colourAt(const QImage& grab, const QWidget* box, const QWidget* part)
{
    // mapTo() needs the box to be an ancestor of the part and answers in logical pixels.
    const QPoint centre = part->mapTo(box, part->rect().center());
    // The grab is stored in device pixels: at a ratio of 2 the centre (220, 100) is read at (440,
    // 200).
    return grab.pixelColor(centre * grab.devicePixelRatio());
}

} // namespace

// Qt Test runs each private slot as a test, a _data slot supplies the rows for the test of the
// same name, and init() and cleanup() surround every row.
class MainWindowHelpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aboutBoxShowsTheProgram_data();
    void aboutBoxShowsTheProgram();
    void aboutBoxClosesWithOk();
    void supportPageOpensOrSaysWhy();

    void updateDialogIsOneAndShown();
    void noUpdateDialogWhileQuitting();
    void installWaitsForRunningWork_data();
    void installWaitsForRunningWork();
    void installEndsTheProgramThroughTheQuitFlow();
    void cancelledQuitBringsTheDialogBack();
    void quitOfItsOwnLeavesTheDialogAlone();

private:
    // Opens the window's update dialog over the scripted network and lets it
    // reach its ready installer, which asks the window at once.
    UpdateDialog* downloadInstaller(WindowFixture& fixture);

    // The window gets this as a bare pointer. Each fixture is local to its test and gone before
    // cleanup() frees the network.
    std::unique_ptr<ScriptedNetwork> m_network;
    std::unique_ptr<QTemporaryDir> m_temporary;
    // The value of TMPDIR before the test, put back by cleanup().
    QByteArray m_savedTmpdir;
};

void MainWindowHelpTest::init()
{
    clearSettings();
    applyTheme(false);
    // Has to stay below the 1.6.0 of releaseUrl(), or no installer would be offered.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.1"));
    m_network = std::make_unique<ScriptedNetwork>();
    m_temporary = std::make_unique<QTemporaryDir>();
    m_savedTmpdir = qgetenv("TMPDIR");
    // Temporary files the program creates from here on land in a folder that is deleted with the
    // test. The folder itself was made first, under the former TMPDIR.
    qputenv("TMPDIR", QFile::encodeName(m_temporary->path()));
}

void MainWindowHelpTest::cleanup()
{
    applyTheme(false);
    qputenv("TMPDIR", m_savedTmpdir);
    // A request outside the script fails the test here. A failed check returns at once, so the
    // theme and TMPDIR are restored before it; the two objects left over are replaced by the next
    // init().
    QVERIFY2(m_network->unexpected().isEmpty(), qPrintable(m_network->unexpected().join(QLatin1Char('\n'))));
    m_network.reset();
    m_temporary.reset();
}

// Returns null if no dialog appears, if the install button does not show, or if the download
// status does not move on within the default wait of qWaitFor. Spies on the quit must be set up
// before the call, because the window may already answer during it.
UpdateDialog* MainWindowHelpTest::downloadInstaller(WindowFixture& fixture)
{
    const QByteArray installer(70000, 'x');
    // Three requests are scripted: the HEAD for the latest build, which redirects to the versioned
    // file, then the checksum and the installer.
    m_network->expect(
        QNetworkAccessManager::HeadOperation, QUrl(QStringLiteral("https://updates.example/downloads/latest/windows-x64")),
        ScriptedAnswer::redirect(302, releaseUrl().toEncoded()));
    // Computed from the same bytes that are served as the installer, so the two still match if the
    // payload is changed.
    m_network->expect(QNetworkAccessManager::GetOperation, releaseUrl(QStringLiteral(".sha256")),
        ScriptedAnswer::ok(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));
    m_network->expect(QNetworkAccessManager::GetOperation, releaseUrl(), ScriptedAnswer::ok(installer));
    fixture.window->setUpdateSource(m_network.get(),
        UpdateSource{kBase, UpdatePlatformTarget{QStringLiteral("windows-x64"), QStringLiteral("Windows-x64.exe")}});

    namedAction(fixture, "checkForUpdatesAction")->trigger();
    auto* dialog = fixture.window->findChild<UpdateDialog*>();
    if (!dialog)
        return nullptr;
    auto* install = dialog->findChild<QPushButton*>(QStringLiteral("installUpdateButton"));
    // The button becomes visible once the check has found the release, so clicking earlier would
    // be too soon.
    if (!QTest::qWaitFor([install] { return install->isVisible(); }))
        return nullptr;
    install->click();
    // Any status other than the two loading texts ends the wait, a failure included. The callers
    // therefore check the outcome themselves.
    const bool downloaded = QTest::qWaitFor([dialog] {
        return updateStatus(dialog) != QStringLiteral("Die Prüfsumme des Installers wird geladen …")
            && !updateStatus(dialog).endsWith(QStringLiteral("wird heruntergeladen …"));
    });
    return downloaded ? dialog : nullptr;
}

void MainWindowHelpTest::aboutBoxShowsTheProgram_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void MainWindowHelpTest::aboutBoxShowsTheProgram()
{
    QFETCH(bool, dark);
    WindowFixture fixture;
    // Set before the box is opened, so that the box is built and painted in the theme of this row.
    applyTheme(dark);
    QVERIFY(fixture.show());
    namedAction(fixture, "aboutOrvanthelixAction")->trigger();

    auto* box = fixture.window->findChild<QDialog*>(QStringLiteral("aboutOrvanthelixDialog"));
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->windowTitle(), QStringLiteral("Über Orvanthelix"));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->width() >= 440);
    const auto text = [box](const char* name) { return box->findChild<QLabel*>(QLatin1StringView(name))->text(); };
    QCOMPARE(text("aboutTitle"), QCoreApplication::applicationName());
    QCOMPARE(text("aboutVersion"), versionText());
    QCOMPARE(text("aboutProvider"), providerText());
    // The label holds the address escaped for HTML, so the expected text is escaped in the same
    // way.
    QVERIFY(text("aboutWebsite").contains(websiteUrl(QString()).toString().toHtmlEscaped()));
    QCOMPARE(text("aboutDescription"), QStringLiteral("Screenshot- und Videoaufnahme mit Bildbearbeitung."));
    QCOMPARE(text("aboutRights"), QStringLiteral("Alle Rechte vorbehalten."));
    auto* logo = box->findChild<QLabel*>(QStringLiteral("aboutLogo"));
    // Measured in logical pixels: a pixmap of 176 x 176 with a ratio of 2 also counts as 88 x 88.
    QCOMPARE(logo->pixmap().deviceIndependentSize().toSize(), QSize(88, 88));
    QPushButton* ok = box->findChild<QDialogButtonBox*>(QStringLiteral("aboutButtons"))->button(QDialogButtonBox::Ok);
    QVERIFY(ok->width() >= 96);

    // The contents stand on the theme's base colour, above a 1-pixel line in
    // its border colour.
    auto* separator = box->findChild<QWidget*>(QStringLiteral("aboutSeparator"));
    // With a height of 1 the centre that colourAt() picks lies on the line itself.
    QCOMPARE(separator->height(), 1);
    const QImage grab = box->grab().toImage();
    const ThemeColors colours = themeColors(dark);
    QWidget* contents = box->findChild<QWidget*>(QStringLiteral("aboutContents"));
    // A point 10 pixels inside the corner of the contents, where the plain background is expected,
    // scaled to the grab like in colourAt().
    const QPoint margin = contents->mapTo(box, QPoint(10, 10)) * grab.devicePixelRatio();
    QCOMPARE(grab.pixelColor(margin), colours.base);
    QCOMPARE(colourAt(grab, box, separator), colours.border);
    // With equal colours the two checks above could not tell the line from the background.
    QVERIFY(colours.base != colours.border);
}

void MainWindowHelpTest::aboutBoxClosesWithOk()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    namedAction(fixture, "aboutOrvanthelixAction")->trigger();
    // QPointer turns null when the box is deleted, so the final check fails if OK merely hides it.
    // The deletion may come from the event loop, hence the polling.
    QPointer<QDialog> box = fixture.window->findChild<QDialog*>(QStringLiteral("aboutOrvanthelixDialog"));
    QVERIFY(box && box->isVisible());
    box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!box);
}

void MainWindowHelpTest::supportPageOpensOrSaysWhy()
{
    WindowFixture fixture;
    QAction* support = namedAction(fixture, "supportFaqAction");
    QVERIFY(support->isEnabled());
    QCOMPARE(support->text(), QStringLiteral("Support FAQ"));
    QCOMPARE(support->data().toUrl(), websiteUrl(QStringLiteral("support")));

    // Nothing opens addresses on this platform.
    support->trigger();
    QCOMPARE(fixture.status(), QStringLiteral("Die Webseite konnte nicht geöffnet werden."));

    UrlReceiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &receiver, "open");
    // Removes the failure text of the first attempt, so the empty status below proves that the
    // second one reported nothing.
    fixture.window->statusBar()->clearMessage();
    support->trigger();
    // Unset before the checks: a failing check leaves the function, and the handler would then
    // point to a destroyed receiver.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(receiver.opened, QList<QUrl>{websiteUrl(QStringLiteral("support"))});
    QCOMPARE(fixture.status(), QString());
}

void MainWindowHelpTest::updateDialogIsOneAndShown()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QAction* check = namedAction(fixture, "checkForUpdatesAction");
    QVERIFY(check->isEnabled());
    check->trigger();
    const QList<UpdateDialog*> first = fixture.window->findChildren<UpdateDialog*>();
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first()->isVisible());
    QVERIFY(first.first()->testAttribute(Qt::WA_DeleteOnClose));
    // This system has no installer to offer.
    QCOMPARE(updateStatus(first.first()), QStringLiteral("Für dieses System ist keine Installation über Orvanthelix verfügbar."));

    // Hidden, not closed, because closing would delete the dialog. The second trigger has to show
    // the same object again, which the comparison of pointers proves.
    first.first()->hide();
    check->trigger();
    QCOMPARE(fixture.window->findChildren<UpdateDialog*>(), first);
    QVERIFY(first.first()->isVisible());
}

void MainWindowHelpTest::noUpdateDialogWhileQuitting()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    // A quit waits for the running work.
    fixture.window->setBusy(true);
    // The busy window keeps this quit pending, so the menu entry is triggered while it is still
    // requested.
    fixture.window->requestQuit();
    QVERIFY(fixture.window->isQuitRequested());
    namedAction(fixture, "checkForUpdatesAction")->trigger();
    QVERIFY(!fixture.window->findChild<UpdateDialog*>());
}

void MainWindowHelpTest::installWaitsForRunningWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("long operation") << QStringLiteral("busy");
    QTest::newRow("capture") << QStringLiteral("capture");
    QTest::newRow("screen recording") << QStringLiteral("recording");
}

// Each row sets up one kind of running work. The installer is downloaded all the same; only the
// request to install is turned down, with one message and without starting a quit.
void MainWindowHelpTest::installWaitsForRunningWork()
{
    QFETCH(QString, work);
    WindowFixture fixture;
    QVERIFY(fixture.show());
    if (work == QLatin1StringView("busy")) {
        fixture.window->setBusy(true);
    } else if (work == QLatin1StringView("capture")) {
        fixture.window->startSelectedCapture();
        QVERIFY(fixture.window->isCaptureUiActive());
    } else {
        // Sets the flag on the fixture's service directly, so no recording has to be started.
        fixture.service.recordingVideo = true;
    }
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);

    UpdateDialog* dialog = downloadInstaller(fixture);
    QVERIFY(dialog);
    QTRY_COMPARE(updateStatus(dialog), kCancelled);
    QCOMPARE(fixture.prompts->messages.size(), 1);
    QCOMPARE(fixture.prompts->messages.first().icon, QMessageBox::Information);
    QCOMPARE(fixture.prompts->messages.first().title, kTitle);
    QCOMPARE(fixture.prompts->messages.first().text, kFinishFirst);
    QVERIFY(dialog->isVisible());
    QVERIFY(!fixture.window->isQuitRequested());
    QCOMPARE(accepted.count(), 0);
}

void MainWindowHelpTest::installEndsTheProgramThroughTheQuitFlow()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    // Created before the download, as the shutdown may be accepted before downloadInstaller()
    // returns.
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);

    UpdateDialog* dialog = downloadInstaller(fixture);
    QVERIFY(dialog);
    QTRY_COMPARE(accepted.count(), 1);
    // The dialog is still read after the shutdown, so it has to be hidden here and not yet
    // deleted.
    QVERIFY(!dialog->isVisible());
    QVERIFY(!fixture.window->isVisible());
    // Nothing is run here: the window says so and starts nothing.
    QCOMPARE(fixture.prompts->messages.size(), 1);
    QCOMPARE(fixture.prompts->messages.first().icon, QMessageBox::Warning);
    QCOMPARE(fixture.prompts->messages.first().title, kTitle);
    QCOMPARE(fixture.prompts->messages.first().text, QStringLiteral("Der Installer konnte nicht gestartet werden."));
}

void MainWindowHelpTest::cancelledQuitBringsTheDialogBack()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    // The unsaved rectangle makes the quit stop at the save question.
    fixture.add(areaOf(AnnotationRectangle));
    QSignalSpy cancelled(fixture.window.get(), &MainWindow::shutdownCancelled);

    // The save question is escaped: the quit is cancelled.
    UpdateDialog* dialog = downloadInstaller(fixture);
    QVERIFY(dialog);
    QTRY_COMPARE(cancelled.count(), 1);
    QCOMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
    QCOMPARE(updateStatus(dialog), kCancelled);
    QVERIFY(dialog->isVisible());
    QVERIFY(fixture.window->isVisible());
    // Neither the refusal nor the failed start is reported: a cancelled quit does not get as far
    // as the installer.
    QVERIFY(fixture.prompts->messages.isEmpty());
}

void MainWindowHelpTest::quitOfItsOwnLeavesTheDialogAlone()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    fixture.add(areaOf(AnnotationRectangle));
    namedAction(fixture, "checkForUpdatesAction")->trigger();
    auto* dialog = fixture.window->findChild<UpdateDialog*>();
    // Kept for comparison: a quit that the dialog did not ask for must not turn its status into
    // the cancelled text or show it again.
    const QString shown = updateStatus(dialog);
    // Out of the way, so the quit does not wait for it.
    dialog->hide();

    QSignalSpy cancelled(fixture.window.get(), &MainWindow::shutdownCancelled);
    fixture.window->requestQuit();
    QTRY_COMPARE(cancelled.count(), 1); // at the save question
    QCOMPARE(updateStatus(dialog), shown);
    QVERIFY(dialog->isHidden());

    fixture.prompts->answers = {QMessageBox::Discard};
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);
    fixture.window->requestQuit();
    QTRY_COMPARE(accepted.count(), 1);
    // One question from the cancelled quit and one from the discarded one. No message follows, so
    // no installer start was tried.
    QCOMPARE(fixture.prompts->questions.size(), 2);
    QVERIFY(fixture.prompts->messages.isEmpty());
}

ORVANTHELIX_TEST_MAIN(MainWindowHelpTest)
#include "tst_main_window_help.moc"
