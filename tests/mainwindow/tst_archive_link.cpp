// The shown image's link to a real capture archive, on its own and in the
// editor window: what is filed and when, how the archive's answers for each
// revision mark the document, and discarding the shown capture with its entry.

#include "support/TestMain.h"

#include "../archive/ArchiveFixture.h"
#include "DocumentFixtures.h"
#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/DocumentSession.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QUndoStack>

#include <optional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Tests the link at two levels. LinkSetup joins an ArchiveLink to a session, a banner and a
// recording host, so a test moves the revision itself and can even emit the archive's signals;
// ArchiveWindow takes the whole way from an answered capture to title, status and banner. In both,
// an image is handed to the archive, written from the event loop and answered by saved or failed
// with the entry's id and revision. idle() runs the event loop until the archive has finished, so
// checks placed before it see the entry still on its way.
const QString kSaved = QStringLiteral("Aufnahme und Bearbeitungen im Archiv gespeichert.");
// An application the sidecar refuses (more than 512 characters): the write
// succeeds, its origin record fails.
const QString kOverlongApplication(600, QLatin1Char('a'));
// The file is stored in this case, yet the archive reports it through failed and not through
// saved.
const QString kOriginFailed = QStringLiteral("Die Aufnahme wurde gespeichert, ihre Herkunft konnte nicht gespeichert werden.");

// A real archive in a temporary root and a window over it; the automatic
// archiving setting is read when the window is built.
struct ArchiveWindow {
    // The comma expression stores the setting and then yields the root for the archive. Members
    // are built in declaration order, so root already exists here and the setting is in place
    // before fixture builds its window.
    explicit ArchiveWindow(bool automatic = true)
        : archive((QSettings().setValue(QStringLiteral("preferences/autoArchiveImages"), automatic), root.root()))
        , fixture(nullptr, QString(), &archive)
        , saved(&archive, &CaptureArchive::saved)
        , failed(&archive, &CaptureArchive::failed)
    {
    }

    // A capture answered into the editor (or to the clipboard).
    bool capture(CaptureOutcome outcome)
    {
        fixture.window->startSelectedCapture();
        // The transition comes first; if it does not pass, the service is left unanswered and the
        // caller gets false.
        return fixture.passTransition() && fixture.service.answer(outcome);
    }
    static CaptureOutcome shot(const QString& application = QString(), const QString& message = QString(),
        int destination = int(CaptureDestination::Editor))
    {
        // The size differs from that of the other images used here, so a test can tell by 640 x
        // 480 that the capture is what the editor shows.
        CaptureOutcome outcome = capturedImage(QSize(640, 480), destination);
        outcome.application = application;
        outcome.message = message;
        return outcome;
    }
    // A capture filed and written; its entry id, empty on failure.
    QString filedCapture(const QString& application = QString())
    {
        if (!capture(shot(application)) || !idle() || saved.isEmpty())
            return {};
        // The spy keeps the answers of earlier writes too, so the last one is read. Its first
        // argument is the entry id, its second the revision.
        return saved.last().first().toString();
    }
    QString sidecarOf(const QString& id) const { return sidecarPath(archive.rootPath(), id); }
    // Waits until the archive has answered and gone idle.
    bool idle()
    {
        // Each round waits up to 200 ms, so the loop gives up after about ten seconds. It asks
        // isBusy again every time, since a signal alone does not say that the archive has stayed
        // idle.
        for (int round = 0; round < 50 && archive.isBusy(); ++round) {
            QSignalSpy becameIdle(&archive, &CaptureArchive::idleChanged);
            becameIdle.wait(200);
        }
        settle();
        return !archive.isBusy();
    }
    // Two edits, the second handed over while the first is being written.
    void editTwiceDuringAWrite()
    {
        fixture.add(areaOf(AnnotationRectangle));
        // The write of the first edit starts from the event loop.
        QCoreApplication::processEvents();
        // Handed over during the running write, this edit gets a write of its own: callers see two
        // answers, the older revision first.
        fixture.add(areaOf(AnnotationEllipse));
    }
    QStringList entryIds() const
    {
        QStringList ids;
        for (const CaptureArchiveEntry& entry : archive.entries())
            ids.append(entry.id);
        return ids;
    }
    QString archiveStatus() const
    {
        // The state is read as words from the label's accessible name.
        return fixture.window->findChild<QLabel*>(QStringLiteral("imageArchiveStatus"))->accessibleName();
    }
    // Found even while it is hidden, so callers ask for isHidden or isVisible as well as for the
    // text.
    QLabel* banner() const { return fixture.window->findChild<QLabel*>(QStringLiteral("captureError")); }
    QAction* fileByHand() const { return fixture.action(QStringLiteral("Im Archiv speichern")); }
    QAction* discard() const { return fixture.window->findChild<QAction*>(QStringLiteral("removeCurrentImageAction")); }
    bool titleIsTheEntry() const
    {
        // This start of the title stands for the link to an entry and not for a finished write; it
        // is there while the file is still being written.
        return fixture.window->windowTitle().startsWith(QLatin1StringView("Aufnahme im Archiv"));
    }

