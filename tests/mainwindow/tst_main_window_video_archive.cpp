// The shown video in step with a real capture archive: filing by hand and
// after a recording, the edit as a new revision of its entry, the archive's
// answers, and stored edits the window refuses to read.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "archive/views/CaptureArchiveDialog.h"
#include "support/DesktopFixture.h"
#include "support/FixtureVideo.h"
#include "video/editor/AnsweringPrompts.h"
#include "video/editor/VideoEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Drives a real main window over a capture archive in a temporary folder and checks what the user
// sees: status bar, save label, notice, menu actions and archive entries. A test builds a
// VideoArchiveFixture, brings a clip in through open() or record(), cuts its timeline and calls
// settle() before it reads results that arrive later. Checks placed before settle() cover what the
// window reports at once. The two clips are made once and shared, while the window and archive are
// new for each fixture. Some archive and editor signals are emitted by hand to reach answers that
// a normal run would not give on demand.
constexpr int kMediaWaitMs = 20000;

QString saveStatus(const MainWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("saveStatus"))->text();
}

// Gives the text only while the label is switched on. isVisibleTo() looks no further up than the
// parent, so this also works when the window was never shown. A missing or hidden label gives an
// empty string, which is how a test checks that a notice has gone.
QString notice(const VideoEditor& editor)
{
    auto* bar = editor.findChild<QLabel*>(QStringLiteral("videoNotice"));
    return bar && bar->isVisibleTo(bar->parentWidget()) ? bar->text() : QString();
}

bool showsWorkspace(const MainWindow& window)
{
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    return stack->currentWidget() == window.findChild<CaptureArchiveDialog*>();
}

QAction* saveToArchive(const MainWindow& window)
{
    return window.videoEditor()->findChild<QAction*>(QStringLiteral("videoSaveToArchive"));
}

// An entry counts as a video when the archive has a media path for its id. The archive's own order
// is kept.
QList<CaptureArchiveEntry> videoEntries(const CaptureArchive& archive)
{
    QList<CaptureArchiveEntry> videos;
    for (const CaptureArchiveEntry& entry : archive.entries()) {
        if (!archive.mediaPath(entry.id).isEmpty())
            videos.append(entry);
    }
    return videos;
}

// A completed capture as the service would report it. The website is fixed, so tests can compare
// it with what ends up in the archive entry, while path and application vary with the caller.
CaptureOutcome recording(const QString& path, const QString& application)
{
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Completed);
    outcome.reason = int(OutcomeReason::None);
    outcome.videoPath = path;
    outcome.application = application;
    outcome.website = QStringLiteral("example.org");
    return outcome;
}

// A window over an archive in a temporary root.
struct VideoArchiveFixture {
    // The order of these three members matters. They are built from top to bottom, as the archive
    // needs the folder and the window needs the archive. They are destroyed the other way round,
    // so the window, which holds only a plain pointer, is gone before the archive, and the archive
    // before its folder is deleted.
    QTemporaryDir root;
    std::unique_ptr<CaptureArchive> archive = std::make_unique<CaptureArchive>(root.path());
    WindowFixture fixture{nullptr, QString(), archive.get()};

    MainWindow& window() const { return *fixture.window; }
    VideoEditor& editor() const { return *fixture.window->videoEditor(); }
    QString status() const { return fixture.window->statusBar()->currentMessage(); }

    // Loads a video through the window's ordinary loading call and succeeds only if the editor
    // reports it open in time and the window is in video mode. It does not wait for the archive;
    // callers that need that call settle() themselves.
    bool open(const QString& path)
    {
        answerPrompts(editor());
        // The spy must exist before the load starts. wait() counts only signals that arrive while
        // it runs, so this relies on videoOpened coming from the event loop after loadImage() has
        // returned.
        QSignalSpy opened(&editor(), &VideoEditor::videoOpened);
        window().loadImage(path);
        return opened.wait(kMediaWaitMs) && window().isVideoMode();
    }

