// Saving and exporting the document's files, through the editor window:
// plain project files, saves into archive entries and exported images.

#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "MainWindowFixture.h"

#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QString status(const WindowFixture& fixture)
{
    return fixture.window->statusBar()->currentMessage();
}

// Records the calls of a save's completion.
struct DoneRecorder {
    // A list and not a flag, so that a completion called twice, or in the wrong order, is noticed.
    QList<bool> calls;
    std::function<void(bool)> callback()
    {
        // The callback holds a pointer to the recorder, which must therefore outlive the save; the
        // tests keep it on the stack and call settle() before they return.
        return [this](bool written) { calls.append(written); };
    }
};

// A real archive in a temporary folder and a window over it showing one of
// its entries, edited once.
struct ArchiveWindow {
    ArchiveWindow()
        : archive(QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/archive"))
        , fixture(nullptr, QString(), &archive)
    {
    }

    // Files an entry, opens it and edits it; false on any failure.
    bool openEditedEntry()
    {
        id = archive.addImage(plainDocument(QSize(50, 40)), 0, QString(), QString());
        QSignalSpy saved(&archive, &CaptureArchive::saved);
        // The entry must be on disk before it is opened. The spy is connected after addImage(),
        // which is early enough because the signal arrives through the event loop.
        if (!saved.wait())
            return false;
        fixture.window->loadImage(archive.filePath(id));
        settle();
        // The size is checked first: if the entry did not load, the edit is not made and the setup
        // reports failure.
        return fixture.document().state().baseImage.size() == QSize(50, 40) && edit();
    }
    bool edit() { return fixture.document().addObject(areaOf(AnnotationRectangle)); }
    QString entryFile() const { return archive.filePath(id); }

    // The order matters: the archive's path is taken from the root and the window holds a pointer
    // to the archive. Destruction runs the other way round, so the window goes first and the
    // folder is removed last.
    QTemporaryDir root;
    CaptureArchive archive;
    WindowFixture fixture;
    QString id;
};

} // namespace

// The tests start saves from the window or its menu and look at three things: the completion
// recorded by DoneRecorder, the status text and the file itself. A save that is refused calls its
// completion before saveProjectTo() returns. One that starts keeps the window busy and ends when
// settle() runs the event loop, which leaves room for edits made meanwhile.
class DocumentFilesSavingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void saveAsCompletesTheName_data();
    void saveAsCompletesTheName();
    void foreignFileInTheArchiveRootIsRefused_data();
    void foreignFileInTheArchiveRootIsRefused();
    void aRunningRecoveryWriteRefusesTheSave();
    void anEditDuringTheSaveKeepsItModified();
    void archiveSaveEndsOnce_data();
    void archiveSaveEndsOnce();
    void exportWritesTheChosenFormat();
    void exportFollowsTheTypedSuffix_data();
    void exportFollowsTheTypedSuffix();
    void exportPreselection_data();
    void exportPreselection();

private:
    // Shared by all tests of the class, so each uses a file name or subfolder of its own.
    QTemporaryDir m_dir;
};

void DocumentFilesSavingTest::saveAsCompletesTheName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("asksWhenItExists");
    // The question depends on the completed name: the window asks when it wrote to another name
    // than the one chosen. A name taken as typed, as in the next row, is overwritten without a
    // question.
    QTest::newRow("no suffix") << "bild" << "bild.orvanthelix" << true;
    QTest::newRow("upper-case suffix") << "BILD.ORVANTHELIX" << "BILD.ORVANTHELIX" << false;
    QTest::newRow("another suffix") << "bild.png" << "bild.png.orvanthelix" << true;
}

void DocumentFilesSavingTest::saveAsCompletesTheName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, asksWhenItExists);
    // Qt replaces the X's with random characters, which gives every row an empty folder; the
    // listing below can then demand exactly one file.
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("save-XXXXXX")));
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(70, 50)));
    QAction* saveAs = fixture.action(QStringLiteral("Projekt speichern unter …"));

    fixture.prompts->files = {folder.filePath(chosen)};
    saveAs->trigger();
    settle();
    const QString path = folder.filePath(written);
    // Rules out a second file under the typed name as well as a completed name with the wrong
    // spelling.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(readProject(path));
    QCOMPARE(status(fixture), QStringLiteral("Projekt gespeichert."));
    QCOMPARE(fixture.prompts->questions, QStringList());
    QCOMPARE(QSettings().value(QStringLiteral("recentFiles")).toStringList(), QStringList{path});

    // The same name again, after an edit: "No" to the question keeps the file.
    QVERIFY(fixture.document().addObject(areaOf(AnnotationRectangle)));
    fixture.prompts->files = {folder.filePath(chosen)};
    fixture.prompts->answers = {QMessageBox::No};
    saveAs->trigger();
    settle();
    QCOMPARE(fixture.prompts->questions, asksWhenItExists ? QStringList{"Datei ersetzen?"} : QStringList());
    // The first save was made before the edit and holds no annotation. A count of 0 shows that
    // "No" left the file alone, a count of 1 that it was overwritten without a question.
    QCOMPARE(readProject(path)->annotations.size(), asksWhenItExists ? 0 : 1);
    // A declined replacement must not mark the document as saved.
    QCOMPARE(fixture.window->isWindowModified(), asksWhenItExists);
}

