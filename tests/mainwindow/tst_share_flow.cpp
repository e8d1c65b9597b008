// Sharing the finished image or the video's edit: the flow's refusals, what
// each dialog is given and what a delivered link or a failed quick share
// leaves behind; in the window, the menu entries, the one dialog at a time
// and the dialog's end.

#include "support/TestMain.h"

#include "../share/FakeCredentialStore.h"
#include "../share/FakeEmailComposer.h"
#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/ShareFlow.h"
#include "share/CloudShareDialog.h"
#include "share/EmailShareDialog.h"
#include "share/GmailShareDialog.h"
#include "support/FixtureVideo.h"
#include "video/editor/VideoEditor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The flow over a scripted window with an image.
struct FlowFixture {
    // The clipboard and the flow are built from the host, the window and the document, so those
    // members are declared before them; reordering the fields would hand over objects not yet
    // constructed. Without an image the document stays as constructed, which the "no image"
    // refusal relies on.
    explicit FlowFixture(bool withImage = true)
        : clipboard(host, document, nullptr, &automatic, nullptr)
        , flow(host, window, document, clipboard, nullptr)
    {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::white);
        if (withImage)
            document.setImage(image);
        automatic.setChecked(true);
    }
    // Looks the timer up by its object name; a renamed timer gives null here.
    QTimer* clipboardTimer() const { return clipboard.findChild<QTimer*>(QStringLiteral("automaticClipboardTimer")); }

    FlowHost host;
    QWidget window;
    Document document;
    QCheckBox automatic;
    AutomaticClipboard clipboard;
    ShareFlow flow;
};

void deleteClosedDialogs()
{
    // A dialog with WA_DeleteOnClose is not gone when close() returns, its deletion is posted.
    // Sending the deferred deletions here carries them out at once, without a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The content the flow handed to the dialog it opened.
const ShareContent* sharedContent(const QDialog* dialog)
{
    // qobject_cast of null gives null, so a flow without a dialog falls through to the null at the
    // end. The pointer leads into the dialog and must not be used after it is deleted.
    if (auto* cloud = qobject_cast<const CloudShareDialog*>(dialog))
        return &cloud->content();
    if (auto* email = qobject_cast<const EmailShareDialog*>(dialog))
        return &email->content();
    if (auto* gmail = qobject_cast<const GmailShareDialog*>(dialog))
        return &gmail->content();
    return nullptr;
}

QMediaPlayer::PlaybackState playback(const VideoEditor& editor)
{
    // first() needs a non-empty list, so the editor must already have created its player.
    return editor.findChildren<QMediaPlayer*>().first()->playbackState();
}

QList<QAction*> shareEntries(const WindowFixture& fixture)
{
    return fixture.window->findChild<QMenu*>(QStringLiteral("shareMenu"))->actions();
}

} // namespace

// The first tests drive ShareFlow alone through FlowFixture, whose host records statuses,
// refreshes and cancels; the later ones go through a whole MainWindow in WindowFixture. The video
// is made once and shared by the rows that need it, while settings and clipboard are reset before
// each row.
class ShareFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void aVideoIsSharedAsItsEdit_data();
    void aVideoIsSharedAsItsEdit();
    void deliveredLink_data();
    void deliveredLink();
    void failedQuickShareIsReported();

    void menuOpensItsDialog_data();
    void menuOpensItsDialog();
    void oneDialogAtATime();
    void quitWaitsForTheDialog();
    void windowDestroyedWithOpenDialog();

private:
    QTemporaryDir m_folder;
    QString m_video;
};

void ShareFlowTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The video lies in the temporary folder and lasts as long as the test object, so tests may
    // open it but not change it.
    m_video = makeFixtureVideo(m_folder.filePath(QStringLiteral("fixture.mp4")));
    QVERIFY(!m_video.isEmpty());
}

void ShareFlowTest::init()
{
    clearSettings();
    // An empty clipboard at the start means that text found later was put there by the row itself.
    QGuiApplication::clipboard()->clear();
}

void ShareFlowTest::cleanup()
{
    // Runs after a failed row too, so a dialog left waiting for its deletion does not reach into
    // the next row.
    deleteClosedDialogs();
}

void ShareFlowTest::refusals_data()
{
    QTest::addColumn<QString>("state");
    // The state is both the row's name and its value; the test compares the text, so a renamed row
    // must be renamed there as well.
    for (const char* state :
        {"busy", "archive view", "video mode without editor", "editor without video", "no image", "pending edit refused"})
        QTest::addRow("%s", state) << QString::fromLatin1(state);
}

