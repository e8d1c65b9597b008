// The screen recorder end to end with Debian's ffmpeg on a private X server:
// two seconds of a rectangle with an odd size, a click inside it by xdotool,
// and system sound and a microphone from a private PulseAudio.

#include "support/TestMain.h"

#include "VideoRecorderFixture.h"
#include "support/PrivatePulseAudio.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "video/model/CursorSidecar.h"
#include "video/recording/RecordingOptionsComment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace orvanthelix;

namespace {

constexpr char kMicrophone[] = "orvanthelixMicrophone";

// Runs ffprobe and returns the root of its JSON report. A run past 30 seconds, or output that does
// not parse, gives an empty object, so a failed probe shows up as missing streams in the checks
// that follow.
QJsonObject probe(const QString& file)
{
    QProcess ffprobe;
    ffprobe.start(locateExecutable(QStringLiteral("ffprobe")),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
            QStringLiteral("-of"), QStringLiteral("json"), file});
    if (!ffprobe.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// One function supplies both the metadata handed to the recorder and the value expected back from
// the file, so the two cannot drift apart.
QJsonObject metadata()
{
    return {{"cursor", true}, {"webcam", false}, {"systemAudio", true}, {"microphone", true},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
}

} // namespace

class VideoRecorderX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void recordsARegionWithItsClicks();
    void recordsSystemSoundAndMicrophoneAsTracks();

private:
    // Records about two seconds of options; the outcome.
    VideoRecordingOutcome record(const VideoRecordingOptions& options, const std::function<void()>& during = {});
    VideoRecordingOptions options() const;

    std::unique_ptr<test::PrivatePulseAudio> m_pulse;
    std::unique_ptr<windows::VideoRecorder> m_recorder;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// A failed check here makes Qt Test skip the test functions, so a missing tool or sound server
// ends the run early, with its reason where one is given.
void VideoRecorderX11Test::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
    QVERIFY(!locateExecutable(QStringLiteral("ffmpeg")).isEmpty());
    QVERIFY(!locateExecutable(QStringLiteral("ffprobe")).isEmpty());
    // Before anything in the process talks to a sound server.
    m_pulse = std::make_unique<test::PrivatePulseAudio>();
    QVERIFY2(m_pulse->isRunning(), qPrintable(m_pulse->error()));
    // A microphone that records silence.
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"),
                 {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                     QStringLiteral("source_name=") + QLatin1String(kMicrophone)}),
        0);
}

// Each test gets an empty folder of its own, which lets it compare the complete file list
// afterwards. The recorder is made after the microphone source was loaded in initTestCase().
void VideoRecorderX11Test::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_recorder = test::probedRecorder();
    QVERIFY(m_recorder);
    QVERIFY2(m_recorder->capabilities().available, qPrintable(m_recorder->capabilities().description));
}

void VideoRecorderX11Test::cleanup()
{
    // The recorder goes first, because destroying the QTemporaryDir deletes the folder it was told
    // to write to.
    m_recorder.reset();
    m_folder.reset();
}

VideoRecordingOptions VideoRecorderX11Test::options() const
{
    VideoRecordingOptions options;
    // Both sides are odd on purpose, and the origin is not (0, 0), so that a click position shows
    // whether it was made relative to the region.
    options.region = QRect(10, 20, 321, 241);
    options.outputPath = m_folder->filePath(QStringLiteral("out.mp4"));
    return options;
}

// Goes through prepare, start and stop, waiting for the matching signal after each. A step that
// times out returns a default outcome. QSignalSpy::wait() counts only signals that come during the
// wait, so each one has to arrive through the event loop, not from inside the call before it.
VideoRecordingOutcome VideoRecorderX11Test::record(
    const VideoRecordingOptions& options, const std::function<void()>& during)
{
    QSignalSpy prepared(m_recorder.get(), &VideoRecordingService::prepared);
    QSignalSpy started(m_recorder.get(), &VideoRecordingService::recordingStarted);
    QSignalSpy completed(m_recorder.get(), &VideoRecordingService::completed);
    m_recorder->prepare(options);
    // A refused preparation may have reported through completed() instead; that outcome is passed
    // on so the test can print its message.
    if (!prepared.wait(5000))
        return completed.isEmpty() ? VideoRecordingOutcome() : completed.first().at(0).value<VideoRecordingOutcome>();
    m_recorder->start();
    if (!started.wait(15000))
        return {};
    QElapsedTimer recording;
    recording.start();
    if (during)
        during();
    // Time spent in the callback counts towards the two seconds: after 350 ms there, 1650 ms
    // remain. A callback that takes longer than that gives 0, not a negative wait.
    QTest::qWait(int(qMax<qint64>(0, 2000 - recording.elapsed())));
    m_recorder->stop();
    if (!completed.wait(60000))
        return {};
    return completed.first().at(0).value<VideoRecordingOutcome>();
}