void DocumentFilesSavingTest::foreignFileInTheArchiveRootIsRefused_data()
{
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("the root itself") << false;
    QTest::newRow("the root through a linked folder") << true;
}

void DocumentFilesSavingTest::foreignFileInTheArchiveRootIsRefused()
{
    QFETCH(bool, throughALink);
    ArchiveWindow setup;
    QVERIFY(setup.fixture.loadImage());
    DoneRecorder done;
    QString folder = setup.archive.rootPath();
    if (throughALink) {
        folder = setup.root.filePath(QStringLiteral("shortcut"));
        // The link gives the same folder a different path, so comparing the text of the paths
        // would not recognise the archive root.
        QVERIFY(QFile::link(setup.archive.rootPath(), folder));
    }
    const QString foreign = folder + QStringLiteral("/foreign.orvanthelix");
    setup.fixture.window->saveProjectTo(foreign, done.callback());
    // Checked before settle(): the refusal comes at once and no write is started.
    QCOMPARE(done.calls, QList<bool>{false});
    QVERIFY(!setup.fixture.window->isBusy());
    QCOMPARE(status(setup.fixture),
        QStringLiteral("Dieses Ziel ist kein verwalteter Archiveintrag. Bitte einen anderen Speicherort wählen."));
    settle();
    // Looked at after the event loop has run, so a write that was started in spite of the refusal
    // would show up here.
    QVERIFY(!QFile::exists(foreign));
}

void DocumentFilesSavingTest::aRunningRecoveryWriteRefusesTheSave()
{
    QTemporaryDir data;
    // The data folder gives this window a place for its recovery copy, and the edit below gives it
    // something to write there.
    WindowFixture fixture(nullptr, data.path());
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.document().addObject(areaOf(AnnotationRectangle)));
    DoneRecorder done;
    const QString path = m_dir.filePath(QStringLiteral("during-recovery.orvanthelix"));
    // The write's end reaches the window only through its event loop.
    QVERIFY(fireOnce(fixture.timer("recoveryTimer")));
    fixture.window->saveProjectTo(path, done.callback());
    // The save is turned away and not queued, so the caller learns of it at once and has to try
    // again.
    QCOMPARE(done.calls, QList<bool>{false});
    QCOMPARE(status(fixture),
        QStringLiteral("Die Wiederherstellungskopie wird gerade geschrieben. Bitte danach erneut speichern."));
    QVERIFY(!fixture.window->isBusy());
    settle();
    QVERIFY(!QFile::exists(path));

    // Once the copy is written the save goes through.
    fixture.window->saveProjectTo(path, done.callback());
    settle();
    // The first entry is the refused attempt, the second the save made after the copy was written.
    // The refused one did not complete a second time.
    QCOMPARE(done.calls, (QList<bool>{false, true}));
}

void DocumentFilesSavingTest::anEditDuringTheSaveKeepsItModified()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.document().addObject(areaOf(AnnotationRectangle)));
    DoneRecorder done;
    const QString path = m_dir.filePath(QStringLiteral("edited-meanwhile.orvanthelix"));
    fixture.window->saveProjectTo(path, done.callback());
    QVERIFY(fixture.window->isBusy());
    // The state to be written was fixed when the save began, so this ellipse is in the document
    // but not in the file.
    QVERIFY(fixture.document().addObject(areaOf(AnnotationEllipse)));
    settle();
    // The file was written, as the status says, and the completion still reports false: the
    // document has changes that the file lacks. A caller about to discard the document would
    // otherwise lose the ellipse.
    QCOMPARE(done.calls, QList<bool>{false});
    QCOMPARE(status(fixture), QStringLiteral("Projekt gespeichert."));
    QVERIFY(fixture.window->isWindowModified());
    // Just the rectangle from before the save.
    QCOMPARE(readProject(path)->annotations.size(), 1);

    // Saved again without an edit: clean, and the project path is kept.
    fixture.action(QStringLiteral("Projekt speichern"))->trigger();
    settle();
    QVERIFY(!fixture.window->isWindowModified());
    // The path of the first save was kept although that save left the document modified, so no
    // file name is asked for.
    QVERIFY(fixture.prompts->fileDialogs.isEmpty());
    QCOMPARE(readProject(path)->annotations.size(), 2);
}

