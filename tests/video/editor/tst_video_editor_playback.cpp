// Playing the edit: the playhead against the player, playing across cuts and
// stopping at the end, play and pause, frame steps, clip-edge jumps and the
// player's errors; on generated recordings through the GStreamer backend.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"

#include "video/editor/VideoNoticeBar.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdlib>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Keeps [0, 5000) and [8000, 12000) of the 12 s recording.
bool cutFiveToEight(VideoTimeline& timeline)
{
    // The split makes [0, 5000) and [5000, 12000); the trim then moves the second segment's start
    // to 8000. That leaves 5000 + 4000 = 9000 ms of edit, and from 5000 on, source time is edit
    // time + 3000, so 5300 plays source 8300. The comparison catches a timeline that accepts both
    // calls but places the edges elsewhere.
    return timeline.splitAt(5000) && timeline.trimSegment(1, 8000, 12000)
        && timeline.segments() == QList<VideoSegment>{{0, 5000}, {8000, 12000}};
}

} // namespace

// Each test builds an editor of its own and shares just the two recordings, so no playhead, edit
// or undo step carries over. Qt Test pairs a function with its _data twin and runs it once per
// row. As the class is declared in a .cpp file, the moc include at the end has to stay.
class VideoEditorPlaybackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; if a check in it fails, Qt Test runs none of them.
    void initTestCase();
    // Runs before every test function and again before each data row.
    void init();

    void theEndShowsTheLastFrame();
    void aSeekBeforeLoadingRunsOnceLoaded();
    void playingCrossesCutsAndGluedSegments_data();
    void playingCrossesCutsAndGluedSegments();
    void playAndPauseAtTheEnd();
    void thePlayheadFollowsThePlayer();
    void frameSteps();
    void boundaryJumps_data();
    void boundaryJumps();
    void aStepBackAfterTheEndShowsThatFrame();
    void playerErrorsAreShown_data();
    void playerErrorsAreShown();

private:
    // Holds the generated recordings and deletes them when the test object goes. The editors are
    // locals of the tests, so they are gone before their files are.
    QTemporaryDir m_folder;
    QString m_recording; // 3 s, 30 fps
    QString m_twelve;    // 12 s, for cuts
};

void VideoEditorPlaybackTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")));
    FixtureVideoSpec longer;
    longer.seconds = 12;
    longer.size = QSize(160, 120);
    m_twelve = makeFixtureVideo(m_folder.filePath(QStringLiteral("twelve.mp4")), longer);
    // An empty path means that no recording was made. Checked here, that shows up as one failed
    // setup instead of a timeout in each test.
    QVERIFY(!m_recording.isEmpty() && !m_twelve.isEmpty());
}

void VideoEditorPlaybackTest::init()
{
    // Preferences stored by an earlier test would otherwise reach the next editor.
    clearSettings();
}

// The end of the edit, 9000, is a valid playhead position although no frame starts there, as the
// kept ranges are half-open. The test pins down which source time stands in for it, and how
// positions at and around the cut map to the source.
void VideoEditorPlaybackTest::theEndShowsTheLastFrame()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_twelve));
    // Kept: [0, 5000) and [8000, 12000).
    QVERIFY(cutFiveToEight(editor.timeline()));
    QCOMPARE(editor.timeline().editedDurationMs(), 9000);

    // Edit time 9000 would map to source 12000, which lies outside [8000, 12000). The source time
    // is therefore held one 33 ms frame back, at 11967, while the playhead itself still reads
    // 9000.
    seekFromPanel(editor, 9000);
    QCOMPARE(editor.playheadMs(), 9000);
    // One frame before the last segment's end, not before its start.
    QCOMPARE(editor.playheadSourceMs(), 12000 - 33);
    QVERIFY(frameLanded(editor));
    QVERIFY(editor.frameCoversSourceMs(12000 - 33));
    // The picture stands for the last millisecond of the edit.
    QCOMPARE(editor.displayedTimelineMs(), 8999);

    seekFromPanel(editor, 20000); // clamped
    QCOMPARE(editor.playheadMs(), 9000);
    // 4999 is the last millisecond of the first segment and maps to itself. 5000 already belongs
    // to the second one, so one millisecond of edit time moves the source by 3001 ms, to 8000.
    seekFromPanel(editor, 4999);
    QCOMPARE(editor.playheadSourceMs(), 4999);
    seekFromPanel(editor, 5000);
    QCOMPARE(editor.playheadSourceMs(), 8000);
}

