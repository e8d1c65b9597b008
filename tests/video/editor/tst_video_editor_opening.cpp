// Opening and closing recordings in the editor: the probe with its limits
// and messages, the cursor data, the recorded options, the questions, clear
// and the window's close; on real ffmpeg recordings and a stand-in ffprobe.

#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "VideoEditorFixture.h"
#include "editor/CanvasDriver.h"
#include "support/FixtureVideo.h"

#include "editor/EditorView.h"
#include "ocr/ExecutableLookup.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/export/VideoMediaInfo.h"

#include <QAction>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>

#include <cerrno>
#include <functional>
#include <signal.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The stand-in ffprobe, first on PATH once installed; the mode "real" runs
// the real one.
class FakeFfprobe {
public:
    bool install()
    {
        const QString real = locateExecutable(QStringLiteral("ffprobe"));
        m_folder = installStandInProgram(QStringLiteral("ffprobe"), QStringLiteral("tests/video/editor/fake-ffprobe.sh"));
        if (real.isEmpty() || m_folder.isEmpty())
            return false;
        qputenv("ORVANTHELIX_REAL_FFPROBE", QFile::encodeName(real));
        qputenv("ORVANTHELIX_FAKE_FFPROBE", QFile::encodeName(m_folder));
        return answer("real");
    }

    // Sets what the next run does. The old process id is removed first, so pid() gives 0 until a
    // new run has written its own, and a test waiting for it cannot be misled by an earlier run.
    // Without the second argument the answer file is emptied.
    bool answer(const QByteArray& mode, const QByteArray& answer = {})
    {
        QFile::remove(path("pid"));
        return write("answer", answer) && write("mode", mode);
    }

    // The process id of the last run, 0 before it wrote it.
    qint64 pid() const
    {
        // A missing, empty or half-written file without a number also gives 0, since toLongLong
        // returns 0 when it cannot convert the text. Callers can therefore poll with pid() > 0.
        QFile file(path("pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

private:
    // Needs a successful install() before it: until then m_folder is empty and the names would
    // lead to the root folder.
    QString path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        // Comparing the byte count catches a short write; for empty bytes it is 0 == 0, so
        // emptying a file counts as success.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    QString m_folder;
};

// The signals of one editor that a test reads.
struct EditorSignals {
    // A spy records what is emitted from its construction on, so where a test creates this object
    // decides what it counts: before openVideo() for a whole load, after a first open to see just
    // the second one.
    explicit EditorSignals(VideoEditor& editor)
        : opened(&editor, &VideoEditor::videoOpened)
        , failed(&editor, &VideoEditor::operationFailed)
        , busy(&editor, &VideoEditor::editingBusyChanged)
    {
    }
    QSignalSpy opened;
    QSignalSpy failed;
    QSignalSpy busy;
};

// Gives the first argument of each emission, in order. For the busy signal {true, false} means one
// load that began and ended, with no flicker or repeat in between.
QList<bool> values(const QSignalSpy& spy)
{
    QList<bool> list;
    for (const QList<QVariant>& arguments : spy)
        list << arguments.at(0).toBool();
    return list;
}

// Waits until the editor no longer loads.
bool loadEnded(const VideoEditor& editor)
{
    // Runs the event loop until then, for at most 30 seconds. True says nothing about success: a
    // failed load ends too, and an editor that never began to load passes at once. Callers check
    // the outcome themselves.
    return QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 30000);
}

QMediaPlayer* mainPlayer(const VideoEditor& editor)
{
    return editor.findChild<QMediaPlayer*>();
}

VideoNoticeBar* noticeBar(const VideoEditor& editor)
{
    return named<VideoNoticeBar>(editor, "videoNotice");
}

// An "ffprobe" the system cannot run: its interpreter does not exist.
bool writeUnstartableProgram(const QString& folder)
{
    // The execute permission lets a search of PATH accept the file as a program, so the failure
    // comes at the start of the process and not at the lookup.
    QFile file(folder + QStringLiteral("/ffprobe"));
    return file.open(QIODevice::WriteOnly) && file.write("#!/nonexistent/orvanthelix-shell\n") > 0
        && file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
}

// A JSON text padded with blanks to exactly size bytes.
QByteArray paddedTo(QByteArray answer, qsizetype size)
{
    // JSON allows blanks after the root value, so the padded text parses just like the original
    // and differs in size alone. The size must not be below that of the answer; a smaller one
    // would leave the answer as it is.
    answer.append(QByteArray(size - answer.size(), ' '));
    return answer;
}

// Applies a change to the first stream of a probe answer and leaves the rest as it was. The answer
// must have at least one stream, and the callers' changes to width, height and rate suppose that
// the first is the picture.
QByteArray withStream(const QByteArray& answer, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject root = QJsonDocument::fromJson(answer).object();
    QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    QJsonObject first = streams.at(0).toObject();
    change(first);
    // The JSON classes hand out copies, so the changed object has to be put back into the array
    // and the array back into the root; without either step the change would be lost.
    streams.replace(0, first);
    root.insert(QStringLiteral("streams"), streams);
    return QJsonDocument(root).toJson();
}

// A probe answer whose marked camera picture comes after 128 other video
// streams: within the limit of media tracks, beyond the streams a clip can name.
QByteArray cameraBehindManyStreams()
{
    const auto video = [](int index, int side, const QString& handler) {
        return QJsonObject{{"index", index}, {"codec_type", "video"}, {"width", side}, {"height", side},
            {"avg_frame_rate", "30/1"}, {"start_time", "0.000000"}, {"duration", "3.000000"},
            {"tags", QJsonObject{{"handler_name", handler}}}};
    };
    // Streams 0 to 129 make 130 in all: the 320 px main picture, 128 small ones with the same
    // ordinary handler name, then the camera, told apart by its handler name. The camera is thus
    // video stream 129, counted from 0.
    QJsonArray streams{video(0, 320, QStringLiteral("VideoHandler"))};
    for (int index = 1; index <= 128; ++index)
        streams.append(video(index, 16, QStringLiteral("VideoHandler")));
    streams.append(video(129, 160, QStringLiteral("Orvanthelix Webcam")));
    return QJsonDocument(QJsonObject{{"streams", streams}, {"format", QJsonObject{{"duration", "3.000000"}}}})
        .toJson();
}

QJsonObject click(qint64 timeMs)
{
    return {{"timeMs", timeMs}, {"button", 1}, {"x", 10}, {"y", 10}};
}

QJsonObject key(qint64 timeMs)
{
    return {{"timeMs", timeMs}, {"key", int(Qt::Key_C)}, {"modifiers", int(Qt::ControlModifier)}};
}

// Which cursor file lies beside the opened video: none, one written for that video, or one written
// for m_second and then copied under the opened video's name.
enum class Sidecar { None, Own, Foreign };

} // namespace

// How a failing open is set up; returns the path to open.
class VideoEditorOpeningTest;
using FailureSetup = std::function<QString(VideoEditorOpeningTest&, VideoEditor&)>;

// Both types travel as columns of test data, which Qt Test keeps as variants, so they must be
// declared as metatypes. The declaration belongs at global scope and before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(FailureSetup)
Q_DECLARE_METATYPE(Sidecar)

class VideoEditorOpeningTest : public QObject {
    Q_OBJECT

public:
    FakeFfprobe m_ffprobe;
    QTemporaryDir m_folder;
    QString m_recording; // system sound and microphone, all options on
    QString m_second;    // a plain picture
    QString m_wave;      // sound only
    // What the real ffprobe printed about m_recording; the base for the altered, padded and
    // failing answers.
    QByteArray m_recordingAnswer;
    QByteArray m_path;

private Q_SLOTS:
    // Qt Test runs initTestCase once, and init and cleanup around each test and each row of its
    // data. A mode such as "hang" or a changed PATH thus lasts for one row, even if a check fails
    // halfway.
    void initTestCase();
    void init();
    void cleanup();