    // The order of these members matters. The folder is built first and removed last, the archive
    // outlives the window that points to it, and the spies go before the archive they watch.
    ArchiveRoot root;
    CaptureArchive archive;
    WindowFixture fixture;
    QSignalSpy saved;
    QSignalSpy failed;
};

// The link over a real archive without a window; the session's revision
// advances only when the test says so.
struct LinkSetup {
    explicit LinkSetup(bool automatic = true)
        : archive((QSettings().setValue(QStringLiteral("preferences/autoArchiveImages"), automatic), root.root()))
        , session(host, document, root.base(), nullptr)
        , clipboard(host, document, nullptr, &automaticCopy, nullptr)
        , link(host, &archive, document, session, clipboard, banner, nullptr)
        , saved(&archive, &CaptureArchive::saved)
    {
        // Gives shownCapture an image to file; without one the document would be empty.
        QImage image(320, 200, QImage::Format_ARGB32);
        image.fill(Qt::darkMagenta);
        document.setImage(image);
    }
    // A capture filed and shown; its entry id.
    QString shownCapture(const QString& message = QString())
    {
        // Filing comes first because it yields the id to adopt. Both calls are done before the
        // event loop runs the write, so its answer finds the entry already shown.
        const QString id = link.archiveCapture(document.state().baseImage, QStringLiteral("Texteditor"), QString());
        link.adoptCapture(id, message, QStringLiteral("Texteditor"), QString());
        return id;
    }
    bool idle()
    {
        for (int round = 0; round < 50 && archive.isBusy(); ++round) {
            QSignalSpy becameIdle(&archive, &CaptureArchive::idleChanged);
            becameIdle.wait(200);
        }
        settle();
        return !archive.isBusy();
    }

    ArchiveRoot root;
    CaptureArchive archive;
    FlowHost host;
    Document document;
    DocumentSession session;
    QCheckBox automaticCopy;
    AutomaticClipboard clipboard;
    CaptureErrorBanner banner;
    // Declared after the host, archive, document, session, clipboard and banner it is given, so it
    // is destroyed before them.
    ArchiveLink link;
    QSignalSpy saved;
};

} // namespace

class ArchiveLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Settings and clipboard outlast a single test; a stored preference or a copied image
        // would otherwise reach the next one.
        clearSettings();
        QGuiApplication::clipboard()->clear();
    }

    void onlyTheAnswerForTheCurrentRevisionSaves();
    void aFailedWriteOfTheShownEntry();
    void aFailedClipboardOnlyCaptureIsOnlyMentioned();
    void theShownEntryIsKnownBeforeItsFileExists();
    void aCaptureBecomesAnEntry();
    void withoutAutomaticArchivingTheUserFilesIt();
    void aClipboardOnlyCaptureIsFiledAside_data();
    void aClipboardOnlyCaptureIsFiledAside();
    void openedAndPastedImages_data();
    void openedAndPastedImages();
    void onlyTheCurrentRevisionMarksItSaved();
    void failuresAndTheBanner();
    void aSaveIntoAnotherEntryTakesLaterEdits();
    void theBannerNamesTheWayOut_data();
    void theBannerNamesTheWayOut();
    void anEntryRemovedElsewhereUnlinksTheImage();
    void discardingAnImageThatIsNoEntry_data();
    void discardingAnImageThatIsNoEntry();
    void discardingAnArchivedCapture_data();
    void discardingAnArchivedCapture();
    void anEditWhileTheDeleteWaitsDeletesNothing();
    void aRefusedRemovalKeepsTheImage();
};

