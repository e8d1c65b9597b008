// Screen recordings and captures over the window's video page, with a real
// embedded editor: what a finished recording becomes, the preview brought to
// the playhead frame before the screen is frozen, and the page out of the way
// while the screen is captured.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "editor/CanvasDriver.h"
#include "editor/EditorView.h"
#include "support/DesktopFixture.h"
#include "support/FixtureVideo.h"
#include "video/editor/AnsweringPrompts.h"
#include "video/editor/HeldPreviews.h"
#include "video/editor/VideoEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Upper limit for waits on real media work. The waits return as soon as their condition holds, so
// a generous value costs time only in a failing run.
constexpr int kMediaWaitMs = 20000;

// Builds the outcome that the tests feed back through the fake capture service. The path may be
// empty, as for a cancelled recording. Application and website are fixed values that no check here
// reads.
CaptureOutcome recording(int status, const QString& path, int reason = int(OutcomeReason::None),
    const QString& message = QString())
{
    CaptureOutcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    outcome.message = message;
    outcome.videoPath = path;
    outcome.application = QStringLiteral("Firefox");
    outcome.website = QStringLiteral("example.org");
    return outcome;
}

// Asks for both the mode and the current page of the stack, because the two could disagree. It
// says nothing about visibility: the page can be current and still hidden during a capture, so
// tests check isHidden() separately.
bool showsVideoPage(const MainWindow& window)
{
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    return window.isVideoMode() && stack->currentWidget() == window.videoEditor();
}

// Reads the first player without an object name and skips named ones. With no unnamed player the
// answer is false, so naming that player would let the waits for playback time out.
bool isPlaying(const VideoEditor& editor)
{
    for (QMediaPlayer* player : editor.findChildren<QMediaPlayer*>()) {
        if (player->objectName().isEmpty())
            return player->playbackState() == QMediaPlayer::PlayingState;
    }
    return false;
}

// Goes through the checkbox instead of a setting, so the window's own reaction to a change of the
// box runs too.
void setHideDuringCapture(const MainWindow& window, bool on)
{
    window.findChild<QCheckBox*>(QStringLiteral("hideDuringCapture"))->setChecked(on);
}

// Gives an empty array when nothing was logged, so that a comparison fails with a readable
// difference instead of last() being called on an empty list.
QByteArray lastEvent(const WindowFixture& fixture)
{
    const QList<QByteArray> lines = fixture.eventLines();
    return lines.isEmpty() ? QByteArray() : lines.last();
}

} // namespace

// Every test builds its own WindowFixture, while the two media files are made once and shared.
// Captures are answered by the fixture's fake service, so a test decides when an outcome arrives
// and what it holds. Opening, decoding and playing the video are real and need waits.
class MainWindowVideoCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void recordingOutcomes_data();
    void recordingOutcomes();
    void aRecordingOverUnexportedCutsLeavesThem();
    void anotherRequestsRecordingChangesNothing();
    void aReadyPreviewIsRequestedAtOnce();
    void aHeldPreviewIsRequestedAfterItsRelease();
    void aPreviewHeldTooLongEndsTheCapture();
    void leavingTheScreen_data();
    void leavingTheScreen();
    void anImageCaptureLeavesTheImagePageCurrent();
    void theEditorKeyDuringARecording();

private:
    // Opens m_video on the shown window's video page and waits for its
    // preview of the playhead; null when it does not come.
    AnsweringPrompts* openOnPage(WindowFixture& fixture, HeldPreviews* held = nullptr);
    // Starts the chosen capture and lets the transition pass if one is due.
    static void captureNow(WindowFixture& fixture);

    // Replaced by init() before each test. Its clock moves only when a test advances it, which
    // lets the preview deadline be checked without real waiting.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    // Holds both media files and deletes them with the test object.
    QTemporaryDir m_folder;
    // Path of a playable video.
    QString m_video;
    // Path of a file that has a video's suffix but random content.
    QString m_noise;
};

void MainWindowVideoCaptureTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_video = makeFixtureVideo(m_folder.filePath(QStringLiteral("fixture.mp4")));
    QVERIFY(!m_video.isEmpty());
    // The bytes can start uninitialised because the loop below overwrites all 4096 of them.
    QByteArray noise(4096, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure with this file can be
    // repeated.
    QRandomGenerator generator(88);
    for (char& byte : noise)
        byte = char(generator.bounded(256));
    m_noise = m_folder.filePath(QStringLiteral("x.mp4"));
    QFile file(m_noise);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(noise);
}

