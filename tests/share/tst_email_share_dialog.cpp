/*
 * Drives the e-mail share dialog through its buttons and checks what reaches a fake composer, a
 * recorded URL handler or a scripted save prompt. Composing runs in stages: the name is checked,
 * the image is exported by a job, the result is staged as an attachment copy, and the composer is
 * asked and answers later. Tests wait with QTRY macros where a stage is asynchronous and check at
 * once where the dialog must react within the call. The dialog uses the default attachment folder,
 * which the tests share, so it is emptied around each of them.
 */
#include "share/EmailAttachmentSavePrompt.h"
#include "share/EmailAttachmentStore.h"
#include "share/EmailShareDialog.h"
#include "share/ExportedFileCopy.h"
#include "share/ShareExportJob.h"

#include "FakeEmailComposer.h"
#include "ShareFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace orvanthelix;
using test::FakeEmailComposer;

namespace {

// Records the mailto and file addresses the dialog opens.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Handlers are registered per scheme for the whole process and called by slot name, so openUrl
    // must stay a slot with this signature. While the recorder lives, no real mail program or file
    // manager starts.
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }
    // Withdraws the registrations so that they do not outlast this object.
    ~UrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // In order of opening; tests index into it.
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

// Answers a file prompt without showing one. The list is borrowed, not owned, and must outlive the
// prompt.
class ScriptedSavePrompt final : public EmailAttachmentSavePrompt {
public:
    explicit ScriptedSavePrompt(QString answer, QStringList* asked)
        : m_answer(std::move(answer))
        , m_asked(asked)
    {
    }
    // Records the file name without its folder, because the proposed folder can differ between
    // machines. An empty answer stands for a user who cancels.
    QString chooseTarget(QWidget*, const QString& caption, const QString& proposedPath, const QString& filter) override
    {
        m_asked->append(caption + QLatin1Char('|') + QFileInfo(proposedPath).fileName() + QLatin1Char('|') + filter);
        return m_answer;
    }

private:
    QString m_answer;
    QStringList* m_asked;
};

// One dialog for the test image with its parts at hand.
struct EmailShare {
    // The initialisers of job and exports use the members before them, so the declaration order
    // below matters. The job is a child of the dialog and is deleted with it.
    explicit EmailShare(EmailComposer* composer)
        : dialog(test::imageShareContent(), nullptr, composer)
        , job(dialog.findChild<ShareExportJob*>())
        , exports(job, &ShareExportJob::completed)
    {
    }

    // Finds widgets by object name; a renamed widget gives a null pointer, which callers use
    // unchecked.
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(QLatin1String(name)); }
    QLineEdit* fileName() { return dialog.findChild<QLineEdit*>(QStringLiteral("emailFileName")); }
    QString status() { return dialog.findChild<QLabel*>(QStringLiteral("emailStatus"))->text(); }
    // The field shows native separators; converting them back lets the path be compared with the
    // ones Qt returns.
    QString stagedPath()
    {
        return QDir::fromNativeSeparators(dialog.findChild<QLineEdit*>(QStringLiteral("emailAttachmentPath"))->text());
    }
    // Takes the enabled compose button as the sign that no export, staging, handover or save is
    // under way.
    bool idle() { return button("emailCompose")->isEnabled(); }

    EmailShareDialog dialog;
    ShareExportJob* job;
    QSignalSpy exports;
};

const QString kHandedOver = QStringLiteral(
    "E-Mail-Entwurf angefordert. Bitte den Anhang im E-Mail-Programm prüfen. Die lokale Anhangkopie bleibt nach dem "
    "Schließen erhalten und wird frühestens nach sieben Tagen bei weiterer Nutzung bereinigt.");
const QString kCancelled = QStringLiteral("E-Mail-Übergabe abgebrochen.");

} // namespace

class TestEmailShareDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void composerAnswers_data();
    void composerAnswers();
    void sameNameReusesTheStagedCopy();
    void composerRefuses();
    void fileNames_data();
    void fileNames();
    void fileSizeText_data();
    void fileSizeText();
    void openDraftStagesAndOpensMailto();
    void dragCarriesTheStagedFile();
    void closingWhileStagingDropsTheResult();
    void closingWhileHandingOver();
    void closingWhileExporting();
    void saveFile();
    void saveCancelledMidCopyLeavesNoTarget();
};