void ArchiveLinkTest::onlyTheAnswerForTheCurrentRevisionSaves()
{
    LinkSetup setup;
    const QString id = setup.shownCapture(QStringLiteral("Fenster erkannt."));
    QVERIFY(!id.isEmpty());
    QVERIFY(setup.link.isImageInArchive());
    // The path is known as soon as the capture is adopted, before the archive has written the
    // file.
    QCOMPARE(setup.session.projectPath(), setup.archive.filePath(id));
    QVERIFY(setup.idle());
    QCOMPARE(setup.link.archivedRevision(), 0);
    QVERIFY(!setup.session.hasUnsavedChanges());
    // The capture's own message is appended to the line that reports the save.
    QCOMPARE(setup.host.lastStatus(), kSaved + QStringLiteral(" Fenster erkannt."));

    // Two edits, only the first handed over: its answer is not the document's.
    setup.session.setModified(true);
    // The session goes from 0 to 1, revision 1 is handed over, and the second advance makes it 2
    // before the answer for 1 arrives. The archive then holds 1 while the document is at 2, so it
    // stays unsaved.
    setup.session.advanceRevision();
    setup.link.updateArchivedImage();
    setup.session.advanceRevision();
    QVERIFY(setup.idle());
    QCOMPARE(setup.link.archivedRevision(), 1);
    QVERIFY(setup.session.hasUnsavedChanges());

    // Hands over revision 2. Now the answer matches the session and the document counts as saved.
    setup.link.updateArchivedImage();
    QVERIFY(setup.idle());
    QCOMPARE(setup.link.archivedRevision(), 2);
    QVERIFY(!setup.session.hasUnsavedChanges());
}

void ArchiveLinkTest::aFailedWriteOfTheShownEntry()
{
    LinkSetup setup(false);
    // The id is adopted without anything being filed, so the archive stays silent and the answers
    // below are the ones the test emits itself.
    setup.link.adoptCapture(QStringLiteral("eintrag"), QString(), QString(), QString());
    const int refreshes = setup.host.refreshes;
    Q_EMIT setup.archive.failed(QStringLiteral("eintrag"), 0, QStringLiteral("Datenträger voll"));

    QVERIFY(setup.link.saveFailed());
    // A failed write makes the image modified although nobody edited it, so it still counts as
    // something to save.
    QVERIFY(setup.session.isModified());
    QVERIFY(setup.host.refreshes > refreshes);
    QCOMPARE(setup.host.lastStatus(), QStringLiteral("Archivspeicherung fehlgeschlagen: Datenträger voll"));
    QCOMPARE(setup.banner.source(), QStringLiteral("archive"));
    // The banner keeps the id of the entry it speaks of; a later success is matched against it.
    QCOMPARE(setup.banner.property("archiveErrorId").toString(), QStringLiteral("eintrag"));
    // Never filed and not filed automatically: the banner names the way out.
    QVERIFY(setup.banner.text().contains(QStringLiteral("Im Archiv speichern")));

    // A later success of that entry takes the banner down.
    Q_EMIT setup.archive.saved(QStringLiteral("eintrag"), 0);
    // The success carries the same id as the failure, so source and text are both cleared.
    QVERIFY(setup.banner.source().isEmpty());
    QVERIFY(setup.banner.text().isEmpty());
}

void ArchiveLinkTest::aFailedClipboardOnlyCaptureIsOnlyMentioned()
{
    LinkSetup setup;
    // Notes the id as one whose image went only to the clipboard. Its failure then goes to the
    // quick status and leaves the status line and the banner alone.
    setup.link.noteClipboardOnlyCapture(QStringLiteral("nur-kopiert"));
    Q_EMIT setup.archive.failed(QStringLiteral("nur-kopiert"), 0, QStringLiteral("Datenträger voll"));
    QCOMPARE(setup.host.quickStatuses, QStringList {QStringLiteral("Archivspeicherung fehlgeschlagen: Datenträger voll")});
    QVERIFY(setup.host.statuses.isEmpty());
    QVERIFY(setup.banner.source().isEmpty());
    // Only the first answer is taken for the clipboard.
    Q_EMIT setup.archive.failed(QStringLiteral("nur-kopiert"), 0, QStringLiteral("Datenträger voll"));
    // The first answer used up the note. The same failure sent again therefore counts as an
    // ordinary one: the quick list stays at one message and the banner appears.
    QCOMPARE(setup.host.quickStatuses.size(), 1);
    QCOMPARE(setup.banner.source(), QStringLiteral("archive"));
}

void ArchiveLinkTest::theShownEntryIsKnownBeforeItsFileExists()
{
    LinkSetup setup;
    setup.link.adoptCapture(QStringLiteral("noch-ungeschrieben"), QString(), QString(), QString());
    const QString entryFile =
        archiveFilePath(setup.archive.rootPath(), QStringLiteral("noch-ungeschrieben"), QStringLiteral(".orvanthelix"));
    // The shown entry is recognised by its path alone. A file in the archive folder that is no
    // entry and a file outside the folder both give an empty id.
    QCOMPARE(setup.link.entryForPath(entryFile), QStringLiteral("noch-ungeschrieben"));
    QCOMPARE(setup.link.entryForPath(setup.archive.rootPath() + QStringLiteral("/fremd.orvanthelix")), QString());
    QCOMPARE(setup.link.entryForPath(setup.root.base() + QStringLiteral("/projekt.orvanthelix")), QString());

    // A document that replaces it is never handed to the old entry.
    const QString taken = setup.link.takeEntry();
    // takeEntry returns the id and drops the link in one step; handing the same id to restoreEntry
    // links the image again.
    QCOMPARE(taken, QStringLiteral("noch-ungeschrieben"));
    QVERIFY(!setup.link.isImageInArchive());
    setup.link.restoreEntry(taken);
    QCOMPARE(setup.link.entryId(), taken);
}