    // Records path over the shown window (a fake desktop must be installed)
    // and waits until the editor opened it and the archive is quiet.
    bool record(const QString& path, const QString& application)
    {
        if (!fixture.show())
            return false;
        answerPrompts(editor());
        QSignalSpy opened(&editor(), &VideoEditor::videoOpened);
        window().startSelectedCapture();
        fixture.passTransition();
        // The order of the two conditions matters: the outcome is handed over first, and if the
        // service does not take it, the function returns without waiting 20 seconds for a video
        // that cannot come.
        if (!fixture.service.answer(recording(path, application)) || !opened.wait(kMediaWaitMs))
            return false;
        settle();
        return true;
    }
};

} // namespace

class MainWindowVideoArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this before each test function and each data row, so a setting written by one
    // row, such as confirmArchiveDelete, does not reach the next.
    void init() { clearSettings(); }

    void anOutsideVideoIsFiledByHandOnce();
    void aFiledVideoReopensWithItsCutsAndFollowsTheArchive();
    void storedEditsRefused_data();
    void storedEditsRefused();
    void aRecordingIsFiledAtOnce_data();
    void aRecordingIsFiledAtOnce();
    void aRecordingRefusedWhileTheVideoStays();
    void removingTheFiledVideo_data();
    void removingTheFiledVideo();
    void aVideoDeletedInTheWorkspaceLeavesTheEditor();
    void aFrameBecomesAnImageCapture();

private:
    // Files m_video with one cut at 1 s by hand; its entry id once written.
    static QString fileWithACut(VideoArchiveFixture& setup, const QString& path);

    // Lives as long as the test object and holds the clips that all tests share. No test may
    // change or delete them; removingTheFiledVideo() checks that m_video survives.
    QTemporaryDir m_folder;
    QString m_video;
    QString m_other;
};

void MainWindowVideoArchiveTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_video = makeFixtureVideo(m_folder.filePath(QStringLiteral("fixture.mp4")));
    QVERIFY(!m_video.isEmpty());
    m_other = makeFixtureVideo(m_folder.filePath(QStringLiteral("other.mp4")));
    QVERIFY(!m_other.isEmpty());
}

// Needs an archive without videos. An empty id means that the clip did not open, the cut was
// refused, or the archive did not end up with exactly one video, so callers check it before going
// on.
QString MainWindowVideoArchiveTest::fileWithACut(VideoArchiveFixture& setup, const QString& path)
{
    if (!setup.open(path) || !setup.editor().timeline().splitAt(1000))
        return {};
    saveToArchive(setup.window())->trigger();
    settle();
    const QList<CaptureArchiveEntry> videos = videoEntries(*setup.archive);
    return videos.size() == 1 ? videos.first().id : QString();
}

