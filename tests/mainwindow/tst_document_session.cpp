// The image document's session: its unsaved state and revision, and the
// recovery copies, on their own and in the editor window.

#include "support/TestMain.h"

#include "../archive/ArchiveFixture.h"
#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "document/ProjectReader.h"
#include "mainwindow/DocumentSession.h"
#include "document/ProjectWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUndoStack>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A window whose data directory is a fresh canonical folder.
struct RecoveryWindow {
    // The canonical path matters because later checks compare paths as plain strings. If the
    // temporary directory is itself reached through a link, the resolved form keeps such a link
    // out of the folder under test.
    RecoveryWindow()
        : data(QFileInfo(dir.path()).canonicalFilePath())
        , fixture(nullptr, data)
    {
    }

    QString folder() const { return data + QStringLiteral("/recovery"); }
    // Hidden and system entries are listed too, so a leftover temporary file or a dangling link in
    // the folder would change the count. A folder that does not exist yet gives an empty list.
    QStringList copies() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTimer* timer() const { return fixture.timer("recoveryTimer"); }
    // Each call adds one more rectangle, so the number of annotations in a written copy tells how
    // many edits it holds.
    bool edit() const { return fixture.document().addObject(areaOf(AnnotationRectangle)); }
    // One timer tick and whatever it started, finished.
    bool tick() const
    {
        // The result says only that the timer fired, not that a copy was written. The tests look
        // at the folder or the status bar for that.
        const bool fired = fireOnce(timer());
        settle();
        return fired;
    }
    QString status() const { return fixture.window->statusBar()->currentMessage(); }

    // The order of these members is a rule. The path is derived from the directory and the window
    // is built with the path; on destruction the window goes first, while its folder still exists.
    QTemporaryDir dir;
    QString data;
    WindowFixture fixture;
};

