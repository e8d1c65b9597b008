/*
 * Checks how an ffprobe answer becomes a VideoMediaInfo and how an export is judged to have sound.
 * Most rows build the JSON by hand: the stream helpers make single streams, answer() adds the
 * format section, and parseVideoMediaInfo either fills the record or leaves it alone and gives a
 * message. Two tests run the real ffmpeg and ffprobe in a temporary folder, one on a file laid out
 * like a recording, the other on text lists named like a video, so both tools have to be
 * installed.
 */
#include "support/TestMain.h"

#include "video/recording/FfmpegRun.h"

#include "video/export/VideoMediaInfo.h"
#include "video/recording/RecordingOptionsComment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

namespace {

// One stream of an ffprobe answer, the way ffprobe writes it (numbers as texts).
QJsonObject videoStream(int index, int width, int height, const QString& rate = QStringLiteral("30/1"),
    const QString& duration = QStringLiteral("10.000000"), const QString& handler = QString())
{
    // Both rate fields get the same text, so a row with "0/0" leaves the parser no second rate to
    // fall back on.
    QJsonObject stream{{"index", index}, {"codec_type", "video"}, {"width", width}, {"height", height},
        {"avg_frame_rate", rate}, {"r_frame_rate", rate}, {"start_time", "0.000000"}, {"duration", duration}};
    if (!handler.isEmpty())
        stream.insert("tags", QJsonObject{{"handler_name", handler}});
    return stream;
}

// The handler name is what marks a stream as the webcam. Duration and start can be set because
// they are checked against those of the picture.
QJsonObject webcamStream(int index, const QString& duration = QStringLiteral("10.000000"),
    const QString& start = QStringLiteral("0.000000"))
{
    QJsonObject stream = videoStream(index, 320, 240, QStringLiteral("30/1"), duration, "Orvanthelix Webcam");
    stream.insert("start_time", start);
    return stream;
}

QJsonObject audioStream(int index, const QString& handler = QString())
{
    // 0/0 is what ffprobe reports as the frame rate of a sound stream.
    QJsonObject stream{{"index", index}, {"codec_type", "audio"}, {"avg_frame_rate", "0/0"}};
    if (!handler.isEmpty())
        stream.insert("tags", QJsonObject{{"handler_name", handler}});
    return stream;
}

QJsonArray audioStreams(int firstIndex, int count)
{
    QJsonArray streams;
    for (int i = 0; i < count; ++i)
        streams.append(audioStream(firstIndex + i));
    return streams;
}

// An undefined sideData leaves the side data out, and an empty tag leaves the tag out, so the two
// sources of a rotation can be tested alone or against each other.
QJsonObject withRotation(QJsonObject stream, const QJsonValue& sideData, const QString& tag = QString())
{
    // The empty object in front makes the parser search the list instead of reading only its first
    // entry.
    if (!sideData.isUndefined())
        stream.insert("side_data_list", QJsonArray{QJsonObject(), QJsonObject{{"rotation", sideData}}});
    // This replaces any tags the stream already has, so a handler name would be lost; the rows
    // pass untagged streams only.
    if (!tag.isEmpty())
        stream.insert("tags", QJsonObject{{"rotate", tag}});
    return stream;
}

// An undefined duration leaves the format section empty. The default equals the default duration
// of the streams.
QByteArray answer(const QJsonArray& streams, const QJsonValue& duration = QStringLiteral("10.000000"))
{
    QJsonObject format;
    if (!duration.isUndefined())
        format.insert("duration", duration);
    return QJsonDocument(QJsonObject{{"streams", streams}, {"format", format}}).toJson();
}

// Qt's own operator+ takes a QJsonValue and would append the second array as one nested element.
// This overload matches two arrays better and joins their streams into one flat list.
QJsonArray operator+(QJsonArray streams, const QJsonArray& more)
{
    for (const QJsonValue stream : more)
        streams.append(stream);
    return streams;
}

// These texts are compared word for word with what the parser returns, so a reworded message has
// to change here too.
const QString kWebcamMessage = QStringLiteral("Die markierte Webcamspur ist ungültig oder nicht eindeutig.");
const QString kStreamsMessage = QStringLiteral("Dieses Video enthält mehr als 64 Medienspuren.");
const QString kUnsupportedMessage =
    QStringLiteral("Die Datei enthält kein unterstütztes Video (maximal 24 Stunden, 1–240 Bilder/s).");

QStringList displayNames(const VideoMediaInfo& info)
{
    QStringList names;
    for (const VideoAudioStream& stream : info.audioStreams)
        names << stream.displayName;
    return names;
}

} // namespace

class VideoMediaInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAnswers_data();
    void readsAnswers();
    void refusesAnswers_data();
    void refusesAnswers();
    void probesARecording();
    void refusesListsPosingAsVideos_data();
    void refusesListsPosingAsVideos();
    void decidesWhetherAnExportHasSound_data();
    void decidesWhetherAnExportHasSound();
};

void VideoMediaInfoTest::readsAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QStringList>("audioNames");
    // The value -1 says that no webcam was found. 0 cannot occur, since a webcam as the first
    // picture is refused.
    QTest::addColumn<int>("webcamOrdinal");

    const QJsonObject landscape = videoStream(0, 1920, 1080);
    QTest::addRow("side data rotation -90")
        << answer({withRotation(landscape, -90)}) << QSize(1080, 1920) << qint64(10000) << 30.0 << QStringList()
        << -1;
    QTest::addRow("rotate tag 90") << answer({withRotation(landscape, QJsonValue::Undefined, "90")})
                                   << QSize(1080, 1920) << qint64(10000) << 30.0 << QStringList() << -1;
    QTest::addRow("rotate tag 180 keeps the size")
        << answer({withRotation(landscape, QJsonValue::Undefined, "180")}) << QSize(1920, 1080) << qint64(10000)
        << 30.0 << QStringList() << -1;
    // The side data would keep 1920 x 1080 and the tag would swap the sides, so the expected size
    // shows which of them counted.
    QTest::addRow("side data wins over the tag") << answer({withRotation(landscape, 180, "90")})
                                                 << QSize(1920, 1080) << qint64(10000) << 30.0 << QStringList()
                                                 << -1;
    // ffprobe writes 0/0 for an unknown rate; dividing it would give NaN, so 30 stands in.
    QTest::addRow("rate 0/0 keeps 30") << answer({videoStream(0, 640, 360, "0/0")}) << QSize(640, 360)
                                       << qint64(10000) << 30.0 << QStringList() << -1;
    QTest::addRow("rate 30000/1001") << answer({videoStream(0, 640, 360, "30000/1001")}) << QSize(640, 360)
                                     << qint64(10000) << 30000.0 / 1001 << QStringList() << -1;
    // 12.3456 s are 12345.6 ms and have to be rounded to 12346, not cut off.
    QTest::addRow("stream duration without a format duration")
        << answer({videoStream(0, 640, 360, "25/1", "12.3456")}, QJsonValue::Undefined) << QSize(640, 360)
        << qint64(12346) << 25.0 << QStringList() << -1;
    QTest::addRow("format duration when the stream has none")
        << answer({videoStream(0, 640, 360, "25/1", "N/A")}, "7.5") << QSize(640, 360) << qint64(7500) << 25.0
        << QStringList() << -1;
    // The limit itself is still allowed. The format section says 10 s here, so the row also shows
    // that the stream's duration goes first.
    QTest::addRow("exactly 24 hours") << answer({videoStream(0, 640, 360, "30/1", "86400")}) << QSize(640, 360)
                                      << qint64(86400000) << 30.0 << QStringList() << -1;
    QTest::addRow("recorded sound streams")
        << answer(QJsonArray{landscape, audioStream(1, "Orvanthelix Microphone"),
               audioStream(2, "Orvanthelix System Audio")})
        << QSize(1920, 1080) << qint64(10000) << 30.0 << QStringList{"Mikrofon", "Systemton"} << -1;
    // "SoundHandler" is a muxer's stock name and says nothing about the source, so the stream is
    // numbered like an untagged one. The first stream carries no number.
    QTest::addRow("untagged sound streams")
        << answer(QJsonArray{landscape, audioStream(1), audioStream(2, "SoundHandler")}) << QSize(1920, 1080)
        << qint64(10000) << 30.0 << QStringList{"Audio", "Audio 2"} << -1;
    // A frame at 30 fps lasts 33.3 ms. A webcam 30 ms short is less than a frame off and accepted;
    // the one 40 ms short in the refusals is not.
    QTest::addRow("webcam 30 ms short") << answer({landscape, webcamStream(1, "9.970")}) << QSize(1920, 1080)
                                        << qint64(10000) << 30.0 << QStringList() << 1;
    // The webcam is found by its handler name, not by being the second picture.
    QTest::addRow("webcam after an untagged second picture")
        << answer({landscape, videoStream(1, 640, 480), webcamStream(2)}) << QSize(1920, 1080) << qint64(10000)
        << 30.0 << QStringList() << 2;
    // 1 + 1 + 62 = 64 streams, the most that are accepted; one more sound stream is refused below.
    QTest::addRow("picture, webcam and 62 sound streams")
        << answer(QJsonArray{landscape, webcamStream(1)} + audioStreams(2, 62)) << QSize(1920, 1080)
        << qint64(10000) << 30.0 << QStringList() << 1;
}

