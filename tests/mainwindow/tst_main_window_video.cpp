// The window's video page over a real embedded video editor: the page and its
// sidebar, opening, the mode switch, the refresh, busy state and closing.

#include "support/TestMain.h"

#include "ArchiveWindowFixture.h"
#include "MainWindowFixture.h"

#include "app/SettingsKeys.h"
#include "support/FixtureVideo.h"
#include "video/editor/AnsweringPrompts.h"
#include "video/editor/VideoEditor.h"
#include "video/export/VideoExportDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using Answer = VideoEditorPrompts::UnexportedEditsAnswer;

// Compared character by character in theModeSwitch(), so a change to the window's sheet must be
// repeated here. On the image page the toolbar's sheet is empty.
const QString kVideoToolsStyleSheet = QStringLiteral(
    "QToolBar { spacing: 2px; padding-top: 6px; padding-bottom: 6px; }"
    "QToolButton { min-height: 24px; padding-top: 3px; padding-bottom: 3px; }");

// Holds the image page, the video editor and, with an archive window, the archive's workspace.
// Exactly one of them is current.
QStackedWidget* stack(const MainWindow& window)
{
    return window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
}

// Tells which page is in front. That is not the same question as isVideoMode(), so many tests
// check both.
bool showsVideoPage(const MainWindow& window)
{
    return stack(window)->currentWidget() == window.videoEditor();
}

QString text(const MainWindow& window, const char* label)
{
    return window.findChild<QLabel*>(QLatin1StringView(label))->text();
}

// Searches all descendants, the embedded editor's included, and returns null when the name is
// unknown.
QAction* named(const MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1StringView(name));
}

// The window's own action of that text, not the embedded editor's.
QAction* windowAction(const MainWindow& window, const QString& text)
{
    // Limited to direct children because the editor sits deeper in the window and may have actions
    // with the same text. Without a match the result is null, which the caller has to check.
    for (QAction* action : window.findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString sizeText(const MainWindow& window)
{
    for (QLabel* label : window.findChild<QWidget*>(QStringLiteral("archiveBar"))->findChildren<QLabel*>()) {
        // The label is recognised by its content, either a size ending in " Pixel" or the text for
        // no image. An empty result means that neither was found.
        if (label->text().contains(QLatin1StringView(" Pixel")) || label->text() == QLatin1StringView("Kein Bild"))
            return label->text();
    }
    return {};
}

QMediaPlayer::PlaybackState playback(const VideoEditor& editor)
{
    // Takes the first player below the editor; the list must not be empty, as first() requires an
    // element.
    return editor.findChildren<QMediaPlayer*>().first()->playbackState();
}

// The image canvas holds an edit not saved anywhere.
bool giveUnsavedImage(WindowFixture& fixture)
{
    // Returns false both when loading fails and when the added box leaves nothing to undo, so one
    // QVERIFY at the caller covers the whole preparation.
    if (!fixture.loadImage())
        return false;
    Annotation box;
    box.kind = AnnotationRectangle;
    box.bounds = QRectF(10, 10, 40, 30);
    box.opacity = 1;
    fixture.add(box);
    return fixture.document().undoStack()->canUndo();
}

} // namespace

// Runs the window against one real video, made once in initTestCase() and opened through
// openOnPage() by most tests. Two sets of prompts are involved: fixture.prompts answers the
// window's questions about the image, and AnsweringPrompts answers the editor's questions about
// the cuts, so a test can tell which side has asked. Image edits live in the document's undo stack
// and cuts in the editor's, and the window has to follow the one whose page is in front. Opening,
// playback and export finish later, so the tests wait for signals or states with generous limits.
class MainWindowVideoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Several tests check that a key is absent from QSettings, which only means something from a
    // cleared store.
    void init() { clearSettings(); }

    void thePage();
    void opensThroughLoadImageWithoutAPrompt();
    void aRecoveryCopyIsNeverAVideo();
    void theOpenDialog();
    void refusedOpeningsKeepTheImagePage();
    void cancelInAnotherOpenKeepsTheCuts();
    void theModeSwitch();
    void backToTheImagePage_data();
    void backToTheImagePage();
    void theArchiveViewReturnsToTheVideo();
    void refreshInBothModes_data();
    void refreshInBothModes();
    void titleAndSaveStatusFollowTheCuts();
    void discardingEmptiesTheEditor();
    void imageModeKeysNeverReachTheEditor();
    void busyReachesTheEditor();
    void closing_data();
    void closing();
    void exportInTheCloseQuestionKeepsThePage();
    void savingOnTheVideoPageExportsTheVideo();
    void theSavePromptStillSavesTheImage();
    void destroyedWhilePlaying();

private:
    // Opens m_video on the window's video page; the editor answers with prompts.
    AnsweringPrompts* openOnPage(MainWindow& window, const QString& path = QString());
    // One cut at 1 s, one timeline step.
    static bool cut(VideoEditor& editor) { return editor.timeline().splitAt(1000); }

    // Shared by all tests and removed at the end of the run. Files stay there from one test to the
    // next, so every test writes under names of its own.
    QTemporaryDir m_folder;
    // Filled by initTestCase() and only read afterwards.
    QString m_video;
};

