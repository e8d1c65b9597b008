// Playing an edit the recording cannot play itself: the picture and sound
// renders by Debian's ffmpeg, how bursts of edits start one render, how an
// edit during a render supersedes it, and what a failed render reports.

#include "support/TestMain.h"

#include "support/EditedTracks.h"
#include "PlaybackFixture.h"
#include "support/FixtureVideo.h"
#include "support/StandInFfmpeg.h"

#include "video/editor/VideoNoticeBar.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaMetaData> // videoTracks() lists them
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The outputs of the playback renders ffmpeg was started for, in order:
// of the picture, or of the sound (the runs that write PCM).
QStringList renders(const StandInFfmpeg& ffmpeg, bool sound = false)
{
    // An ffmpeg run is told apart by its arguments alone. The last one is the output, which has to
    // be a preview.mkv; a run with the separate argument pcm_s16le counts as sound, one without it
    // as picture. Other ffmpeg runs of the editor are left out.
    QStringList outputs;
    for (const QStringList& call : ffmpeg.calls()) {
        // The empty check has to come first, because constLast() must not be called on an empty
        // list.
        if (call.isEmpty() || !call.constLast().endsWith(QLatin1String("/preview.mkv")))
            continue;
        if (call.contains(QLatin1String("pcm_s16le")) == sound)
            outputs << call.constLast();
    }
    return outputs;
}

bool answerAs(StandInFfmpeg& ffmpeg, const QByteArray& mode)
{
    // "empty" answers without any output; every other mode fails with exit code 1 and one line of
    // error text. The line break at its end is deliberate: the expected message doesn't contain
    // it.
    if (mode == "empty")
        return ffmpeg.answer({});
    return ffmpeg.answer({}, "Invalid data found when processing input\n", 1);
}

QMediaPlayer* previewAudio(const VideoEditor& editor)
{
    // Null as long as the editor has no player for a mix, which the tests use as the sign that
    // none was made.
    return named<QMediaPlayer>(editor, "videoPreviewAudio");
}

bool playsRender(const QMediaPlayer* player)
{
    // The recordings have other file names, so the ending is enough to tell a render from a
    // recording. A null player or an empty source gives false, which lets callers poll this before
    // the player exists.
    return player && player->source().toLocalFile().endsWith(QLatin1String("/preview.mkv"));
}

// The opened recording's tracks with the camera half a second ahead of the
// main picture: only a render can show that.
QList<MediaTrack> webcamOutOfStep(VideoEditor& editor, qint64 aheadMs)
{
    // Works on a copy, so the timeline changes only when the caller restores the result. The
    // webcam's clips are replaced by one that keeps the first clip's id and stream; 0 for aheadMs
    // brings the camera back in step.
    QList<MediaTrack> tracks = editor.timeline().mediaTracks();
    for (MediaTrack& track : tracks) {
        if (track.id == kWebcamTrackId)
            track.clips = {mediaClip(track.clips.constFirst().id, 0, aheadMs, 3000, track.clips.constFirst().stream)};
    }
    return tracks;
}

} // namespace

class VideoEditorPlaybackMixTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void oneSoundPlaysFromTheRecording();
    void twoSoundsPlayAsAMix();
    void aCameraOutOfStepPlaysARender();
    void aBurstOfEditsStartsOneRender();
    void anEditDuringARenderSupersedesIt();
    void failedRendersAreReported_data();
    void failedRendersAreReported();

private:
    QTemporaryDir m_folder;
    QString m_oneSound;
    QString m_twoSounds;
    QString m_webcam; // with a 160 × 120 camera and one sound
    QString m_silentWebcam; // the same without sound: no mix to render
    // Shared by all tests, so init() has to undo whatever the last one left in it.
    StandInFfmpeg m_ffmpeg;
};

void VideoEditorPlaybackMixTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec spec;
    // One spec is changed step by step, so the order matters: each recording takes over what the
    // one before it set. The silent one, for example, still has the webcam size when its sounds
    // are cleared.
    spec.sounds = {{kFixtureSystemAudio, false}};
    m_oneSound = makeFixtureVideo(m_folder.filePath(QStringLiteral("one.mp4")), spec);
    spec.sounds << FixtureSound{kFixtureMicrophone, false};
    m_twoSounds = makeFixtureVideo(m_folder.filePath(QStringLiteral("two.mp4")), spec);
    spec.sounds = {{kFixtureSystemAudio, false}};
    spec.webcamSize = QSize(160, 120);
    m_webcam = makeFixtureVideo(m_folder.filePath(QStringLiteral("webcam.mp4")), spec);
    spec.sounds.clear();
    m_silentWebcam = makeFixtureVideo(m_folder.filePath(QStringLiteral("silent-webcam.mp4")), spec);
    QVERIFY(!m_oneSound.isEmpty() && !m_twoSounds.isEmpty() && !m_webcam.isEmpty() && !m_silentWebcam.isEmpty());
    // From here on every ffmpeg run of the editor is noted.
    QVERIFY(m_ffmpeg.install());
}

