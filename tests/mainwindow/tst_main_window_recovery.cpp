/*
 * Checks the copies the main window writes of unsaved work, from the timer that triggers them to
 * their offer at the next start and their deletion. RecoveryWindow gives each test a window with
 * its own data folder; edit() makes the document unsaved and tick() fires the timer and waits for
 * the write. A session has one file name, which a later revision overwrites, and it ends when the
 * document is saved or replaced. Tests that need a write still running fire the timer without
 * settling.
 */
#include "support/TestMain.h"

#include "../archive/ArchiveFixture.h"
#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "MainWindowFixture.h"

#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A window whose data directory is a fresh canonical folder.
struct RecoveryWindow {
    // The members are initialised in the order of their declaration: the folder, its path, then
    // the window that uses the path. They are destroyed in reverse, so the window goes before its
    // folder.
    RecoveryWindow()
        : data(QFileInfo(dir.path()).canonicalFilePath())
        , fixture(nullptr, data)
    {
    }

    QString folder() const { return data + QStringLiteral("/recovery"); }
    // Hidden and system entries are listed too, so a leftover temporary file or a dangling link
    // would be noticed. A missing folder gives an empty list.
    QStringList copies() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTimer* timer() const { return fixture.timer("recoveryTimer"); }
    bool edit() const { return fixture.document().addObject(areaOf(AnnotationRectangle)); }
    // One timer tick and whatever it started, finished.
    bool tick() const
    {
        // Only starts the write; settle() lets it finish, so the files can be checked after the
        // call.
        const bool fired = fireOnce(timer());
        settle();
        return fired;
    }
    QString status() const { return fixture.window->statusBar()->currentMessage(); }

    QTemporaryDir dir;
    QString data;
    WindowFixture fixture;
};

// Tells a file that was replaced from one left alone, as a replacement has another inode. lstat()
// looks at a link itself instead of its target; 0 stands for a missing file.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class MainWindowRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void theTimerRunsEveryHalfMinute();
    void anUnchangedDocumentIsNeverCopied();
    void oneCopyPerRevision();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void aSaveEndsTheSession();
    void aWriteEndingAfterAResetDeletesItsFile();
    void theNewestCopyIsOffered();
    void discardAtCloseDeletesTheCopies_data();
    void discardAtCloseDeletesTheCopies();
};

void MainWindowRecoveryTest::theTimerRunsEveryHalfMinute()
{
    RecoveryWindow setup;
    QVERIFY(setup.timer());
    QCOMPARE(setup.timer()->interval(), 30000);
    // Active without any document loaded; the tick itself decides whether there is something to
    // copy.
    QVERIFY(setup.timer()->isActive());
    QVERIFY(!setup.timer()->isSingleShot());
}

void MainWindowRecoveryTest::anUnchangedDocumentIsNeverCopied()
{
    RecoveryWindow setup;
    QVERIFY(setup.tick()); // no image
    QVERIFY(setup.fixture.loadImage());
    QVERIFY(setup.tick()); // a clean image
    QVERIFY(setup.copies().isEmpty());
}

void MainWindowRecoveryTest::oneCopyPerRevision()
{
    RecoveryWindow setup;
    QVERIFY(setup.fixture.loadImage(QSize(64, 48)));
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    const QStringList copies = setup.copies();
    QCOMPARE(copies.size(), 1);
    // The name is 32 lower-case hex digits and the project extension.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.orvanthelix$")).match(copies.first()).hasMatch());
    const QString copy = setup.folder() + QLatin1Char('/') + copies.first();
    QCOMPARE(copy, setup.fixture.window->recoveryFilePath());
    // Folder and copy are open to their owner alone, since they hold the user's unsaved work.
    QCOMPARE(posixMode(setup.folder()), 0700);
    QCOMPARE(posixMode(copy), 0600);
    QCOMPARE(readProject(copy)->annotations.size(), 1);

    // A second tick without an edit writes nothing; an edit is copied anew.
    const ino_t first = inode(copy);
    QVERIFY(setup.tick());
    QCOMPARE(inode(copy), first);
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QVERIFY(inode(copy) != first);
    QCOMPARE(readProject(copy)->annotations.size(), 2);
    // The second revision took the place of the first under the same name.
    QCOMPARE(setup.copies().size(), 1);
}

void MainWindowRecoveryTest::linksAreNeverFollowed_data()
{
    QTest::addColumn<bool>("linkedFolder");
    QTest::newRow("the folder is a link") << true;
    QTest::newRow("the copy is a link") << false;
}

void MainWindowRecoveryTest::linksAreNeverFollowed()
{
    QFETCH(bool, linkedFolder);
    RecoveryWindow setup;
    const QString elsewhere = setup.data + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QStringLiteral("/target");
    QVERIFY(writeFile(target, "kept"));
    if (linkedFolder) {
        // The recovery folder itself leads elsewhere, so a copy written through it would land
        // beside the target.
        QVERIFY(QFile::link(elsewhere, setup.folder()));
    } else {
        QVERIFY(QDir().mkpath(setup.folder()));
        // The path of the copy is known before the first write, so a link can already be waiting
        // there.
        QVERIFY(QFile::link(target, setup.fixture.window->recoveryFilePath()));
    }
    QVERIFY(setup.fixture.loadImage());
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QVERIFY2(setup.status().startsWith(QStringLiteral("Wiederherstellungskopie konnte nicht gespeichert werden: ")),
        qPrintable(setup.status()));
    // The prefix has 57 characters, so a length above 60 means that at least 4 characters of
    // reason follow.
    QVERIFY(setup.status().size() > 60);
    QCOMPARE(readFile(target), QByteArray("kept"));
    // No new file may appear behind the link either, not even under another name.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("target")});
}