void ShareFlowTest::refusals()
{
    QFETCH(QString, state);
    FlowFixture f(state != QLatin1String("no image"));
    f.host.busy = state == QLatin1String("busy");
    f.host.archiveViewActive = state == QLatin1String("archive view");
    // The image stays on the image page; the video page has nothing to share.
    VideoEditor editor;
    // Both video states switch the host to the video page, but "video mode without editor" sets no
    // editor, while "editor without video" gives it one that has opened nothing.
    f.host.videoMode = state.startsWith(QLatin1String("video mode")) || state.startsWith(QLatin1String("editor"));
    if (state == QLatin1String("editor without video"))
        f.host.videoEditor = &editor;
    f.host.commitSucceeds = state != QLatin1String("pending edit refused");

    f.flow.share(ShareMethod::CloudSettings);
    // Besides the flow's own answer, the window's children are searched, so a dialog that was
    // created but never shown would be noticed as well.
    QVERIFY(!f.flow.isDialogOpen());
    QVERIFY(f.window.findChildren<QDialog*>().isEmpty());
    QCOMPARE(f.host.refreshes, 0);
}

void ShareFlowTest::aVideoIsSharedAsItsEdit_data()
{
    QTest::addColumn<int>("method");
    // The method travels as an int and is cast back in the test, so the enum need not be known to
    // Qt's meta-type system.
    QTest::addRow("cloud link") << int(ShareMethod::CloudLink);
    QTest::addRow("cloud settings") << int(ShareMethod::CloudSettings);
    QTest::addRow("e-mail") << int(ShareMethod::EmailAttachment);
    QTest::addRow("gmail") << int(ShareMethod::GmailDraft);
}

void ShareFlowTest::aVideoIsSharedAsItsEdit()
{
    QFETCH(int, method);
    FlowFixture f; // with an image, which the video page does not share
    VideoEditor editor;
    editor.setEmbedded(true);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_video));
    // wait() counts signals that arrive while it waits. It therefore relies on videoOpened coming
    // from the event loop after openVideo() returned; one emitted inside that call would not end
    // the wait.
    QVERIFY(opened.wait(20000));
    VideoTimeline& timeline = editor.timeline();
    // One split at 1000 ms turns the clip into the two segments expected below.
    QVERIFY(timeline.splitAt(1000));
    VideoOverlay box;
    box.annotation.id = QStringLiteral("box");
    box.annotation.kind = AnnotationRectangle;
    box.annotation.bounds = QRectF(20, 20, 60, 40);
    // The box runs from 0 to 2000 ms and so spans the split at 1000 ms; the content must still
    // carry it as one overlay.
    box.inMs = 0;
    box.outMs = 2000;
    QVERIFY(timeline.setOverlays({box}));
    // Changes a copy and hands it back, so that settings other than the background keep their
    // values.
    VideoPresentation presentation = timeline.presentation();
    presentation.background.enabled = true;
    presentation.background.padding = 24;
    QVERIFY(timeline.setPresentation(presentation));
    // The player has to be really playing before the share. Otherwise the last check, that it is
    // no longer playing, would pass without the flow having paused anything.
    editor.togglePlayback();
    QTRY_COMPARE_WITH_TIMEOUT(playback(editor), QMediaPlayer::PlayingState, 20000);
    f.host.videoMode = true;
    f.host.videoEditor = &editor;

    f.flow.share(ShareMethod(method));
    const ShareContent* content = sharedContent(f.flow.dialog());
    QVERIFY(content);
    // Segments and tracks are compared with what the editor itself would export, so sharing and
    // exporting cannot drift apart unnoticed.
    const VideoExportSource source = editor.exportSource();
    QCOMPARE(content->videoPath, m_video);
    QCOMPARE(content->media.size, editor.mediaInfo().size);
    QCOMPARE(content->media.durationMs, editor.mediaInfo().durationMs);
    QCOMPARE(content->segments.size(), 2);
    QVERIFY(content->segments == source.segments);
    QVERIFY(content->mediaTracks == source.tracks);
    QVERIFY(content->overlays == timeline.overlays());
    QCOMPARE(content->overlays.size(), 1);
    QVERIFY(content->presentation == timeline.presentation());
    QCOMPARE(content->presentation.background.padding, 24);
    QCOMPARE(content->cursorTrack.samples.size(), timeline.cursorTrack().samples.size());
    QVERIFY(content->document.baseImage.isNull());
    // The dialog shares the edit as it stands, the player paused.
    QVERIFY(playback(editor) != QMediaPlayer::PlayingState);
}