void VideoMediaInfoTest::readsAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QSize, size);
    QFETCH(qint64, durationMs);
    QFETCH(double, fps);
    QFETCH(QStringList, audioNames);
    QFETCH(int, webcamOrdinal);

    VideoMediaInfo info;
    QString error;
    QVERIFY2(parseVideoMediaInfo(answer, &info, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(info.size, size);
    QCOMPARE(info.durationMs, durationMs);
    QCOMPARE(info.fps, fps);
    // An empty list means that the names are not checked, not that there is no sound: the row with
    // 62 sound streams leaves it empty.
    if (!audioNames.isEmpty()) {
        QCOMPARE(displayNames(info), audioNames);
        // audioIndex counts the sound streams from 0, not the streams of the file: with two names
        // the last is 1, although its stream index is 2.
        QCOMPARE(info.audioStreams.constLast().audioIndex, audioNames.size() - 1);
    }
    QCOMPARE(info.hasAudio, !info.audioStreams.isEmpty());
    QCOMPARE(info.webcamVideoOrdinal, webcamOrdinal);
    QCOMPARE(info.hasWebcam(), webcamOrdinal > 0);
    if (info.hasWebcam()) {
        // The rows put only video streams in front of the webcam, so the stream index and the
        // ordinal are the same number here.
        QCOMPARE(info.webcamStreamIndex, webcamOrdinal);
        QCOMPARE(info.webcamSize, QSize(320, 240));
        QCOMPARE(info.webcamFps, 30.0);
    }
}

void VideoMediaInfoTest::refusesAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");

    const QJsonObject picture = videoStream(0, 1920, 1080);
    // What a failed run may leave instead of JSON; the parser has to turn it into the ordinary
    // message.
    QTest::addRow("not JSON") << QByteArray("Invalid data found when processing input") << kUnsupportedMessage;
    QTest::addRow("an array") << QByteArray("[]") << kUnsupportedMessage;
    QTest::addRow("no picture") << answer({audioStream(0)}) << kUnsupportedMessage;
    QTest::addRow("no size") << answer({videoStream(0, 0, 0)}) << kUnsupportedMessage;
    QTest::addRow("too large") << answer({videoStream(0, 16385, 100)}) << kUnsupportedMessage;
    // Both sides are within 16384, but 16384 x 4000 makes 65,536,000 pixels, so the area has a
    // limit of its own.
    QTest::addRow("too many pixels") << answer({videoStream(0, 16384, 4000)}) << kUnsupportedMessage;
    // One millisecond over the limit. The format section gets the same value, so that neither
    // place offers a usable duration.
    QTest::addRow("longer than 24 hours")
        << answer({videoStream(0, 640, 360, "30/1", "86400.001")}, "86400.001") << kUnsupportedMessage;
    QTest::addRow("no duration") << answer({videoStream(0, 640, 360, "30/1", "0")}, QJsonValue::Undefined)
                                 << kUnsupportedMessage;
    QTest::addRow("241 frames per second") << answer({videoStream(0, 640, 360, "241/1")}) << kUnsupportedMessage;
    QTest::addRow("webcam as the first picture") << answer({webcamStream(0)}) << kWebcamMessage;
    QTest::addRow("a second webcam") << answer({picture, webcamStream(1), webcamStream(2)}) << kWebcamMessage;
    // The picture starts at 0, and a webcam starting even 10 ms later is refused, though its
    // length fits.
    QTest::addRow("webcam starting at 0.01 s") << answer({picture, webcamStream(1, "10.0", "0.01")})
                                               << kWebcamMessage;
    QTest::addRow("webcam 40 ms short at 30 fps") << answer({picture, webcamStream(1, "9.960")}) << kWebcamMessage;
    QTest::addRow("webcam without a size")
        << answer({picture, videoStream(1, 0, 0, "30/1", "10.0", "Orvanthelix Webcam")}) << kWebcamMessage;
    // 1 + 1 + 63 = 65 streams, one over the limit.
    QTest::addRow("picture, webcam and 63 sound streams")
        << answer(QJsonArray{picture, webcamStream(1)} + audioStreams(2, 63)) << kStreamsMessage;
}