void MainWindowRecoveryTest::aSaveEndsTheSession()
{
    RecoveryWindow setup;
    MainWindow& window = *setup.fixture.window;
    QVERIFY(setup.fixture.loadImage());
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QCOMPARE(setup.copies().size(), 1);
    const QString project = setup.data + QStringLiteral("/saved.orvanthelix");

    // An edit while the save runs keeps the session and its copy.
    window.saveProjectTo(project);
    QVERIFY(setup.edit());
    settle();
    QCOMPARE(setup.copies().size(), 1);

    // Nothing is edited during this second save, so the file matches the document and the copy can
    // go.
    window.saveProjectTo(project);
    settle();
    QVERIFY(setup.copies().isEmpty());
    // The next session starts with a new name.
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QCOMPARE(setup.copies().size(), 1);
}

void MainWindowRecoveryTest::aWriteEndingAfterAResetDeletesItsFile()
{
    RecoveryWindow setup;
    // Large enough that encoding it outlasts the reset below by far.
    QVERIFY(setup.fixture.document().setImage(noiseImage(QSize(1600, 1200), 7)));
    QVERIFY(setup.edit());
    // Read before the reset, because the new session has another path.
    const QString ended = setup.fixture.window->recoveryFilePath();
    // No settle() here: the write must still be running when the document is replaced.
    QVERIFY(fireOnce(setup.timer()));
    // Replacing the document ends the session while the copy is written.
    setup.fixture.prompts->answers = {QMessageBox::Discard};
    setup.fixture.action(QStringLiteral("Testbild"))->trigger();
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(800, 500));
    QVERIFY(setup.fixture.window->recoveryFilePath() != ended);
    settle();
    // The write that ended late must leave no file behind, or work already discarded would be
    // offered at the next start.
    QVERIFY(setup.copies().isEmpty());
}

void MainWindowRecoveryTest::theNewestCopyIsOffered()
{
    RecoveryWindow setup;
    QVERIFY(QDir().mkpath(setup.folder()));
    const QString older = setup.folder() + QStringLiteral("/0123456789abcdef0123456789abcdef.orvanthelix");
    const QString newer = setup.folder() + QStringLiteral("/fedcba9876543210fedcba9876543210.orvanthelix");
    // Name and order of writing both point the other way: this file is written first and sorts
    // last. The sizes, 33 x 22 and 44 x 22, show which one was opened.
    QVERIFY(writeProject(newer, plainDocument(QSize(33, 22))));
    QVERIFY(writeProject(older, plainDocument(QSize(44, 22))));
    QFile file(older);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // One hour back makes this the older copy by modification time, although it was written last.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    // No leaves every copy for the next start.
    setup.fixture.window->offerRecoveryCopy();
    QCOMPARE(setup.fixture.prompts->questions, QStringList{QStringLiteral("Ungesichertes Projekt gefunden")});
    QVERIFY(setup.fixture.window->isVisible());
    settle();
    QCOMPARE(setup.copies().size(), 2);
    QVERIFY(setup.fixture.document().state().baseImage.isNull());

    setup.fixture.prompts->answers = {QMessageBox::Yes};
    setup.fixture.window->offerRecoveryCopy();
    settle();
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(33, 22));
    // A restored copy is unsaved and has no project path: it is no recent file.
    QVERIFY(setup.fixture.window->isWindowModified());
    QVERIFY(!QSettings().contains(QStringLiteral("recentFiles")));
    // Restoring deletes nothing: the copies stay until the work is saved or discarded.
    QCOMPARE(setup.copies().size(), 2);
}

void MainWindowRecoveryTest::discardAtCloseDeletesTheCopies_data()
{
    QTest::addColumn<bool>("writtenMeanwhile");
    QTest::newRow("only the opened copy") << false;
    QTest::newRow("and a copy written meanwhile") << true;
}

void MainWindowRecoveryTest::discardAtCloseDeletesTheCopies()
{
    QFETCH(bool, writtenMeanwhile);
    RecoveryWindow setup;
    QVERIFY(QDir().mkpath(setup.folder()));
    const QString left = setup.folder() + QStringLiteral("/00112233445566778899aabbccddeeff.orvanthelix");
    QVERIFY(writeProject(left, plainDocument(QSize(30, 20))));
    setup.fixture.prompts->answers = {QMessageBox::Yes};
    setup.fixture.window->offerRecoveryCopy();
    settle();
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(30, 20));
    if (writtenMeanwhile) {
        // The restored project counts as unsaved, so a tick copies it under the session's own name
        // and the opened file goes.
        QVERIFY(setup.tick());
        // The session's copy now holds the opened one's content.
        QCOMPARE(setup.copies(), QStringList{QFileInfo(setup.fixture.window->recoveryFilePath()).fileName()});
    }

    QSignalSpy accepted(setup.fixture.window.get(), &MainWindow::shutdownAccepted);
    setup.fixture.prompts->answers = {QMessageBox::Discard};
    // The result of close() is not used, as the shutdown is accepted later from the event loop.
    setup.fixture.window->close();
    QCOMPARE(setup.fixture.prompts->questions.last(), QStringLiteral("Änderungen speichern?"));
    QTRY_COMPARE(accepted.count(), 1);
    // In both rows the folder ends up empty: Discard covers the opened copy as well as the
    // session's own.
    QVERIFY(setup.copies().isEmpty());
}

ORVANTHELIX_TEST_MAIN(MainWindowRecoveryTest)
#include "tst_main_window_recovery.moc"