    void opensTheRecording();
    void theActionAsksForAFile();
    void detailsName_data();
    void detailsName();
    void failuresKeepThePreviousVideo_data();
    void failuresKeepThePreviousVideo();
    void probeAnswerSizeLimit_data();
    void probeAnswerSizeLimit();
    void cursorDataAndRecordedOptions_data();
    void cursorDataAndRecordedOptions();
    void thePlayerPlaysOneRecordedStreamItself_data();
    void thePlayerPlaysOneRecordedStreamItself();
    void unexportedEditsAreAskedAbout();
    void aBusyOpenIsRefusedSilently();
    void clearEmptiesTheEditor_data();
    void clearEmptiesTheEditor();
    void aClearDuringTheCursorReadDropsIt();
    void closingAsksAboutUnexportedEdits_data();
    void closingAsksAboutUnexportedEdits();
    void closingDuringAProbeAbandonsIt();
    void destroyingTheEditorEndsItsProbe();

private:
    AnsweringPrompts* answering(VideoEditor& editor);
    bool open(VideoEditor& editor, const QString& path);
    QString make(const QString& name, const FixtureVideoSpec& spec);
};

AnsweringPrompts* VideoEditorOpeningTest::answering(VideoEditor& editor)
{
    return answerPrompts(editor);
}

// True if the open was accepted, the load ended and videoOpened came exactly once. The last
// condition is what separates success from failure, as a failed load ends as well. The spy has to
// exist before openVideo(), or it could miss the signal.
bool VideoEditorOpeningTest::open(VideoEditor& editor, const QString& path)
{
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    return editor.openVideo(path) && loadEnded(editor) && opened.count() == 1;
}

QString VideoEditorOpeningTest::make(const QString& name, const FixtureVideoSpec& spec)
{
    return makeFixtureVideo(m_folder.filePath(name), spec);
}

void VideoEditorOpeningTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec recorded;
    recorded.sounds = {{kFixtureSystemAudio, false}, {kFixtureMicrophone, true}};
    recorded.recordingOptions = fixtureRecordingOptions();
    m_recording = make(QStringLiteral("fixture.mp4"), recorded);
    m_second = make(QStringLiteral("second.mp4"), {});
    QVERIFY(!m_recording.isEmpty() && !m_second.isEmpty());