void DocumentFilesSavingTest::archiveSaveEndsOnce_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("modified");
    QTest::newRow("its own saved") << "own" << true << false;
    // The archive does write the entry here, but with a later state than the one the window saved.
    // The window's own save is therefore not reported as written and the document stays modified.
    QTest::newRow("a newer revision saved") << "newer" << false << true;
    QTest::newRow("failed") << "failed" << false << true;
    QTest::newRow("refused at once") << "refused" << false << true;
}

void DocumentFilesSavingTest::archiveSaveEndsOnce()
{
    QFETCH(QString, ending);
    QFETCH(bool, written);
    QFETCH(bool, modified);
    ArchiveWindow setup;
    QVERIFY(setup.openEditedEntry());
    MainWindow& window = *setup.fixture.window;
    QSignalSpy failed(&setup.archive, &CaptureArchive::failed);
    const QString path = setup.entryFile();
    if (ending == QLatin1StringView("failed")) {
        // The entry's slot is no longer a file: the archive refuses to write.
        QVERIFY(QFile::remove(path));
        // With a folder at the entry's path no file can be put there, so the save begins normally
        // and fails in the archive.
        QVERIFY(QDir().mkdir(path));
    } else if (ending == QLatin1StringView("refused")) {
        // The archive takes an update numbered 1000 before the window saves. The window's own save
        // then comes too late for this entry and is refused at once.
        QVERIFY(setup.archive.updateImage(setup.id, plainDocument(QSize(50, 40)), 1000, QString(), QString()));
        QSignalSpy saved(&setup.archive, &CaptureArchive::saved);
        QVERIFY(saved.wait());
    }

    DoneRecorder done;
    window.saveProjectTo(path, done.callback());
    if (ending == QLatin1StringView("refused")) {
        QCOMPARE(done.calls, QList<bool>{false});
        QVERIFY(!window.isBusy());
    } else {
        // The other three endings begin alike, with a save under way, and part ways after this
        // point.
        QVERIFY(window.isBusy());
    }
    if (ending == QLatin1StringView("newer")) {
        // A later edit handed to the entry before the archive wrote the save.
        QVERIFY(setup.edit());
        // Handed over before the event loop has run, so the window has not yet heard of any end to
        // its save.
        QVERIFY(setup.archive.updateImage(setup.id, window.document().state(), 1000, QString(), QString()));
    }
    settle();
    // One call in each case, with the signals of two updates in the "newer" row as well.
    QCOMPARE(done.calls, QList<bool>{written});
    QVERIFY(!window.isBusy());
    QCOMPARE(window.isWindowModified(), modified);
    if (ending == QLatin1StringView("failed") || ending == QLatin1StringView("refused")) {
        QVERIFY(!failed.isEmpty());
        // The third argument of the signal carries the message, and the status bar must show it
        // word for word.
        QCOMPARE(status(setup.fixture), failed.last().at(2).toString());
    } else {
        QCOMPARE(status(setup.fixture), QStringLiteral("Projekt gespeichert."));
        // In the "newer" row the file holds the rectangle from openEditedEntry() and the one added
        // during the save; otherwise it holds the first one alone.
        QCOMPARE(readProject(path)->annotations.size(), ending == QLatin1StringView("newer") ? 2 : 1);
    }
}