void VideoMediaInfoTest::refusesAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);

    VideoMediaInfo info;
    // Values that no row contains, so a parser that wrote part of its result before refusing would
    // show up below.
    info.durationMs = 4321;
    info.size = QSize(16, 9);
    info.audioStreams = {{QStringLiteral("Mikrofon"), 0, QStringLiteral("x")}};
    QString error;
    QVERIFY(!parseVideoMediaInfo(answer, &info, &error));
    QCOMPARE(error, message);
    // The record is left as it was.
    QCOMPARE(info.durationMs, qint64(4321));
    QCOMPARE(info.size, QSize(16, 9));
    QCOMPARE(info.audioStreams.size(), 1);
    // Both outputs may be null, and the answer is still judged.
    QVERIFY(!parseVideoMediaInfo(answer, nullptr, nullptr));
}

void VideoMediaInfoTest::probesARecording()
{
    // A file laid out as the recorder writes it: the screen, the camera as a
    // second picture, system sound and microphone, the options in the comment.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("recording.mp4"));
    const QJsonObject options{{"cursor", true}, {"webcam", true}, {"systemAudio", true}, {"microphone", true},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
    // Inputs 0 and 1 are pictures, 2 and 3 sounds. The -map options fix the stream order, on which
    // the tags and the checks below depend: the webcam becomes stream 1, system sound the first
    // sound stream and the microphone the second.
    const test::ToolRun made = test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=1", "-f", "lavfi", "-i",
            "testsrc2=size=160x120:rate=30:duration=1", "-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
            "sine=frequency=880:duration=1", "-map", "0:v", "-map", "1:v", "-map", "2:a", "-map", "3:a", "-c:v",
            "libx264", "-preset", "ultrafast", "-c:a", "aac", "-metadata:s:v:1", "handler_name=Orvanthelix Webcam",
            "-metadata:s:a:0", "handler_name=Orvanthelix System Audio", "-metadata:s:a:1",
            "handler_name=Orvanthelix Microphone", "-metadata", "comment=" + recordingOptionsComment(options), path});
    QVERIFY2(made.exitedCleanly, made.standardError.constData());

    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(path));
    QVERIFY2(probe.exitedCleanly, probe.standardError.constData());
    VideoMediaInfo info;
    QString error;
    QVERIFY2(parseVideoMediaInfo(probe.standardOutput, &info, &error), qPrintable(error));
    QCOMPARE(info.size, QSize(320, 240));
    // The container need not give exactly one second, so 30 ms either way are allowed, less than a
    // frame at 30 fps.
    QVERIFY2(qAbs(info.durationMs - 1000) <= 30, qPrintable(QString::number(info.durationMs)));
    QCOMPARE(info.fps, 30.0);
    QVERIFY(info.hasWebcam());
    QCOMPARE(info.webcamStreamIndex, 1);
    QCOMPARE(info.webcamVideoOrdinal, 1);
    QCOMPARE(info.webcamSize, QSize(160, 120));
    QCOMPARE(displayNames(info), (QStringList{"Systemton", "Mikrofon"}));
    QCOMPARE(info.audioStreams.at(1).handlerName, QStringLiteral("Orvanthelix Microphone"));
    // The options went into the file's comment through recordingOptionsComment, so this checks the
    // whole way through ffmpeg, ffprobe and the parser and back to the same object.
    QCOMPARE(info.recordingOptions, options);
    QVERIFY(info.tracks.isEmpty());
}

// The lists name clip.ts and clip.mp4, which the test creates beside them; renaming one needs the
// other changed too.
void VideoMediaInfoTest::refusesListsPosingAsVideos_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addRow("HLS playlist") << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nclip.ts\n"
                                                "#EXT-X-ENDLIST\n");
    QTest::addRow("ffconcat list") << QByteArray("ffconcat version 1.0\nfile clip.mp4\nduration 1.0\n");
}

