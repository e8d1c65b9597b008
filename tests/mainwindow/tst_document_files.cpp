// The document's files: the replace guard and opening, on their own and in
// the editor window (saving has tests of its own).

#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "archive/CaptureArchive.h"
#include "document/ProjectWriter.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/DocumentSession.h"

#include <QCheckBox>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The tests give their pictures different sizes, so the size of the shown image tells which file
// was loaded.
QString writePng(const QString& name, QSize size)
{
    return writeTemporaryFile(QStringLiteral("open/") + name, encodedImage(sampleCapture(size)));
}

QString status(const WindowFixture& fixture)
{
    return fixture.window->statusBar()->currentMessage();
}

// Read from the settings on every call, so a test sees what was stored and not what a menu happens
// to show.
QStringList recentFiles()
{
    return QSettings().value(QStringLiteral("recentFiles")).toStringList();
}

// The files over a document without archive or window.
struct FilesSetup {
    // The members are built in the order of their declaration below, not of this list, and later
    // ones take references to earlier ones: the session needs the host, the document and the
    // folder, and the files need the link. Moving a declaration can hand out a reference to a
    // member that is not built yet.
    FilesSetup()
        : session(host, document, data.path(), nullptr)
        , clipboard(host, document, nullptr, &automaticCopy, nullptr)
        , link(host, nullptr, document, session, clipboard, banner, nullptr)
        , files(host, document, session, link, recentMenu, nullptr)
    {
        // Gives the document a picture of its own, so a test can tell whether a load replaced it.
        document.setImage(sampleCapture(QSize(90, 60)));
    }

    QTemporaryDir data;
    FlowHost host;
    Document document;
    DocumentSession session;
    QCheckBox automaticCopy;
    AutomaticClipboard clipboard;
    CaptureErrorBanner banner;
    ArchiveLink link;
    QMenu recentMenu;
    DocumentFiles files;
};

} // namespace

// The first tests drive DocumentFiles directly through FilesSetup, whose host records busy calls,
// questions and event lines. The others go through a whole window and its menu actions. In both,
// loadImage() returns while the load is still running, and its result arrives when settle() lets
// the event loop run; checks placed before settle() look at the running state.
class DocumentFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. Recent files and remembered folders live in the
    // settings, so without this the tests would depend on their order.
    void init() { clearSettings(); }

    void replaceGuard_data();
    void replaceGuard();
    void aFailedLoadChangesNothing();
    void aPlainImageStartsAnUnsavedDocument();
    void loadWritesItsEventLine();
    void projectPath_data();
    void projectPath();
    void videosAreLeftToTheVideoEditor();
    void aLoadRunningRefusesTheNext();
    void recentFilesKeepTheTenNewest();
    void anArchiveEntryIsReadOnceWritten();
    void testCard();
    void openDialogsRememberTheirFolders();
};

void DocumentFilesTest::replaceGuard_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("commits");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("asked");
    // Nothing is unsaved, so the stored answer, Cancel, must not be used: no question appears and
    // the document is replaced.
    QTest::addRow("saved document") << false << true << int(QMessageBox::Cancel) << true << false;
    // The answer would allow the replacement, yet no question may appear: a pending edit that
    // cannot be committed stops everything before that point.
    QTest::addRow("pending edit refused") << false << false << int(QMessageBox::Discard) << false << false;
    QTest::addRow("changes discarded") << true << true << int(QMessageBox::Discard) << true << true;
    QTest::addRow("question cancelled") << true << true << int(QMessageBox::Cancel) << false << true;
    // Save is answered, but the host has no file to offer. The document stays unsaved, so this has
    // to count as a cancel.
    QTest::addRow("save without a file chosen") << true << true << int(QMessageBox::Save) << false << true;
}