void VideoEditorPlaybackTest::aSeekBeforeLoadingRunsOnceLoaded()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_recording));
    // videoOpened comes before the player has loaded its source, and the test needs just this gap
    // between the two.
    QVERIFY(QTest::qWaitFor([&] { return opened.count() == 1; }, kMediaWaitMs));
    // The player has its source but has not loaded it yet.
    QCOMPARE(mainPlayer(editor)->mediaStatus(), QMediaPlayer::LoadingMedia);
    // The playhead has to move at once, while the player can't show the frame yet. The editor must
    // keep the request and carry it out after loading, or the picture would stay at the start.
    seekFromPanel(editor, 1500);
    QCOMPARE(editor.playheadMs(), 1500);
    QVERIFY(frameLanded(editor));
    QVERIFY(editor.frameCoversSourceMs(1500));
    // The player is expected one millisecond past the requested time, so 1500 to 1502 pass.
    QVERIFY(std::abs(mainPlayer(editor)->position() - 1501) <= 1);
}

void VideoEditorPlaybackTest::playingCrossesCutsAndGluedSegments_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addRow("a cut: [0, 5000) [8000, 12000)") << true;
    QTest::addRow("glued: [0, 5000) [5000, 12000)") << false;
}

// Both rows play from 4700 over the boundary at 5000 and record what the player reports on the
// way. With the cut, the player has to jump from about 5000 to 8000; with glued segments, it has
// to run on, because a needless seek would show as a hitch.
void VideoEditorPlaybackTest::playingCrossesCutsAndGluedSegments()
{
    QFETCH(bool, cut);
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_twelve));
    VideoTimeline& timeline = editor.timeline();
    // On its own the split removes nothing: [0, 5000) and [5000, 12000) still cover the whole
    // recording. The trim in the cut row opens the gap.
    QVERIFY(timeline.splitAt(5000));
    if (cut)
        QVERIFY(timeline.trimSegment(1, 8000, 12000));
    QCOMPARE(timeline.segments().size(), 2);

    // 300 ms before the boundary: enough for playback to get going, short enough to keep the test
    // quick.
    seekFromPanel(editor, 4700);
    QVERIFY(frameLanded(editor));
    QMediaPlayer* player = mainPlayer(editor);
    QList<qint64> positions;
    // The lambda writes to a local list. Ending the connection right after the pause also keeps
    // later position reports out of the steps measured below.
    const QMetaObject::Connection watch =
        connect(player, &QMediaPlayer::positionChanged, this, [&](qint64 position) { positions << position; });
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return editor.playheadMs() >= 5300; }, kMediaWaitMs));
    editor.pause();
    disconnect(watch);

    // Past the cut the player stands in the second segment.
    const qint64 position = player->position();
    // In the cut row the second segment starts at edit time 5000 and source time 8000, hence the
    // 3000 between playhead and player. Glued segments have no offset.
    const qint64 expected = cut ? editor.playheadMs() + 3000 : editor.playheadMs();
    // 66 ms is two frames of 33 ms, room for the player to move on between its last report and the
    // pause.
    QVERIFY2(std::abs(position - expected) <= 66,
        qPrintable(QStringLiteral("position %1, playhead %2").arg(position).arg(editor.playheadMs())));
    // Glued segments play straight on: the player never jumps.
    qint64 largestStep = 0;
    for (qsizetype i = 1; i < positions.size(); ++i)
        largestStep = std::max(largestStep, std::abs(positions[i] - positions[i - 1]));
    // The jump over the cut is about 3000 ms, and 2500 leaves room for uneven reports. Without a
    // jump, neighbouring reports have to stay less than 500 ms apart.
    if (cut)
        QVERIFY(largestStep >= 2500);
    else
        QVERIFY2(largestStep < 500, qPrintable(QString::number(largestStep)));
}