void ShareFlowTest::deliveredLink_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("timeout");
    // Without an approved registration the card turns into the full dialog
    // once the dialog looked for an account.
    QTest::addColumn<bool>("accountLookedUp");
    const QString copied = QStringLiteral("Freigabelink in die Zwischenablage kopiert.");
    QTest::addRow("settings dialog") << int(ShareMethod::CloudSettings) << copied << 4500 << false;
    // The card expects an empty text with timeout 0. That is still one status call, since the test
    // compares with a list holding one empty string, not with an empty list.
    QTest::addRow("quick-share card") << int(ShareMethod::CloudLink) << QString() << 0 << false;
    QTest::addRow("card turned into the dialog") << int(ShareMethod::CloudLink) << copied << 4500 << true;
}

void ShareFlowTest::deliveredLink()
{
    QFETCH(int, method);
    QFETCH(QString, status);
    QFETCH(int, timeout);
    QFETCH(bool, accountLookedUp);
    FlowFixture f;
    f.flow.share(ShareMethod(method));
    auto* dialog = f.window.findChild<CloudShareDialog*>();
    QVERIFY(dialog);
    // Waiting runs the event loop, which lets the card look for an account and change its mode.
    // The plain card row skips this and reaches linkReady while it is still a card.
    if (accountLookedUp)
        QTRY_COMPARE(dialog->mode(), CloudShareDialog::Dialog);
    QCOMPARE(f.flow.dialog(), dialog);

    // The dialog writes the link through the window's clipboard, then says so.
    f.clipboard.copyText(QStringLiteral("https://example.com/link"));
    // Starts the delayed image copy on purpose: linkReady has to stop this timer, or the image
    // would later replace the link on the clipboard.
    f.clipboard.scheduleAutomaticClipboard();
    QVERIFY(f.clipboardTimer()->isActive());
    // The test emits the dialog's signal itself, so no upload takes place and what follows is the
    // flow's reaction alone.
    Q_EMIT dialog->linkReady(QUrl(QStringLiteral("https://example.com/link")));
    QCOMPARE(f.host.textRecognitionCancels, 1);
    QVERIFY(!f.clipboardTimer()->isActive());
    QCOMPARE(f.host.statuses, QStringList {status});
    QCOMPARE(f.host.statusTimeouts, QList<int> {timeout});

    // Further copies of the unchanged image leave the link in place.
    f.clipboard.updateAutomaticClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/link"));
}

void ShareFlowTest::failedQuickShareIsReported()
{
    FlowFixture f;
    f.flow.share(ShareMethod::CloudLink);
    auto* dialog = f.window.findChild<CloudShareDialog*>();
    QVERIFY(dialog);
    Q_EMIT dialog->quickShareFailed(QStringLiteral("x"));
    QCOMPARE(f.host.statuses, QStringList {QStringLiteral("x")});
    QCOMPARE(f.host.statusTimeouts, QList<int> {12000});
    // Unlike a delivered link, a failure put nothing on the clipboard, so a running text
    // recognition is left alone.
    QCOMPARE(f.host.textRecognitionCancels, 0);
}

// The class names carry their namespace because className() returns the qualified name, and the
// comparison is exact: a subclass with its own Q_OBJECT would fail.
void ShareFlowTest::menuOpensItsDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<int>("mode"); // -1: not a cloud dialog
    // Opened window-modally at once; the card shows itself once it found
    // an account.
    QTest::addColumn<bool>("opened");
    QTest::addRow("cloud link") << QStringLiteral("cloudShareAction") << QStringLiteral("orvanthelix::CloudShareDialog")
                                << int(CloudShareDialog::QuickShare) << false;
    QTest::addRow("cloud settings") << QStringLiteral("cloudShareSettingsAction")
                                    << QStringLiteral("orvanthelix::CloudShareDialog") << int(CloudShareDialog::Dialog)
                                    << true;
    QTest::addRow("e-mail") << QStringLiteral("emailShareAction") << QStringLiteral("orvanthelix::EmailShareDialog")
                            << -1 << true;
    QTest::addRow("gmail") << QStringLiteral("gmailShareAction") << QStringLiteral("orvanthelix::GmailShareDialog")
                           << -1 << true;
}