void VideoMediaInfoTest::refusesListsPosingAsVideos()
{
    // A text named like a video that makes a guessing demuxer read the real
    // clip beside it, relative to the text.
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* clip : {"clip.ts", "clip.mp4"}) {
        QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=1", folder.filePath(QLatin1String(clip))})
                    .exitedCleanly);
    }
    const QString path = folder.filePath(QStringLiteral("x.mp4"));
    QFile list(path);
    QVERIFY(list.open(QIODevice::WriteOnly));
    QCOMPARE(list.write(contents), contents.size());
    // Closing writes the buffered text to disk, which has to happen before ffprobe opens the file.
    list.close();

    // The control run: the same arguments without the whitelists have to reach the clip. Otherwise
    // the refusal further down could come from a faulty list and would prove nothing about the
    // whitelists.
    QStringList unguarded = mediaInfoProbeArguments(path);
    const qsizetype input = unguarded.indexOf(QStringLiteral("-protocol_whitelist"));
    QVERIFY(input > 0);
    // Cuts from the first whitelist option up to, but not including, the last argument, the path.
    // This relies on the order in mediaInfoProbeArguments: an option placed between them would be
    // cut as well.
    unguarded.erase(unguarded.begin() + input, unguarded.end() - 1);
    VideoMediaInfo followed;
    QVERIFY2(parseVideoMediaInfo(test::runTool(QStringLiteral("ffprobe"), unguarded).standardOutput, &followed,
                 nullptr),
        "without the whitelists ffprobe should have read the clip");
    QCOMPARE(followed.size, QSize(320, 240));

    // With the full arguments ffprobe has to fail, and the output it leaves has to be refused like
    // any unsupported file.
    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(path));
    QVERIFY(!probe.exitedCleanly);
    QString error;
    QVERIFY(!parseVideoMediaInfo(probe.standardOutput, nullptr, &error));
    QCOMPARE(error, kUnsupportedMessage);
}

void VideoMediaInfoTest::decidesWhetherAnExportHasSound_data()
{
    QTest::addColumn<QList<MediaTrack>>("tracks");
    QTest::addColumn<bool>("recordingHasSound");
    QTest::addColumn<bool>("exportHasSound");

    const MediaClip clip{QStringLiteral("c"), QString(), 0, 0, 0, 1000, 1.0, QString()};
    const MediaTrack video{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true, {clip}};
    MediaTrack audio{QStringLiteral("audio-0"), QStringLiteral("Audio"), MediaTrackAudio, true, {clip}};
    // Each variant differs from the working audio track in one point, so the row shows that this
    // point alone silences it.
    MediaTrack disabled = audio;
    disabled.enabled = false;
    MediaTrack empty = audio;
    empty.clips.clear();

    QTest::addRow("no tracks, recording with sound") << QList<MediaTrack>() << true << true;
    QTest::addRow("no tracks, silent recording") << QList<MediaTrack>() << false << false;
    // Once there are tracks, the recording's own sound no longer counts: it has sound here, yet
    // the export has none.
    QTest::addRow("only a video track") << QList<MediaTrack>{video} << true << false;
    QTest::addRow("disabled audio track") << QList<MediaTrack>{video, disabled} << true << false;
    QTest::addRow("audio track without clips") << QList<MediaTrack>{video, empty} << true << false;
    // The reverse case: one enabled audio track with a clip is enough, even over a silent
    // recording.
    QTest::addRow("audio clip over a silent recording") << QList<MediaTrack>{video, audio} << false << true;
}

void VideoMediaInfoTest::decidesWhetherAnExportHasSound()
{
    QFETCH(QList<MediaTrack>, tracks);
    QFETCH(bool, recordingHasSound);
    QFETCH(bool, exportHasSound);
    VideoMediaInfo info;
    // Only the flag is set and audioStreams stays empty, so without tracks the answer has to come
    // from hasAudio.
    info.hasAudio = recordingHasSound;
    QCOMPARE(hasExportAudio(tracks, info), exportHasSound);
}

ORVANTHELIX_TEST_MAIN(VideoMediaInfoTest)
#include "tst_video_media_info.moc"