void VideoEditorPlaybackTest::playAndPauseAtTheEnd()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    auto* play = named<QPushButton>(editor, "videoPlay");
    QCOMPARE(play->text(), QStringLiteral("Abspielen"));
    QCOMPARE(play->toolTip(), QStringLiteral("Videovorschau abspielen (Leertaste)"));

    // 300 ms before the end of the 3 s recording, so that playback reaches the end by itself soon
    // after the click.
    seekFromPanel(editor, 2700);
    QVERIFY(frameLanded(editor));
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    QCOMPARE(play->text(), QStringLiteral("Pause"));
    QCOMPARE(play->toolTip(), QStringLiteral("Videovorschau pausieren (Leertaste)"));
    QCOMPARE(play->accessibleName(), play->toolTip());

    // Playback stops at the end of the edit, and a pause keeps it there.
    QVERIFY(QTest::qWaitFor([&] { return !isPlaying(editor); }, kMediaWaitMs));
    // The playhead has to read the exact end, not the time of the last frame the player reported.
    QCOMPARE(editor.playheadMs(), 3000);
    QCOMPARE(play->text(), QStringLiteral("Abspielen"));
    editor.pause();
    QTest::qWait(200); // GStreamer's rewind to 0 after the end would show here
    QCOMPARE(editor.playheadMs(), 3000);
    QVERIFY(frameLanded(editor));
    // As with any position at the end, the picture is the one a frame earlier, at 2967.
    QVERIFY(editor.frameCoversSourceMs(3000 - 33));

    // Play at the end starts over.
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    // The playhead stood at 3000, so a value between 0 and 1000 can come only from a restart.
    // Greater than 0 shows that it is also moving.
    QVERIFY(QTest::qWaitFor([&] { return editor.playheadMs() > 0 && editor.playheadMs() < 1000; }, kMediaWaitMs));
    editor.pause();
    // Wider than the 1000 above, because playback runs on between the wait and the pause.
    QVERIFY(editor.playheadMs() < 1500);
}

// A 25 ms timer samples the distance between playhead and player during playback and keeps the
// largest value. One bad moment is then enough to fail the test, even if both agree again at the
// end.
void VideoEditorPlaybackTest::thePlayheadFollowsThePlayer()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    QMediaPlayer* player = mainPlayer(editor);
    qint64 worst = 0;
    int samples = 0;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        // Samples count only while playing and from 100 ms on, which leaves the start of playback
        // out of the measurement.
        if (!isPlaying(editor) || player->position() < 100)
            return;
        // Read after the editor's own tick of this turn.
        worst = std::max(worst, std::abs(editor.playheadMs() - player->position()));
        ++samples;
    });
    probe.start(25);
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return editor.playheadMs() >= 1200; }, kMediaWaitMs));
    editor.pause();
    probe.stop();
    // Without a minimum, a probe that never got past its guard would leave worst at 0 and pass.
    // From 100 to 1200 ms, a 25 ms timer can fire about 44 times, so 10 is an easy minimum.
    QVERIFY(samples >= 10);
    QVERIFY2(worst <= 2 * 33, qPrintable(QString::number(worst)));
}

void VideoEditorPlaybackTest::frameSteps()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    auto* next = named<QPushButton>(editor, "videoNext");
    auto* previous = named<QPushButton>(editor, "videoPrevious");

    // The second click comes without waiting for the first frame. Steps therefore count from the
    // playhead, not from the picture on show: 0, 33, 66.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(editor.playheadMs(), 66);
    QVERIFY(frameLanded(editor));
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(editor.playheadMs(), 33);
    // From 33 the first of these clicks reaches 0, and the second has to stay there instead of
    // going negative.
    QTest::mouseClick(previous, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(editor.playheadMs(), 0);
    QVERIFY(frameLanded(editor));

    // A step while playing pauses first.
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return editor.playheadMs() >= 300; }, kMediaWaitMs));
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(!isPlaying(editor));
    // Read straight after the click and compared again once the frame is there, so that a late
    // position from the stopped playback can't move the playhead off the step.
    const qint64 stepped = editor.playheadMs();
    QVERIFY(frameLanded(editor));
    QCOMPARE(editor.playheadMs(), stepped);
}

void VideoEditorPlaybackTest::boundaryJumps_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    // Kept [0, 5000) [8000, 12000): clip edges at 0, 5000 and 9000.
    QTest::addRow("next edge") << true << Qt::KeyboardModifiers() << qint64(1000) << qint64(5000);
    // Standing on an edge, the jump has to look for one strictly after the playhead. If 5000
    // itself counted, the button would be stuck there.
    QTest::addRow("from an edge to the next") << true << Qt::KeyboardModifiers() << qint64(5000) << qint64(9000);
    // Ctrl passes over the edge at 5000 and goes straight to the end.
    QTest::addRow("Ctrl: the end") << true << Qt::KeyboardModifiers(Qt::ControlModifier) << qint64(1000)
                                   << qint64(9000);
    QTest::addRow("previous edge") << false << Qt::KeyboardModifiers() << qint64(7000) << qint64(5000);
    QTest::addRow("Ctrl: the start") << false << Qt::KeyboardModifiers(Qt::ControlModifier) << qint64(7000)
                                     << qint64(0);
    // The end is the last edge, so the playhead stays put.
    QTest::addRow("at the end nothing follows") << true << Qt::KeyboardModifiers() << qint64(9000)
                                                << qint64(9000);
}