// A failure here makes QTest skip all the tests, which is wanted because nearly all of them need
// the video.
void MainWindowVideoTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_video = makeFixtureVideo(m_folder.filePath(QStringLiteral("fixture.mp4")));
    QVERIFY(!m_video.isEmpty());
}

// Returns null when the video does not open within 20 s or its page does not come to the front, so
// callers check the result before they go on.
AnsweringPrompts* MainWindowVideoTest::openOnPage(MainWindow& window, const QString& path)
{
    // The prompts are in place before anything is loaded, so a question raised during the opening
    // is answered already.
    AnsweringPrompts* prompts = answerPrompts(*window.videoEditor());
    // Watched from before the call; a spy set up after loadImage() could miss the signal.
    QSignalSpy opened(window.videoEditor(), &VideoEditor::videoOpened);
    window.loadImage(path.isEmpty() ? m_video : path);
    if (!opened.wait(20000) || !showsVideoPage(window))
        return nullptr;
    return prompts;
}

void MainWindowVideoTest::thePage()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    VideoEditor* editor = window.videoEditor();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("embeddedVideoEditor"));
    // The editor is a fixed page of the window from the start, not one created with the first
    // video.
    QCOMPARE(stack(window)->indexOf(editor), 1);
    QVERIFY(editor->isEmbedded());

    auto* sidebar = window.findChild<QWidget*>(QStringLiteral("mediaSidebar"));
    QCOMPARE(sidebar->layout()->itemAt(0)->widget()->objectName(), QStringLiteral("videoSidebar"));
    // Present in the layout from the beginning but hidden until video mode.
    QVERIFY(sidebar->layout()->itemAt(0)->widget()->isHidden());

    // The embedded export action carries no keys, because Qt treats the same key on two active
    // actions as ambiguous and triggers neither. The window's own keys are tested in
    // savingOnTheVideoPageExportsTheVideo().
    QVERIFY(editor->findChild<QAction*>(QStringLiteral("videoExport"))->shortcuts().isEmpty());
    QVERIFY(!editor->splitAction()->isVisible());
    QVERIFY(!editor->removeAction()->isVisible());
    QVERIFY(!window.isVideoMode());
}

void MainWindowVideoTest::opensThroughLoadImageWithoutAPrompt()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // An unsaved image would raise the save question if the opening replaced it, so the empty
    // question list below has a meaning.
    QVERIFY(giveUnsavedImage(fixture));
    const QString upper = m_folder.filePath(QStringLiteral("fixture.MP4"));
    // Where file names ignore case, fixture.MP4 already exists as the video itself, and copying
    // would fail. The capital suffix must be recognised as a video all the same.
    QVERIFY(QFile::exists(upper) || QFile::copy(m_video, upper));

    QSignalSpy busy(&window, &MainWindow::busyChanged);
    QList<bool> videoModeWhenBusyChanged;
    // Notes the mode at every change of the busy state, because the order of events cannot be seen
    // afterwards.
    connect(&window, &MainWindow::busyChanged, this,
        [&] { videoModeWhenBusyChanged.append(window.isVideoMode()); });
    QVERIFY(openOnPage(window, upper));
    // The page switches on the editor's answer only, after the busy spell.
    QCOMPARE(videoModeWhenBusyChanged, (QList<bool>{false, false}));
    QVERIFY(fixture.prompts->questions.isEmpty());
    // One busy spell, on and off again, with no second one for the switch of the page.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QVERIFY(window.isVideoMode());
    QVERIFY(!window.isOpeningVideo());
    QCOMPARE(QSettings().value(settingKeys::recentFiles).toStringList().value(0), upper);
    // The image and its edit stay behind the video page.
    QVERIFY(fixture.document().undoStack()->canUndo());
}

