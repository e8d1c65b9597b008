// Inserting audio and video files into the tracks of an opened recording:
// real ffprobe answers about generated files, the files it refuses, the
// answer that comes too late, and the limit on its size.

#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "FakeFfprobe.h"
#include "PlaybackFixture.h"
#include "support/EditedTracks.h"
#include "support/FixtureVideo.h"
#include "support/StandInFfmpeg.h"

#include "ocr/ExecutableLookup.h"
#include "video/editor/MediaInsertProbe.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Blocks until ffmpeg is done. False covers a program that did not start, one that runs longer
// than 60 s, a crash and a non-zero exit code. The exit status is asked before the code because
// the code means something only after a normal exit. With -y an existing output is overwritten, so
// ffmpeg never stops to ask.
bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(locateExecutable(QStringLiteral("ffmpeg")),
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Gives the first track of this kind that holds a clip of the file, or null. The pointer leads
// into the list passed in, so the caller has to keep that list alive and unchanged while using it.
const MediaTrack* trackWithClipOf(const QList<MediaTrack>& tracks, const QString& path, int kind)
{
    for (const MediaTrack& track : tracks) {
        if (track.kind != kind)
            continue;
        for (const MediaClip& clip : track.clips) {
            if (clip.path == path)
                return &track;
        }
    }
    return nullptr;
}

} // namespace

class VideoEditorMediaInsertTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void aVideoWithCoverAndTwoSoundsGoesIn();
    void refusedFiles_data();
    void refusedFiles();
    void aLateAnswerChangesNothing();
    void answersUpToTheLimit_data();
    void answersUpToTheLimit();
    void clipPicturesTwoAtATime();
    void theSelectedSoundTakesItsGain();

private:
    // An editor showing the 3 s recording, whose file dialog picks file.
    bool openWith(VideoEditor& editor, const QString& file);
    void insertIntoMainTrack(VideoEditor& editor, qint64 atMs);

    QTemporaryDir m_folder;
    QString m_recording;
    QString m_clip;  // 1 s: a picture, a cover and two sounds
    QString m_sound; // 1 s WAV
    QStringList m_pictures; // three 1 s videos without sound
    FakeFfprobe m_ffprobe;
    StandInFfmpeg m_ffmpeg;
    // Not owned: the editor holds the prompts, and each openWith sets this anew. It is valid only
    // as long as that editor lives.
    AnsweringPrompts* m_prompts = nullptr;
};

void VideoEditorMediaInsertTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec spec;
    // The recording needs a sound of its own, as two tests work with the lane of a recorded sound.
    spec.sounds = {{kFixtureSystemAudio, false}};
    m_recording = makeFixtureVideo(m_folder.filePath(QStringLiteral("recording.mp4")), spec);
    QVERIFY(!m_recording.isEmpty());
    const QString cover = m_folder.filePath(QStringLiteral("cover.png"));
    m_clip = m_folder.filePath(QStringLiteral("clip.mp4"));
    m_sound = m_folder.filePath(QStringLiteral("sound.wav"));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=red:size=32x32", "-frames:v", "1", cover}));
    // The inputs are 0 the picture, 1 and 2 the sounds, 3 the cover. The -map order puts the
    // picture before the cover, so the picture is video stream 0 and the cover video stream 1,
    // marked as attached. The sounds are audio streams 0 and 1. The insertion test expects these
    // numbers, which count within one type and not over the whole file.
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=1", "-f", "lavfi", "-i",
        "sine=d=1", "-f", "lavfi", "-i", "sine=f=220:d=1", "-i", cover, "-map", "0:v", "-map", "3:v", "-map", "1:a",
        "-map", "2:a", "-c:v:0", "libx264", "-c:v:1", "png", "-disposition:v:1", "attached_pic", "-c:a", "aac",
        m_clip}));
    QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", m_sound}));
    // The word serves twice, as the file name and as the colour ffmpeg paints, so "red" gives
    // red.mp4.
    for (const char* color : {"red", "green", "blue"}) {
        m_pictures << m_folder.filePath(QStringLiteral("%1.mp4").arg(QLatin1String(color)));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("color=%1:size=160x90:rate=30:duration=1").arg(
            QLatin1String(color)), "-c:v", "libx264", m_pictures.constLast()}));
    }
    QVERIFY(m_ffprobe.install());
    QVERIFY(m_ffmpeg.install());
}

// A test that fails halfway can leave a probe mode set or ffmpeg held. Without this reset the next
// test or data row would start with it.
void VideoEditorMediaInsertTest::init()
{
    clearSettings();
    QVERIFY(m_ffprobe.answer("real"));
    m_ffmpeg.resetCalls();
    QVERIFY(m_ffmpeg.hold(false) && m_ffmpeg.setMode("real"));
}