void ArchiveLinkTest::aCaptureBecomesAnEntry()
{
    ArchiveWindow setup;
    QVERIFY(setup.capture(ArchiveWindow::shot(QStringLiteral("Texteditor"), QStringLiteral("Fenster erkannt."))));
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(640, 480));
    QVERIFY(setup.titleIsTheEntry());
    QVERIFY(setup.idle());

    // The filed capture and the revision of the shown image were written once.
    QCOMPARE(setup.saved.size(), 1);
    const QString id = setup.saved.first().first().toString();
    QCOMPARE(setup.entryIds(), QStringList{id});
    const CaptureArchiveEntry entry = setup.archive.entries().first();
    QCOMPARE(entry.filePath, setup.archive.filePath(id));
    QVERIFY(QFileInfo(entry.thumbnailPath).isFile());
    QCOMPARE(entry.application, QStringLiteral("Texteditor"));
    // Read from the sidecar file as well, since the entry in memory could be right while the
    // record on disk is not.
    QCOMPARE(readJson(setup.sidecarOf(id)).value(QStringLiteral("application")).toString(),
        QStringLiteral("Texteditor"));
    QVERIFY(!setup.fixture.window->isWindowModified());
    QCOMPARE(setup.fixture.status(), kSaved + QStringLiteral(" Fenster erkannt."));
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Im Archiv"));
    // An image that is already filed has no use for filing by hand, so the action is gone.
    QVERIFY(!setup.fileByHand()->isVisible());

    // Every edit is a new revision of the same entry, with the same message.
    setup.fixture.add(areaOf(AnnotationRectangle));
    // Modified from the edit until the archive answers for its revision, even though nobody has to
    // save by hand.
    QVERIFY(setup.fixture.window->isWindowModified());
    QVERIFY(setup.idle());
    QCOMPARE(setup.entryIds(), QStringList{id});
    // One write for the capture and one for the edit make two; the list of entries does not grow.
    QCOMPARE(setup.saved.size(), 2);
    QCOMPARE(setup.fixture.status(), kSaved + QStringLiteral(" Fenster erkannt."));
    QVERIFY(!setup.fixture.window->isWindowModified());
    QCOMPARE(readProject(setup.archive.filePath(id))->annotations.size(), 1);
}

void ArchiveLinkTest::withoutAutomaticArchivingTheUserFilesIt()
{
    ArchiveWindow setup(false);
    QVERIFY(setup.capture(ArchiveWindow::shot(QString(), QStringLiteral("Fenster erkannt."))));
    QVERIFY(setup.idle());
    // With the setting off the capture is shown but not handed to the archive.
    QCOMPARE(setup.entryIds(), QStringList());
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Nicht im Archiv"));
    QVERIFY(setup.fileByHand()->isVisible());
    QVERIFY(setup.fileByHand()->isEnabled());

    setup.fileByHand()->trigger();
    // Checked before the event loop runs: the title already names the entry, but the image stays
    // modified and the action disabled until the write is answered.
    QCOMPARE(setup.fixture.status(), QStringLiteral("Aufnahme wird im Archiv gespeichert …"));
    QVERIFY(setup.fixture.window->isWindowModified());
    QVERIFY(setup.titleIsTheEntry());
    QVERIFY(!setup.fileByHand()->isEnabled());
    QVERIFY(setup.idle());
    QCOMPARE(setup.entryIds().size(), 1);
    QVERIFY(!setup.fixture.window->isWindowModified());
    // The capture's message follows the entry filed by hand.
    QCOMPARE(setup.fixture.status(), kSaved + QStringLiteral(" Fenster erkannt."));
    QVERIFY(!setup.fileByHand()->isVisible());
}

void ArchiveLinkTest::aClipboardOnlyCaptureIsFiledAside_data()
{
    QTest::addColumn<QString>("application");
    // The quick messages in the order they must appear.
    QTest::addColumn<QStringList>("quickMessages");
    QTest::newRow("written") << QStringLiteral("Texteditor")
                             << QStringList{QStringLiteral("Fertiges Bild in die Zwischenablage kopiert.")};
    // The copy is reported first and succeeds; the refused origin adds a second message and does
    // not replace it.
    QTest::newRow("origin refused") << kOverlongApplication
                                    << QStringList{QStringLiteral("Fertiges Bild in die Zwischenablage kopiert."),
                                           QStringLiteral("Archivspeicherung fehlgeschlagen: ") + kOriginFailed};
}