void MainWindowVideoArchiveTest::anOutsideVideoIsFiledByHandOnce()
{
    VideoArchiveFixture setup;
    QVERIFY(setup.open(m_video));
    QVERIFY(setup.archive->entries().isEmpty());
    QAction* action = saveToArchive(setup.window());
    QCOMPARE(action->text(), QStringLiteral("Bearbeitbares Video im Archiv speichern"));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    auto* fileMenu = setup.window().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    const QList<QAction*> items = fileMenu->actions();
    // A missing action would give -1, and at + 1 would then quietly read the first menu item, so
    // the index is checked before it is used.
    const qsizetype at = items.indexOf(action);
    QVERIFY(at >= 0);
    QCOMPARE(items.value(at + 1)->text(), QStringLiteral("Im Archiv speichern"));
    QVERIFY(action->isVisible() && action->isEnabled());
    QVERIFY(saveStatus(setup.window()).contains(QLatin1StringView("Nicht im Archiv")));

    // The cut makes the undo stack unclean. Without it, the later isClean() check would hold even
    // if filing never marked the edit as stored.
    QVERIFY(setup.editor().timeline().splitAt(1000));
    action->trigger();
    // Must be read before settle(), since the message about the finished save replaces it.
    QCOMPARE(setup.status(), QStringLiteral("Video wird im Archiv gespeichert …"));
    settle();
    const QList<CaptureArchiveEntry> videos = videoEntries(*setup.archive);
    QCOMPARE(videos.size(), 1);
    QCOMPARE(setup.window().videoEditor()->undoStack()->isClean(), true);
    QCOMPARE(setup.status(), QStringLiteral("Video im Archiv gespeichert."));
    QVERIFY(saveStatus(setup.window()).contains(QLatin1StringView("Im Archiv")));

    // Once stored, filing again adds nothing.
    QVERIFY(!action->isEnabled());
    // Qt ignores a trigger on a disabled action, so this must not start another filing. The count
    // below covers entries of every kind, not just videos.
    action->activate(QAction::Trigger);
    QTest::keyClick(&setup.window(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    settle();
    QCOMPARE(setup.archive->entries().size(), 1);
}

void MainWindowVideoArchiveTest::aFiledVideoReopensWithItsCutsAndFollowsTheArchive()
{
    VideoArchiveFixture setup;
    const QString id = fileWithACut(setup, m_video);
    QVERIFY(!id.isEmpty());
    CaptureArchive& archive = *setup.archive;
    MainWindow& window = setup.window();
    VideoEditor& editor = setup.editor();
    // Empties the editor and leaves video mode, so the cut found after reopening can only have
    // come from the archive.
    editor.clear();
    window.setVideoMode(false);
    // Opens the archive's media path and not m_video, because this is how the window can tell
    // which entry the video belongs to.
    QVERIFY(setup.open(archive.mediaPath(id)));
    // The cut came back and the video is its entry, stored.
    QCOMPARE(editor.timeline().segments().size(), 2);
    QVERIFY(saveStatus(window).contains(QLatin1StringView("Im Archiv")));
    QVERIFY(!saveToArchive(window)->isEnabled());

    // A burst of edits is written as one revision.
    QSignalSpy saved(&archive, &CaptureArchive::saved);
    // Both cuts are made without returning to the event loop, which lets them fall into one write:
    // two edits, one saved signal.
    QVERIFY(editor.timeline().splitAt(2000));
    QVERIFY(editor.timeline().splitAt(2500));
    QVERIFY(saveStatus(window).contains(QLatin1StringView("Wird gespeichert")));
    settle();
    QCOMPARE(saved.size(), 1);
    QVERIFY(editor.undoStack()->isClean());
    QVERIFY(saveStatus(window).contains(QLatin1StringView("Im Archiv")));

    // An older revision's answer keeps the edit unsaved; the current one's
    // marks it stored.
    QVERIFY(editor.timeline().splitAt(500));
    // The second argument of saved is the revision. If the last answer carried 2, the cut just
    // made will be revision 3, so the test sends 2 as the outdated answer and 3 as the failure.
    // This has to be read before the emit below, which the same spy would record as its last
    // entry.
    const int current = saved.last().at(1).toInt() + 1;
    Q_EMIT archive.saved(id, current - 1);
    QVERIFY(!editor.undoStack()->isClean());
    QVERIFY(!saveStatus(window).contains(QLatin1StringView("Im Archiv")));

    // A failure of the current revision: the notice, the status, no banner.
    Q_EMIT archive.failed(id, current, QStringLiteral("Platte voll"));
    // These checks run before the event loop does, so they see the reported failure before the
    // real write of the cut can answer.
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Archivspeicherung fehlgeschlagen: Platte voll"));
    QCOMPARE(notice(editor), QStringLiteral("Video konnte nicht im Archiv gespeichert werden: Platte voll"));
    QVERIFY(saveStatus(window).contains(QLatin1StringView("Archivspeicherung fehlgeschlagen")));
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("captureError"))->isVisibleTo(&window));
    // The failure was only a signal; the archive itself can still write. Once it has, the notice
    // must be withdrawn and the edit must count as stored.
    settle();
    QVERIFY(editor.undoStack()->isClean());
    QVERIFY(notice(editor).isEmpty());
    QVERIFY(saveStatus(window).contains(QLatin1StringView("Im Archiv")));
}

// Each row pairs a way of spoiling the stored project file with the message expected for it. The
// test treats every fault other than "link" as the case with the wrong duration.
void MainWindowVideoArchiveTest::storedEditsRefused_data()
{
    QTest::addColumn<QString>("fault"); // "link" or "other"
    QTest::addColumn<QString>("message");
    QTest::addRow("symbolic link") << "link"
                                   << QStringLiteral("Die Videobearbeitung konnte nicht sicher gelesen werden.");
    QTest::addRow("another video's cuts")
        << "other"
        << QStringLiteral("Die gespeicherten Videoschnitte konnten nicht geladen werden: Ungültiger oder nicht zur "
                          "Videodatei passender Schnittstand.");
}