// Qt Test calls this before each data row as well, so rows of one test don't inherit settings or
// clock time from each other.
void MainWindowVideoCaptureTest::init()
{
    clearSettings();
    m_desktop = installFakeDesktop();
}

// Callers must check the result for null before going on. Prompts and held previews are installed
// before the video is loaded, so they are already in place for the first question and the first
// preview.
AnsweringPrompts* MainWindowVideoCaptureTest::openOnPage(WindowFixture& fixture, HeldPreviews* held)
{
    MainWindow& window = *fixture.window;
    if (!fixture.show())
        return nullptr;
    VideoEditor& editor = *window.videoEditor();
    AnsweringPrompts* prompts = answerPrompts(editor);
    if (held)
        held->install(editor);
    // The spy has to exist before the load starts. wait() counts emissions from its own call
    // onwards, so this relies on the video opening asynchronously.
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    window.loadImage(m_video);
    if (!opened.wait(kMediaWaitMs) || !showsVideoPage(window))
        return nullptr;
    // With previews held, settle() takes the place of the plain wait, because the editor can't be
    // left to become ready by itself.
    const bool ready = held ? held->settle(editor, kMediaWaitMs)
                            : QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs);
    return ready ? prompts : nullptr;
}

// The result of passTransition() is dropped on purpose, since a transition isn't due in every
// case. Tests that depend on one call passTransition() themselves and verify it.
void MainWindowVideoCaptureTest::captureNow(WindowFixture& fixture)
{
    fixture.window->startSelectedCapture();
    fixture.passTransition();
}

void MainWindowVideoCaptureTest::recordingOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // "fixture", "noise" or "partial"
    QTest::addColumn<int>("reason");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("message"); // status bar after the answer
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("later"); // status bar once the editor answered; empty: it opened
    const QString opening = QStringLiteral("Video aufgenommen; der Filmstreifen-Editor wird geöffnet …");

    QTest::addRow("completed") << int(OutcomeStatus::Completed) << "fixture" << 0
                               << QByteArray(R"({"event":"video-capture-success"})") << opening << QString()
                               << QString();
    // The code in the event is the value of the reason column, here 4. The message is given to the
    // outcome and expected unchanged in the status bar, while the banner wraps it in a prefix and
    // a hint.
    QTest::addRow("failed with a kept partial file")
        << int(OutcomeStatus::Failed) << "partial" << 4 << QByteArray(R"({"code":4,"event":"capture-failed"})")
        << QStringLiteral("Die Aufnahme wurde unterbrochen.")
        << QStringLiteral("Aufnahme fehlgeschlagen: Die Aufnahme wurde unterbrochen.\nDas bisherige Bild bleibt "
                          "erhalten. Du kannst die Aufnahme erneut starten.")
        << QString();
    QTest::addRow("cancelled with a file") << int(OutcomeStatus::Cancelled) << "partial" << 0
                                           << QByteArray(R"({"event":"capture-cancelled"})")
                                           << QStringLiteral("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten.")
                                           << QString() << QString();
    // Success is still reported first, because the recording itself completed. That the file can't
    // be read comes out later, when the editor tries to open it.
    QTest::addRow("completed with random bytes")
        << int(OutcomeStatus::Completed) << "noise" << 0 << QByteArray(R"({"event":"video-capture-success"})")
        << opening << QString() << QStringLiteral("Die Datei konnte nicht als Video gelesen werden.");
}