void ArchiveLinkTest::aClipboardOnlyCaptureIsFiledAside()
{
    QFETCH(QString, application);
    QFETCH(QStringList, quickMessages);
    ArchiveWindow setup;
    // An image is loaded first so that the test can show the capture leaves it in place.
    QVERIFY(setup.fixture.loadImage());
    const QString documentId = setup.fixture.document().state().id;
    QSignalSpy quick(setup.fixture.window.get(), &MainWindow::quickToolMessage);

    QVERIFY(setup.capture(ArchiveWindow::shot(application, QString(), int(CaptureDestination::Clipboard))));
    QVERIFY(setup.idle());
    // One entry in both rows, since the overlong application spoils only the origin record.
    QCOMPARE(setup.entryIds().size(), 1);
    QCOMPARE(setup.fixture.document().state().id, documentId);
    QStringList shown;
    for (const QList<QVariant>& message : quick)
        shown.append(message.first().toString());
    // Compares the whole list, so a message too many fails the test as well as a missing one.
    QCOMPARE(shown, quickMessages);
    QVERIFY(setup.banner()->isHidden());
    // The new entry belongs to the copied capture; the image in the editor has none.
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Nicht im Archiv"));
}

void ArchiveLinkTest::openedAndPastedImages_data()
{
    QTest::addColumn<QString>("source");
    // How many entries the archive holds afterwards. Opening an entry adds none to the one filed
    // beforehand, and a recovery copy is not filed at all.
    QTest::addColumn<int>("entries");
    QTest::newRow("PNG file") << "png" << 1;
    QTest::newRow("pasted image") << "paste" << 1;
    QTest::newRow("entry of the archive") << "entry" << 1;
    QTest::newRow("recovery copy") << "recovery" << 0;
}

void ArchiveLinkTest::openedAndPastedImages()
{
    QFETCH(QString, source);
    QFETCH(int, entries);
    ArchiveWindow setup;
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    // The source doubles as the suffix, so "png" gives opened.png, while a recovery copy is named
    // as a project. The rows for pasting and for an entry do not use this path.
    const QString file = setup.root.base() + QStringLiteral("/opened.")
        + (source == QLatin1StringView("recovery") ? QStringLiteral("orvanthelix") : source);
    QString entryId;
    if (source == QLatin1StringView("png")) {
        QVERIFY(picture.save(file, "PNG"));
        setup.fixture.window->loadImage(file);
    } else if (source == QLatin1StringView("paste")) {
        QGuiApplication::clipboard()->setImage(picture);
        setup.fixture.action(QStringLiteral("Bild aus Zwischenablage öffnen"))->trigger();
    } else if (source == QLatin1StringView("entry")) {
        // Written to disk before it is opened, because the window loads it from its file.
        entryId = setup.archive.addImage(documentOf(picture), 0, QString(), QString());
        QVERIFY(setup.idle());
        setup.fixture.window->loadImage(setup.archive.filePath(entryId));
    } else {
        QVERIFY(writeProject(file, documentOf(picture)));
        // The second argument sets this row apart: the file is loaded as a recovery copy and
        // therefore not filed.
        setup.fixture.window->loadImage(file, true);
    }
    settle();
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(64, 48));
    QVERIFY(setup.idle());
    QCOMPARE(setup.entryIds().size(), entries);
    // The id must be the same one; a count of one alone would not show that the image was linked
    // to its own entry.
    if (!entryId.isEmpty())
        QCOMPARE(setup.entryIds(), QStringList{entryId});
    QCOMPARE(setup.archiveStatus(), entries == 0 ? QStringLiteral("Nicht im Archiv") : QStringLiteral("Im Archiv"));
    // A filed image saves into its entry from now on.
    QCOMPARE(setup.titleIsTheEntry(), entries > 0);
}