void MainWindowVideoTest::aRecoveryCopyIsNeverAVideo()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // The second argument marks the file as a recovery copy. It then takes the image path even
    // though its suffix and content are a video's, and fails there as an unreadable image.
    window.loadImage(m_video, true);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isBusy(), 10000);
    QCOMPARE(fixture.status(), QStringLiteral("Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten."));
    QVERIFY(!window.isOpeningVideo());
    QVERIFY(!window.isVideoMode());
    QVERIFY(window.videoEditor()->videoPath().isEmpty());
}

void MainWindowVideoTest::theOpenDialog()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QAction* open = named(window, "openVideoAction");
    QVERIFY(open->isEnabled());
    // The answer for the next file dialog; without it the window would get no file to open.
    fixture.prompts->files = {m_video};
    QSignalSpy opened(window.videoEditor(), &VideoEditor::videoOpened);
    open->trigger();
    QCOMPARE(fixture.prompts->fileDialogs, QStringList{QStringLiteral("Video öffnen")});
    QCOMPARE(fixture.prompts->directories.value(0), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    QVERIFY(opened.wait(20000));
    QVERIFY(showsVideoPage(window));
    // A folder chosen for a video must not be stored as openDirectory.
    QVERIFY(!QSettings().contains(settingKeys::openDirectory));
}

void MainWindowVideoTest::refusedOpeningsKeepTheImagePage()
{
    QByteArray noise(4096, Qt::Uninitialized);
    // Noise by formula, the same in every run: the first byte is 13, the second (7919 + 13) % 251
    // = 151. The probe therefore fails in the same way each time.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString bytes = m_folder.filePath(QStringLiteral("x.mp4"));
    QFile file(bytes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(noise);
    file.close();
    // Two kinds of refusal with different messages: a file that exists but holds no video, and one
    // that does not exist.
    const std::pair<QString, QString> cases[] = {
        {bytes, QStringLiteral("Die Datei konnte nicht als Video gelesen werden.")},
        {m_folder.filePath(QStringLiteral("missing.mp4")),
            QStringLiteral("Die Videodatei ist nicht lesbar oder FFmpeg/ffprobe fehlt.")},
    };
    for (const auto& [path, message] : cases) {
        // A new window for each case, so the status text of the first cannot satisfy the second.
        WindowFixture fixture;
        MainWindow& window = *fixture.window;
        QSignalSpy failed(window.videoEditor(), &VideoEditor::operationFailed);
        window.loadImage(path);
        // The signal may already come inside loadImage(). A spy's wait() would only accept a later
        // one, so the collected list is polled instead.
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 20000);
        QCOMPARE(fixture.status(), message);
        auto* messageTimer = window.statusBar()->findChild<QTimer*>();
        QVERIFY(messageTimer && messageTimer->isActive());
        // The message goes away by itself after 6 s; an active timer shows that the countdown has
        // begun.
        QCOMPARE(messageTimer->interval(), 6000);
        QVERIFY(!window.isOpeningVideo());
        QVERIFY(!window.isVideoMode());
        QVERIFY(!showsVideoPage(window));
        // Only a video that really opened belongs in the list of recent files.
        QVERIFY(!QSettings().contains(settingKeys::recentFiles));
    }
}