void VideoEditorPlaybackTest::boundaryJumps()
{
    QFETCH(bool, forward);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_twelve));
    QVERIFY(cutFiveToEight(editor.timeline()));

    // The click follows without waiting for the frame, as the jump starts from the playhead, which
    // the seek has already moved.
    seekFromPanel(editor, from);
    auto* button = named<QPushButton>(editor, forward ? "videoNextBoundary" : "videoPreviousBoundary");
    QTest::mouseClick(button, Qt::LeftButton, modifiers);
    QCOMPARE(editor.playheadMs(), to);
    QVERIFY(frameLanded(editor));
}

// After running into the end, the player has stopped by itself. A step back from there must still
// bring up the frame asked for, not leave the last one standing.
void VideoEditorPlaybackTest::aStepBackAfterTheEndShowsThatFrame()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_recording));
    seekFromPanel(editor, 2800);
    QVERIFY(frameLanded(editor));
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return isPlaying(editor); }, kMediaWaitMs));
    // Both conditions together mean that playback ended at the end of the edit and not somewhere
    // before it.
    QVERIFY(QTest::qWaitFor([&] { return !isPlaying(editor) && editor.playheadMs() == 3000; }, kMediaWaitMs));

    QTest::mouseClick(named<QPushButton>(editor, "videoPrevious"), Qt::LeftButton);
    QCOMPARE(editor.playheadMs(), 3000 - 33);
    QVERIFY(frameLanded(editor));
    QVERIFY(editor.frameCoversSourceMs(3000 - 33));
    // At most 2968: the cover check alone could also pass with a frame that starts after the
    // requested time, and this bound rules that out.
    QVERIFY(editor.displayedSourceMs() <= 3000 - 33 + 1);
}

void VideoEditorPlaybackTest::playerErrorsAreShown_data()
{
    QTest::addColumn<bool>("webcam");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addRow("main player") << false << QStringLiteral("Die Vorschau konnte nicht abgespielt werden: kaputt")
                                 << int(NoticeKind::Preview);
    // The same player text, "kaputt", gets a different sentence and notice kind for each player,
    // so the user can tell which picture is affected.
    QTest::addRow("webcam player")
        << true << QStringLiteral("Die Webcamspur konnte nicht als Vorschau abgespielt werden: kaputt")
        << int(NoticeKind::Webcam);
}

void VideoEditorPlaybackTest::playerErrorsAreShown()
{
    QFETCH(bool, webcam);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QString path = m_recording;
    // The shared recording has no webcam track and so gives no webcam player to fail; this row
    // generates a recording that has one.
    if (webcam) {
        FixtureVideoSpec spec;
        spec.webcamSize = QSize(160, 120);
        path = makeFixtureVideo(m_folder.filePath(QStringLiteral("webcam-error.mp4")), spec);
        QVERIFY(!path.isEmpty());
    }
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, path));
    // Gives the edit one undo step and two segments, so there is something an error could wrongly
    // throw away.
    QVERIFY(editor.timeline().splitAt(1000));
    const int steps = editor.timeline().undoStack()->count();
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    QMediaPlayer* player = webcam ? webcamPlayer(editor) : mainPlayer(editor);
    QVERIFY(player);
    // Emitted by hand, the error needs no broken file and its text is known. The checks below
    // don't wait, so the editor has to report it before the emit returns.
    Q_EMIT player->errorOccurred(QMediaPlayer::FormatError, QStringLiteral("kaputt"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    auto* notice = named<VideoNoticeBar>(editor, "videoNotice");
    QCOMPARE(notice->text(), message);
    QCOMPARE(int(notice->kind()), kind);
    // The edit stays.
    QCOMPARE(editor.timeline().undoStack()->count(), steps);
    QCOMPARE(editor.timeline().segments().size(), 2);
}

ORVANTHELIX_TEST_MAIN(VideoEditorPlaybackTest)
#include "tst_video_editor_playback.moc"