// Exactly one of the action and the cancel runs.
void DocumentFilesTest::replaceGuard()
{
    QFETCH(bool, unsaved);
    QFETCH(bool, commits);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QFETCH(bool, asked);
    FilesSetup setup;
    setup.session.setModified(unsaved);
    setup.host.commitSucceeds = commits;
    setup.host.answers = {QMessageBox::StandardButton(answer)};
    int actions = 0;
    int cancels = 0;
    // Both callbacks just count, so a run that calls neither, both or one of them twice fails the
    // two comparisons below.
    setup.files.confirmReplace([&actions] { ++actions; }, false, [&cancels] { ++cancels; });
    QCOMPARE(actions, replaced ? 1 : 0);
    QCOMPARE(cancels, replaced ? 0 : 1);
    QCOMPARE(setup.host.questions, asked ? QStringList {QStringLiteral("Änderungen speichern?")} : QStringList());
    // The guard must be down again after every outcome, including the refusals.
    QVERIFY(!setup.files.isConfirmingReplace());
}

void DocumentFilesTest::aFailedLoadChangesNothing()
{
    FilesSetup setup;
    const QString shown = setup.document.state().id;
    // The file does not exist, but that is found out in the background: the busy state is raised
    // first, as the next line shows, and taken back once the failure arrives.
    setup.files.loadImage(QDir(setup.data.path()).filePath(QStringLiteral("fehlt.png")), false);
    QCOMPARE(setup.host.busyCalls, QList<bool> {true});
    settle();
    // Exactly one pair of calls; a missing false would leave the editor blocked after a failed
    // load.
    QCOMPARE(setup.host.busyCalls, (QList<bool> {true, false}));
    QCOMPARE(setup.document.state().id, shown);
    QCOMPARE(setup.host.eventLines.size(), 1);
    QCOMPARE(setup.host.eventLines.first().value(QStringLiteral("event")).toString(), QStringLiteral("import-failed"));
    QVERIFY(!setup.host.lastStatus().isEmpty());
    // A path that could not be opened must not enter the list.
    QVERIFY(recentFiles().isEmpty());

    // Nothing is opened while another operation runs.
    setup.host.busy = true;
    setup.files.loadImage(writePng(QStringLiteral("bild.png"), QSize(30, 20)), false);
    // Still the two calls of the first load: the refused one neither raised the busy state nor
    // touched that of the running operation.
    QCOMPARE(setup.host.busyCalls.size(), 2);
}

void DocumentFilesTest::aPlainImageStartsAnUnsavedDocument()
{
    FilesSetup setup;
    setup.session.setProjectPath(QStringLiteral("/irgendwo/alt.orvanthelix"));
    // A null image is refused before anything changes, so the old project path is still there.
    QVERIFY(!setup.files.setEditorImage(QImage(), true));
    QCOMPARE(setup.session.projectPath(), QStringLiteral("/irgendwo/alt.orvanthelix"));

    QVERIFY(setup.files.setEditorImage(sampleCapture(QSize(50, 40)), true));
    QCOMPARE(setup.document.state().baseImage.size(), QSize(50, 40));
    // The path has to go with the old document; otherwise a plain save would write the new picture
    // over the earlier project.
    QVERIFY(setup.session.projectPath().isEmpty());
    QVERIFY(setup.session.hasUnsavedChanges());
    QCOMPARE(setup.host.zoomReapplied, 1);
    QVERIFY(setup.host.refreshes > 0);
}