bool VideoEditorMediaInsertTest::openWith(VideoEditor& editor, const QString& file)
{
    auto prompts = std::make_unique<AnsweringPrompts>();
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    m_prompts = prompts.get();
    m_prompts->file = file;
    editor.setPrompts(std::move(prompts));
    return showEditor(editor) && openAndShowFirstFrame(editor, m_recording);
}

// Raises the signal directly, without a menu or a mouse position. The probe that follows runs on
// its own, so callers have to wait for its outcome.
void VideoEditorMediaInsertTest::insertIntoMainTrack(VideoEditor& editor, qint64 atMs)
{
    Q_EMIT filmstrip(editor)->importRequested(atMs);
}

void VideoEditorMediaInsertTest::aVideoWithCoverAndTwoSoundsGoesIn()
{
    VideoEditor editor;
    QVERIFY(openWith(editor, m_clip));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    // The recorded sound shows its lane; the user hides it.
    auto* audioToggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QVERIFY(audioToggle);
    if (audioToggle->isChecked())
        audioToggle->click();
    // The lane has to be hidden at this point, or the last check of the test could not show that
    // the insertion brought it back.
    QVERIFY(!audioToggle->isChecked());

    // Over the recording there is no room; at its end there is.
    insertIntoMainTrack(editor, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMediaWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Die Datei passt an dieser Position nicht in die Spur."));
    QCOMPARE(named<VideoNoticeBar>(editor, "videoNotice")->kind(), NoticeKind::MediaInsert);
    QCOMPARE(m_prompts->asked.constLast(), QStringLiteral("Videodatei einfügen|"));

    // The recording fills 0 to 3000 ms. The 1 s clip asked for at 1000 would lie on top of it,
    // while at 3000 it takes the free stretch from 3000 to 4000.
    insertIntoMainTrack(editor, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(editor.timeline().editedTracks().has_value(), kMediaWaitMs);
    // Still the one refusal from before; the insertion added no error.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Mediendatei einfügen"));
    QCOMPARE(named<VideoNoticeBar>(editor, "videoNotice")->kind(), NoticeKind::None);
    // A local copy, because the track pointer found below leads into this list.
    const QList<MediaTrack> tracks = *editor.timeline().editedTracks();
    const MediaTrack* picture = trackWithClipOf(tracks, m_clip, MediaTrackVideo);
    QVERIFY(picture);
    QCOMPARE(picture->id, QString(kMainVideoTrackId));
    // Stream 1 would be the cover, which must not be taken for the picture.
    QCOMPARE(picture->clips.constLast().stream, 0);
    QCOMPARE(picture->clips.constLast().startMs, 3000);
    // Collected over all audio tracks in their order, so the comparison checks the order of the
    // two sounds as well as their number.
    QList<int> sounds;
    for (const MediaTrack& track : tracks) {
        for (const MediaClip& clip : track.clips) {
            if (track.kind == MediaTrackAudio && clip.path == m_clip)
                sounds << clip.stream;
        }
    }
    QCOMPARE(sounds, (QList<int>{0, 1}));
    // The inserted sounds are to be seen at once.
    QVERIFY(audioToggle->isChecked());
}

// A row holds just the bare name; refusedFiles turns it into a path and creates what the row
// needs.
void VideoEditorMediaInsertTest::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Die Mediendatei ist nicht lesbar.");
    QTest::newRow("a missing file") << QStringLiteral("missing.mp4")
                                    << QStringLiteral("Die Mediendatei ist nicht lesbar.");
    // A concat list names further files; it is no media file of its own.
    QTest::newRow("a list of files named a.mp3") << QStringLiteral("a.mp3")
                                                << QStringLiteral("Die Datei enthält keine lesbare Spur dieses Typs.");
    // The WAV itself is readable. It is refused because the main track takes pictures and the file
    // has none.
    QTest::newRow("a sound for a video track") << QStringLiteral("sound.wav")
                                              << QStringLiteral("Die Datei enthält keine lesbare Spur dieses Typs.");
}

void VideoEditorMediaInsertTest::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // mkpath also succeeds when the folder exists, so each row can run it.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("folder")));
    // The list names the generated WAV, a file that really exists, so the refusal cannot come from
    // a dead entry.
    const QString path = file == QLatin1String("a.mp3")
        ? writeTemporaryFile(file, "ffconcat version 1.0\nfile '" + QFile::encodeName(m_sound) + "'\n")
        : m_folder.filePath(file);
    VideoEditor editor;
    QVERIFY(openWith(editor, path));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    insertIntoMainTrack(editor, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMediaWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QCOMPARE(named<VideoNoticeBar>(editor, "videoNotice")->kind(), NoticeKind::MediaInsert);
    QVERIFY(!editor.timeline().editedTracks());
}

// The order of steps makes the answer late: hold the probe, start it, open the video again, and
// only then let the probe answer.
void VideoEditorMediaInsertTest::aLateAnswerChangesNothing()
{
    VideoEditor editor;
    QVERIFY(openWith(editor, m_clip));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    QVERIFY(m_ffprobe.hold(true));
    QVERIFY(m_ffprobe.answer("held"));
    insertIntoMainTrack(editor, 3000);
    // A process number shows that the probe is running. Without this wait the second opening could
    // come before the probe had started, and no answer would be late.
    QTRY_VERIFY_WITH_TIMEOUT(m_ffprobe.pid() > 0, kMediaWaitMs);

    // The same recording opened again is another video for the answer.
    QVERIFY(m_ffprobe.answer("real"));
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    QVERIFY(editor.openVideo(m_recording));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kMediaWaitMs);
    // Released only after the new video has been opened, so the answer meets a video it was not
    // asked for.
    QVERIFY(m_ffprobe.hold(false));
    // The probe goes with its kill timer once its answer was read.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.findChild<QTimer*>(QStringLiteral("videoMediaProbeTimer")), kMediaWaitMs);
    // The stale answer is dropped silently: it makes no edit and reports no error either.
    QVERIFY(!editor.timeline().editedTracks());
    QCOMPARE(failed.count(), 0);
}