void MainWindowVideoCaptureTest::recordingOutcomes()
{
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(int, reason);
    QFETCH(QByteArray, event);
    QFETCH(QString, message);
    QFETCH(QString, banner);
    QFETCH(QString, later);
    // "partial" maps to the playable fixture just as "fixture" does. If such a row opens nothing,
    // the status is the reason and not the content of the file.
    const QString path = file == QLatin1StringView("noise") ? m_noise : m_video;

    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    // Gives the document an image, so the last check can show that a video that failed to open
    // left it in place.
    QVERIFY(fixture.loadImage());
    VideoEditor& editor = *window.videoEditor();
    // Both spies are set up before the answer, so that no result of the opening can slip past
    // them.
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    captureNow(fixture);
    QCOMPARE(fixture.service.requests.size(), 1);

    const bool failure = status == int(OutcomeStatus::Failed);
    // The text goes into the outcome only for a failure. In the other rows the expected message
    // has to come from the window itself.
    QVERIFY(fixture.service.answer(recording(status, path, reason, failure ? message : QString())));
    QCOMPARE(lastEvent(fixture), event);
    QCOMPARE(fixture.status(), message);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("captureError"))->text(), banner);
    QVERIFY(!window.isCaptureUiActive());
    QVERIFY(window.isVisible());

    if (status != int(OutcomeStatus::Completed)) {
        // Only a finished recording is opened.
        QVERIFY(!window.isOpeningVideo());
        QVERIFY(!editor.isLoading());
        QVERIFY(editor.videoPath().isEmpty());
        QVERIFY(!window.isVideoMode());
        return;
    }
    // The opening is under way but not finished when the answer returns, which is why the rows
    // split here into waiting for success and waiting for failure.
    QVERIFY(window.isOpeningVideo());
    if (later.isEmpty()) {
        QVERIFY(opened.wait(kMediaWaitMs));
        QVERIFY(showsVideoPage(window));
        QCOMPARE(editor.videoPath(), path);
        QVERIFY(!window.isOpeningVideo());
        return;
    }
    // Looks at the recorded signals before it waits, so a failure that has already arrived counts
    // as well.
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), kMediaWaitMs);
    QCOMPARE(fixture.status(), later);
    QVERIFY(!window.isOpeningVideo());
    QVERIFY(!window.isVideoMode());
    QVERIFY(!fixture.document().state().baseImage.isNull());
}

void MainWindowVideoCaptureTest::aRecordingOverUnexportedCutsLeavesThem()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    AnsweringPrompts* prompts = openOnPage(fixture);
    QVERIFY(prompts);
    VideoEditor& editor = *window.videoEditor();
    // The cut is the unexported edit that makes the editor ask before it gives up the current
    // video.
    QVERIFY(editor.timeline().splitAt(1000));
    prompts->unexported = VideoEditorPrompts::UnexportedEditsAnswer::Cancel;

    captureNow(fixture);
    // The new recording is the same file as the open video, so the path can't tell the two apart.
    // The prompt, the status text and the undo stack carry the proof instead.
    QVERIFY(fixture.service.answer(recording(int(OutcomeStatus::Completed), m_video)));
    QVERIFY(prompts->asked.contains(QStringLiteral("Anderes Video öffnen")));
    QCOMPARE(fixture.status(),
        QStringLiteral("Video aufgenommen: %1. Das bisherige Video bleibt geöffnet.").arg(m_video));
    // Declining to open the recording doesn't turn it into a failure. The event reports success
    // and the status bar names the file, so it can still be found.
    QCOMPARE(lastEvent(fixture), QByteArray(R"({"event":"video-capture-success"})"));
    QVERIFY(!window.isOpeningVideo());
    // An undo step is still there, so the cut was not thrown away by a reload.
    QVERIFY(editor.undoStack()->canUndo());
    QVERIFY(showsVideoPage(window));
}

void MainWindowVideoCaptureTest::anotherRequestsRecordingChangesNothing()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    captureNow(fixture);
    QCOMPARE(fixture.service.requests.size(), 1);
    // Counted before the foreign result, so that any additional event line would show up.
    const int lines = fixture.eventLines().size();

    // Emitted directly with an id that doesn't belong to the pending request. The window must
    // ignore it and go on waiting for its own, so the capture UI stays active.
    Q_EMIT fixture.service.completed(QStringLiteral("another-request"), recording(int(OutcomeStatus::Completed), m_video));
    QCOMPARE(fixture.eventLines().size(), lines);
    QVERIFY(window.isCaptureUiActive());
    QVERIFY(!window.isOpeningVideo());
    QVERIFY(!window.videoEditor()->isLoading());
}