// A session over a document with an image, in a fresh data directory.
struct SessionSetup {
    // The session is built while the document is still empty, and the image is set afterwards. The
    // host and the document are declared before the session, so both outlive it.
    SessionSetup()
        : data(QFileInfo(dir.path()).canonicalFilePath())
        , session(host, document, data, nullptr)
    {
        // The fill gives the pixels defined values, since a new QImage starts with uninitialised
        // memory.
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::darkYellow);
        document.setImage(image);
    }
    QStringList copies() const
    {
        return QDir(data + QStringLiteral("/recovery")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QString data;
    FlowHost host;
    Document document;
    DocumentSession session;
};

// Identifies the file behind a path, so that two readings show whether a copy was replaced by a
// new file. It uses lstat, which examines a link itself instead of its target, and returns 0 when
// the path cannot be read.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class DocumentSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void savedStateFollowsFlagAndUndoStack();
    void copiesWaitForRunningWork_data();
    void copiesWaitForRunningWork();
    void theFirstCopyReplacesTheOpenedOne();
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

// Unsaved changes have two sources, the explicit flag and the undo stack. Each is raised on its
// own here, and markSaved has to settle both.
void DocumentSessionTest::savedStateFollowsFlagAndUndoStack()
{
    SessionSetup setup;
    QVERIFY(!setup.session.hasUnsavedChanges());
    setup.session.setModified(true);
    QVERIFY(setup.session.hasUnsavedChanges());
    setup.session.markSaved(QString());
    QVERIFY(!setup.session.hasUnsavedChanges());

    QVERIFY(setup.document.addObject(areaOf(AnnotationRectangle)));
    QVERIFY(setup.session.hasUnsavedChanges());
    setup.session.markSaved(QString());
    QVERIFY(setup.document.undoStack()->isClean());
    QVERIFY(!setup.session.hasUnsavedChanges());

    // The starting value is read instead of assumed, because the steps above may already have
    // advanced it. Only the difference of one is fixed.
    const int revision = setup.session.revision();
    setup.session.advanceRevision();
    QCOMPARE(setup.session.revision(), revision + 1);
}

void DocumentSessionTest::copiesWaitForRunningWork_data()
{
    // The first two columns are what the host reports; the third says whether a write is expected.
    // Either report alone is enough to hold the copy back.
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("confirming");
    QTest::addColumn<bool>("written");
    QTest::addRow("idle") << false << false << true;
    QTest::addRow("busy") << true << false << false;
    QTest::addRow("asking about a replace") << false << true << false;
}

void DocumentSessionTest::copiesWaitForRunningWork()
{
    QFETCH(bool, busy);
    QFETCH(bool, confirming);
    QFETCH(bool, written);
    SessionSetup setup;
    // Gives the session something to save. Without it the busy rows would pass for the wrong
    // reason, as an unchanged document is not copied anyway.
    setup.session.setModified(true);
    setup.host.busy = busy;
    setup.host.confirmingReplace = confirming;
    QSignalSpy finished(&setup.session, &DocumentSession::recoveryWriteFinished);

    setup.session.recoverPeriodically();
    // The write outlives the call that starts it, so it is visible as running here and settle()
    // has to finish it before the signal and the folder are checked.
    QCOMPARE(setup.session.isRecoveryWriteRunning(), written);
    settle();
    QCOMPARE(finished.size(), written ? 1 : 0);
    QCOMPARE(setup.copies().size(), written ? 1 : 0);
    if (written)
        QVERIFY(QFileInfo::exists(setup.session.recoveryFilePath()));
}

void DocumentSessionTest::theFirstCopyReplacesTheOpenedOne()
{
    SessionSetup setup;
    QVERIFY(QDir().mkpath(setup.data + QStringLiteral("/recovery")));
    // The name has the form of a recovery copy, 32 hexadecimal digits and the project suffix. The
    // content need not be a readable project, because the file is only expected to disappear.
    const QString opened = setup.data + QStringLiteral("/recovery/0123456789abcdef0123456789abcdef.orvanthelix");
    QVERIFY(writeFile(opened, QByteArrayLiteral("older session")));
    setup.session.setModified(true);
    setup.session.setOpenedRecoveryPath(opened);

    setup.session.recoverPeriodically();
    settle();
    QVERIFY(!QFileInfo::exists(opened));
    // Comparing the whole list proves two things at once: the opened file is gone and nothing but
    // the session's own copy took its place.
    QCOMPARE(setup.copies(), QStringList {QFileInfo(setup.session.recoveryFilePath()).fileName()});
    // Until the document changes again there is nothing new to copy.
    setup.session.recoverPeriodically();
    // This can be checked without settling, because a write that had started would already be
    // reported as running.
    QVERIFY(!setup.session.isRecoveryWriteRunning());
}

void DocumentSessionTest::theTimerRunsEveryHalfMinute()
{
    RecoveryWindow setup;
    QVERIFY(setup.timer());
    QCOMPARE(setup.timer()->interval(), 30000);
    QVERIFY(setup.timer()->isActive());
    QVERIFY(!setup.timer()->isSingleShot());
}

void DocumentSessionTest::anUnchangedDocumentIsNeverCopied()
{
    RecoveryWindow setup;
    // Both ticks have to fire, and the folder is checked once at the end, so neither the empty
    // window nor the clean image may have left a file.
    QVERIFY(setup.tick()); // no image
    QVERIFY(setup.fixture.loadImage());
    QVERIFY(setup.tick()); // a clean image
    QVERIFY(setup.copies().isEmpty());
}

void DocumentSessionTest::oneCopyPerRevision()
{
    RecoveryWindow setup;
    QVERIFY(setup.fixture.loadImage(QSize(64, 48)));
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    const QStringList copies = setup.copies();
    // Also guards the calls to first() below, which need a list that is not empty.
    QCOMPARE(copies.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.orvanthelix$")).match(copies.first()).hasMatch());
    const QString copy = setup.folder() + QLatin1Char('/') + copies.first();
    QCOMPARE(copy, setup.fixture.window->recoveryFilePath());
    // Folder and file are accessible to their owner alone: 0700 for the folder and 0600 for the
    // copy.
    QCOMPARE(posixMode(setup.folder()), 0700);
    QCOMPARE(posixMode(copy), 0600);
    QCOMPARE(readProject(copy)->annotations.size(), 1);

    // A second tick without an edit writes nothing; an edit is copied anew.
    const ino_t first = inode(copy);
    QVERIFY(setup.tick());
    QCOMPARE(inode(copy), first);
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    // A different inode means that a new file took over the name. The annotation count then shows
    // that it holds both edits, and the folder still contains one file because the name stays the
    // same within a session.
    QVERIFY(inode(copy) != first);
    QCOMPARE(readProject(copy)->annotations.size(), 2);
    QCOMPARE(setup.copies().size(), 1);
}

void DocumentSessionTest::linksAreNeverFollowed_data()
{
    QTest::addColumn<bool>("linkedFolder");
    QTest::newRow("the folder is a link") << true;
    QTest::newRow("the copy is a link") << false;
}

void DocumentSessionTest::linksAreNeverFollowed()
{
    QFETCH(bool, linkedFolder);
    RecoveryWindow setup;
    const QString elsewhere = setup.data + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QStringLiteral("/target");
    QVERIFY(writeFile(target, "kept"));
    if (linkedFolder) {
        // In this case the whole recovery folder leads elsewhere, so a write that followed it
        // would create a file beside the target.
        QVERIFY(QFile::link(elsewhere, setup.folder()));
    } else {
        QVERIFY(QDir().mkpath(setup.folder()));
        // Here the folder is real and the link sits at the very path the next copy will use. That
        // works because the window knows its recovery path before the first write.
        QVERIFY(QFile::link(target, setup.fixture.window->recoveryFilePath()));
    }
    QVERIFY(setup.fixture.loadImage());
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QVERIFY2(setup.status().startsWith(QStringLiteral("Wiederherstellungskopie konnte nicht gespeichert werden: ")),
        qPrintable(setup.status()));
    // The fixed beginning of the message is 57 characters long, so more than 60 means that a
    // reason of at least four characters follows it.
    QVERIFY(setup.status().size() > 60);
    QCOMPARE(readFile(target), QByteArray("kept"));
    // The target must keep its content, and no second file may have appeared next to it. The two
    // checks cover the two kinds of link.
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("target")});
}