    // One second of a generated tone. The wave file has an audio stream and no picture, which the
    // "sound only" failure needs.
    QProcess process;
    process.start(locateExecutable(QStringLiteral("ffmpeg")),
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=duration=1"), m_folder.filePath(QStringLiteral("sound.wav"))});
    QVERIFY(process.waitForFinished(30000) && process.exitCode() == 0);
    m_wave = m_folder.filePath(QStringLiteral("sound.wav"));

    process.start(locateExecutable(QStringLiteral("ffprobe")), mediaInfoProbeArguments(m_recording));
    QVERIFY(process.waitForFinished(30000) && process.exitCode() == 0);
    m_recordingAnswer = process.readAllStandardOutput();

    QVERIFY(m_ffprobe.install());
    m_path = qgetenv("PATH");
}

void VideoEditorOpeningTest::init()
{
    clearSettings();
    QVERIFY(m_ffprobe.answer("real"));
}

void VideoEditorOpeningTest::cleanup()
{
    qputenv("PATH", m_path);
}

void VideoEditorOpeningTest::opensTheRecording()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    EditorSignals spies(editor);

    QVERIFY(editor.openVideo(m_recording));
    // No event has been processed since openVideo() returned, so the load cannot have ended yet,
    // and the message and the disabled action can be checked without a race.
    QVERIFY(editor.isEditingBusy());
    QCOMPARE(editor.statusBar()->currentMessage(), QStringLiteral("Video wird geprüft …"));
    QVERIFY(!named<QAction>(editor, "videoOpen")->isEnabled());
    QVERIFY(loadEnded(editor));

    QCOMPARE(values(spies.busy), (QList<bool>{true, false}));
    QCOMPARE(spies.opened.count(), 1);
    QCOMPARE(spies.opened.at(0).at(0).toString(), m_recording);
    QCOMPARE(spies.failed.count(), 0);
    QCOMPARE(editor.statusBar()->currentMessage(), QString());
    QCOMPARE(editor.videoPath(), m_recording);
    // windowTitle() returns the text as it was set, with the [*] placeholder where Qt shows the
    // mark of a modified window. The mark itself is checked through isWindowModified().
    QCOMPARE(editor.windowTitle(), QStringLiteral("fixture.mp4[*] · Orvanthelix Videoeditor"));
    QCOMPARE(named<QLabel>(editor, "videoSourceDetails")->text(),
        QStringLiteral("Original: 320 × 240 px · 30 Bilder/s\nMP4: 320 × 240 px"));
    QCOMPARE(named<QLabel>(editor, "videoTime")->text(), QStringLiteral("00:00.000 / 00:03.000"));
    QCOMPARE(mainPlayer(editor)->source(), QUrl::fromLocalFile(m_recording));
    // Setting up the timeline for a new video must not count as an edit; otherwise the next open
    // or the close would ask about cuts nobody made.
    QVERIFY(editor.timeline().undoStack()->isClean());
    QVERIFY(!editor.isWindowModified());
    QCOMPARE(editor.timeline().sourceDurationMs(), 3000);
    // The ids count the sound streams from 0, in the order in which initTestCase() lists them:
    // system sound first, microphone second.
    QCOMPARE(editor.recordedAudioTracks(),
        (QMap<QString, QString>{{"systemAudio", "audio-0"}, {"microphone", "audio-1"}}));

    // Ready to edit.
    for (const char* action : {"videoOpen", "videoSplit", "videoExport"})
        QVERIFY2(named<QAction>(editor, action)->isEnabled(), action);
    for (const char* widget : {"videoPlay", "videoFilmstrip", "videoAnnotationView", "videoClipIn", "videoToolsPanel"})
        QVERIFY2(named<QWidget>(editor, widget)->isEnabled(), widget);
}

void VideoEditorOpeningTest::theActionAsksForAFile()
{
    VideoEditor editor;
    AnsweringPrompts* prompts = answering(editor);
    // Nothing open: nothing to edit, but a video can be opened.
    QVERIFY(!named<QAction>(editor, "videoSplit")->isEnabled());
    QVERIFY(!named<QWidget>(editor, "videoPlay")->isEnabled());

    // The prompts have been given no file yet, so this behaves like a cancelled dialog: the
    // question is asked once and no load begins.
    named<QAction>(editor, "videoOpen")->trigger();
    QCOMPARE(prompts->asked,
        QStringList{QStringLiteral("Video öffnen|Videos (*.mp4 *.mkv *.webm *.mov *.avi);;Alle Dateien (*)")});
    QVERIFY(!editor.isEditingBusy());

    prompts->file = m_second;
    named<QAction>(editor, "videoOpen")->trigger();
    QVERIFY(loadEnded(editor));
    QCOMPARE(editor.videoPath(), m_second);
}

void VideoEditorOpeningTest::detailsName_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("details");

    QTest::addRow("as recorded") << m_recordingAnswer
                                 << QStringLiteral("Original: 320 × 240 px · 30 Bilder/s\nMP4: 320 × 240 px");
    // The height 769 is odd and becomes 770 in the MP4 line, while the even width 1366 stays. The
    // original line keeps the probed 1366 × 769.
    QTest::addRow("an odd side grows by one") << withStream(m_recordingAnswer, [](QJsonObject& stream) {
        stream.insert(QStringLiteral("width"), 1366);
        stream.insert(QStringLiteral("height"), 769);
    }) << QStringLiteral("Original: 1366 × 769 px · 30 Bilder/s\nMP4: 1366 × 770 px");
    // 30000 / 1001 is 29.97002…, shown with two decimals as 29.97, whereas the 30/1 of the other
    // rows is shown as a plain 30.
    QTest::addRow("a rate with decimals")
        << withStream(m_recordingAnswer,
               [](QJsonObject& stream) { stream.insert(QStringLiteral("avg_frame_rate"), QStringLiteral("30000/1001")); })
        << QStringLiteral("Original: 320 × 240 px · 29.97 Bilder/s\nMP4: 320 × 240 px");
}