// Left on screen ("hideDuringCapture" off, "Sofort", region mode), the page
// is captured as its playhead frame: requested at once when that is on
// display, else once the preview of the committed text and the paused
// player has come.
void MainWindowVideoCaptureTest::aReadyPreviewIsRequestedAtOnce()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(fixture));
    VideoEditor& editor = *window.videoEditor();
    setHideDuringCapture(window, false);

    // Called without passing a transition, because the request must already be there when this
    // returns.
    window.startSelectedCapture();
    QCOMPARE(fixture.service.requests.size(), 1);
    QCOMPARE(lastEvent(fixture), QByteArray(R"({"event":"capture-requested"})"));
    QVERIFY(window.isVisible());
    QVERIFY(editor.isVisible());
    QVERIFY(editor.annotationView()->isEnabled());
    // Ends the first capture with an image of size 0 by 0, which leaves the video page current. An
    // image with a real size would switch to the image page.
    QVERIFY(fixture.service.answer(capturedImage(QSize(0, 0))));
    QVERIFY(showsVideoPage(window));

    editor.setTool(EditorView::Text);
    CanvasDriver driver(*editor.annotationView());
    driver.click(QPointF(60, 60));
    // The typed text is still in the inline editor at this point, so the timeline has no overlay
    // yet. The capture has to commit it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QVERIFY(editor.timeline().overlays().isEmpty());
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));

    // Starting the capture pauses the player and commits the text at once. Both change what the
    // preview must show, so the request count stays at 1 until the new preview is ready.
    window.startSelectedCapture();
    QVERIFY(!isPlaying(editor));
    QCOMPARE(editor.timeline().overlays().size(), 1);
    QCOMPARE(editor.timeline().overlays().first().annotation.text, QStringLiteral("ab"));
    QCOMPARE(fixture.service.requests.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return editor.isPreviewReady(); }, kMediaWaitMs));
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.size(), 2);
    QCOMPARE(lastEvent(fixture), QByteArray(R"({"event":"capture-requested"})"));
}

void MainWindowVideoCaptureTest::aHeldPreviewIsRequestedAfterItsRelease()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    HeldPreviews held;
    QVERIFY(openOnPage(fixture, &held));
    VideoEditor& editor = *window.videoEditor();
    setHideDuringCapture(window, false);
    // A change of the picture needs a new preview, which stays held.
    Annotation box;
    box.kind = AnnotationRectangle;
    box.bounds = QRectF(20, 20, 60, 40);
    box.opacity = 1;
    editor.overlayDocument().addObject(box);
    // The change reaches the preview through the event loop, so the stale state has to be waited
    // for before the capture starts.
    QVERIFY(QTest::qWaitFor([&] { return !editor.isPreviewReady(); }, 2000));
    const std::size_t before = held.count();
    // Makes sure a new preview has really been caught, so that the later settle() has something to
    // release.
    QVERIFY(QTest::qWaitFor([&] { return held.count() > before; }, kMediaWaitMs));

    window.startSelectedCapture();
    QVERIFY(fixture.service.requests.isEmpty());
    QVERIFY(fixture.timer("captureTransition")->isActive());
    // Each check before the release finds the preview still pending.
    m_desktop->advanceClock(400);
    QVERIFY(fixture.passTransition());
    QVERIFY(fixture.service.requests.isEmpty());
    // The timer is active again after a check that found no preview, so the window goes on
    // checking instead of giving up.
    QVERIFY(fixture.timer("captureTransition")->isActive());

    QVERIFY(held.settle(editor, kMediaWaitMs));
    // The clock now stands 600 past the start of the capture (400 + 200). That is well below the
    // 5000 at which a capture without a preview ends.
    m_desktop->advanceClock(200);
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.size(), 1);
    QCOMPARE(lastEvent(fixture), QByteArray(R"({"event":"capture-requested"})"));
}

void MainWindowVideoCaptureTest::aPreviewHeldTooLongEndsTheCapture()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    HeldPreviews held;
    QVERIFY(openOnPage(fixture, &held));
    VideoEditor& editor = *window.videoEditor();
    setHideDuringCapture(window, false);
    Annotation box;
    box.kind = AnnotationRectangle;
    box.bounds = QRectF(20, 20, 60, 40);
    box.opacity = 1;
    editor.overlayDocument().addObject(box);
    QVERIFY(QTest::qWaitFor([&] { return !editor.isPreviewReady(); }, 2000));
    // Recorded before the capture, to show that giving up puts the window back exactly where it
    // was.
    const QRect geometry = window.geometry();
    QSignalSpy active(&window, &MainWindow::captureUiActiveChanged);

    window.startSelectedCapture();
    // Probes both sides of the limit. At 4999 the capture is still active, and one more step
    // reaches 5000 and ends it.
    m_desktop->advanceClock(4999);
    QVERIFY(fixture.passTransition());
    QVERIFY(window.isCaptureUiActive());
    m_desktop->advanceClock(1);
    QVERIFY(fixture.passTransition());

    QVERIFY(fixture.service.requests.isEmpty());
    QCOMPARE(fixture.status(), QStringLiteral("Die Videovorschau konnte nicht für die Aufnahme vorbereitet werden. "
                                              "Bitte erneut versuchen."));
    // One change to active and one back to inactive, so the aborted capture doesn't leave the UI
    // switched on or report its end twice.
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.last().at(0).toBool(), false);
    QVERIFY(!window.isBusy());
    QVERIFY(!fixture.timer("captureTransition")->isActive());
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), geometry);
    QVERIFY(showsVideoPage(window));
    QVERIFY(editor.isVisible());
    QVERIFY(!lastEvent(fixture).contains("capture-requested"));
}