void VideoEditorPlaybackMixTest::init()
{
    clearSettings();
    // The counts below would otherwise include runs of earlier tests.
    m_ffmpeg.resetCalls();
    // A test may end with ffmpeg held or answering with a failure, also when one of its checks
    // stops it early.
    QVERIFY(m_ffmpeg.hold(false) && m_ffmpeg.setMode("real"));
}

void VideoEditorPlaybackMixTest::oneSoundPlaysFromTheRecording()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_oneSound));
    QMediaPlayer* player = mainPlayer(editor);
    QCOMPARE(player->source(), QUrl::fromLocalFile(m_oneSound));
    QVERIFY(player->audioOutput());
    // The track is chosen only once the player has loaded the file, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(player->activeAudioTrack(), 0, kMediaWaitMs);
    QVERIFY(!previewAudio(editor));
    // A mix still waiting for its delay would pass the check above; the idle timer shows that none
    // is on its way.
    QVERIFY(!namedTimer(editor, "videoAudioMixDelay")->isActive());
}

void VideoEditorPlaybackMixTest::twoSoundsPlayAsAMix()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_twoSounds));
    QMediaPlayer* player = mainPlayer(editor);
    QCOMPARE(player->source(), QUrl::fromLocalFile(m_twoSounds));
    // The recording plays without an audio output here. With one, one of its sounds would be heard
    // a second time beside the mix.
    QVERIFY(!player->audioOutput());

    // The mix arrives only after a delay and an ffmpeg run. The player is looked up anew at each
    // try, as it may not exist before that.
    QTRY_VERIFY_WITH_TIMEOUT(playsRender(previewAudio(editor)), kMediaWaitMs);
    QMediaPlayer* mix = previewAudio(editor);
    // As a child of the editor, the player is deleted together with it.
    QCOMPARE(mix->parent(), &editor);
    QVERIFY(QFileInfo(mix->source().toLocalFile()).size() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(mix->isSeekable(), kMediaWaitMs);
    QVERIFY(mix->audioOutput());
    // The mix runs from timeline time 0 and plays and pauses with the edit.
    QTRY_VERIFY_WITH_TIMEOUT(mix->duration() >= 2900, kMediaWaitMs);
    // The position of the mix is compared with edit time directly, without any mapping to source
    // time.
    seekFromPanel(editor, 1000);
    QVERIFY(frameLanded(editor));
    QTRY_COMPARE_WITH_TIMEOUT(mix->position(), qint64(1000), kMediaWaitMs);
    editor.togglePlayback();
    QTRY_VERIFY_WITH_TIMEOUT(mix->playbackState() == QMediaPlayer::PlayingState, kMediaWaitMs);
    editor.pause();
    QTRY_VERIFY_WITH_TIMEOUT(mix->playbackState() != QMediaPlayer::PlayingState, kMediaWaitMs);
    // Picture and sound are two players that stop one after the other, so up to 250 ms between
    // them is accepted.
    QVERIFY(std::abs(mix->position() - editor.playheadMs()) <= 250);

    // Back to one sound: the recording plays it, the mix is dropped.
    QVERIFY(editor.timeline().setTrackEnabled(QStringLiteral("audio-1"), false));
    // No wait here: the change of track has to silence the mix at once, or both would be heard for
    // a moment. The player object stays, and only its source and output go.
    QVERIFY(mix->source().isEmpty());
    QVERIFY(!mix->audioOutput());
    QVERIFY(player->audioOutput());
}

void VideoEditorPlaybackMixTest::aCameraOutOfStepPlaysARender()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 500), 3000));
    QMediaPlayer* player = mainPlayer(editor);
    // The recording would show the camera at the wrong time, so the player is emptied at once and
    // the play button says that the picture is being prepared.
    QVERIFY(player->source().isEmpty());
    QCOMPARE(named<QPushButton>(editor, "videoPlay")->text(), QStringLiteral("Vorbereiten …"));

    QTRY_VERIFY_WITH_TIMEOUT(playsRender(player), kMediaWaitMs);
    QVERIFY(frameLanded(editor));
    // The main picture first, the camera second.
    QCOMPARE(player->videoTracks().size(), 2);
    QCOMPARE(player->activeVideoTrack(), 0);
    QCOMPARE(named<QPushButton>(editor, "videoPlay")->text(), QStringLiteral("Abspielen"));
    QMediaPlayer* webcam = webcamPlayer(editor);
    QVERIFY(webcam);
    // Both pictures come from the same render, each player showing its own track of it.
    QCOMPARE(webcam->source(), player->source());

    // Back in step: the recording plays again and the render is gone.
    const QString render = player->source().toLocalFile();
    // The path had to be read before this call, which replaces the player's source.
    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 0), 3000));
    QCOMPARE(player->source(), QUrl::fromLocalFile(m_webcam));
    QVERIFY(!QFileInfo::exists(render));
}