// The two rows sit on either side of the border, which fixes that the limit itself is still
// accepted.
void VideoEditorMediaInsertTest::answersUpToTheLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("inserted");

    QTest::newRow("at the limit") << kMaxMediaInsertProbeBytes << true;
    QTest::newRow("one byte more") << kMaxMediaInsertProbeBytes + 1 << false;
}

// A valid answer padded to the size.
void VideoEditorMediaInsertTest::answersUpToTheLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, inserted);
    // The text stops inside the open "pad" string, so any number of plain characters can follow
    // before the end closes it.
    const QByteArray start = R"({"streams": [{"codec_type": "video", "duration": "1.0"}], "format": {"duration": "1.0"}, "pad": ")";
    const QByteArray end = "\"}";
    // An x needs no escaping in JSON and takes one byte. The padding is therefore the wanted size
    // less the two fixed parts, and the whole answer stays valid JSON.
    const QByteArray answer = start + QByteArray(size - start.size() - end.size(), 'x') + end;
    QCOMPARE(answer.size(), size);

    VideoEditor editor;
    QVERIFY(openWith(editor, m_clip));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    // Set only once the recording is open, so the padded answer is there for the insertion and not
    // for the opening.
    QVERIFY(m_ffprobe.answer("answer", answer));
    insertIntoMainTrack(editor, 3000);
    if (inserted) {
        QTRY_VERIFY_WITH_TIMEOUT(editor.timeline().editedTracks().has_value(), kMediaWaitMs);
        QCOMPARE(failed.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kMediaWaitMs);
        // An answer that is too long gives the same message as a file without a fitting track.
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Die Datei enthält keine lesbare Spur dieses Typs."));
        QVERIFY(!editor.timeline().editedTracks());
    }
}

// The picture runs of one file so far.
qsizetype pictureRunsOf(const StandInFfmpeg& ffmpeg, const QString& file)
{
    // Both words have to be in the same call: image2pipe marks a run that writes pictures to a
    // pipe, and the path ties it to the file. Other ffmpeg runs on the same file are not counted.
    qsizetype runs = 0;
    for (const QStringList& call : ffmpeg.calls()) {
        if (call.contains(QLatin1String("image2pipe")) && call.contains(file))
            ++runs;
    }
    return runs;
}