void VideoEditorOpeningTest::detailsName()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, details);
    // The opened file is the same 320 × 240 recording in each row, so a different text can come
    // from the probe's answer alone.
    QVERIFY(m_ffprobe.answer("answer", answer));
    VideoEditor editor;
    QVERIFY(open(editor, m_recording));
    QCOMPARE(named<QLabel>(editor, "videoSourceDetails")->text(), details);
}

void VideoEditorOpeningTest::failuresKeepThePreviousVideo_data()
{
    // A setup runs after the first video has been opened and edited, so a broken PATH, a shortened
    // timer or a changed mode hits just the second open. An empty path means that the setup itself
    // failed, and the test stops there.
    QTest::addColumn<FailureSetup>("setup");
    QTest::addColumn<QString>("message");

    const QString unreadable = QStringLiteral("Die Videodatei ist nicht lesbar oder FFmpeg/ffprobe fehlt.");
    const QString unread = QStringLiteral("Die Datei konnte nicht als Video gelesen werden.");
    QTest::addRow("missing file") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        return test.m_folder.filePath(QStringLiteral("nothing.mp4"));
    }) << unreadable;
    QTest::addRow("a folder") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        return test.m_folder.path();
    }) << unreadable;
    QTest::addRow("no ffprobe") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        qputenv("PATH", "/nonexistent");
        return test.m_second;
    }) << unreadable;
    QTest::addRow("no ffmpeg") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        // Only the stand-in ffprobe's folder.
        qputenv("PATH", test.m_path.split(':').first());
        return test.m_second;
    }) << unreadable;
    QTest::addRow("ffprobe does not start") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        const QString folder = test.m_folder.filePath(QStringLiteral("unstartable"));
        QDir().mkpath(folder);
        if (!writeUnstartableProgram(folder))
            return QString();
        qputenv("PATH", QFile::encodeName(folder) + ':' + test.m_path);
        return test.m_second;
    }) << QStringLiteral("ffprobe konnte nicht gestartet werden.");
    QTest::addRow("the time limit") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor& editor) {
        // Shortens the editor's own timer, so the row does not have to sit out the full limit. The
        // first open is already over and has had its normal time.
        named<QTimer>(editor, "videoProbeTimer")->setInterval(50);
        return test.m_ffprobe.answer("hang") ? test.m_second : QString();
    }) << QStringLiteral("Die Videoprüfung hat zu lange gedauert.");
    QTest::addRow("an answer too big") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        // One byte above 1 MiB. The text is still valid JSON about a good video, so its size is
        // the only reason to refuse it.
        return test.m_ffprobe.answer("answer", paddedTo(test.m_recordingAnswer, 1'048'577)) ? test.m_second
                                                                                          : QString();
    }) << QStringLiteral("Die Video-Prüfantwort ist zu groß.");
    QTest::addRow("exit code 1") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        return test.m_ffprobe.answer("fail", test.m_recordingAnswer) ? test.m_second : QString();
    }) << unread;
    // FFmpeg recognises this list format by its first line, whatever the file is called, and
    // second.mp4 does lie in the same folder. A probe that followed the list would therefore find
    // a real video; the row expects the file to be refused.
    QTest::addRow("a file list posing as a video") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        const QString list = test.m_folder.filePath(QStringLiteral("x.mp4"));
        QFile file(list);
        const QByteArray text = "ffconcat version 1.0\nfile second.mp4\n";
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? list : QString();
    }) << unread;
    QTest::addRow("a camera stream no clip can name") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        return test.m_ffprobe.answer("answer", cameraBehindManyStreams()) ? test.m_second : QString();
    }) << unread;
    // ffprobe can read a wave file and reports its audio stream, so this open gets past the
    // process checks and ends with the message about unsupported video, not with the general one
    // for an unreadable file.
    QTest::addRow("the parser refuses: sound only") << FailureSetup([](VideoEditorOpeningTest& test, VideoEditor&) {
        return test.m_wave;
    }) << QStringLiteral("Die Datei enthält kein unterstütztes Video (maximal 24 Stunden, 1–240 Bilder/s).");
}

