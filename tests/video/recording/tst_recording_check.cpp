/*
 * Tests the verdict on a finished recording, which checkRecording reaches from ffprobe's JSON and
 * exit state, the recording options, the capture rectangle and the frame times taken while
 * recording. Most cases start from one good probe and change a detail, so a failing row points to
 * the rule behind it. Further cases cover how many sound streams are expected and where the
 * duration comes from. The last test records with the real ffmpeg and follows the file through its
 * remux, so ffmpeg and ffprobe must be installed.
 */
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/FfmpegSpellings.h"
#include "video/recording/RecordingCheck.h"
#include "video/recording/RecordingOptionsComment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orvanthelix;

namespace {

const QRect kCaptureRect(10, 20, 161, 121); // recorded padded to 162 x 122

// Serves both as the metadata of the options and as the source of the tag in goodProbe, so the two
// agree unless a case changes one of them.
QJsonObject sixOptions()
{
    return {{"cursor", true}, {"webcam", true}, {"systemAudio", true}, {"microphone", true},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
}

// Passing an empty object stands for a recording made without an options tag.
VideoRecordingOptions allSources(const QJsonObject& metadata = sixOptions())
{
    VideoRecordingOptions options;
    options.webcam = options.microphone = options.systemAudio = true;
    options.metadata = metadata;
    return options;
}

// Both fields are needed for a pass: one row clears the time base flag, another sets the first
// time to 0, which counts as no time at all.
RecordingFrameTimes confirmedTimes()
{
    RecordingFrameTimes times;
    times.screenTimeBaseOk = true;
    times.screenFirstPts = 1798347976078884;
    return times;
}

// Sizes are JSON numbers, while times and nb_frames are strings, as ffprobe writes them; the check
// is strict about this. The values fit together: 60 frames at 30/1 last 2.000000 s.
QJsonObject videoStream(int width, int height, const QString& handler)
{
    return {{"index", 0}, {"codec_type", "video"}, {"codec_name", "h264"}, {"width", width}, {"height", height},
        {"avg_frame_rate", "30/1"}, {"start_time", "0.000000"}, {"duration", "2.000000"}, {"nb_frames", "60"},
        {"tags", QJsonObject{{"handler_name", handler}}}};
}

// The sound starts 21 ms before zero and the good row still passes, so the limit of a millisecond
// tried on the screen stream does not apply to sound.
QJsonObject audioStream(const QString& handler)
{
    return {{"codec_type", "audio"}, {"codec_name", "aac"}, {"start_time", "-0.021333"}, {"duration", "2.000000"},
        {"tags", QJsonObject{{"handler_name", handler}}}};
}

// ffprobe's answer on a good recording with all sources and the options tag.
QJsonObject goodProbe()
{
    // The cases below address the streams by position: 0 screen, 1 camera, 2 system sound, 3
    // microphone.
    return {{"streams", QJsonArray{videoStream(162, 122, "VideoHandler"),
                            videoStream(960, 720, "Orvanthelix Webcam"), audioStream("Orvanthelix System Audio"),
                            audioStream("Orvanthelix Microphone")}},
        {"format", QJsonObject{{"format_name", "mov,mp4,m4a,3gp,3g2,mj2"}, {"duration", "2.000000"},
                       {"tags", QJsonObject{{"comment", recordingOptionsComment(sixOptions())}}}}}};
}

// The array is a copy and is put back after the change. A case has to edit streams through its
// second parameter, because a "streams" value set on the probe itself would be overwritten.
QByteArray changed(const std::function<void(QJsonObject& probe, QJsonArray& streams)>& change)
{
    QJsonObject probe = goodProbe();
    QJsonArray streams = probe.value("streams").toArray();
    change(probe, streams);
    probe.insert("streams", streams);
    return QJsonDocument(probe).toJson();
}

// An undefined value removes the key, which is how a case makes a field absent. Setting "tags"
// replaces the whole object, not one tag in it.
void setStream(QJsonArray& streams, int index, const QString& key, const QJsonValue& value)
{
    QJsonObject stream = streams.at(index).toObject();
    if (value.isUndefined())
        stream.remove(key);
    else
        stream.insert(key, value);
    // at() gave a copy, so without this line the change would be lost.
    streams[index] = stream;
}

} // namespace

// Makes the type known to Qt's meta-type system, so that it can be a column of test data. The
// macro specialises a Qt template and therefore stands outside any namespace, before the first
// use.
Q_DECLARE_METATYPE(orvanthelix::RecordingFrameTimes)

class RecordingCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void judgesTheProbe_data();
    void judgesTheProbe();
    void countsAudioStreamsByTheTag();
    void passesAFragmentedRecordingOnlyAfterItsRemux();
};