void DocumentFilesTest::loadWritesItsEventLine()
{
    WindowFixture fixture;
    fixture.window->loadImage(writePng(QStringLiteral("scene.png"), QSize(800, 500)));
    // Read before the event loop runs, so the load cannot have reported its end yet.
    QCOMPARE(status(fixture), QStringLiteral("Datei wird geladen …"));
    QVERIFY(fixture.window->isBusy());
    settle();
    QVERIFY(!fixture.window->isBusy());
    // Compared as bytes, so the order of the keys, the spacing and the number of lines all count.
    QCOMPARE(fixture.eventLines(), QList<QByteArray>{R"({"event":"import-success","height":500,"width":800})"});
    QCOMPARE(status(fixture), QStringLiteral("Datei geöffnet."));
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(800, 500));
    // Loading must leave a clean undo stack, or a freshly opened file would appear modified at
    // once.
    QVERIFY(fixture.document().undoStack()->isClean());
    QVERIFY(!fixture.window->isWindowModified());
    const QString shownId = fixture.document().state().id;

    // A refusal keeps the document.
    fixture.window->loadImage(writeTemporaryFile(QStringLiteral("open/broken.png"), pngWithHeader(8, 8, "xx")));
    settle();
    QCOMPARE(fixture.eventLines().last(), QByteArray(R"({"event":"import-failed"})"));
    QCOMPARE(status(fixture), QStringLiteral("Bild nicht lesbar. Das bisherige Bild bleibt erhalten."));
    QCOMPARE(fixture.document().state().id, shownId);
    // Just scene.png; the broken file was refused and is not added.
    QCOMPARE(recentFiles().size(), 1);
}

void DocumentFilesTest::projectPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("savesInPlace");
    QTest::newRow("upper-case .ORVANTHELIX") << "BILD.ORVANTHELIX" << true;
    // The older suffix is still read as a project, but its path is not kept for saving.
    QTest::newRow(".pellumbra") << "alt.pellumbra" << false;
    QTest::newRow("PNG") << "bild.png" << false;
}

void DocumentFilesTest::projectPath()
{
    QFETCH(QString, name);
    QFETCH(bool, savesInPlace);
    // Just the PNG row gets image bytes; the two project names get an encoded project of the same
    // size, so one size check serves all rows.
    const QByteArray bytes = name.endsWith(QLatin1StringView(".png"))
        ? encodedImage(sampleCapture(QSize(60, 40)))
        : encodeProject(plainDocument(QSize(60, 40)));
    const QString path = writeTemporaryFile(QStringLiteral("projects/") + name, bytes);
    WindowFixture fixture;
    fixture.window->loadImage(path);
    settle();
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(60, 40));

    // A plain save writes to the project path, or asks for a new file.
    fixture.action(QStringLiteral("Projekt speichern"))->trigger();
    settle();
    // No file was prepared for the dialog, so it counts as cancelled where it appears. The status
    // then still shows the message of the load.
    QCOMPARE(fixture.prompts->fileDialogs.isEmpty(), savesInPlace);
    QCOMPARE(status(fixture), savesInPlace ? QStringLiteral("Projekt gespeichert.") : QStringLiteral("Datei geöffnet."));
}

void DocumentFilesTest::videosAreLeftToTheVideoEditor()
{
    // The suffix alone sends the file to the video editor, in capitals too. The content is filler,
    // so that editor has to refuse it.
    const QString path = writeTemporaryFile(QStringLiteral("open/clip.MP4"), QByteArray(64, '\x01'));
    WindowFixture fixture;
    QVERIFY(fixture.window->findChild<QAction*>(QStringLiteral("openVideoAction"))->isEnabled());
    fixture.window->loadImage(path);
    QVERIFY(fixture.window->isOpeningVideo());
    // The video editor's answer: these bytes are no video. Said for 6 s (the
    // status bar's own timer), so a video chosen in the archive is not met
    // with silence.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.window->isOpeningVideo(), 20000);
    QVERIFY(!fixture.window->isBusy());
    // The image loader was not involved, so it wrote no event line, not even a failure.
    QVERIFY(fixture.eventLines().isEmpty());
    QCOMPARE(status(fixture), QStringLiteral("Die Datei konnte nicht als Video gelesen werden."));
    auto* messageTimer = fixture.window->statusBar()->findChild<QTimer*>();
    QVERIFY(messageTimer && messageTimer->isActive());
    QCOMPARE(messageTimer->interval(), 6000);

    // A recovery copy is never a video: the same file is tried and refused.
    fixture.window->loadImage(path, true);
    settle();
    QCOMPARE(fixture.eventLines(), QList<QByteArray>{R"({"event":"import-failed"})"});
    QCOMPARE(status(fixture), QStringLiteral("Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten."));
}