void VideoEditorOpeningTest::failuresKeepThePreviousVideo()
{
    QFETCH(FailureSetup, setup);
    QFETCH(QString, message);
    VideoEditor editor;
    AnsweringPrompts* prompts = answering(editor);
    // The split below is an unexported edit, so the editor asks before opening another video. With
    // Cancel the open would end at that question and the failure under test would not be reached.
    prompts->questionAnswer = QMessageBox::Discard;
    QVERIFY(open(editor, m_recording));
    QVERIFY(editor.timeline().splitAt(1000));
    const QString path = setup(*this, editor);
    QVERIFY(!path.isEmpty());
    EditorSignals spies(editor);

    editor.openVideo(path);
    // Serves failures found before a load begins as well as those the probe brings later, since it
    // returns at once when nothing is loading.
    QVERIFY(loadEnded(editor));
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.at(0).at(0).toString(), message);
    QCOMPARE(noticeBar(editor)->text(), message);
    QCOMPARE(noticeBar(editor)->kind(), NoticeKind::Open);
    QCOMPARE(spies.opened.count(), 0);
    QCOMPARE(editor.statusBar()->currentMessage(), QString());
    // The video before and its edit stay.
    QCOMPARE(editor.videoPath(), m_recording);
    QCOMPARE(editor.windowTitle(), QStringLiteral("fixture.mp4[*] · Orvanthelix Videoeditor"));
    // The two segments come from the split at 1000 ms. A timeline that had been reset or loaded
    // again would have none or one.
    QCOMPARE(editor.timeline().segments().size(), 2);
    QVERIFY(!editor.timeline().undoStack()->isClean());
    QCOMPARE(mainPlayer(editor)->source(), QUrl::fromLocalFile(m_recording));
    QVERIFY(named<QAction>(editor, "videoSplit")->isEnabled());
}

void VideoEditorOpeningTest::probeAnswerSizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("opens");
    // The limit is inclusive: 1024 × 1024 = 1,048,576 bytes still open, and 1,048,577 do not.
    QTest::addRow("exactly 1 MiB") << qsizetype(1'048'576) << true;
    QTest::addRow("one byte more") << qsizetype(1'048'577) << false;
}

void VideoEditorOpeningTest::probeAnswerSizeLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, opens);
    QVERIFY(m_ffprobe.answer("answer", paddedTo(m_recordingAnswer, size)));
    VideoEditor editor;
    EditorSignals spies(editor);
    QVERIFY(editor.openVideo(m_recording));
    QVERIFY(loadEnded(editor));
    QCOMPARE(spies.opened.count(), opens ? 1 : 0);
    QCOMPARE(values(spies.busy), (QList<bool>{true, false}));
    if (!opens)
        QCOMPARE(spies.failed.at(0).at(0).toString(), QStringLiteral("Die Video-Prüfantwort ist zu groß."));
}

void VideoEditorOpeningTest::cursorDataAndRecordedOptions_data()
{
    QTest::addColumn<QJsonObject>("options");
    QTest::addColumn<Sidecar>("sidecar");
    QTest::addColumn<bool>("defaultVisible");
    QTest::addColumn<QJsonArray>("events");
    QTest::addColumn<QList<bool>>("shown"); // cursor, clicks, shortcuts, webcam
    QTest::addColumn<QList<bool>>("recorded"); // click events, key events
    QTest::addColumn<QString>("error");

    const QJsonArray none;
    const QString damaged =
        QStringLiteral("Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.");
    QTest::addRow("no sidecar, no options: the cursor shows")
        << QJsonObject() << Sidecar::None << true << none << QList<bool>{true, true, true, true}
        << QList<bool>{false, false} << QString();
    // The sidecar says the cursor is visible and the options say it is not: the options win. The
    // click and the key still count as recorded events, since whether they are shown and whether
    // they exist are kept apart. The shortcuts, not overridden here, stay visible.
    QTest::addRow("the recorded options decide")
        << fixtureRecordingOptions({{"cursor", false}, {"clickHighlight", false}, {"webcam", false}}) << Sidecar::Own
        << true << QJsonArray{click(100), key(200)} << QList<bool>{false, false, true, false}
        << QList<bool>{true, true} << QString();
    // With no recorded options, the sidecar's false decides about the cursor. Clicks, shortcuts
    // and webcam are not affected by it and keep their default of visible.
    QTest::addRow("without options the sidecar's visibility")
        << QJsonObject() << Sidecar::Own << false << none << QList<bool>{false, true, true, true}
        << QList<bool>{false, false} << QString();
    QTest::addRow("clicks only") << QJsonObject() << Sidecar::Own << true << QJsonArray{click(100), click(900)}
                                 << QList<bool>{true, true, true, true} << QList<bool>{true, false} << QString();
    QTest::addRow("keys only") << QJsonObject() << Sidecar::Own << true << QJsonArray{key(50)}
                               << QList<bool>{true, true, true, true} << QList<bool>{false, true} << QString();
    // The video's options hide the cursor, yet it is expected to show: when the sidecar is
    // refused, that option is not applied either. The click at 100 ms in the foreign file must not
    // count as recorded.
    QTest::addRow("another video's sidecar")
        << fixtureRecordingOptions({{"cursor", false}}) << Sidecar::Foreign << true << QJsonArray{click(100)}
        << QList<bool>{true, true, true, true} << QList<bool>{false, false} << damaged;
}