void MainWindowVideoArchiveTest::storedEditsRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    VideoArchiveFixture setup;
    const QString id = fileWithACut(setup, m_video);
    QVERIFY(!id.isEmpty());
    const QString project = setup.archive->videoProjectPath(id);
    QVERIFY(QFile::exists(project));
    if (fault == QLatin1StringView("link")) {
        const QString target = setup.root.filePath(QStringLiteral("elsewhere.json"));
        // The file is moved and linked back under its old name, so its contents stay valid. Only
        // the link itself can be the reason for the refusal.
        QVERIFY(QFile::rename(project, target));
        QVERIFY(QFile::link(target, project));
    } else {
        // The cuts of a video a minute long.
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString json = QString::fromUtf8(file.readAll());
        // A QFile that is still open cannot be opened again, so it is closed before being reopened
        // for writing.
        file.close();
        const qsizetype before = json.size();
        json.replace(QRegularExpression(QStringLiteral(R"("sourceDurationMs"\s*:\s*\d+)")),
            QStringLiteral(R"("sourceDurationMs": 60000)"));
        // Proves that the pattern matched. A stored duration of 3000 becomes 60000, which adds a
        // digit, so the length changes. Had nothing matched, the project would still be valid and
        // the test would be checking the wrong case.
        QVERIFY(json.size() != before);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file object ends with this block, which flushes and closes it before the window
        // reads the project.
        file.write(json.toUtf8());
    }

    setup.window().setVideoMode(false);
    // Refused edits do not keep the video from opening; it is shown without a link to its entry.
    QVERIFY(setup.open(setup.archive->mediaPath(id)));
    // The message may appear in either place, and the test accepts both.
    QVERIFY(setup.status() == message || notice(setup.editor()) == message);
    QVERIFY(saveStatus(setup.window()).contains(QLatin1StringView("Archivstand konnte nicht geladen werden")));
    QVERIFY(!saveToArchive(setup.window())->isEnabled());

    // Unlinked, an export with automatic filing makes no second entry.
    saveToArchive(setup.window())->activate(QAction::Trigger);
    Q_EMIT setup.editor().exported(m_folder.filePath(QStringLiteral("out.mp4")));
    settle();
    QCOMPARE(setup.archive->entries().size(), 1);
}

// The stored column matters only when automatic filing is on; with it off, the test ends after
// finding the archive empty. The 600 character application name is there to make the archive
// refuse the entry.
void MainWindowVideoArchiveTest::aRecordingIsFiledAtOnce_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("stored");
    QTest::addRow("filed") << true << QStringLiteral("Firefox") << true;
    QTest::addRow("setting off") << false << QStringLiteral("Firefox") << false;
    QTest::addRow("application too long") << true << QString(600, QLatin1Char('a')) << false;
}