void TestEmailShareDialog::init()
{
    // Removing a folder that does not exist counts as success, so this also holds on the first
    // run. Leftovers would upset the folder count in sameNameReusesTheStagedCopy().
    QVERIFY(QDir(emailAttachmentsDirectory()).removeRecursively());
}

// QtTest calls this after a failed test too, so an aborted one leaves no copies behind.
void TestEmailShareDialog::cleanup()
{
    QDir(emailAttachmentsDirectory()).removeRecursively();
}

void TestEmailShareDialog::composerAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The composer's status is 0 for handed over, 1 for cancelled and 2 for failed. A failure
    // shows the composer's own message, or general advice when that is empty.
    QTest::addRow("handed over") << 0 << QString() << kHandedOver;
    QTest::addRow("cancelled") << 1 << QString() << kCancelled;
    QTest::addRow("failed with a message") << 2 << QStringLiteral("Kein E-Mail-Programm.")
                                           << QStringLiteral("Kein E-Mail-Programm.");
    QTest::addRow("failed without one")
        << 2 << QString() << QStringLiteral("Bitte die Datei speichern und im E-Mail-Programm oder Webmail selbst anhängen.");
}

void TestEmailShareDialog::composerAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    FakeEmailComposer composer;
    EmailShare share(&composer);
    // The blanks around the name must be trimmed by the click itself, which is why the field is
    // checked without waiting.
    share.fileName()->setText(QStringLiteral("  Bild.png "));
    share.button("emailCompose")->click();
    QCOMPARE(share.fileName()->text(), QStringLiteral("Bild.png"));
    QTRY_COMPARE(composer.attachments.size(), 1);
    // Having passed on the attachment, the dialog stays busy until the composer answers, and the
    // close button acts as a cancel button meanwhile.
    QVERIFY(!share.idle());
    QCOMPARE(share.button("emailClose")->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(composer.subjects, QStringList{QStringLiteral("Aufnahme aus Orvanthelix")});

    const QString staged = composer.attachments.first();
    QCOMPARE(QFileInfo(staged).fileName(), QStringLiteral("Bild.png"));
    // The copy lies in its own folder one level below the store, so the parent of that folder must
    // be the store.
    QCOMPARE(QDir::cleanPath(QFileInfo(staged).dir().absolutePath() + QStringLiteral("/..")),
        QDir::cleanPath(emailAttachmentsDirectory()));
    QCOMPARE(share.stagedPath(), staged);
    QVERIFY(share.dialog.findChild<QLineEdit*>(QStringLiteral("emailAttachmentPath"))->isVisibleTo(&share.dialog));
    // The drag button carries the file's URL as a property, kept in step with the path field.
    QCOMPARE(share.button("emailDragAttachment")->property("attachmentUrl").toUrl(), QUrl::fromLocalFile(staged));

    // The answer takes effect within this call, so the checks that follow need no waiting.
    composer.answer(status, message);
    QVERIFY(share.idle());
    QCOMPARE(share.status(), shown);
    QCOMPARE(share.button("emailClose")->text(), QStringLiteral("Schließen"));
    QVERIFY(share.dialog.findChild<QLabel*>(QStringLiteral("emailFileSize"))->text().startsWith(QStringLiteral("Dateigröße: ")));
}

