// The webcam player: the recording's second video stream played beside the
// main player, its frames paired with the main frame on display, and the
// watchdog that gives up on it.

#include "support/TestMain.h"

#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"

#include "video/editor/VideoNoticeBar.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Compared in full with the text of operationFailed, so a change of wording in the editor has to
// be made here too.
const QString kWatchdogMessage = QStringLiteral(
    "Die Webcamspur liefert kein passendes Vorschaubild. Das Video kann erneut geöffnet oder die Webcam "
    "ausgeblendet werden.");

bool setWebcamVisible(VideoEditor& editor, bool visible)
{
    // Works on a copy: the change takes effect through setPresentation(), whose result tells
    // whether it was accepted.
    VideoPresentation presentation = editor.timeline().presentation();
    presentation.webcam.visible = visible;
    return editor.timeline().setPresentation(presentation, QString());
}

} // namespace

// Two questions are kept apart here. frameCoversSourceMs() asks about the main picture, while a
// current frame also needs the matching webcam frame as long as the webcam is shown. The watchdog
// tests shorten the timer to 1 ms to bring on its timeout without a faulty recording.
class VideoEditorWebcamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void theWebcamPlayerPlaysTheSecondStreamSilently();
    void pausedSeeksEndWithAMatchingWebcamFrame();
    void theWatchdogReportsOnce();
    void theWatchdogIsQuietWhileTheWebcamIsHidden();
    void aRecordingWithoutWebcamHasNoWebcamPlayer();

private:
    QTemporaryDir m_folder;
    QString m_webcam; // 320 × 240 with a 160 × 120 webcam and a sound
    QString m_plain;
};

void VideoEditorWebcamTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec spec;
    // The webcam size differs from that of the main picture, so a frame's size tells which stream
    // it came from.
    spec.webcamSize = QSize(160, 120);
    spec.sounds = {{kFixtureSystemAudio, false}};
    m_webcam = makeFixtureVideo(m_folder.filePath(QStringLiteral("webcam.mp4")), spec);
    m_plain = makeFixtureVideo(m_folder.filePath(QStringLiteral("plain.mp4")));
    QVERIFY(!m_webcam.isEmpty() && !m_plain.isEmpty());
}

void VideoEditorWebcamTest::init()
{
    clearSettings();
}

void VideoEditorWebcamTest::theWebcamPlayerPlaysTheSecondStreamSilently()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    QMediaPlayer* webcam = webcamPlayer(editor);
    QVERIFY(webcam);
    QCOMPARE(webcam->parent(), &editor);
    QCOMPARE(webcam->source(), mainPlayer(editor)->source());
    // Tracks count from 0, so 1 is the second video stream; -1 means that no audio track is
    // played.
    QCOMPARE(webcam->activeVideoTrack(), 1);
    QCOMPARE(webcam->activeAudioTrack(), -1);
    QVERIFY(!webcam->audioOutput());
    QVideoSink* sink = named<QVideoSink>(editor, "videoWebcamSink");
    QCOMPARE(webcam->videoSink(), sink);

    QList<QSize> sizes;
    const QMetaObject::Connection watch = connect(sink, &QVideoSink::videoFrameChanged, this,
        [&](const QVideoFrame& frame) {
            // An invalid frame, as a sink can get when it is emptied, has no size to compare.
            if (frame.isValid())
                sizes << frame.size();
        });
    editor.togglePlayback();
    QVERIFY(QTest::qWaitFor([&] { return editor.playheadMs() >= 600; }, kMediaWaitMs));
    QCOMPARE(webcam->playbackState(), QMediaPlayer::PlayingState);
    editor.pause();
    QVERIFY(QTest::qWaitFor([&] { return webcam->playbackState() != QMediaPlayer::PlayingState; }, kMediaWaitMs));
    // The lambda writes to a local list that is destroyed before the editor, so a late frame must
    // not reach it any more.
    disconnect(watch);
    // Several frames show that the webcam really played on and did not stay at one still picture.
    QVERIFY(sizes.size() >= 5);
    for (const QSize& size : std::as_const(sizes))
        QCOMPARE(size, QSize(160, 120));
}