void VideoEditorPlaybackMixTest::aBurstOfEditsStartsOneRender()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    // Counted from here, so that runs caused by opening the recording don't matter.
    const qsizetype before = renders(m_ffmpeg).size();
    // Both edits happen without returning to the event loop, so the second comes before the first
    // could start a render. Only the last state, 400, is worth rendering.
    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 500), 3000));
    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 400), 3000));
    QTRY_VERIFY_WITH_TIMEOUT(playsRender(mainPlayer(editor)), kMediaWaitMs);
    QCOMPARE(renders(m_ffmpeg).size(), before + 1);
}

void VideoEditorPlaybackMixTest::anEditDuringARenderSupersedesIt()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QVERIFY(openAndShowFirstFrame(editor, m_webcam));
    // Set before the edit: the first run must still be going when the second edit arrives.
    QVERIFY(m_ffmpeg.hold(true));
    const qsizetype before = renders(m_ffmpeg).size();
    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 500), 3000));
    QTRY_COMPARE_WITH_TIMEOUT(renders(m_ffmpeg).size(), before + 1, kMediaWaitMs);
    // The folder that holds the output identifies a run, since every output has the same file
    // name.
    const QString firstFolder = QFileInfo(renders(m_ffmpeg).constLast()).path();
    QVERIFY(QFileInfo::exists(firstFolder));

    QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 400), 3000));
    // Killed, the first run keeps its folder until it has ended.
    QVERIFY(QFileInfo::exists(firstFolder));
    // The folder disappears only after the process has ended; removed earlier, it could still be
    // written to.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(firstFolder), kMediaWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(renders(m_ffmpeg).size(), before + 2, kMediaWaitMs);
    QVERIFY(QFileInfo(renders(m_ffmpeg).constLast()).path() != firstFolder);
    QVERIFY(m_ffmpeg.hold(false));
    QTRY_VERIFY_WITH_TIMEOUT(playsRender(mainPlayer(editor)), kMediaWaitMs);
    // The superseded run must not win: the player has to end up with the output of the second one.
    QCOMPARE(mainPlayer(editor)->source().toLocalFile(), renders(m_ffmpeg).constLast());
}

void VideoEditorPlaybackMixTest::failedRendersAreReported_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("message");

    const QString processing = QStringLiteral("Die Medienspuren konnten nicht verarbeitet werden: ");
    // With no error text from ffmpeg, the message ends after the colon.
    QTest::newRow("an empty picture") << QByteArray("empty") << true << processing;
    QTest::newRow("a failed picture") << QByteArray("fail") << true
                                      << processing + QStringLiteral("Invalid data found when processing input");
    QTest::newRow("an empty mix") << QByteArray("empty") << false << processing;
    QTest::newRow("a failed mix") << QByteArray("fail") << false
                                  << processing + QStringLiteral("Invalid data found when processing input");
}

void VideoEditorPlaybackMixTest::failedRendersAreReported()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, picture);
    QFETCH(QString, message);

    VideoEditor editor;
    QVERIFY(showEditor(editor));
    // Each recording allows for just one kind of render. The silent one has no sound to mix, so a
    // failed picture isn't followed by a second report.
    QVERIFY(openAndShowFirstFrame(editor, picture ? m_silentWebcam : m_oneSound));
    // Set after opening, so that the first frame is shown normally and only the render for the
    // edit below gets this answer.
    QVERIFY(answerAs(m_ffmpeg, mode));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    if (picture) {
        QVERIFY(restoreTracks(editor.timeline(), webcamOutOfStep(editor, 500), 3000));
    } else {
        // Half the gain on a single sound is enough to need a mix, as the recording would play it
        // at full volume.
        QList<MediaTrack> tracks = editor.timeline().mediaTracks();
        tracks[1].clips[0].gain = 0.5;
        QVERIFY(restoreTracks(editor.timeline(), tracks, 3000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMediaWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    auto* notice = named<VideoNoticeBar>(editor, "videoNotice");
    QVERIFY(notice);
    QCOMPARE(notice->kind(), picture ? NoticeKind::PlaybackMix : NoticeKind::MixedAudio);
    // Picture and sound renders share a file name, so the kind has to be chosen. The failure
    // reported above means that there is at least one run in the list.
    const QString output =
        renders(m_ffmpeg, !picture).constLast();
    QVERIFY(!QFileInfo::exists(output));
    // The file of filters written beside the output has to go as well.
    QVERIFY(!QFileInfo::exists(output + QStringLiteral(".filters")));
    // Nothing takes the place of a failed render: the main player stays empty, and no player for
    // the mix is made.
    if (picture)
        QVERIFY(mainPlayer(editor)->source().isEmpty());
    else
        QVERIFY(!previewAudio(editor));
}

ORVANTHELIX_TEST_MAIN(VideoEditorPlaybackMixTest)
#include "tst_video_editor_playback_mix.moc"