void TestEmailShareDialog::sameNameReusesTheStagedCopy()
{
    FakeEmailComposer composer;
    EmailShare share(&composer);
    share.fileName()->setText(QStringLiteral("Bild.png"));
    share.button("emailCompose")->click();
    QTRY_COMPARE(composer.attachments.size(), 1);
    composer.answer(0);

    share.button("emailCompose")->click();
    QTRY_COMPARE(composer.attachments.size(), 2);
    composer.answer(0);
    // An equal path means that no second copy was made for the same name.
    QCOMPARE(composer.attachments.at(1), composer.attachments.at(0));

    // A changed copy is staged again, and so is a new name.
    QFile staged(composer.attachments.first());
    // One extra byte makes the copy differ from what was staged. The dialog has to notice this
    // before reuse and hand over a fresh copy under a new path.
    QVERIFY(staged.open(QIODevice::Append));
    staged.write("x");
    staged.close();
    share.button("emailCompose")->click();
    QTRY_COMPARE(composer.attachments.size(), 3);
    composer.answer(0);
    QVERIFY(composer.attachments.at(2) != composer.attachments.at(0));

    share.fileName()->setText(QStringLiteral("Anders.png"));
    share.button("emailCompose")->click();
    QTRY_COMPARE(composer.attachments.size(), 4);
    composer.answer(0);
    QCOMPARE(QFileInfo(composer.attachments.at(3)).fileName(), QStringLiteral("Anders.png"));
    QCOMPARE(share.exports.size(), 1); // one export for the whole dialog
    // The three folders are the copy altered here, its replacement and the one for the new name.
    // The reused second handover adds none.
    QCOMPARE(QDir(emailAttachmentsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

void TestEmailShareDialog::composerRefuses()
{
    FakeEmailComposer composer;
    // The fake turns the request down at once, as if another handover were running; the dialog
    // must become usable again instead of waiting for an answer.
    composer.accepting = false;
    EmailShare share(&composer);
    share.button("emailCompose")->click();
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), QStringLiteral("Es läuft bereits eine E-Mail-Übergabe. Bitte später erneut versuchen."));
}

void TestEmailShareDialog::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // The extension check ignores case, and the name keeps the user's spelling up to the
    // attachment.
    QTest::addRow("capital extension") << QStringLiteral("Bild.PNG") << true;
    QTest::addRow("extension alone") << QStringLiteral(".png") << false;
    QTest::addRow("slash") << QStringLiteral("a/b.png") << false;
    QTest::addRow("colon") << QStringLiteral("a:b.png") << false;
    QTest::addRow("tab") << QStringLiteral("a\tb.png") << false;
    QTest::addRow("other extension") << QStringLiteral("Bild.mp4") << false;
}

void TestEmailShareDialog::fileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    FakeEmailComposer composer;
    EmailShare share(&composer);
    share.fileName()->setText(name);
    share.button("emailCompose")->click();
    if (!accepted) {
        // A bad name is refused within the click, before any export starts, so there is nothing to
        // wait for.
        QVERIFY(share.idle());
        QCOMPARE(share.status(), QStringLiteral("Bitte einen Dateinamen ohne Pfad mit der Endung .png eingeben."));
        QVERIFY(!share.job->isRunning());
        return;
    }
    QTRY_COMPARE(composer.attachments.size(), 1);
    QCOMPARE(QFileInfo(composer.attachments.first()).fileName(), name);
}

void TestEmailShareDialog::fileSizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const QString advice = QStringLiteral(
        " – Für große Dateien empfehlen wir einen Cloud-Link. Das Anhanglimit hängt vom E-Mail-Anbieter ab.");
    // The advice depends on the exact byte count, not on the rounded text: 20 * 1024 * 1024 =
    // 20971520 gets it, while one byte less also reads 20,00 MiB but does not. 1536 / 1024 gives
    // 1,50 KiB.
    QTest::addRow("one byte below 20 MiB") << qint64(20971519) << QStringLiteral("Dateigröße: 20,00 MiB");
    QTest::addRow("20 MiB") << qint64(20971520) << QStringLiteral("Dateigröße: 20,00 MiB") + advice;
    QTest::addRow("small") << qint64(1536) << QStringLiteral("Dateigröße: 1,50 KiB");
}

void TestEmailShareDialog::fileSizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(EmailShareDialog::fileSizeText(bytes), text);
}