void MainWindowVideoTest::cancelInAnotherOpenKeepsTheCuts()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    AnsweringPrompts* prompts = openOnPage(window);
    QVERIFY(prompts);
    // The cut is what makes the editor ask before it gives up its video.
    QVERIFY(cut(*window.videoEditor()));
    const QString status = fixture.status();
    // Set after the first opening, so it answers only the question raised by the second.
    prompts->questionAnswer = QMessageBox::Cancel;
    window.loadImage(m_video);
    // Checked without waiting: the question is asked and answered inside loadImage(), and after
    // Cancel nothing is still running.
    QVERIFY(prompts->asked.contains(QStringLiteral("Anderes Video öffnen")));
    QVERIFY(!window.isOpeningVideo());
    QVERIFY(window.videoEditor()->undoStack()->canUndo());
    QVERIFY(showsVideoPage(window));
    QCOMPARE(fixture.status(), status);
}

void MainWindowVideoTest::theModeSwitch()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(giveUnsavedImage(fixture));
    // A selection on the image page has no say on the video page.
    fixture.canvas().selectAnnotation(fixture.document().state().annotations.first().id);
    auto* sidebar = window.findChild<QWidget*>(QStringLiteral("mediaSidebar"));
    QCOMPARE(sidebar->maximumWidth(), 288);
    QVERIFY(openOnPage(window));

    // Equal minimum and maximum fix the width at 328; the image page allows 288.
    QCOMPARE(sidebar->minimumWidth(), 328);
    QCOMPARE(sidebar->maximumWidth(), 328);
    QVERIFY(!named(window, "backgroundTool")->isVisible());
    // Crop, dimension and background disappear on the video page, while drawing tools such as the
    // rectangle stay.
    QVERIFY(!fixture.toolAction(EditorView::Crop)->isVisible());
    QVERIFY(!fixture.toolAction(EditorView::Dimension)->isVisible());
    QVERIFY(fixture.toolAction(EditorView::Rectangle)->isVisible());
    auto* tools = window.findChild<QToolBar*>(QStringLiteral("toolsToolbar"));
    QCOMPARE(tools->styleSheet(), kVideoToolsStyleSheet);
    QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("autoClipboard"))->isHidden());
    // The window's chosen tool and the editor's own view are kept separately and have to agree
    // after the switch.
    QCOMPARE(window.videoEditor()->annotationView()->currentTool(), EditorView::Select);
    QCOMPARE(window.chosenTool(), int(EditorView::Select));
    QVERIFY(window.videoEditor()->splitAction()->isVisible());
    QVERIFY(window.videoEditor()->removeAction()->isVisible());
    // The video sidebar alone: an image selection shows no dock.
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("videoSidebar"))->isHidden());
    QVERIFY(window.findChild<QDockWidget*>(QStringLiteral("propertiesDock"))->isHidden());
}

// The number picks the branch in the test: 0 loads a file, 1 pastes from the clipboard, 2 shows
// the test card.
void MainWindowVideoTest::backToTheImagePage_data()
{
    QTest::addColumn<int>("way");
    QTest::addRow("a PNG") << 0;
    QTest::addRow("a pasted image") << 1;
    QTest::addRow("the test card") << 2;
}

void MainWindowVideoTest::backToTheImagePage()
{
    QFETCH(int, way);
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window));
    // The video plays before the page is left, so that leaving it has something to stop.
    window.videoEditor()->togglePlayback();
    QTRY_COMPARE(playback(*window.videoEditor()), QMediaPlayer::PlayingState);

    if (way == 0) {
        const QString png = m_folder.filePath(QStringLiteral("bild.png"));
        QImage image(120, 80, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(png));
        window.loadImage(png);
        // A file is loaded in the background; the checks below must wait for the end of the busy
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isBusy(), 10000);
    } else if (way == 1) {
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        // The action is enabled only once the clipboard's change has arrived, and trigger() on a
        // disabled action would do nothing.
        QTRY_VERIFY(named(window, "pasteImageAction")->isEnabled());
        named(window, "pasteImageAction")->trigger();
    } else {
        window.showTestCard();
    }
    // From here on this is the reverse of theModeSwitch(): everything changed for the video page
    // must be back at its image page value.
    QVERIFY(!window.isVideoMode());
    QVERIFY(!showsVideoPage(window));
    // Paused and stopped are both accepted; only continued playback behind the image page is
    // wrong.
    QVERIFY(playback(*window.videoEditor()) != QMediaPlayer::PlayingState);
    QVERIFY(!window.findChild<QCheckBox*>(QStringLiteral("autoClipboard"))->isHidden());
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("mediaSidebar"))->maximumWidth(), 288);
    QVERIFY(window.findChild<QToolBar*>(QStringLiteral("toolsToolbar"))->styleSheet().isEmpty());
    QVERIFY(!window.videoEditor()->splitAction()->isVisible());
}