void DocumentSessionTest::aSaveEndsTheSession()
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
    // The edit comes before settle(), while the save is still under way. The saved file is
    // therefore already behind the document when the save ends, and the copy has to stay.
    QVERIFY(setup.edit());
    settle();
    QCOMPARE(setup.copies().size(), 1);

    // Nothing changes during this second save, so it covers the current state and the copy can go.
    window.saveProjectTo(project);
    settle();
    QVERIFY(setup.copies().isEmpty());
    // The next session starts with a new name.
    QVERIFY(setup.edit());
    QVERIFY(setup.tick());
    QCOMPARE(setup.copies().size(), 1);
}

void DocumentSessionTest::aWriteEndingAfterAResetDeletesItsFile()
{
    RecoveryWindow setup;
    // Large enough that encoding it outlasts the reset below by far.
    QVERIFY(setup.fixture.document().setImage(noiseImage(QSize(1600, 1200), 7)));
    QVERIFY(setup.edit());
    // The path is kept from before the reset, so that it can be compared with the one the next
    // session gets.
    const QString ended = setup.fixture.window->recoveryFilePath();
    // Fires the timer without settling. tick() would wait for the write to end, and the reset
    // would then come too late.
    QVERIFY(fireOnce(setup.timer()));
    // Replacing the document ends the session while the copy is written.
    setup.fixture.prompts->answers = {QMessageBox::Discard};
    setup.fixture.action(QStringLiteral("Testbild"))->trigger();
    // The size differs from the 1600 by 1200 image set above, so it proves that the replacement
    // went through while the write was still pending.
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(800, 500));
    QVERIFY(setup.fixture.window->recoveryFilePath() != ended);
    settle();
    // The late write belongs to a session that no longer exists, so its file has to be removed
    // when it ends.
    QVERIFY(setup.copies().isEmpty());
}

void DocumentSessionTest::theNewestCopyIsOffered()
{
    RecoveryWindow setup;
    QVERIFY(QDir().mkpath(setup.folder()));
    const QString older = setup.folder() + QStringLiteral("/0123456789abcdef0123456789abcdef.orvanthelix");
    const QString newer = setup.folder() + QStringLiteral("/fedcba9876543210fedcba9876543210.orvanthelix");
    // The two widths, 33 and 44, later tell which copy was loaded.
    QVERIFY(writeProject(newer, plainDocument(QSize(33, 22))));
    QVERIFY(writeProject(older, plainDocument(QSize(44, 22))));
    QFile file(older);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // This file was written last, so its time is set back by 3600 seconds. That leaves a clear gap
    // of one hour, independent of the order of writing and the resolution of the file system's
    // clock.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    // No leaves every copy for the next start.
    setup.fixture.window->offerRecoveryCopy();
    // Two copies lie in the folder, but the user is asked a single question.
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
    // Restoring does not delete the opened file. It remains until the session writes a copy of its
    // own or the work is discarded.
    QCOMPARE(setup.copies().size(), 2);
}

void DocumentSessionTest::discardAtCloseDeletesTheCopies_data()
{
    QTest::addColumn<bool>("writtenMeanwhile");
    QTest::newRow("only the opened copy") << false;
    QTest::newRow("and a copy written meanwhile") << true;
}

void DocumentSessionTest::discardAtCloseDeletesTheCopies()
{
    QFETCH(bool, writtenMeanwhile);
    RecoveryWindow setup;
    QVERIFY(QDir().mkpath(setup.folder()));
    // Stands for a copy left by an earlier run, under a name that is not the current session's.
    const QString left = setup.folder() + QStringLiteral("/00112233445566778899aabbccddeeff.orvanthelix");
    QVERIFY(writeProject(left, plainDocument(QSize(30, 20))));
    setup.fixture.prompts->answers = {QMessageBox::Yes};
    setup.fixture.window->offerRecoveryCopy();
    settle();
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(30, 20));
    if (writtenMeanwhile) {
        // No edit is needed before this tick, as a restored document already counts as unsaved.
        QVERIFY(setup.tick());
        // The session's copy now holds the opened one's content.
        QCOMPARE(setup.copies(), QStringList{QFileInfo(setup.fixture.window->recoveryFilePath()).fileName()});
    }

    // The spy is in place before close(), because the window may accept the shutdown only after
    // the call has returned. QTRY_COMPARE waits for it.
    QSignalSpy accepted(setup.fixture.window.get(), &MainWindow::shutdownAccepted);
    setup.fixture.prompts->answers = {QMessageBox::Discard};
    setup.fixture.window->close();
    // Takes the last question because the offer to restore was asked earlier in the same window.
    QCOMPARE(setup.fixture.prompts->questions.last(), QStringLiteral("Änderungen speichern?"));
    QTRY_COMPARE(accepted.count(), 1);
    QVERIFY(setup.copies().isEmpty());
}

ORVANTHELIX_TEST_MAIN(DocumentSessionTest)
#include "tst_document_session.moc"