void TestEmailShareDialog::openDraftStagesAndOpensMailto()
{
    UrlRecorder urls;
    FakeEmailComposer composer;
    EmailShare share(&composer);
    share.button("emailOpenDraft")->click();
    QTRY_VERIFY(share.idle());
    // Opening a draft bypasses the composer even when one is present.
    QVERIFY(composer.attachments.isEmpty());
    QCOMPARE(urls.opened.size(), 1);
    // The address holds a subject and an empty body but no attachment, which is why the status
    // text asks the user to add the file by hand. Spaces must be encoded as %20.
    QCOMPARE(urls.opened.first().toEncoded(), QByteArray("mailto:?subject=Aufnahme%20aus%20Orvanthelix&body="));
    QVERIFY(QFileInfo(share.stagedPath()).isFile());
    QCOMPARE(share.status(),
        QStringLiteral("E-Mail-Entwurf angefordert. Ziehe die vorbereitete Datei in die Nachricht oder füge sie über "
                       "die Büroklammer hinzu. Der Anhang wird nicht automatisch übernommen."));

    share.button("emailOpenFolder")->click();
    QCOMPARE(urls.opened.size(), 2);
    // Opens the folder around the copy, not the copy itself.
    QCOMPARE(urls.opened.at(1), QUrl::fromLocalFile(QFileInfo(share.stagedPath()).absolutePath()));
}

void TestEmailShareDialog::dragCarriesTheStagedFile()
{
    UrlRecorder urls;
    // Without a composer the draft route must still work and stage a file that can be dragged.
    EmailShare share(nullptr);
    share.dialog.show();
    share.button("emailOpenDraft")->click();
    QTRY_VERIFY(share.idle());
    QPushButton* drag = share.button("emailDragAttachment");
    QVERIFY(drag->isVisible());

    // A move event names no button that caused it, but lists the ones held down; press and release
    // name the left button.
    const auto send = [drag](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, drag->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, Qt::NoModifier);
        QApplication::sendEvent(drag, &event);
    };
    // Where the platform runs a drag loop, end it; the finished drag object
    // waits for its deferred deletion either way.
    const auto endDragLoop = [&] { QTimer::singleShot(0, &share.dialog, [] { QDrag::cancel(); }); };
    const QPoint start(5, 5);
    const int distance = QApplication::startDragDistance();

    // One pixel short of the start distance is still a click: with a distance of 10 the pointer
    // moves by 9 and no drag object may appear.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(distance - 1, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(distance - 1, 0), Qt::NoButton);
    QVERIFY(share.dialog.findChild<QDrag*>() == nullptr);

    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Has to be queued before the move, because the move may block in the platform's drag loop;
    // the timer then fires inside that loop.
    endDragLoop();
    // The distance is split over both axes, for example 5 + 5 for 10 or 5 + 6 for 11. Neither axis
    // reaches it alone, so this passes only if the dialog adds them up and starts at equality.
    send(QEvent::MouseMove, start + QPoint(distance / 2, distance - distance / 2), Qt::LeftButton);
    const QList<QDrag*> drags = share.dialog.findChildren<QDrag*>();
    QCOMPARE(drags.size(), 1);
    QCOMPARE(drags.first()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(share.stagedPath())});
    QCOMPARE(drags.first()->supportedActions(), Qt::CopyAction);
    QTRY_VERIFY(share.dialog.findChild<QDrag*>() == nullptr);
}

void TestEmailShareDialog::closingWhileStagingDropsTheResult()
{
    FakeEmailComposer composer;
    EmailShare share(&composer);
    // Right after the export the dialog is staging on the pool.
    QObject::connect(share.job, &ShareExportJob::completed, &share.dialog, [&] {
        // The export is finished here but the dialog must still count as busy, so reject() cancels
        // the staging.
        QVERIFY(!share.idle());
        share.dialog.reject();
    });
    share.button("emailCompose")->click();
    QTRY_COMPARE(share.exports.size(), 1);
    QVERIFY(share.idle());
    QCOMPARE(share.status(), kCancelled);
    // Gives a late staging result time to arrive; it must then change neither the status nor the
    // path, and must not reach the composer.
    QTest::qWait(200);
    QVERIFY(composer.attachments.isEmpty());
    QCOMPARE(share.status(), kCancelled);
    QVERIFY(share.stagedPath().isEmpty());
}