void MainWindowVideoTest::theArchiveViewReturnsToTheVideo()
{
    ArchiveWindowFixture archive(1);
    MainWindow& window = archive.main();
    QVERIFY(archive.window->show());
    // Shortcuts and focusWidget() depend on an active window, so the keys are sent only after
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(openOnPage(window));
    auto* sidebar = window.findChild<QWidget*>(QStringLiteral("mediaSidebar"));

    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(stack(window)->currentWidget(), archive.workspace());
    // The archive view uses the narrow sidebar even though the video stays open behind it.
    QCOMPARE(sidebar->maximumWidth(), 288);
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(showsVideoPage(window));
    QCOMPARE(sidebar->maximumWidth(), 328);
    // The focus must return as well, or the next keys would go to a widget other than the video's
    // view.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("videoAnnotationView"));
}

void MainWindowVideoTest::refreshInBothModes_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("exportText");
    QTest::addRow("image mode") << false << QStringLiteral("Bild speichern …");
    QTest::addRow("video mode") << true << QStringLiteral("Video speichern …");
}

void MainWindowVideoTest::refreshInBothModes()
{
    QFETCH(bool, video);
    QFETCH(QString, exportText);
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // An image is loaded in both rows. In video mode the image actions are therefore disabled by
    // the mode, not for want of an image.
    QVERIFY(fixture.loadImage(QSize(200, 100)));
    if (video)
        QVERIFY(openOnPage(window));

    QCOMPARE(named(window, "exportMediaAction")->text(), exportText);
    for (const char* name :
        {"saveProjectAction", "saveProjectAsAction", "copyImageAction", "recognizeTextAction", "pinImageAction"})
        QVERIFY2(named(window, name)->isEnabled() != video, name);
    // Saving and sharing work on both pages (a video is exported, or shared
    // as its edit), and so do the tools and inserting.
    QVERIFY(named(window, "exportMediaAction")->isEnabled());
    QVERIFY(named(window, "shareAction")->isEnabled());
    QVERIFY(named(window, "emailShareAction")->isEnabled());
    QVERIFY(fixture.toolAction(EditorView::Rectangle)->isEnabled());
    QVERIFY(named(window, "insertImageAction")->isEnabled());
    QAction* remove = named(window, "removeCurrentImageAction");
    QVERIFY(remove->isEnabled());
    // One action serves both pages, so its text and help have to change with the mode.
    QCOMPARE(remove->text(), video ? QStringLiteral("Aktuelles Video verwerfen") : QStringLiteral("Aktuelles Bild verwerfen"));
    if (video) {
        QCOMPARE(remove->property("toolHelp").toString(),
            QStringLiteral("Video aus dem Editor entfernen. Die Originaldatei bleibt erhalten."));
    }
    // The sizes belong to different sources: 320 × 240 is the fixture video's, 200 × 100 that of
    // the image loaded above.
    QCOMPARE(sizeText(window),
        video ? QStringLiteral("Video · 320 × 240 Pixel") : QStringLiteral("200 × 100 Pixel · 0 Objekte"));
    QCOMPARE(window.windowTitle(),
        video ? QStringLiteral("fixture.mp4[*] – Orvanthelix") : QStringLiteral("Unbenannt[*] – Orvanthelix"));
    // The split action follows the page too, so it is disabled in image mode.
    QCOMPARE(window.videoEditor()->splitAction()->isEnabled(), video);
}