void VideoRecorderX11Test::recordsARegionWithItsClicks()
{
    VideoRecordingOptions o = options();
    o.clickHighlight = true;
    // A QCOMPARE that fails in the lambda returns from the lambda alone: the test is marked as
    // failed, but record() still stops the recording in good order.
    const VideoRecordingOutcome outcome = record(o, [] {
        QTest::qWait(300);
        // Screen point (60, 80) less the region's origin (10, 20) is (50, 60), the position
        // expected in the sidecar below.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("80"), QStringLiteral("click"),
                         QStringLiteral("1")}),
            0);
    });
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));
    QCOMPARE(outcome.videoPath, o.outputPath);
    QCOMPARE(outcome.cursorTrackPath, o.outputPath + QStringLiteral(".cursor.json"));
    // Hidden files are listed too, so a leftover with a leading dot would also fail the
    // comparison.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList{"out.mp4", "out.mp4.cursor.json"}));

    const QJsonObject file = probe(outcome.videoPath);
    const QJsonArray streams = file.value("streams").toArray();
    // No sound was asked for, so the picture is the only stream.
    QCOMPARE(streams.size(), 1);
    const QJsonObject video = streams.first().toObject();
    // The odd size comes out one pixel larger each way: 321 by 241 becomes 322 by 242.
    QCOMPARE(video.value("width").toInt(), 322);
    QCOMPARE(video.value("height").toInt(), 242);
    QCOMPARE(video.value("avg_frame_rate").toString(), QStringLiteral("30/1"));
    // Two seconds at 30 frames a second make about 60; 45 leaves room for a slow start or end.
    // ffprobe writes this number as a JSON string, hence the detour through toString().
    QVERIFY(video.value("nb_frames").toString().toInt() >= 45);
    QCOMPARE(video.value("start_time").toString().toDouble(), 0.0);
    const qint64 durationMs = qRound64(video.value("duration").toString().toDouble() * 1000);

    VideoCursorTrack track;
    bool defaultVisible = false;
    QString error;
    // The loader is given the video's path, its padded size and its probed duration, not the
    // sidecar's path. The raw JSON is read separately below.
    QVERIFY2(loadCursorTrack(outcome.videoPath, QSize(322, 242), durationMs, &track, &defaultVisible, &error),
        qPrintable(error));
    QVERIFY(defaultVisible);
    QFile sidecar(outcome.cursorTrackPath);
    QVERIFY(sidecar.open(QIODevice::ReadOnly));
    const QJsonArray events = QJsonDocument::fromJson(sidecar.readAll()).object().value("inputEvents").toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject click = events.first().toObject();
    QCOMPARE(click.value("button").toInt(), 1);
    QCOMPARE(click.value("x").toDouble(), 50.0);
    QCOMPARE(click.value("y").toDouble(), 60.0);
    QVERIFY(click.value("timeMs").toInteger() > 0 && click.value("timeMs").toInteger() < durationMs);
}

void VideoRecorderX11Test::recordsSystemSoundAndMicrophoneAsTracks()
{
    const VideoRecordingCapabilities offered = m_recorder->capabilities();
    // The null source loaded in initTestCase() has to turn up among the offered microphones under
    // the very name that is later passed as the device.
    QVERIFY(offered.systemAudio);
    QVERIFY(std::any_of(offered.microphones.begin(), offered.microphones.end(),
        [](const auto& device) { return device.first == QLatin1String(kMicrophone); }));

    VideoRecordingOptions o = options();
    o.systemAudio = true;
    o.systemAudioDevice = QStringLiteral("default");
    o.microphone = true;
    o.microphoneDevice = QLatin1String(kMicrophone);
    o.metadata = metadata();
    const VideoRecordingOutcome outcome = record(o);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.message));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList{"out.mp4", "out.mp4.cursor.json"}));

    const QJsonObject file = probe(outcome.videoPath);
    QStringList handlers;
    // Handler names are collected in stream order, so the comparison also fixes system sound as
    // the first audio track and the microphone as the second.
    for (const QJsonValue& stream : file.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("audio"))
            handlers << stream.toObject().value("tags").toObject().value("handler_name").toString();
    QCOMPARE(handlers, (QStringList{"Orvanthelix System Audio", "Orvanthelix Microphone"}));
    const QString comment = file.value("format").toObject().value("tags").toObject().value("comment").toString();
    // The metadata travels inside the container's comment tag and has to come back unchanged.
    QCOMPARE(recordingOptionsFromComment(comment), metadata());
}

ORVANTHELIX_TEST_MAIN(VideoRecorderX11Test)
#include "tst_video_recorder_x11.moc"