void RecordingCheckTest::judgesTheProbe_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("exitedCleanly");
    QTest::addColumn<RecordingFrameTimes>("times");
    QTest::addColumn<bool>("passed");

    const RecordingFrameTimes good = confirmedTimes();
    // Changes nothing, but sends the good probe through the same serialising as the altered ones.
    const auto same = [](QJsonObject&, QJsonArray&) {};
    QTest::addRow("good") << changed(same) << true << good << true;
    // The JSON is the good one, so the exit state alone has to cause the refusal.
    QTest::addRow("ffprobe failed") << changed(same) << false << good << false;
    QTest::addRow("no JSON object") << QByteArray("[]") << true << good << false;
    QTest::addRow("not JSON") << QByteArray("Invalid data found when processing input") << true << good << false;
    QTest::addRow("screen time base not confirmed")
        << changed(same) << true << [] {
               RecordingFrameTimes times = confirmedTimes();
               times.screenTimeBaseOk = false;
               return times;
           }() << false;
    QTest::addRow("no screen frame time") << changed(same) << true << [] {
        RecordingFrameTimes times = confirmedTimes();
        times.screenFirstPts = 0;
        return times;
    }() << false;
    // Replaces the whole format object but keeps the tag. The format name goes too, yet
    // countsAudioStreamsByTheTag passes a probe without it, so the duration is what is missed.
    QTest::addRow("no duration") << changed([](QJsonObject& probe, QJsonArray&) {
        probe.insert("format", QJsonObject{{"tags", QJsonObject{{"comment", recordingOptionsComment(sixOptions())}}}});
    }) << true << good << false;
    // The options carry metadata here, so a file without the tag is refused. With empty metadata
    // the same format object can pass.
    QTest::addRow("no options tag") << changed([](QJsonObject& probe, QJsonArray&) {
        probe.insert("format", QJsonObject{{"duration", "2.000000"}});
    }) << true << good << false;
    // Both names are present, but each on the other's stream: a name has to match its position.
    QTest::addRow("handler names swapped") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 2, "tags", QJsonObject{{"handler_name", "Orvanthelix Microphone"}});
        setStream(streams, 3, "tags", QJsonObject{{"handler_name", "Orvanthelix System Audio"}});
    }) << true << good << false;
    QTest::addRow("a sound stream missing")
        << changed([](QJsonObject&, QJsonArray& streams) { streams.removeAt(3); }) << true << good << false;
    QTest::addRow("no camera stream")
        << changed([](QJsonObject&, QJsonArray& streams) { streams.removeAt(1); }) << true << good << false;
    // The camera may fill 1280x720 but not exceed it; two extra lines are enough to fail, and the
    // next row sits exactly on the limit.
    QTest::addRow("camera 1280 x 722") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 1, "width", 1280);
        setStream(streams, 1, "height", 722);
    }) << true << good << false;
    QTest::addRow("camera 1280 x 720") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 1, "width", 1280);
        setStream(streams, 1, "height", 720);
    }) << true << good << true;
    QTest::addRow("camera without its handler name") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 1, "tags", QJsonValue(QJsonValue::Undefined));
    }) << true << good << false;
    // A frame at 30 fps lasts 0.033333 s. Here the camera ends 2.000000 - 1.964000 = 0.036 s
    // early, which is too much; the 1.966667 of the next row is 0.033333 s short and passes.
    QTest::addRow("camera shorter by more than a frame") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 1, "duration", "1.964000");
    }) << true << good << false;
    QTest::addRow("camera shorter by a frame") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 1, "duration", "1.966667");
    }) << true << good << true;
    // 161 is the width of the capture rectangle itself; the file has to show the padded 162.
    QTest::addRow("screen one pixel narrower")
        << changed([](QJsonObject&, QJsonArray& streams) { setStream(streams, 0, "width", 161); }) << true << good
        << false;
    QTest::addRow("screen named as the webcam") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "tags", QJsonObject{{"handler_name", "Orvanthelix Webcam"}});
    }) << true << good << false;
    QTest::addRow("no nb_frames") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "nb_frames", QJsonValue(QJsonValue::Undefined));
    }) << true << good << false;
    // The limit itself is refused, and 0.000999 passes in the next row, there with a minus sign,
    // so a start slightly before zero is accepted.
    QTest::addRow("start time 0.001") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "start_time", "0.001000");
    }) << true << good << false;
    QTest::addRow("start time just below 0.001") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "start_time", "-0.000999");
    }) << true << good << true;
    // 30000/1001 is about 29.97, close to the 30/1 of the good probe but not accepted in its
    // place.
    QTest::addRow("NTSC frame rate") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "avg_frame_rate", "30000/1001");
    }) << true << good << false;
    QTest::addRow("frame rate without denominator") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "avg_frame_rate", "30");
    }) << true << good << false;
    // A day has 86400 s. Both video streams get the same length, so the rule about a shorter
    // camera cannot be what refuses this one.
    QTest::addRow("longer than a day") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "duration", "86400.5");
        setStream(streams, 1, "duration", "86400.5");
    }) << true << good << false;
    QTest::addRow("a number where ffprobe writes a string") << changed([](QJsonObject&, QJsonArray& streams) {
        setStream(streams, 0, "duration", 2.0);
    }) << true << good << false;
}