void VideoEditorOpeningTest::cursorDataAndRecordedOptions()
{
    QFETCH(QJsonObject, options);
    QFETCH(Sidecar, sidecar);
    QFETCH(bool, defaultVisible);
    QFETCH(QJsonArray, events);
    QFETCH(QList<bool>, shown);
    QFETCH(QList<bool>, recorded);
    QFETCH(QString, error);

    FixtureVideoSpec spec;
    spec.webcamSize = QSize(160, 120);
    spec.recordingOptions = options;
    const QString video = make(QStringLiteral("camera.mp4"), spec);
    QVERIFY(!video.isEmpty());
    // Each row makes its video under the same name, so a sidecar left by the row before would be
    // read for this one. It would also make the copy below fail, because QFile::copy does not
    // overwrite.
    QFile::remove(video + QStringLiteral(".cursor.json"));
    FixtureCursorData data;
    data.defaultVisible = defaultVisible;
    data.inputEvents = events;
    if (sidecar == Sidecar::Own)
        QVERIFY(writeCursorSidecarFor(video, data));
    if (sidecar == Sidecar::Foreign) {
        // Writing the sidecar for m_second ties its content to that video; the copy then changes
        // the name alone. The file is well formed, so what is wrong with it is the video it
        // belongs to.
        QVERIFY(writeCursorSidecarFor(m_second, data));
        QVERIFY(QFile::copy(m_second + QStringLiteral(".cursor.json"), video + QStringLiteral(".cursor.json")));
        // Other tests open m_second and would otherwise load this cursor data with it.
        QFile::remove(m_second + QStringLiteral(".cursor.json"));
    }

    VideoEditor editor;
    EditorSignals spies(editor);
    QVERIFY(open(editor, video));
    const VideoPresentation& presentation = editor.timeline().presentation();
    QCOMPARE((QList<bool>{presentation.cursorVisible, presentation.clicksVisible, presentation.shortcutsVisible,
                 presentation.webcam.visible}),
        shown);
    QCOMPARE((QList<bool>{editor.hasClickEvents(), editor.hasKeyEvents()}), recorded);
    // The expected style is the default for a 320 × 240 picture with a 160 × 120 camera. The rows
    // differ in its visibility alone, so a recorded option must not shift or resize the webcam.
    VideoWebcamStyle webcam = defaultWebcamStyle(QSize(320, 240), QSize(160, 120));
    webcam.visible = shown.at(3);
    QCOMPARE(presentation.webcam, webcam);
    // Taking over recorded options sets the starting state and is no undoable edit.
    QVERIFY(editor.timeline().undoStack()->isClean());

    const VideoCursorTrack& track = editor.timeline().cursorTrack();
    QCOMPARE(track.samples.size(), sidecar == Sidecar::Own ? 1 : 0);
    if (error.isEmpty()) {
        QCOMPARE(spies.failed.count(), 0);
        return;
    }
    // The video opens all the same, without cursor data.
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.at(0).at(0).toString(), error);
    QCOMPARE(noticeBar(editor)->kind(), NoticeKind::ApplyVideo);
    QCOMPARE(editor.videoPath(), video);
}

void VideoEditorOpeningTest::thePlayerPlaysOneRecordedStreamItself_data()
{
    QTest::addColumn<QJsonObject>("options");
    QTest::addColumn<int>("sounds");
    QTest::addColumn<int>("activeTrack"); // -1: silent

    // A media player plays one audio track at a time. With both streams enabled it cannot give the
    // sound by itself, so it is expected to have no audio output at all.
    QTest::addRow("two enabled streams need a mix") << fixtureRecordingOptions() << 2 << -1;
    QTest::addRow("the microphone alone") << fixtureRecordingOptions({{"systemAudio", false}}) << 2 << 1;
    QTest::addRow("system sound alone") << fixtureRecordingOptions({{"microphone", false}}) << 2 << 0;
    QTest::addRow("a silent file") << fixtureRecordingOptions() << 0 << -1;
}

void VideoEditorOpeningTest::thePlayerPlaysOneRecordedStreamItself()
{
    QFETCH(QJsonObject, options);
    QFETCH(int, sounds);
    QFETCH(int, activeTrack);
    FixtureVideoSpec spec;
    spec.recordingOptions = options;
    // The file has both streams even in the rows where one is switched off, so the options must
    // pick the track. For the microphone alone that is track 1, where simply taking the first
    // would give 0.
    if (sounds > 0)
        spec.sounds = {{kFixtureSystemAudio, false}, {kFixtureMicrophone, false}};
    const QString video = make(QStringLiteral("sound.mp4"), spec);
    QVERIFY(!video.isEmpty());

    VideoEditor editor;
    QVERIFY(open(editor, video));
    QMediaPlayer* player = mainPlayer(editor);
    if (activeTrack < 0) {
        QCOMPARE(player->audioOutput(), nullptr);
        return;
    }
    QCOMPARE(player->audioOutput(), editor.findChild<QAudioOutput*>());
    // The player reads its media asynchronously, so both values are polled. The tracks come first,
    // because an active index says little before the list is complete.
    QTRY_COMPARE(player->audioTracks().size(), sounds);
    QTRY_COMPARE(player->activeAudioTrack(), activeTrack);
}