void ArchiveLinkTest::onlyTheCurrentRevisionMarksItSaved()
{
    ArchiveWindow setup;
    QVERIFY(!setup.filedCapture().isEmpty());
    // The capture itself already gave a saved signal and a status line. Both are cleared so that
    // the checks below see only the two edits.
    setup.saved.clear();
    setup.fixture.window->statusBar()->clearMessage();

    setup.editTwiceDuringAWrite();
    // Returns at the first answer, while the second edit is still unanswered.
    QVERIFY(setup.saved.wait());
    QCOMPARE(setup.saved.size(), 1);
    const int first = setup.saved.first().at(1).toInt();
    // The older revision is stored, the newer one is still on its way.
    QVERIFY(setup.fixture.window->isWindowModified());
    // The undo stack is marked clean by the same rule as the window, so it too must wait for the
    // newest revision.
    QVERIFY(!setup.fixture.document().undoStack()->isClean());
    QCOMPARE(setup.fixture.status(), QString());
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Wird gespeichert …"));

    QVERIFY(setup.idle());
    QCOMPARE(setup.saved.size(), 2);
    // Only the order of the revisions is compared, since the numbers depend on how often the
    // document has changed before.
    QVERIFY(setup.saved.at(1).at(1).toInt() > first);
    QVERIFY(!setup.fixture.window->isWindowModified());
    QVERIFY(setup.fixture.document().undoStack()->isClean());
    QCOMPARE(setup.fixture.status(), kSaved);
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Im Archiv"));
}

void ArchiveLinkTest::failuresAndTheBanner()
{
    ArchiveWindow setup;
    const QString id = setup.filedCapture(QStringLiteral("Texteditor"));
    QVERIFY(!id.isEmpty());
    // A folder in the sidecar's place: every write stores the entry but fails
    // its origin record.
    const QString sidecar = setup.sidecarOf(id);
    // The real sidecar has to go first, as mkdir cannot put a folder where a file stands.
    QVERIFY(QFile::remove(sidecar));
    QVERIFY(QDir().mkdir(sidecar));

    setup.editTwiceDuringAWrite();
    QVERIFY(setup.failed.wait());
    const int stale = setup.failed.first().at(1).toInt();
    // The failure of an older revision is shown but marks nothing.
    QVERIFY(setup.banner()->isVisible());
    // The banner keeps the revision that failed, here the older of the two.
    QCOMPARE(setup.banner()->property("archiveErrorRevision").toInt(), stale);
    QVERIFY(setup.banner()->text().startsWith(QStringLiteral("Archivspeicherung fehlgeschlagen: ") + kOriginFailed));
    // The newer revision is still being written, so the state of the shown image is open and not
    // failed.
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Wird gespeichert …"));

    QVERIFY(setup.idle());
    QCOMPARE(setup.failed.size(), 2);
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Archivspeicherung fehlgeschlagen"));
    QVERIFY(setup.fixture.window->isWindowModified());
    // The second failure replaces the first in the banner, which now carries the newer revision.
    QCOMPARE(setup.banner()->property("archiveErrorRevision").toInt(), setup.failed.at(1).at(1).toInt());

    // The next edit that is written clears the failure and the banner.
    QVERIFY(QDir().rmdir(sidecar));
    setup.fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(setup.idle());
    QVERIFY(setup.banner()->isHidden());
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Im Archiv"));
    QVERIFY(!setup.fixture.window->isWindowModified());
    // Rectangle, ellipse and the last rectangle make three: each write stores the whole document,
    // so the edits made during the failures are in the file too.
    QCOMPARE(readProject(setup.archive.filePath(id))->annotations.size(), 3);
}

void ArchiveLinkTest::aSaveIntoAnotherEntryTakesLaterEdits()
{
    ArchiveWindow setup;
    // Filed straight into the archive without being shown; the window is linked to the capture
    // that follows.
    const QString other = setup.archive.addImage(plainDocument(QSize(640, 480)), 0, QString(), QString());
    QVERIFY(!setup.filedCapture().isEmpty());

    const QString target = setup.archive.filePath(other);
    // The target is the file of another entry, so saving there moves the link from the captured
    // entry to that one.
    setup.fixture.window->saveProjectTo(target);
    // An edit while the save runs reaches the entry the save went into.
    setup.fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(setup.idle());
    // The annotation was added after the save was started. Finding it in the target shows that the
    // link moved in time for it.
    QCOMPARE(readProject(target)->annotations.size(), 1);
    QVERIFY(setup.titleIsTheEntry());
    QVERIFY(!setup.fixture.window->isWindowModified());
    QCOMPARE(setup.fixture.status(), kSaved);
}

void ArchiveLinkTest::theBannerNamesTheWayOut_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("advice");
    // With automatic archiving the action for filing by hand is no way out, so only saving as a
    // project is named.
    QTest::newRow("filed by hand") << false
                                   << QStringLiteral("Über ‚Im Archiv speichern‘ erneut versuchen oder das Bild über "
                                                     "‚Projekt speichern unter‘ sichern.");
    QTest::newRow("filed automatically")
        << true << QStringLiteral("Bitte das Bild bei Bedarf über ‚Projekt speichern unter‘ sichern.");
}