void RecordingCheckTest::judgesTheProbe()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, exitedCleanly);
    QFETCH(RecordingFrameTimes, times);
    QFETCH(bool, passed);
    QCOMPARE(checkRecording(output, exitedCleanly, allSources(), kCaptureRect, times).passed, passed);
}

void RecordingCheckTest::countsAudioStreamsByTheTag()
{
    // Without the options tag the sources were mixed into one track, whatever its name.
    const QByteArray mixed = changed([](QJsonObject& probe, QJsonArray& streams) {
        probe.insert("format", QJsonObject{{"duration", "2.000000"}});
        streams.removeAt(3);
        setStream(streams, 2, "tags", QJsonObject{{"handler_name", "SoundHandler"}});
    });
    // All sources are on, yet three streams are enough: screen, camera and one sound stream.
    const RecordingCheckResult result = checkRecording(mixed, true, allSources({}), kCaptureRect, confirmedTimes());
    QVERIFY(result.passed);
    QCOMPARE(result.durationMs, 2000);
    // The same format without a tag, but with both sound streams left in: two are refused where
    // one mixed track is expected.
    QVERIFY(!checkRecording(changed([](QJsonObject& probe, QJsonArray&) {
        probe.insert("format", QJsonObject{{"duration", "2.000000"}});
    }),
        true, allSources({}), kCaptureRect, confirmedTimes())
                 .passed);

    // The metadata says that webcam and both sounds are on, but the option fields are left at
    // their defaults. The single stream passes, so the expected streams follow from the fields,
    // not from the metadata.
    VideoRecordingOptions screenOnly;
    screenOnly.metadata = sixOptions();
    const QByteArray silent = changed([](QJsonObject&, QJsonArray& streams) {
        streams = QJsonArray{streams.at(0)};
        setStream(streams, 0, "duration", "1.2345");
    });
    const RecordingCheckResult screen = checkRecording(silent, true, screenOnly, kCaptureRect, confirmedTimes());
    QVERIFY(screen.passed);
    // 1.2345 s are 1234.5 ms, rounded to 1235. The format object still says 2.000000, so the
    // duration is taken from the screen stream.
    QCOMPARE(screen.durationMs, 1235);
}

void RecordingCheckTest::passesAFragmentedRecordingOnlyAfterItsRemux()
{
    // A live recording as ffmpeg 5.1 writes it, without "hybrid_fragmented".
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    VideoRecordingOptions options;
    options.metadata = sixOptions();
    const QString live = folder.filePath(QStringLiteral("live.mp4"));
    const test::LavfiRecording recording = test::recordWithLavfi(options, kCaptureRect, live);
    QVERIFY2(recording.run.exitedCleanly, recording.run.standardError.right(2000).constData());

    const test::ToolRun fragmented = test::runTool(QStringLiteral("ffprobe"), recordingCheckArguments(live));
    // ffprobe reads the fragmented file without complaint, so the refusal below comes from what it
    // reports, not from its exit state.
    QVERIFY(fragmented.exitedCleanly);
    QVERIFY(!checkRecording(fragmented.standardOutput, true, options, kCaptureRect, recording.reader.times()).passed);

    const QString remuxed = folder.filePath(QStringLiteral("remuxed.mp4"));
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"), faststartRemuxArguments(live, remuxed)).exitedCleanly);
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), recordingCheckArguments(remuxed));
    // Options, rectangle and frame times are those of the live file, so only the container differs
    // between the refused and the accepted check.
    const RecordingCheckResult result =
        checkRecording(probe.standardOutput, probe.exitedCleanly, options, kCaptureRect, recording.reader.times());
    QVERIFY2(result.passed, probe.standardOutput.constData());
    QCOMPARE(result.durationMs, 1000);
    // The options tag has to survive the remux and turn back into the same six values.
    const QJsonObject format = QJsonDocument::fromJson(probe.standardOutput).object().value("format").toObject();
    QCOMPARE(recordingOptionsFromComment(format.value("tags").toObject().value("comment").toString()), sixOptions());
}

ORVANTHELIX_TEST_MAIN(RecordingCheckTest)
#include "tst_recording_check.moc"