void MainWindowVideoArchiveTest::aRecordingIsFiledAtOnce()
{
    QFETCH(bool, automatic);
    QFETCH(QString, application);
    QFETCH(bool, stored);
    QSettings().setValue(settingKeys::autoArchiveVideos, automatic);
    // Has to be in place before record() shows the window. Being declared before the fixture, it
    // is also destroyed after it.
    auto desktop = installFakeDesktop();
    VideoArchiveFixture setup;
    QVERIFY(setup.record(m_video, application));
    VideoEditor& editor = setup.editor();

    const QList<CaptureArchiveEntry> videos = videoEntries(*setup.archive);
    if (!automatic) {
        // Looks at all entries, so a recording filed as some other kind would be noticed too.
        QVERIFY(setup.archive->entries().isEmpty());
        return;
    }
    if (!stored) {
        QCOMPARE(notice(editor).startsWith(QLatin1StringView("Video konnte nicht im Archiv gespeichert werden: ")),
            true);
        QVERIFY(saveStatus(setup.window()).contains(QLatin1StringView("Archivspeicherung fehlgeschlagen")));
        return;
    }
    QCOMPARE(videos.size(), 1);
    const CaptureArchiveEntry& entry = videos.first();
    QCOMPARE(entry.application, application);
    QCOMPARE(entry.website, QStringLiteral("example.org"));
    QCOMPARE(entry.durationMs, qint64(3000));
    // The project path leads to the entry's own folder, where the project and its thumbnail must
    // lie side by side.
    const QString folder = QFileInfo(setup.archive->videoProjectPath(entry.id)).absolutePath();
    QVERIFY(QFile::exists(folder + QStringLiteral("/project.json")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/thumbnail.png")));
    QCOMPARE(setup.status(), QStringLiteral("Video im Archiv gespeichert."));
    QVERIFY(saveStatus(setup.window()).contains(QLatin1StringView("Im Archiv")));
    QVERIFY(editor.undoStack()->isClean());
}

void MainWindowVideoArchiveTest::aRecordingRefusedWhileTheVideoStays()
{
    auto desktop = installFakeDesktop();
    VideoArchiveFixture setup;
    QVERIFY(setup.fixture.show());
    QVERIFY(setup.open(m_other));
    // Gives the editor an unexported edit, so that it has a reason to ask before the recording
    // replaces the video.
    QVERIFY(setup.editor().timeline().splitAt(1000));
    // Keep the unexported cuts: the recording does not open.
    answerPrompts(setup.editor())->unexported = VideoEditorPrompts::UnexportedEditsAnswer::Cancel;
    // The steps of record() are done by hand here, because record() waits for videoOpened. With
    // the question answered by Cancel that signal does not come, and record() would time out and
    // return false.
    setup.window().startSelectedCapture();
    setup.fixture.passTransition();
    QVERIFY(setup.fixture.service.answer(recording(m_video, QStringLiteral("Firefox"))));
    QCOMPARE(setup.status(),
        QStringLiteral("Video aufgenommen und zur Archivspeicherung vorgemerkt. Das bisherige Video bleibt geöffnet."));
    QCOMPARE(setup.editor().videoPath(), m_other);
}

// Rows without a question carry 0 as a placeholder answer that is never queued. Buttons are kept
// as int in the table and cast back in the test.
void MainWindowVideoArchiveTest::removingTheFiledVideo_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("writing"); // the archive still writes the entry
    QTest::addColumn<bool>("deleted");
    QTest::addRow("no question") << false << 0 << false << true;
    QTest::addRow("confirmed") << true << int(QMessageBox::Yes) << false << true;
    QTest::addRow("declined") << true << int(QMessageBox::No) << false << false;
    QTest::addRow("still written") << false << 0 << true << false;
}

void MainWindowVideoArchiveTest::removingTheFiledVideo()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, writing);
    QFETCH(bool, deleted);
    QSettings().setValue(settingKeys::confirmArchiveDelete, confirm);
    VideoArchiveFixture setup;
    const QString id = fileWithACut(setup, m_video);
    QVERIFY(!id.isEmpty());
    const QString folder = QFileInfo(setup.archive->videoProjectPath(id)).absolutePath();
    auto* remove = setup.window().findChild<QAction*>(QStringLiteral("removeCurrentImageAction"));
    QCOMPARE(remove->text(), QStringLiteral("Aktuelles Video aus dem Archiv löschen"));
    QCOMPARE(remove->property("toolHelp").toString(),
        QStringLiteral("Aktuelles Video einschließlich Bearbeitungen aus dem Archiv löschen. Externe Originaldateien "
                       "bleiben erhalten."));
    // The answer must be queued before the action is triggered, because the question is asked
    // during the trigger.
    if (confirm)
        setup.fixture.prompts->answers.append(QMessageBox::StandardButton(answer));
    // The cut needs a new revision, and nothing runs the event loop before the deletion is
    // triggered, so the entry is still waiting to be written at that moment.
    if (writing)
        QVERIFY(setup.editor().timeline().splitAt(2000));

    remove->trigger();
    QCOMPARE(setup.fixture.prompts->questions,
        confirm ? QStringList{QStringLiteral("Archivdatei löschen")} : QStringList());
    if (writing)
        QCOMPARE(setup.status(), QStringLiteral("Diese Aufnahme wird noch gespeichert. Bitte kurz warten."));
    settle();
    // These three follow the deleted column together. For "declined" the folder exists, the editor
    // keeps its path and video mode stays on; for "confirmed" all three are reversed.
    QCOMPARE(QDir(folder).exists(), !deleted);
    QCOMPARE(setup.editor().videoPath().isEmpty(), deleted);
    QCOMPARE(setup.window().isVideoMode(), !deleted);
    // Deleting the entry must leave the file it was made from alone, in every row.
    QVERIFY(QFile::exists(m_video));
}