// ffmpeg is held so that the first two runs cannot finish and make room. That makes the limit
// visible, and after the release the rest has to follow with one run for each file.
void VideoEditorMediaInsertTest::clipPicturesTwoAtATime()
{
    VideoEditor editor;
    QVERIFY(openWith(editor, m_clip));
    // Three inserted pictures and a sound that gives no picture, on a row of
    // their own.
    QList<MediaTrack> tracks = editor.timeline().mediaTracks();
    // The clips start at 0, 1000, 2000 and 3000 ms and fill the row without gaps up to 4000, the
    // length given to restoreTracks below.
    QList<MediaClip> clips;
    for (int i = 0; i < 3; ++i)
        clips << mediaClip(QStringLiteral("p%1").arg(i), i * 1000, 0, 1000, 0, m_pictures.at(i));
    clips << mediaClip(QStringLiteral("s"), 3000, 0, 1000, 0, m_sound);
    // Index 1 puts the row directly after the main track and moves the recorded sound one place
    // down.
    tracks.insert(1, mediaTrack(QStringLiteral("pictures"), MediaTrackVideo, clips));
    QVERIFY(m_ffmpeg.hold(true));
    // Forgets the runs made while opening. The hold comes first, so no run for the new row can
    // slip through before it.
    m_ffmpeg.resetCalls();
    QVERIFY(restoreTracks(editor.timeline(), tracks, 4000));

    // The row's strip appears only when the editor has laid out the new track, so the search is
    // repeated until it is found.
    VideoFilmstrip* lane = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lane = [&]() -> VideoFilmstrip* {
        for (auto* strip : editor.findChildren<VideoFilmstrip*>()) {
            if (strip->property("mediaTrackId").toString() == QLatin1String("pictures"))
                return strip;
        }
        return nullptr;
    }()) != nullptr, kMediaWaitMs);
    // Two run; the others wait for a later layout.
    QTRY_COMPARE_WITH_TIMEOUT(pictureRunsOf(m_ffmpeg, m_pictures.at(0)) + pictureRunsOf(m_ffmpeg, m_pictures.at(1)),
        qsizetype(2), kMediaWaitMs);
    // Leaves time for a third run to show up, which would break the limit.
    QTest::qWait(200);
    QCOMPARE(pictureRunsOf(m_ffmpeg, m_pictures.at(2)) + pictureRunsOf(m_ffmpeg, m_sound), qsizetype(0));
    QStringList first;
    for (const QStringList& call : m_ffmpeg.calls()) {
        if (call.contains(QLatin1String("image2pipe")) && call.contains(m_pictures.at(0)))
            first = call;
    }
    // Fixes the length of the whole command, so an argument added to or taken from the picture run
    // has to be matched here.
    QCOMPARE(first.size(), 26);
    // The value is the argument right after the option. It limits ffmpeg to the file protocol, so
    // a clip cannot make it open a network address.
    QCOMPARE(first.at(first.indexOf(QStringLiteral("-protocol_whitelist")) + 1), QStringLiteral("file"));

    QVERIFY(m_ffmpeg.hold(false));
    // Four entries mean that the sound has one too, though without a picture. The size has to be
    // checked, because value() gives a null picture for a missing entry as well.
    QTRY_VERIFY_WITH_TIMEOUT(lane->clipThumbnails().size() == 4, kMediaWaitMs);
    for (const QString& picture : std::as_const(m_pictures))
        QVERIFY2(!lane->clipThumbnails().value(picture).isNull(), qPrintable(picture));
    // The sound gave no picture; that is kept, not asked again.
    QVERIFY(lane->clipThumbnails().value(m_sound).isNull());
    // Switching the track off and on makes the editor lay it out again, the moment at which a
    // missing picture would be asked for once more.
    QVERIFY(editor.timeline().setTrackEnabled(QStringLiteral("pictures"), false));
    QVERIFY(editor.timeline().setTrackEnabled(QStringLiteral("pictures"), true));
    QTest::qWait(200);
    for (const QString& file : m_pictures + QStringList{m_sound})
        QCOMPARE(pictureRunsOf(m_ffmpeg, file), qsizetype(1));
}

void VideoEditorMediaInsertTest::theSelectedSoundTakesItsGain()
{
    VideoEditor editor;
    QVERIFY(openWith(editor, m_clip));
    // The lanes differ only in their mediaTrackId property; audio-0 is the one for the recorded
    // sound.
    VideoAudioTrack* lane = nullptr;
    for (auto* each : editor.findChildren<VideoAudioTrack*>()) {
        if (each->property("mediaTrackId").toString() == QLatin1String("audio-0"))
            lane = each;
    }
    QVERIFY(lane);
    // Track 0 is the main video track, so the recorded sound is at index 1.
    const QString clipId = editor.timeline().mediaTracks().at(1).clips.constFirst().id;
    Q_EMIT lane->clipPressed(clipId, Qt::NoModifier, 500);
    QCOMPARE(editor.selectedClipId(), clipId);
    auto* gain = named<QDoubleSpinBox>(editor, "videoClipGain");
    QVERIFY(gain);
    QCOMPARE(gain->value(), 100.0);
    // The field counts in percent and the model as a factor, so 50 becomes 0.5 and the untouched
    // clip shows 100.
    gain->setValue(50);
    QCOMPARE(editor.timeline().mediaTracks().at(1).clips.constFirst().gain, 0.5);
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Clip-Lautstärke ändern"));
    // The field follows the model: an undo shows 100 % again, and is no edit.
    editor.timeline().undoStack()->undo();
    QCOMPARE(gain->value(), 100.0);
    // The undo sets the field from code. Had that counted as an edit, the timeline would hold
    // edited tracks again.
    QVERIFY(!editor.timeline().editedTracks());
}

ORVANTHELIX_TEST_MAIN(VideoEditorMediaInsertTest)
#include "tst_video_editor_media_insert.moc"