void MainWindowVideoCaptureTest::leavingTheScreen_data()
{
    QTest::addColumn<bool>("colorPick"); // else a region with "hideDuringCapture" on
    QTest::addColumn<bool>("videoModeAfter");

    QTest::addRow("hidden for a region") << false << true;
    QTest::addRow("hidden for a colour pick") << true << true;
    // Starts like the first row, but video mode is switched off while the request is pending, so
    // the page must stay hidden after the answer.
    QTest::addRow("image page chosen meanwhile") << false << false;
}

// A page that must leave the screen is paused and hidden, the request waits
// for the transition, and the page comes back only where video mode still
// shows it.
void MainWindowVideoCaptureTest::leavingTheScreen()
{
    QFETCH(bool, colorPick);
    QFETCH(bool, videoModeAfter);

    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(fixture));
    VideoEditor& editor = *window.videoEditor();
    // For the colour pick the option is switched off, so the hiding checked below comes from the
    // pick itself and not from the setting.
    setHideDuringCapture(window, !colorPick);
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));

    if (colorPick)
        window.startColorPickCapture();
    else
        window.startSelectedCapture();
    QVERIFY(!isPlaying(editor));
    // isHidden() tells whether the page itself was hidden. isVisible() would also be false when
    // just the window around it is hidden.
    QVERIFY(editor.isHidden());
    QVERIFY(fixture.service.requests.isEmpty());
    QVERIFY(fixture.passTransition());
    QCOMPARE(fixture.service.requests.size(), 1);
    QVERIFY(editor.isHidden());

    if (!videoModeAfter)
        window.setVideoMode(false);
    // The region is answered with a cancelled recording without a file. Nothing gets opened, so
    // whether the page returns depends on the video mode alone.
    QVERIFY(fixture.service.answer(colorPick ? pickedColor(QColor(10, 20, 30))
                                             : recording(int(OutcomeStatus::Cancelled), QString())));
    QCOMPARE(editor.isHidden(), !videoModeAfter);
    QCOMPARE(showsVideoPage(window), videoModeAfter);
}

void MainWindowVideoCaptureTest::anImageCaptureLeavesTheImagePageCurrent()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(openOnPage(fixture));
    // The hide option is left at its default here, and the next check confirms that the page did
    // leave the screen.
    captureNow(fixture);
    QVERIFY(window.videoEditor()->isHidden());
    QVERIFY(fixture.service.answer(capturedImage(QSize(64, 48))));

    QCOMPARE(fixture.document().state().baseImage.size(), QSize(64, 48));
    QVERIFY(!window.isVideoMode());
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"));
    QVERIFY(stack->currentWidget() != window.videoEditor());
    // Guards against a stack whose current page is right but was left hidden by the capture.
    QVERIFY(stack->currentWidget()->isVisible());
}

// The editor key while a recording runs keeps the editor away; the recording
// the cancel ends still opens on the page.
void MainWindowVideoCaptureTest::theEditorKeyDuringARecording()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(fixture.show());
    captureNow(fixture);
    QVERIFY(!window.isVisible());
    const QString id = fixture.service.pendingId();
    fixture.service.recordingVideo = true;
    // The service keeps the recording instead of answering the cancel with
    // a cancelled outcome.
    fixture.service.answered.append(id);

    window.showEditor();
    // The key leads to exactly one cancel, for the running request. The window stays hidden
    // because the recording hasn't delivered its result yet.
    QCOMPARE(fixture.service.cancels, QStringList{id});
    QVERIFY(!window.isVisible());
    QVERIFY(window.isCaptureUiActive());

    fixture.service.recordingVideo = false;
    QSignalSpy opened(window.videoEditor(), &VideoEditor::videoOpened);
    // The signal is emitted directly because the id was marked as answered above. The id still
    // matches the window's request, so the result is accepted and the file opens.
    Q_EMIT fixture.service.completed(id, recording(int(OutcomeStatus::Completed), m_video));
    QVERIFY(window.isVisible());
    QCOMPARE(lastEvent(fixture), QByteArray(R"({"event":"video-capture-success"})"));
    QVERIFY(opened.wait(kMediaWaitMs));
    QVERIFY(showsVideoPage(window));
}

ORVANTHELIX_TEST_MAIN(MainWindowVideoCaptureTest)
#include "tst_main_window_video_capture.moc"