void VideoEditorOpeningTest::unexportedEditsAreAskedAbout()
{
    VideoEditor editor;
    AnsweringPrompts* prompts = answering(editor);
    QVERIFY(open(editor, m_recording));
    // An unchanged video gives way without a question.
    QVERIFY(open(editor, m_second));
    QVERIFY(prompts->asked.isEmpty());

    QVERIFY(editor.timeline().splitAt(1000));
    EditorSignals spies(editor);
    // The prompts have not been told to discard, so they answer like Cancel. openVideo() returns
    // false, and the busy spy below shows that no load was started and taken back.
    QVERIFY(!editor.openVideo(m_recording));
    QCOMPARE(prompts->asked, QStringList{QStringLiteral("Anderes Video öffnen")});
    QCOMPARE(prompts->lastText, QStringLiteral("Die aktuellen Schnitte sind noch nicht exportiert. Schnitte verwerfen?"));
    QCOMPARE(prompts->lastButtons, QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(prompts->lastDefault, QMessageBox::Cancel);
    // Cancel changes nothing.
    QCOMPARE(editor.videoPath(), m_second);
    QCOMPARE(editor.timeline().segments().size(), 2);
    QCOMPARE(spies.busy.count(), 0);
    QCOMPARE(spies.failed.count(), 0);

    prompts->questionAnswer = QMessageBox::Discard;
    QVERIFY(open(editor, m_recording));
    // One segment shows that the timeline was built anew and did not carry the discarded cut over.
    QCOMPARE(editor.timeline().segments().size(), 1);
}

void VideoEditorOpeningTest::aBusyOpenIsRefusedSilently()
{
    VideoEditor editor;
    AnsweringPrompts* prompts = answering(editor);
    EditorSignals spies(editor);
    QVERIFY(editor.openVideo(m_recording));
    // Called before any event is processed, so the first load is certain to be running. The second
    // call must return false without a question, a message or another busy change, and must not
    // disturb the first load.
    QVERIFY(!editor.openVideo(m_second));
    QVERIFY(loadEnded(editor));
    QCOMPARE(editor.videoPath(), m_recording);
    QCOMPARE(spies.opened.count(), 1);
    QCOMPARE(spies.failed.count(), 0);
    QCOMPARE(values(spies.busy), (QList<bool>{true, false}));
    QVERIFY(prompts->asked.isEmpty());
}

void VideoEditorOpeningTest::clearEmptiesTheEditor_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QList<int>>("announced");
    // -1 stands for no open section. Clearing goes from 2 to -1 and announces it once; from -1 to
    // -1 nothing changes, so nothing may be announced.
    QTest::addRow("a section open") << 2 << QList<int>{-1};
    QTest::addRow("no section open") << -1 << QList<int>{};
}

void VideoEditorOpeningTest::clearEmptiesTheEditor()
{
    QFETCH(int, section);
    QFETCH(QList<int>, announced);
    VideoEditor editor;
    QVERIFY(open(editor, m_recording));
    editor.setVideoToolSection(section);
    QVERIFY(editor.timeline().splitAt(1000));
    // Created after the section and the split are set, so the spies hold what clear() itself
    // emits.
    QSignalSpy sections(&editor, &VideoEditor::videoToolSectionChanged);
    QSignalSpy properties(&editor, &VideoEditor::propertiesChanged);
    QSignalSpy state(&editor, &VideoEditor::editorStateChanged);

    editor.clear();
    QList<int> seen;
    for (const QList<QVariant>& arguments : sections)
        seen << arguments.at(0).toInt();
    QCOMPARE(seen, announced);
    QCOMPARE(editor.videoToolSection(), -1);
    QVERIFY(properties.count() >= 1);
    QVERIFY(state.count() >= 1);
    QCOMPARE(editor.videoPath(), QString());
    QCOMPARE(editor.mediaInfo().durationMs, 0);
    QVERIFY(!editor.mediaInfo().size.isValid());
    QVERIFY(editor.recordedAudioTracks().isEmpty());
    QVERIFY(editor.timeline().segments().isEmpty());
    QVERIFY(editor.timeline().undoStack()->isClean());
    QCOMPARE(mainPlayer(editor)->source(), QUrl());
    QCOMPARE(named<QLabel>(editor, "videoSourceDetails")->text(), QStringLiteral("Video öffnen oder eine Aufnahme beenden."));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Orvanthelix · Videoeditor"));
    QCOMPARE(named<QLabel>(editor, "videoTime")->text(), QStringLiteral("00:00.000 / 00:00.000"));
    QVERIFY(!named<QAction>(editor, "videoSplit")->isEnabled());
    QVERIFY(!editor.hasUnsavedEdits());

    // A second clear has nothing to announce.
    sections.clear();
    editor.clear();
    QCOMPARE(sections.count(), 0);
}

void VideoEditorOpeningTest::aClearDuringTheCursorReadDropsIt()
{
    // Without a sidecar there would be no read between the end of the probe and the opened video,
    // and so nothing for clear() to interrupt.
    QVERIFY(writeCursorSidecarFor(m_second));
    VideoEditor editor;
    EditorSignals spies(editor);
    QVERIFY(editor.openVideo(m_second));
    auto* probe = editor.findChild<QProcess*>();
    QVERIFY(probe);
    // Right after the probe's own handler has started the read of the sidecar.
    bool cleared = false;
    // Qt calls the slots of a signal in the order they were connected. The editor connected its
    // own in openVideo(), so this one runs after it, within the same emission, and clear() arrives
    // before the result of the read can.
    connect(probe, &QProcess::finished, &editor, [&] {
        cleared = true;
        editor.clear();
    });
    QTRY_VERIFY(cleared);
    // Lets the read in the thread pool finish, so that its result is waiting for the main thread;
    // the event rounds then deliver it. Without this the checks could pass just because the late
    // result had not arrived. The second round takes events posted during the first.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Removed before the checks, since a failing check leaves the function at once and the sidecar
    // would stay for later tests that open m_second.
    QFile::remove(m_second + QStringLiteral(".cursor.json"));

    QCOMPARE(spies.opened.count(), 0);
    QCOMPARE(editor.videoPath(), QString());
    QVERIFY(!editor.isEditingBusy());
    QVERIFY(editor.timeline().segments().isEmpty());
}