void MainWindowVideoArchiveTest::aVideoDeletedInTheWorkspaceLeavesTheEditor()
{
    VideoArchiveFixture setup;
    QVERIFY(setup.fixture.show());
    const QString id = fileWithACut(setup, m_video);
    QVERIFY(!id.isEmpty());
    QTest::keyClick(&setup.window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(showsWorkspace(setup.window()));
    // Removes the entry directly in the archive and not through the window's action. The checks
    // follow without settle(), so the editor has to be emptied during this call, and leaving video
    // mode must not push the workspace off the screen.
    QVERIFY(setup.archive->remove(id));
    QVERIFY(setup.editor().videoPath().isEmpty());
    QVERIFY(!setup.window().isVideoMode());
    QVERIFY(showsWorkspace(setup.window()));
}

void MainWindowVideoArchiveTest::aFrameBecomesAnImageCapture()
{
    // Without an archive a frame has nowhere to go.
    {
        WindowFixture plain;
        auto* action = plain.window->videoEditor()->findChild<QAction*>(QStringLiteral("videoCaptureFrame"));
        QVERIFY(!action->isVisible());
        QVERIFY(plain.window->videoEditor()->findChild<QWidget*>(QStringLiteral("videoCaptureFrameButton"))->isHidden());
    }

    auto desktop = installFakeDesktop();
    VideoArchiveFixture setup;
    QVERIFY(setup.fixture.loadImage());
    // Taken before the recording and compared at the end: filing a frame must not touch the image
    // document that was loaded earlier.
    const DocumentState image = setup.fixture.document().state();
    QVERIFY(setup.record(m_video, QStringLiteral("Firefox")));
    // Counted after the recording was filed, so the one entry added later can only be the frame.
    const qsizetype entries = setup.archive->entries().size();
    auto* action = setup.editor().findChild<QAction*>(QStringLiteral("videoCaptureFrame"));
    QVERIFY(action->isVisible());
    // The action is visible at once but may become usable only later, so it is polled and not
    // checked a single time.
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), kMediaWaitMs);

    // A new thumbnail of the video may hand over a revision meanwhile, whose
    // answer then follows the frame's.
    QSignalSpy shown(setup.window().statusBar(), &QStatusBar::messageChanged);
    action->trigger();
    QCOMPARE(setup.status(), QStringLiteral("Frame wird als neue Bildaufnahme im Archiv gespeichert …"));
    settle();
    // Searches every message shown since the trigger. currentMessage() would hold only the last
    // one, which may already belong to the video's own save.
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QList<QVariant>& message) {
        return message.first().toString() == QStringLiteral("Frame als neue Bildaufnahme im Archiv gespeichert.");
    }));
    const QList<CaptureArchiveEntry> all = setup.archive->entries();
    QCOMPARE(all.size(), entries + 1);
    // The newest entry is expected at the front of the list.
    const CaptureArchiveEntry& frame = all.first();
    QVERIFY(frame.kind == CaptureArchiveEntryKind::Image);
    // The frame must take over the application and website of the recording it came from.
    QCOMPARE(frame.application, QStringLiteral("Firefox"));
    QCOMPARE(frame.website, QStringLiteral("example.org"));
    QVERIFY(setup.fixture.document().state() == image);
    QVERIFY(setup.window().isVideoMode());
    QVERIFY(!setup.window().findChild<QWidget*>(QStringLiteral("captureError"))->isVisibleTo(&setup.window()));

    // Over the archive workspace a frame is not filed.
    QTest::keyClick(&setup.window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(showsWorkspace(setup.window()));
    // Sends the signal directly, past the action, so the window itself has to turn the frame down.
    // The picture's content does not matter.
    Q_EMIT setup.editor().frameCaptured(QImage(8, 8, QImage::Format_ARGB32));
    settle();
    QCOMPARE(setup.archive->entries().size(), entries + 1);
}

ORVANTHELIX_TEST_MAIN(MainWindowVideoArchiveTest)
#include "tst_main_window_video_archive.moc"