void MainWindowVideoTest::titleAndSaveStatusFollowTheCuts()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window));
    VideoEditor& editor = *window.videoEditor();
    QVERIFY(!window.isWindowModified());
    // An opened but uncut video is not modified; its status speaks of the archive instead.
    // contains() is used because the label may hold markup around the words.
    QCOMPARE(text(window, "saveStatus").contains(QLatin1StringView("Nicht im Archiv")), true);

    QVERIFY(cut(editor));
    QVERIFY(window.isWindowModified());
    QVERIFY(text(window, "saveStatus").contains(QLatin1StringView("Schnitt ungespeichert")));
    // The position in the editor's stack after the cut, against which undo and redo are measured.
    const int steps = editor.undoStack()->index();

    QAction* undo = windowAction(window, QStringLiteral("Rückgängig"));
    QAction* redo = windowAction(window, QStringLiteral("Wiederholen"));
    QVERIFY(undo && redo);
    QVERIFY(undo->isEnabled());
    window.setBusy(true);
    QVERIFY(!undo->isEnabled());
    // Tried while busy: the position must stay where it is.
    undo->activate(QAction::Trigger);
    QCOMPARE(editor.undoStack()->index(), steps);
    window.setBusy(false);

    undo->trigger();
    // The window's own undo acts on the editor's stack here, one step back. The video then counts
    // as unmodified again, and redo returns to the same position.
    QCOMPARE(editor.undoStack()->index(), steps - 1);
    QVERIFY(!window.isWindowModified());
    QVERIFY(text(window, "saveStatus").contains(QLatin1StringView("Nicht im Archiv")));
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(editor.undoStack()->index(), steps);
    QVERIFY(window.isWindowModified());
}

void MainWindowVideoTest::discardingEmptiesTheEditor()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window));
    // The content is read before the removal, so the comparison below can show that only the
    // editor was emptied and the file on disk kept every byte.
    const QByteArray before = [&] {
        QFile file(m_video);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    named(window, "removeCurrentImageAction")->trigger();
    QVERIFY(window.videoEditor()->videoPath().isEmpty());
    QVERIFY(!window.isVideoMode());
    QVERIFY(!showsVideoPage(window));
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void MainWindowVideoTest::imageModeKeysNeverReachTheEditor()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(QTest::qWaitForWindowActive(window.windowHandle()));
    QVERIFY(openOnPage(window));
    VideoEditor& editor = *window.videoEditor();
    // Back to the image page without discarding the video, so the editor is still there to receive
    // stray keys.
    window.showTestCard();
    QVERIFY(!window.isVideoMode());
    const int steps = editor.undoStack()->count();

    // Space and S are the keys under test. With the focus on the image canvas neither may start
    // playback or add a step to the editor's stack.
    fixture.canvas().setFocus();
    QTest::keyClick(&fixture.canvas(), Qt::Key_Space);
    QTest::keyClick(&fixture.canvas(), Qt::Key_S);
    // Playback would begin with a delay, so its absence is checked only after a short wait.
    QTest::qWait(100);
    QVERIFY(playback(editor) != QMediaPlayer::PlayingState);
    QCOMPARE(editor.undoStack()->count(), steps);
}

void MainWindowVideoTest::busyReachesTheEditor()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(window));
    VideoEditor& editor = *window.videoEditor();

    window.setBusy(true);
    QVERIFY(editor.isHostBusy());
    editor.setVideoToolSection(2);
    // The request for section 2 is refused while the host is busy, and -1 remains as the sign that
    // no section is open.
    QCOMPARE(editor.videoToolSection(), -1);
    window.setBusy(false);
    QVERIFY(!editor.isHostBusy());

    const QString message = QStringLiteral("Die Vorschau konnte nicht erstellt werden.");
    // The editor's signals are emitted directly, so the window's reaction is tested without a real
    // failure.
    Q_EMIT editor.operationFailed(message);
    QCOMPARE(fixture.status(), message);
    // The window compares texts: a clearing meant for another message must leave the current one
    // alone, and only the matching one below removes it.
    Q_EMIT editor.errorNoticeCleared(QStringLiteral("eine andere Meldung"));
    QCOMPARE(fixture.status(), message);
    Q_EMIT editor.errorNoticeCleared(message);
    QVERIFY(fixture.status().isEmpty());
}