void ShareFlowTest::menuOpensItsDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, dialogClass);
    QFETCH(int, mode);
    QFETCH(bool, opened);
    WindowFixture fixture;
    FakeCredentialStore store;
    FakeEmailComposer composer;
    fixture.window->setCredentialStore(&store);
    fixture.window->setEmailComposer(&composer);
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    auto* entry = fixture.window->findChild<QAction*>(action);
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());

    entry->trigger();
    // The search covers nested children too, so a size of one also rules out a dialog opened
    // inside the dialog.
    const QList<QDialog*> dialogs = fixture.window->findChildren<QDialog*>();
    QCOMPARE(dialogs.size(), 1);
    QDialog* dialog = dialogs.first();
    QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), dialogClass);
    QCOMPARE(fixture.window->shareDialog(), dialog);
    QCOMPARE(dialog->parentWidget(), fixture.window.get());
    // Closing is what frees the dialog, and the tests below rely on it when they wait for the
    // pointer to become null.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->isVisible(), opened);
    if (opened)
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // The rows with -1 must stay out of this check: for an e-mail or Gmail dialog the cast gives
    // null.
    if (mode >= 0)
        QCOMPARE(int(qobject_cast<CloudShareDialog*>(dialog)->mode()), mode);
    // The built-in registration is not approved in this build, so nothing
    // signs in or reads the store.
    QVERIFY(store.calls.isEmpty());
}

void ShareFlowTest::oneDialogAtATime()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    // The card is not modal: only the flow keeps the rest of the window away.
    fixture.window->shareCurrentMediaAs(ShareMethod::CloudLink);
    // A QPointer turns null when its object is deleted, which lets the test see the end of the
    // dialog without touching freed memory.
    QPointer<QDialog> dialog = fixture.window->shareDialog();
    QVERIFY(dialog);
    for (QAction* entry : shareEntries(fixture))
        QVERIFY2(!entry->isEnabled(), qPrintable(entry->objectName()));
    QVERIFY(!fixture.window->findChild<QAction*>(QStringLiteral("shareAction"))->isEnabled());

    // A second command and a capture wait for the dialog.
    fixture.window->shareCurrentMediaAs(ShareMethod::CloudSettings);
    QCOMPARE(fixture.window->findChildren<QDialog*>().size(), 1);
    // The same pointer as before shows that the second command did not replace the first dialog
    // with a new one.
    QCOMPARE(fixture.window->shareDialog(), dialog.data());
    fixture.window->startSelectedCapture();
    QVERIFY(fixture.service.requests.isEmpty());

    // Closing and deleting are two steps. After both, the window must report no dialog and enable
    // its share entries again.
    dialog->close();
    deleteClosedDialogs();
    QVERIFY(!dialog);
    QVERIFY(!fixture.window->shareDialog());
    for (QAction* entry : shareEntries(fixture))
        QVERIFY2(entry->isEnabled(), qPrintable(entry->objectName()));
}

void ShareFlowTest::quitWaitsForTheDialog()
{
    WindowFixture fixture;
    QVERIFY(fixture.show());
    QVERIFY(fixture.loadImage());
    // Marks the loaded image as saved, so that unsaved changes are no reason of their own to hold
    // up the quit.
    fixture.document().undoStack()->setClean();
    fixture.window->shareCurrentMediaAs(ShareMethod::CloudLink);
    QPointer<QDialog> dialog = fixture.window->shareDialog();
    QVERIFY(dialog);
    // The spy is in place before the quit is requested, so an acceptance that came too early would
    // be counted in the loop below.
    QSignalSpy accepted(fixture.window.get(), &MainWindow::shutdownAccepted);

    fixture.window->requestQuit();
    QTimer* retry = fixture.timer("quitRetryTimer");
    QCOMPARE(retry->interval(), 100);
    // Several attempts in a row show that a refused one keeps the timer running for the next, and
    // that waiting does not wear out after the first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QVERIFY(fireOnce(retry));
        QVERIFY(retry->isActive());
        QCOMPARE(accepted.size(), 0);
    }

    dialog->close();
    // The deletion has to happen before the timer fires again, so that this attempt finds the
    // dialog gone.
    deleteClosedDialogs();
    QVERIFY(fireOnce(retry));
    QTRY_COMPARE(accepted.size(), 1);
}

void ShareFlowTest::windowDestroyedWithOpenDialog()
{
    // Held by pointer so that the window can be destroyed in the middle of the test while the
    // QPointer below lives on.
    auto fixture = std::make_unique<WindowFixture>();
    QVERIFY(fixture->show());
    QVERIFY(fixture->loadImage());
    fixture->window->shareCurrentMediaAs(ShareMethod::CloudLink);
    QPointer<CloudShareDialog> dialog = qobject_cast<CloudShareDialog*>(fixture->window->shareDialog());
    QVERIFY(dialog);
    // The dialog goes before the window's parts it would reach.
    fixture.reset();
    // The test neither closed the dialog nor ran deferred deletions, so it must have been deleted
    // in the course of the window's own destruction.
    QVERIFY(!dialog);
}

ORVANTHELIX_TEST_MAIN(ShareFlowTest)
#include "tst_share_flow.moc"