void ArchiveLinkTest::theBannerNamesTheWayOut()
{
    QFETCH(bool, automatic);
    QFETCH(QString, advice);
    ArchiveWindow setup(automatic);
    // The overlong application makes the origin record fail, so both rows reach the banner through
    // the archive's own answer.
    QVERIFY(setup.capture(ArchiveWindow::shot(kOverlongApplication)));
    if (!automatic)
        setup.fileByHand()->trigger();
    QVERIFY(setup.idle());

    QCOMPARE(setup.failed.size(), 1);
    // The banner puts the advice on a second line; the status line further down carries only the
    // first.
    QCOMPARE(setup.banner()->text(), QStringLiteral("Archivspeicherung fehlgeschlagen: ") + kOriginFailed
            + QLatin1Char('\n') + advice);
    QCOMPARE(setup.banner()->property("errorSource").toString(), QStringLiteral("archive"));
    QCOMPARE(setup.fixture.status(), QStringLiteral("Archivspeicherung fehlgeschlagen: ") + kOriginFailed);
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Archivspeicherung fehlgeschlagen"));
    // The image file was stored, yet the failed origin record is enough to keep the image
    // modified.
    QVERIFY(setup.fixture.window->isWindowModified());
    // Filing by hand is offered again for the failed write.
    QCOMPARE(setup.fileByHand()->isEnabled(), !automatic);
}

void ArchiveLinkTest::anEntryRemovedElsewhereUnlinksTheImage()
{
    ArchiveWindow setup;
    const QString id = setup.filedCapture();
    QVERIFY(!id.isEmpty());
    QVERIFY(!setup.fixture.window->isWindowModified());

    // Removed behind the window's back. The checks follow without running the event loop, so the
    // window has to react while remove is still at work.
    QVERIFY(setup.archive.remove(id));
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Nicht im Archiv"));
    QVERIFY(!setup.titleIsTheEntry());
    // Its file is gone: the image is unsaved again.
    QVERIFY(setup.fixture.window->isWindowModified());
    // Only the link is lost; the picture stays in the editor and can be saved elsewhere.
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(640, 480));
}

void ArchiveLinkTest::discardingAnImageThatIsNoEntry_data()
{
    QTest::addColumn<bool>("withArchive");
    QTest::newRow("without an archive") << false;
    QTest::newRow("archive, not filed") << true;
}

void ArchiveLinkTest::discardingAnImageThatIsNoEntry()
{
    QFETCH(bool, withArchive);
    ArchiveRoot root;
    // Off, so that the loaded image is not filed in the row that has an archive.
    QSettings().setValue(QStringLiteral("preferences/autoArchiveImages"), false);
    // Questions are switched on, so the empty list of questions below shows that none was needed
    // and not that asking was disabled.
    QSettings().setValue(QStringLiteral("preferences/confirmArchiveDelete"), true);
    // Declared before the window, which keeps a pointer to it, and so destroyed after it.
    std::optional<CaptureArchive> archive;
    if (withArchive)
        archive.emplace(root.root());
    WindowFixture fixture(nullptr, QString(), archive ? &*archive : nullptr);
    QVERIFY(fixture.loadImage());
    // The names are compared again after the discard to show that it removed no file and created
    // none.
    const QStringList before = folderNames(root.base());

    fixture.window->findChild<QAction*>(QStringLiteral("removeCurrentImageAction"))->trigger();
    QCOMPARE(fixture.status(), QStringLiteral("Bild verworfen. Gespeicherte Dateien bleiben erhalten."));
    QVERIFY(fixture.document().state().baseImage.isNull());
    // Nothing to delete, so nothing to confirm.
    QCOMPARE(fixture.prompts->questions, QStringList());
    QCOMPARE(folderNames(root.base()), before);
    QVERIFY(!fixture.window->isBusy());
    QVERIFY(!fixture.window->isWindowModified());
}

void ArchiveLinkTest::discardingAnArchivedCapture_data()
{
    QTest::addColumn<bool>("confirm");
    // NoButton only fills the column in the first row, where no question is asked.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("without a question") << false << QMessageBox::NoButton << true;
    QTest::newRow("confirmed") << true << QMessageBox::Yes << true;
    QTest::newRow("declined") << true << QMessageBox::No << false;
}