// answer goes to the editor's question about the cuts. In the last row that question is passed,
// and the window's own question about the image then stops the closing.
void MainWindowVideoTest::closing_data()
{
    QTest::addColumn<bool>("unsavedImage");
    QTest::addColumn<int>("answer"); // the video editor's question
    QTest::addColumn<bool>("accepted");
    QTest::addRow("discard the cuts") << false << int(Answer::Discard) << true;
    QTest::addRow("cancel") << false << int(Answer::Cancel) << false;
    QTest::addRow("discard, then cancel the image question") << true << int(Answer::Discard) << false;
}

void MainWindowVideoTest::closing()
{
    QFETCH(bool, unsavedImage);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    if (unsavedImage)
        QVERIFY(giveUnsavedImage(fixture));
    QVERIFY(fixture.show());
    AnsweringPrompts* prompts = openOnPage(window);
    QVERIFY(prompts);
    QVERIFY(cut(*window.videoEditor()));
    // The enum travels through the table as an int and is converted back here.
    prompts->unexported = Answer(answer);

    QSignalSpy acceptedSpy(&window, &MainWindow::shutdownAccepted);
    QSignalSpy cancelledSpy(&window, &MainWindow::shutdownCancelled);
    window.requestQuit();
    // Waits for either outcome, so a wrong one fails at the counts below and not by running into
    // the limit.
    QTRY_VERIFY_WITH_TIMEOUT(acceptedSpy.size() + cancelledSpy.size() > 0, 5000);
    QVERIFY(prompts->asked.contains(QStringLiteral("Schnitte noch nicht exportiert")));
    // The image question must appear exactly when there is an unsaved image, not for a clean
    // window.
    QCOMPARE(fixture.prompts->questions.contains(QStringLiteral("Änderungen speichern?")), unsavedImage);
    // Exactly one of the two signals may come, and only once.
    QCOMPARE(acceptedSpy.size(), accepted ? 1 : 0);
    QCOMPARE(cancelledSpy.size(), accepted ? 0 : 1);
    if (!accepted) {
        // A cancelled quit has to leave the user where they were, with the editor visible again.
        QVERIFY(showsVideoPage(window));
        QVERIFY(!window.videoEditor()->isHidden());
    }
}

void MainWindowVideoTest::exportInTheCloseQuestionKeepsThePage()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    AnsweringPrompts* prompts = openOnPage(window);
    QVERIFY(prompts);
    VideoEditor& editor = *window.videoEditor();
    QVERIFY(cut(editor));
    const QString target = m_folder.filePath(QStringLiteral("geschnitten.mp4"));
    prompts->unexported = Answer::ExportMp4;
    prompts->saveFile = target;
    // Stands in for the export dialog: it selects the first format and accepts by returning true.
    // Without the format box it returns false, which dismisses the dialog.
    prompts->exportDialog = [](VideoExportDialog& dialog) {
        auto* format = dialog.findChild<QComboBox*>(QStringLiteral("videoExportFormat"));
        if (format)
            format->setCurrentIndex(0);
        return format != nullptr;
    };

    QSignalSpy cancelled(&window, &MainWindow::shutdownCancelled);
    QSignalSpy exported(&editor, &VideoEditor::exported);
    window.requestQuit();
    // Choosing the export ends this attempt to quit at once, and the encoding goes on behind the
    // open window. The cancellation is therefore awaited before the export.
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, 5000);
    QVERIFY(exported.wait(60000));
    // The path is taken from the signal, so the message is compared with what the editor reports
    // as written.
    QTRY_COMPARE(fixture.status(), QStringLiteral("Video gespeichert: %1").arg(exported.first().first().toString()));
    QTRY_VERIFY(!editor.isHidden());
    QVERIFY(showsVideoPage(window));
    // The request must be dropped; otherwise the window would still count as quitting once the
    // export is done.
    QVERIFY(!window.isQuitRequested());
}