void TestEmailShareDialog::closingWhileHandingOver()
{
    FakeEmailComposer composer;
    EmailShare share(&composer);
    share.dialog.show();
    share.button("emailCompose")->click();
    QTRY_COMPARE(composer.attachments.size(), 1);
    // The first click cancels the handover and leaves the dialog open; with nothing running any
    // more, the second click closes it.
    share.button("emailClose")->click();
    QCOMPARE(composer.cancels, 1);
    QVERIFY(share.idle());
    QCOMPARE(share.status(), kCancelled);
    QVERIFY(share.dialog.isVisible());
    share.button("emailClose")->click();
    QVERIFY(!share.dialog.isVisible());
}

void TestEmailShareDialog::closingWhileExporting()
{
    FakeEmailComposer composer;
    EmailShare share(&composer);
    share.dialog.show();
    share.button("emailCompose")->click();
    QVERIFY(share.job->isRunning());
    // Rejecting during an export cancels the job instead of hiding the dialog. The job winds down
    // on its own time, so unlike in the handover case the idle state has to be awaited.
    share.dialog.reject();
    QVERIFY(share.dialog.isVisible());
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), QStringLiteral("Vorbereitung abgebrochen."));
    QTest::qWait(100);
    QVERIFY(composer.attachments.isEmpty());
}

void TestEmailShareDialog::saveFile()
{
    QTemporaryDir target;
    // Declared before the dialog, and so destroyed after it, because the prompt the dialog owns
    // writes into this list.
    QStringList asked;
    EmailShare share(nullptr);
    // First round: the empty answer cancels the save, and the dialog must be idle again without an
    // error.
    share.dialog.setSavePrompt(std::make_unique<ScriptedSavePrompt>(QString(), &asked));
    share.fileName()->setText(QStringLiteral("Bild.png"));
    share.button("emailSaveFile")->click();
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), QStringLiteral("Anhang speichern|Bild.png|PNG-Bild (*.png)"));
    QVERIFY(share.idle());

    const QString path = target.filePath(QStringLiteral("Gespeichert.png"));
    // Second round: a new prompt replaces the first and returns a real target.
    share.dialog.setSavePrompt(std::make_unique<ScriptedSavePrompt>(path, &asked));
    share.button("emailSaveFile")->click();
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(),
        QStringLiteral("Datei gespeichert: %1\nBitte im E-Mail-Programm oder Webmail als Anhang hinzufügen.")
            .arg(QDir::toNativeSeparators(path)));
    QImage saved(path);
    // Decoding the saved file proves that it is a complete image of the expected size and not just
    // an existing file.
    QCOMPARE(saved.size(), QSize(96, 64));
    // The second save takes the export left from the cancelled one.
    QCOMPARE(share.exports.size(), 1);
}

void TestEmailShareDialog::saveCancelledMidCopyLeavesNoTarget()
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("attachment.mp4"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three full chunks, so a cancel after the first leaves work undone.
    QVERIFY(file.write(QByteArray(3 * kExportedFileCopyChunkBytes, 'v')) == 3 * kExportedFileCopyChunkBytes);
    file.close();

    const QString target = folder.filePath(QStringLiteral("Ziel.mp4"));
    std::atomic<bool> cancel{false};
    int chunks = 0;
    // The progress callback sets the flag during the first chunk, and the copy must see it before
    // the second. The result is a message; an empty string means success.
    QCOMPARE(copyExportedFile(source, target, cancel,
                 [&](qint64) {
                     if (++chunks == 1)
                         cancel.store(true);
                 }),
        QStringLiteral("Vorbereitung abgebrochen."));
    QCOMPARE(chunks, 1);
    QVERIFY(!QFileInfo::exists(target));
    // Hidden files are listed too, so a leftover partial file under another name would be found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("attachment.mp4")});

    cancel.store(false);
    // The same flag, once reset, allows a full copy, and the progress callback can be left out.
    QVERIFY(copyExportedFile(source, target, cancel).isEmpty());
    QCOMPARE(QFileInfo(target).size(), 3 * kExportedFileCopyChunkBytes);
    QCOMPARE(copyExportedFile(folder.filePath(QStringLiteral("missing")), target, cancel),
        QStringLiteral("Die Datei konnte nicht gespeichert werden."));
}

// UrlRecorder and the test class both carry Q_OBJECT in this source file, so the moc output has to
// be included below.
ORVANTHELIX_TEST_MAIN(TestEmailShareDialog)
#include "tst_email_share_dialog.moc"