void ArchiveLinkTest::discardingAnArchivedCapture()
{
    QFETCH(bool, confirm);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);
    QSettings().setValue(QStringLiteral("preferences/confirmArchiveDelete"), confirm);
    ArchiveWindow setup;
    const QString file = setup.archive.filePath(setup.filedCapture());
    QVERIFY(!file.isEmpty());
    // The file is listed twice so that the delete has to take out both mentions and leave the
    // other path alone.
    QSettings().setValue(QStringLiteral("recentFiles"), QStringList{file, QStringLiteral("/elsewhere.png"), file});

    // The archive is writing the latest edit when the discard is asked for.
    setup.fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(setup.archive.isBusy());
    // The answer is laid ready before the trigger, since the question is put while trigger is
    // still running.
    if (confirm)
        setup.fixture.prompts->answers = {answer};
    setup.discard()->trigger();
    QCOMPARE(setup.fixture.prompts->questions, confirm ? QStringList{"Archivdatei löschen"} : QStringList());
    // A refusal leaves everything as it was: the window is free at once, the running write ends
    // normally and the edit is kept.
    if (!deleted) {
        QVERIFY(!setup.fixture.window->isBusy());
        QVERIFY(setup.idle());
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(setup.fixture.document().state().annotations.size(), 1);
        return;
    }
    // The delete has been accepted but waits for the write, so for now the window is locked and
    // the file still exists.
    QCOMPARE(setup.fixture.status(), QStringLiteral("Die laufende Archivspeicherung wird vor dem Löschen abgeschlossen …"));
    QVERIFY(setup.fixture.window->isBusy());
    QVERIFY(QFileInfo::exists(file));

    // Going idle covers both steps, the end of the write and the delete that waited for it.
    QVERIFY(setup.idle());
    QCOMPARE(setup.fixture.status(), QStringLiteral("Aufnahme aus dem Archiv gelöscht. Editor geleert."));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(setup.entryIds(), QStringList());
    QVERIFY(setup.fixture.document().state().baseImage.isNull());
    QCOMPARE(QSettings().value(QStringLiteral("recentFiles")).toStringList(), QStringList{"/elsewhere.png"});
    QVERIFY(!setup.fixture.window->isBusy());
    QVERIFY(!setup.fixture.window->isWindowModified());
    // An empty editor has its plain title back; "[*]" is Qt's place for the modified mark.
    QCOMPARE(setup.fixture.window->windowTitle(), QStringLiteral("Unbenannt[*] – Orvanthelix"));
}

void ArchiveLinkTest::anEditWhileTheDeleteWaitsDeletesNothing()
{
    ArchiveWindow setup;
    const QString file = setup.archive.filePath(setup.filedCapture());
    QVERIFY(!file.isEmpty());

    // This edit keeps the archive busy, so the discard has to wait and leaves a gap in which the
    // image can change.
    setup.fixture.add(areaOf(AnnotationRectangle));
    setup.discard()->trigger();
    QVERIFY(setup.fixture.window->isBusy());
    // The window is locked, but the document can still change underneath.
    setup.fixture.add(areaOf(AnnotationEllipse));
    QVERIFY(setup.idle());
    // When the write ends the document has moved on from the state the user wanted to discard, so
    // the delete is dropped and the window freed.
    QCOMPARE(setup.fixture.status(), QStringLiteral("Das aktuelle Bild hat sich geändert. Es wurde nichts gelöscht."));
    QVERIFY(QFileInfo::exists(file));
    // Rectangle and ellipse are both still there, and the second one is written to the same entry.
    QCOMPARE(setup.fixture.document().state().annotations.size(), 2);
    QVERIFY(!setup.fixture.window->isBusy());
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Im Archiv"));
}

void ArchiveLinkTest::aRefusedRemovalKeepsTheImage()
{
    ArchiveWindow setup;
    const QString id = setup.filedCapture(QStringLiteral("Texteditor"));
    QVERIFY(!id.isEmpty());
    const QString sidecar = setup.sidecarOf(id);
    QVERIFY(QFile::remove(sidecar));
    // A link now stands where the sidecar was, and its target is never created here. The archive
    // refuses to delete such metadata and so keeps the whole entry.
    QVERIFY(QFile::link(setup.root.base() + QStringLiteral("/elsewhere.json"), sidecar));

    setup.discard()->trigger();
    // No write is running, so the refusal comes within the trigger and needs no waiting.
    QCOMPARE(setup.banner()->text(),
        QStringLiteral("Aufnahme konnte nicht gelöscht werden: Die Archivmetadaten sind nicht sicher löschbar.\nDas "
                       "Bild bleibt im Editor."));
    // A failed delete has a source of its own, apart from the "archive" of a failed write.
    QCOMPARE(setup.banner()->property("errorSource").toString(), QStringLiteral("delete"));
    QVERIFY(QFileInfo::exists(setup.archive.filePath(id)));
    QCOMPARE(setup.fixture.document().state().baseImage.size(), QSize(640, 480));
    // The refusal does not touch the link: the image still belongs to its entry, whose file is
    // still there.
    QCOMPARE(setup.archiveStatus(), QStringLiteral("Im Archiv"));
    QVERIFY(!setup.fixture.window->isBusy());
}

ORVANTHELIX_TEST_MAIN(ArchiveLinkTest)
#include "tst_archive_link.moc"