void MainWindowVideoTest::savingOnTheVideoPageExportsTheVideo()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    QVERIFY(QTest::qWaitForWindowActive(window.windowHandle()));
    AnsweringPrompts* prompts = openOnPage(window);
    QVERIFY(prompts);
    VideoEditor& editor = *window.videoEditor();
    QList<bool> gifOffered;
    // Only notes whether the format choice is offered and returns false, so these two openings
    // write nothing. isVisibleTo() asks relative to the dialog and works even if the dialog itself
    // is not on screen.
    prompts->exportDialog = [&gifOffered](VideoExportDialog& dialog) {
        auto* format = dialog.findChild<QComboBox*>(QStringLiteral("videoExportFormat"));
        gifOffered.append(format && format->isVisibleTo(&dialog));
        return false;
    };
    // The Save key and the window's export key open the video's export.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // One entry for each key: both Ctrl+S and Ctrl+Shift+E reached the editor's export.
    QCOMPARE(gifOffered, (QList<bool>{true, true}));
    // The window's own file dialogs stay closed, so neither the image nor a project was saved in
    // place of the video.
    QVERIFY(fixture.prompts->fileDialogs.isEmpty());

    // "Video speichern …" writes the GIF chosen there.
    const QString target = m_folder.filePath(QStringLiteral("ausschnitt.gif"));
    prompts->saveFile = target;
    prompts->exportDialog = [](VideoExportDialog& dialog) {
        auto* format = dialog.findChild<QComboBox*>(QStringLiteral("videoExportFormat"));
        // The format is found by its value, and isGifSelected() below confirms the choice before
        // the dialog is accepted.
        format->setCurrentIndex(format->findData(QStringLiteral("gif")));
        return dialog.isGifSelected();
    };
    QSignalSpy gif(&editor, &VideoEditor::gifExported);
    named(window, "exportMediaAction")->trigger();
    // The encoding runs after the trigger has returned, hence the wait of up to a minute.
    QVERIFY(gif.wait(60000));
    QCOMPARE(gif.first().first().toString(), target);
    QTRY_COMPARE(fixture.status(), QStringLiteral("GIF gespeichert: %1").arg(target));
    QVERIFY(QFileInfo(target).size() > 0);
}

void MainWindowVideoTest::theSavePromptStillSavesTheImage()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    // The unsaved image lies behind the video page. Loading another image would replace it, which
    // is what raises the question, even though the video is in front.
    QVERIFY(giveUnsavedImage(fixture));
    AnsweringPrompts* prompts = openOnPage(window);
    QVERIFY(prompts);
    const QString image = m_folder.filePath(QStringLiteral("weiteres.png"));
    QImage other(40, 30, QImage::Format_ARGB32);
    other.fill(Qt::yellow);
    QVERIFY(other.save(image));
    const QString project = m_folder.filePath(QStringLiteral("bild.orvanthelix"));
    // Save is chosen in the question, and the next line supplies the path for the project dialog
    // that follows.
    fixture.prompts->answers = {QMessageBox::Save};
    fixture.prompts->files = {project};

    window.loadImage(image);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(project), 20000);
    QCOMPARE(fixture.prompts->questions, QStringList{QStringLiteral("Änderungen speichern?")});
    QCOMPARE(fixture.prompts->fileDialogs, QStringList{QStringLiteral("Bearbeitbares Projekt speichern")});
    // Saving from this question concerns the image. It must not be turned into a video export as
    // the Save key is in savingOnTheVideoPageExportsTheVideo().
    QVERIFY(!prompts->asked.contains(QStringLiteral("export dialog")));
}

void MainWindowVideoTest::destroyedWhilePlaying()
{
    // Held by pointer so that the test can destroy the window at a chosen moment instead of at the
    // end of the scope.
    auto fixture = std::make_unique<WindowFixture>();
    MainWindow& window = *fixture->window;
    QVERIFY(openOnPage(window));
    window.videoEditor()->togglePlayback();
    QTRY_COMPARE(playback(*window.videoEditor()), QMediaPlayer::PlayingState);
    // Destroys window and editor in the middle of playback. The reference above is dangling from
    // here on and must not be used.
    fixture.reset();
    // Delivers what was still queued; the test passes when no late event reaches a destroyed
    // object.
    QCoreApplication::processEvents();
}

ORVANTHELIX_TEST_MAIN(MainWindowVideoTest)
#include "tst_main_window_video.moc"