void DocumentFilesTest::aLoadRunningRefusesTheNext()
{
    WindowFixture fixture;
    fixture.window->loadImage(writePng(QStringLiteral("first.png"), QSize(30, 20)));
    // No event loop runs between these three calls, so the first load is still active when the
    // second file and the test card are requested. Both are dropped, not queued: one event line
    // and the size of first.png remain.
    fixture.window->loadImage(writePng(QStringLiteral("second.png"), QSize(40, 20)));
    fixture.action(QStringLiteral("Testbild"))->trigger();
    settle();
    QCOMPARE(fixture.eventLines().size(), 1);
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(30, 20));
}

void DocumentFilesTest::recentFilesKeepTheTenNewest()
{
    WindowFixture fixture;
    QStringList paths;
    // Eleven files, one more than the list holds, with widths from 20 to 30 so that each can be
    // recognised after loading.
    for (int index = 0; index < 11; ++index)
        paths.append(writePng(QStringLiteral("recent-%1.png").arg(index), QSize(20 + index, 10)));
    for (const QString& path : std::as_const(paths)) {
        fixture.window->loadImage(path);
        // Needed inside the loop, since a load that is still running refuses the next one.
        settle();
    }
    // Drops recent-0, the oldest, and turns the rest round: the list runs from recent-10 down to
    // recent-1.
    QStringList newest = paths.mid(1);
    std::reverse(newest.begin(), newest.end());
    QCOMPARE(recentFiles(), newest);

    fixture.window->loadImage(paths[5]);
    settle();
    QCOMPARE(recentFiles().first(), paths[5]);
    // Opening a listed file moves its entry to the front. It is not added a second time, and so no
    // other entry is pushed out.
    QCOMPARE(recentFiles().count(paths[5]), 1);
    QCOMPARE(recentFiles().size(), 10);

    // The menu lists them in that order and opens the one chosen.
    QMenu* menu = nullptr;
    for (QMenu* candidate : fixture.window->findChildren<QMenu*>()) {
        if (candidate->title() == QStringLiteral("Zuletzt geöffnet"))
            menu = candidate;
    }
    QVERIFY(menu && menu->menuAction()->isEnabled());
    QCOMPARE(menu->actions().size(), 10);
    QCOMPARE(menu->actions().first()->text(), paths[5]);
    // After the move the order is 5, 10, 9, 8, 7, 6, 4, 3, 2, 1. The last entry is therefore
    // recent-1, whose width is 20 + 1 = 21.
    menu->actions().last()->trigger();
    settle();
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(21, 10));
}

void DocumentFilesTest::anArchiveEntryIsReadOnceWritten()
{
    QTemporaryDir root;
    // The canonical path resolves links in the temporary folder's path. It is taken from the root,
    // which exists, because canonicalFilePath() is empty for a missing file; "/archive" is added
    // afterwards.
    CaptureArchive archive(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/archive"));
    WindowFixture fixture(nullptr, QString(), &archive);
    const QString id = archive.addImage(plainDocument(QSize(44, 33)), 0, QString(), QString());
    QSignalSpy saved(&archive, &CaptureArchive::saved);
    // Lets the first write finish, so that the write under way below is the update and no other.
    QVERIFY(saved.wait());
    const QString entry = archive.filePath(id);

    // While the archive still writes, the entry waits for it.
    QVERIFY(archive.updateImage(id, plainDocument(QSize(45, 33)), 1, QString(), QString()));
    fixture.window->loadImage(entry);
    QCOMPARE(status(fixture), QStringLiteral("Die bisherigen Bearbeitungen werden im Archiv gespeichert …"));
    QVERIFY(fixture.window->isBusy());
    // wait() needs a new emission from here on, so the signal of the first write does not satisfy
    // it.
    QVERIFY(saved.wait());
    settle();
    // The width shows the order: 45 comes from the update, while reading the entry too early would
    // give 44.
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(45, 33));
    QCOMPARE(status(fixture), QStringLiteral("Datei geöffnet."));
}