void DocumentFilesSavingTest::exportWritesTheChosenFormat()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(90, 60)));
    QVERIFY(fixture.document().addObject(areaOf(AnnotationRectangle)));
    const QString folder = m_dir.filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(folder));
    // Typed without a suffix, so the chosen filter decides: the file becomes shot.jpg.
    fixture.prompts->files = {folder + QStringLiteral("/shot")};
    fixture.prompts->chosenFilter = QStringLiteral("JPEG (*.jpg *.jpeg)");
    fixture.action(QStringLiteral("Bild speichern …"))->trigger();
    QVERIFY(fixture.window->isBusy());
    settle();
    QCOMPARE(status(fixture), QStringLiteral("Bild gespeichert."));
    QImageReader reader(folder + QStringLiteral("/shot.jpg"));
    // The suffix alone would not prove the format, so the reader is asked for it and then has to
    // decode the picture at its full size.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(90, 60));
    QCOMPARE(QSettings().value(QStringLiteral("preferences/exportFormat")).toString(), QStringLiteral("JPEG"));
    QCOMPARE(QSettings().value(QStringLiteral("preferences/exportDirectory")).toString(), folder);

    // An export is no save: still modified, no project path, no recent file.
    QVERIFY(fixture.window->isWindowModified());
    QVERIFY(!QSettings().contains(QStringLiteral("recentFiles")));
    fixture.action(QStringLiteral("Projekt speichern"))->trigger();
    // With no project path the plain save has to ask for a file. An export that had set one would
    // skip this dialog.
    QCOMPARE(fixture.prompts->fileDialogs.last(), QStringLiteral("Bearbeitbares Projekt speichern"));
}

void DocumentFilesSavingTest::exportFollowsTheTypedSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    const QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg)");
    const QString png = QStringLiteral("PNG (*.png)");
    QTest::newRow("png typed, JPEG filter") << jpeg << "name.png" << "name.png" << QByteArray("png");
    QTest::newRow("PNG in capitals, JPEG filter") << jpeg << "name.PNG" << "name.PNG" << QByteArray("png");
    QTest::newRow("jpg typed, PNG filter") << png << "name.jpg" << "name.jpg" << QByteArray("jpeg");
    // The suffix is recognised in any case but kept as typed, so the file name is not rewritten.
    QTest::newRow("Jpeg mixed case, PNG filter") << png << "name.Jpeg" << "name.Jpeg" << QByteArray("jpeg");
    QTest::newRow("no suffix, PNG filter") << png << "name" << "name.png" << QByteArray("png");
    // ".gif" is no suffix the export knows, so it counts as part of the name and the filter's
    // suffix is added: name.gif.jpg.
    QTest::newRow("unknown suffix, JPEG filter") << jpeg << "name.gif" << "name.gif.jpg" << QByteArray("jpeg");
}

void DocumentFilesSavingTest::exportFollowsTheTypedSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(40, 30)));
    const QTemporaryDir rowDir;
    const QString folder = rowDir.path();
    fixture.prompts->files = {folder + QLatin1Char('/') + typed};
    fixture.prompts->chosenFilter = filter;
    fixture.action(QStringLiteral("Bild speichern …"))->trigger();
    settle();
    QCOMPARE(status(fixture), QStringLiteral("Bild gespeichert."));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
    QImageReader reader(folder + QLatin1Char('/') + written);
    // Without this the reader may go by the suffix, and JPEG data in a file called name.png could
    // pass unnoticed.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    // The next export offers the format that was written.
    QCOMPARE(QSettings().value(QStringLiteral("preferences/exportFormat")).toByteArray(), format.toUpper());
}

void DocumentFilesSavingTest::exportPreselection_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("preselected");
    const QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg)");
    const QString png = QStringLiteral("PNG (*.png)");
    // An invalid QVariant stands for a missing key; the test then leaves the settings untouched.
    QTest::newRow("nothing stored") << QVariant() << png;
    QTest::newRow("PNG") << QVariant("PNG") << png;
    QTest::newRow("png in lower case") << QVariant("png") << png;
    QTest::newRow("JPEG") << QVariant("JPEG") << jpeg;
    QTest::newRow("jpeg in lower case") << QVariant("jpeg") << jpeg;
    // A stored value that matches neither format falls back to PNG, the same as no value at all.
    QTest::newRow("unknown") << QVariant("gif") << png;
}

void DocumentFilesSavingTest::exportPreselection()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, preselected);
    // Written before the window is built, so the value is in place however early it is read.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("preferences/exportFormat"), stored);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    fixture.action(QStringLiteral("Bild speichern …"))->trigger();
    // No file is prepared, so the dialog ends without a choice. The filter it was opened with is
    // recorded all the same, and no export may start.
    QCOMPARE(fixture.prompts->preselectedFilters, QStringList{preselected});
    QCOMPARE(fixture.prompts->fileDialogs, QStringList{QStringLiteral("Bild speichern")});
    QVERIFY(!fixture.window->isBusy());
}

ORVANTHELIX_TEST_MAIN(DocumentFilesSavingTest)
#include "tst_document_files_saving.moc"