void VideoEditorWebcamTest::pausedSeeksEndWithAMatchingWebcamFrame()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    // A current frame needs its webcam frame while the webcam is shown.
    for (const qint64 position : {1500, 400, 2966, 2000}) {
        // The positions jump forward and back, so the webcam player cannot land on them by just
        // playing on.
        seekFromPanel(editor, position);
        QVERIFY2(frameLanded(editor), qPrintable(QString::number(position)));
    }
    // With the webcam hidden the main frame alone is current.
    QVERIFY(setWebcamVisible(editor, false));
    seekFromPanel(editor, 1000);
    QVERIFY(frameLanded(editor));
    QCOMPARE(failed.count(), 0);
}

void VideoEditorWebcamTest::theWatchdogReportsOnce()
{
    VideoEditor editor;
    // Shorter than any webcam player takes to load.
    namedTimer(editor, "videoWebcamWatchdog")->setInterval(1);
    // The interval has to be short before the video is opened, as the timer runs while the webcam
    // loads.
    QVERIFY(showEditor(editor));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_webcam));
    QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }, kMediaWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), kWatchdogMessage);
    auto* notice = named<VideoNoticeBar>(editor, "videoNotice");
    QCOMPARE(notice->kind(), NoticeKind::Webcam);

    // The preview goes on without the webcam picture, and says so once; a
    // frame to capture needs the webcam hidden, as the message says.
    for (const qint64 position : {1000, 2000, 500}) {
        seekFromPanel(editor, position);
        QVERIFY(QTest::qWaitFor([&] { return editor.frameCoversSourceMs(position); }, kMediaWaitMs));
        // The main picture is there, but without its webcam frame it does not count as current.
        QVERIFY(!editor.hasCurrentFrame());
    }
    // Leaves time for a second report, which a 1 ms timer would bring well within 50 ms.
    QTest::qWait(50);
    QCOMPARE(failed.count(), 1);
    QVERIFY(setWebcamVisible(editor, false));
    // Hiding the webcam lifts the need for its frame, so the main frame becomes current without
    // another error.
    QVERIFY(frameLanded(editor));
    QCOMPARE(failed.count(), 1);
}

void VideoEditorWebcamTest::theWatchdogIsQuietWhileTheWebcamIsHidden()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    QVERIFY(setWebcamVisible(editor, false));
    QVERIFY(frameLanded(editor));

    // Whatever it waited for, a hidden webcam is no failure.
    QTimer* watchdog = namedTimer(editor, "videoWebcamWatchdog");
    watchdog->setInterval(1);
    seekFromPanel(editor, 2000);
    // A seek with the webcam hidden has nothing to wait for and must not start the timer.
    QVERIFY(!watchdog->isActive());
    // Started by hand to force a timeout in the hidden state, which the seek above does not bring
    // about.
    watchdog->start();
    QVERIFY(QTest::qWaitFor([&] { return !watchdog->isActive(); }, kMediaWaitMs));
    QTest::qWait(20);
    QCOMPARE(failed.count(), 0);
}

void VideoEditorWebcamTest::aRecordingWithoutWebcamHasNoWebcamPlayer()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    // A QPointer turns null when the player is deleted; a plain pointer would dangle and could not
    // show it.
    QPointer<QMediaPlayer> first = webcamPlayer(editor);
    QVERIFY(first);
    QVERIFY(openAndShowFirstFrame(editor, m_plain));
    QVERIFY(!webcamPlayer(editor));
    // The editor lets go of the player at once, but its deletion may need the event loop, hence
    // the wait.
    QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }, kMediaWaitMs));
    editor.clear();
    QVERIFY(!webcamPlayer(editor));
}

ORVANTHELIX_TEST_MAIN(VideoEditorWebcamTest)
#include "tst_video_editor_webcam.moc"