void DocumentFilesTest::testCard()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // No settle() follows: the card is drawn within the action and is already in the document on
    // the next line.
    fixture.action(QStringLiteral("Testbild"))->trigger();
    const QImage card = fixture.document().state().baseImage;
    QCOMPARE(card.size(), QSize(800, 500));
    QVERIFY(!card.hasAlphaChannel());
    QCOMPARE(card.pixelColor(5, 5), QColor(QStringLiteral("#214f8b")));
    // Rightmost column, low in the header: the blue reaches across the full width of 800 down to
    // at least y = 109, and by y = 140 the light background has begun.
    QCOMPARE(card.pixelColor(799, 109), QColor(QStringLiteral("#214f8b")));
    QCOMPARE(card.pixelColor(5, 140), QColor(QStringLiteral("#f4f7fb")));
    // Left edges 250 apart. The pixels tested are (x, 155) and (x + 219, 334), the opposite
    // corners of a swatch 220 wide and 180 high; one row above, at 154, the background must still
    // show.
    const QList<std::pair<int, QString>> swatches = {{40, "#167d8d"}, {290, "#e1a126"}, {540, "#bc4d68"}};
    for (const auto& [x, colour] : swatches) {
        QCOMPARE(card.pixelColor(x, 155), QColor(colour));
        QCOMPARE(card.pixelColor(x + 219, 334), QColor(colour));
        QCOMPARE(card.pixelColor(x, 154), QColor(QStringLiteral("#f4f7fb")));
    }
    // The title is drawn in white on the header.
    bool white = false;
    // Where the letters fall depends on the font, so a stretch of one row is searched for a pure
    // white pixel instead of testing a fixed point.
    for (int x = 35; x < 400 && !white; ++x)
        white = card.pixelColor(x, 55) == QColor(Qt::white);
    QVERIFY(white);
    QCOMPARE(status(fixture), QStringLiteral("Eigenes Testbild – enthält keine persönlichen Inhalte."));
    QVERIFY(!fixture.window->isWindowModified());
    // The loaded picture had no unsaved changes, so replacing it must not ask.
    QVERIFY(fixture.prompts->questions.isEmpty());
}

void DocumentFilesTest::openDialogsRememberTheirFolders()
{
    const QString image = writePng(QStringLiteral("dialogs/pictures/a.png"), QSize(20, 20));
    const QString project =
        writeTemporaryFile(QStringLiteral("dialogs/projects/b.orvanthelix"), encodeProject(plainDocument(QSize(21, 20))));
    WindowFixture fixture;
    // Used up in order, one for each dialog: the picture, the project, and an empty name that
    // stands for a cancelled dialog.
    fixture.prompts->files = {image, project, QString()};
    fixture.action(QStringLiteral("Öffnen …"))->trigger();
    settle();
    fixture.action(QStringLiteral("Projekt öffnen …"))->trigger();
    settle();
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(21, 20));
    QCOMPARE(fixture.prompts->fileDialogs,
        (QStringList{QStringLiteral("Bild, Video oder Projekt öffnen"), QStringLiteral("Projekt öffnen")}));
    // The two dialogs keep separate folders, so opening a project must not move the starting point
    // of the picture dialog.
    QCOMPARE(QSettings().value(QStringLiteral("preferences/openDirectory")).toString(), QFileInfo(image).absolutePath());
    QCOMPARE(QSettings().value(QStringLiteral("preferences/projectDirectory")).toString(),
        QFileInfo(project).absolutePath());

    // The next dialogs start there; a cancelled one changes nothing.
    fixture.action(QStringLiteral("Öffnen …"))->trigger();
    QCOMPARE(fixture.prompts->directories.last(), QFileInfo(image).absolutePath());
    // One line for each of the two loads; the cancelled dialog adds none.
    QCOMPARE(fixture.eventLines().size(), 2);
}

ORVANTHELIX_TEST_MAIN(DocumentFilesTest)
#include "tst_document_files.moc"