void VideoEditorOpeningTest::closingAsksAboutUnexportedEdits_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("unfinishedInput");
    QTest::addColumn<bool>("discard");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("asked");
    const QStringList question{QStringLiteral("Schnitte noch nicht exportiert")};
    QTest::addRow("discarding closes") << true << false << true << true << question;
    QTest::addRow("cancel keeps the window") << true << false << false << false << question;
    QTest::addRow("nothing to lose closes") << false << false << false << true << QStringList();
    // The prompts would answer Discard, yet no question is expected: the unfinished input stops
    // the close before the edits are asked about.
    QTest::addRow("an input that cannot finish keeps the window") << true << true << true << false << QStringList();
}

void VideoEditorOpeningTest::closingAsksAboutUnexportedEdits()
{
    QFETCH(bool, edit);
    QFETCH(bool, unfinishedInput);
    QFETCH(bool, discard);
    QFETCH(bool, closes);
    QFETCH(QStringList, asked);
    VideoEditor editor;
    AnsweringPrompts* prompts = answering(editor);
    prompts->unexported = discard ? VideoEditorPrompts::UnexportedEditsAnswer::Discard
                                   : VideoEditorPrompts::UnexportedEditsAnswer::Cancel;
    QVERIFY(showEditor(editor));
    QVERIFY(open(editor, m_recording));
    if (edit)
        QVERIFY(editor.timeline().splitAt(1000));
    if (unfinishedInput) {
        // A dimension whose value input holds no length.
        EditorView& view = *editor.annotationView();
        // The video's picture hooks refuse the Dimension tool; without them
        // the canvas offers it, and its value input is one that can refuse.
        view.setRenderHooks({}, {});
        // Gives the overlay document a picture of the same size as the video, on which the points
        // below lie.
        QVERIFY(setWhiteImage(editor.overlayDocument(), QSize(320, 240)));
        view.setZoomPreference(QStringLiteral("custom"), 1);
        view.setTool(EditorView::Dimension);
        CanvasDriver driver(view);
        // The first two points span a horizontal distance of 200 px, from x = 50 to x = 250. The
        // third lies 20 px above that line, and the last clicks the same place again; after it the
        // value input must be open.
        for (const QPointF& point : {QPointF(50, 100), QPointF(250, 100), QPointF(150, 80), QPointF(150, 80)}) {
            driver.move(point);
            driver.click(point);
        }
        auto* input = view.findChild<QLineEdit*>();
        QVERIFY(input && input->isVisible());
        QTest::keyClicks(input, QStringLiteral("abc"));
    }

    // close() returns false when the window refuses the close event, so the return value and the
    // visibility must agree in each row.
    QCOMPARE(editor.close(), closes);
    QCOMPARE(editor.isVisible(), !closes);
    QCOMPARE(prompts->asked, asked);
    if (!asked.isEmpty())
        QCOMPARE(prompts->lastText, QStringLiteral("Die Schnitte wurden noch nicht als Video gespeichert."));
}

void VideoEditorOpeningTest::closingDuringAProbeAbandonsIt()
{
    QVERIFY(m_ffprobe.answer("hang"));
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    EditorSignals spies(editor);
    QVERIFY(editor.openVideo(m_second));
    // Waits until the probe process is really running. Closing earlier could catch it before its
    // start, which is a different case.
    QTRY_VERIFY(m_ffprobe.pid() > 0);
    QVERIFY(editor.close());
    // The host learns that nothing loads any more.
    QCOMPARE(values(spies.busy), (QList<bool>{true, false}));
    QVERIFY(!editor.isEditingBusy());

    // The killed probe, perhaps not reaped yet, never stands for the next one.
    QVERIFY(m_ffprobe.answer("real"));
    QVERIFY(open(editor, m_second));
    // If the end of the killed probe were taken for that of the new one, it would appear here as a
    // failure.
    QCOMPARE(spies.failed.count(), 0);
}

void VideoEditorOpeningTest::destroyingTheEditorEndsItsProbe()
{
    QVERIFY(m_ffprobe.answer("hang"));
    auto editor = std::make_unique<VideoEditor>();
    QVERIFY(editor->openVideo(m_second));
    QTRY_VERIFY(m_ffprobe.pid() > 0);
    // Read while the probe hangs, because the id is needed after the editor is gone.
    const pid_t pid = pid_t(m_ffprobe.pid());
    // Signal 0 sends nothing and just tests whether the process exists. This proves that the probe
    // is alive now, so that its absence later means something.
    QCOMPARE(::kill(pid, 0), 0);

    QElapsedTimer elapsed;
    elapsed.start();
    editor.reset();
    // The destructor has to end the probe actively; waiting for a hanging process to finish by
    // itself would exceed the second.
    QVERIFY(elapsed.elapsed() < 1000);
    // A killed process that nobody has waited for still has its entry and would answer 0. ESRCH
    // therefore shows that the editor both ended the probe and reaped it.
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
}

ORVANTHELIX_TEST_MAIN(VideoEditorOpeningTest)
#include "tst_video_editor_opening.moc"
