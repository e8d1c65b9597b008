/*
 * Checks the ffmpeg arguments that turn a live recording and a separate WAV file of system sound
 * into one aligned MP4 file. Times are in microseconds on one shared clock, and the expected
 * trims, delays and frame counts follow from their differences. Most tests only compare argument
 * lists and need no files. The last two run ffmpeg: one mixes a generated recording and has the
 * result checked, the other makes sure that the sound file is read as WAV and as nothing else.
 */
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/RecordingCheck.h"
#include "video/recording/RecordingMix.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace orvanthelix;

namespace {

// The options stored as a tag in the mixed file. QJsonObject sorts its keys, so the tag lists them
// alphabetically and not in the order given here.
QJsonObject sixOptions()
{
    return {{"cursor", true}, {"webcam", true}, {"systemAudio", true}, {"microphone", true},
        {"clickHighlight", false}, {"shortcutOverlay", false}};
}

// The graph is the argument after "-filter_complex". For an empty list value() returns an empty
// string, so a refused mix gives no out-of-range access.
QString filterGraphOf(const MixArguments& mix)
{
    return mix.arguments.value(mix.arguments.indexOf(QStringLiteral("-filter_complex")) + 1);
}

// The paths are only copied into the argument list, so the files need not exist. The times are
// given in the order screen first and last, camera first and last, microphone first, system sound
// start.
MixArguments mixOf(bool webcam, bool microphone, bool systemAudio, const RecordingTimes& times,
    const QJsonObject& metadata = {}, int fps = 30)
{
    return buildMixArguments(QStringLiteral("/r/live.mp4"), QStringLiteral("/r/live.wav"), QStringLiteral("/r/mix.mp4"),
        fps, webcam, microphone, systemAudio, times, metadata);
}

} // namespace

Q_DECLARE_METATYPE(orvanthelix::RecordingTimes)

class RecordingMixTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void alignsOnTheFirstWholeFrame();
    void cutsToWholeFrames();
    void delaysOrTrimsSound();
    void keepsOrMixesTracks();
    void refusesWhatCannotBeMixed_data();
    void refusesWhatCannotBeMixed();
    void mixesARealRecording();
    void opensTheSoundFileOnlyAsWav();
};

void RecordingMixTest::alignsOnTheFirstWholeFrame()
{
    // A camera 10 ms late: the output starts on the next screen frame.
    const MixArguments mix = mixOf(true, false, false, {1000000, 3000000, 1010000, 3000000, 0, 0});
    QVERIFY(mix.valid);
    // Screen frames lie 33,333 µs apart at 30 fps. The camera starts at 1010000, so the first
    // frame time that both sources cover is 1033333.
    QCOMPARE(mix.videoStart, 1033333);
    // The screen is cut by 1033333 - 1000000 and the camera by 1033333 - 1010000. From there to
    // 3000000 are 59 frame steps, so 60 frames with both ends counted.
    QCOMPARE(filterGraphOf(mix),
        QStringLiteral("[0:v:0]trim=start=0.033333,setpts=PTS-STARTPTS,fps=30,trim=end_frame=60[v];"
                       "[0:v:1]trim=start=0.023333,setpts=PTS-STARTPTS,fps=30,trim=end_frame=60[c]"));
}

void RecordingMixTest::cutsToWholeFrames()
{
    const MixArguments mix = mixOf(false, false, false, {1000000, 3000000, 0, 0, 0, 0});
    QVERIFY(mix.valid);
    QCOMPARE(mix.videoStart, 1000000);
    // Two seconds at 30 fps are 60 steps and so 61 frames, and 61 / 30 gives the 2.033333333 s.
    // With "-n" ffmpeg stops instead of overwriting, so the output path must still be free.
    QCOMPARE(mix.arguments,
        (QStringList{"-hide_banner", "-loglevel", "error", "-n", "-protocol_whitelist", "file", "-f", "mp4", "-i",
            "/r/live.mp4", "-filter_complex",
            "[0:v:0]trim=start=0.000000,setpts=PTS-STARTPTS,fps=30,trim=end_frame=61[v]", "-map", "[v]", "-c:v",
            "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", "-t", "2.033333333", "-movflags",
            "+faststart", "/r/mix.mp4"}));
}

void RecordingMixTest::delaysOrTrimsSound()
{
    // The microphone 0.5 s late is delayed by 24,000 samples; system sound
    // 0.25 s early is cut.
    const MixArguments mix = mixOf(false, true, true, {1000000, 3000000, 0, 0, 1500000, 750000}, sixOptions());
    QVERIFY(mix.valid);
    const QStringList parts = filterGraphOf(mix).split(QLatin1Char(';'));
    // One chain each for screen, microphone and system sound. Without the options there would be a
    // fourth that mixes the two sounds.
    QCOMPARE(parts.size(), 3);
    // 500000 µs at 48,000 samples a second are 24,000 samples. The resampling has to come before
    // adelay, which counts in samples, and the last atrim has to follow apad, which pads with
    // silence without end.
    QCOMPARE(parts.at(1),
        QStringLiteral("[0:a:0]atrim=start=0.000000,asetpts=PTS-STARTPTS,aresample=48000,adelay=24000S:all=1,apad,"
                       "atrim=duration=2.033333333[mic]"));
    // The sound started 1000000 - 750000 = 250000 µs before the video, so 0.25 s are cut and
    // nothing is delayed. It is input 1, the WAV file.
    QCOMPARE(parts.at(2),
        QStringLiteral("[1:a:0]atrim=start=0.250000,asetpts=PTS-STARTPTS,aresample=48000,adelay=0S:all=1,apad,"
                       "atrim=duration=2.033333333[sys]"));
}

void RecordingMixTest::keepsOrMixesTracks()
{
    const RecordingTimes times{1000000, 3000000, 1010000, 3000000, 1100000, 900000};
    const QString comment = QStringLiteral(
        "comment=Orvanthelix recording options {\"clickHighlight\":false,\"cursor\":true,\"microphone\":true,"
        "\"shortcutOverlay\":false,\"systemAudio\":true,\"webcam\":true}");

    // With the options tag every source keeps its track, system sound first.
    const MixArguments tracks = mixOf(true, true, true, times, sixOptions());
    QVERIFY(tracks.valid);
    // Skips the option and its value, so the slice starts at the first "-map". The position also
    // holds for the mixed case below, which has the same inputs.
    const qsizetype maps = tracks.arguments.indexOf(QStringLiteral("-filter_complex")) + 2;
    // ffmpeg applies input options to the next "-i" only, so the protocol list and the format are
    // repeated for the WAV file.
    QCOMPARE(tracks.arguments.mid(0, 14),
        (QStringList{"-hide_banner", "-loglevel", "error", "-n", "-protocol_whitelist", "file", "-f", "mp4", "-i",
            "/r/live.mp4", "-protocol_whitelist", "file", "-f", "wav"}));
    // The handler names go by track number, so they must match the order of the maps: system sound
    // is audio track 0, the microphone track 1.
    QCOMPARE(tracks.arguments.mid(maps),
        (QStringList{"-map", "[v]", "-map", "[c]", "-metadata:s:v:1", "handler_name=Orvanthelix Webcam", "-metadata",
            comment, "-metadata:s:a:0", "handler_name=Orvanthelix System Audio", "-metadata:s:a:1",
            "handler_name=Orvanthelix Microphone", "-map", "[sys]", "-map", "[mic]", "-c:a", "aac", "-c:v", "libx264",
            "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", "-t", "2.000000000", "-movflags",
            "+faststart", "/r/mix.mp4"}));
    QVERIFY(!filterGraphOf(tracks).contains(QStringLiteral("amix")));

    // Without it both sources become one limited track.
    const MixArguments mixed = mixOf(true, true, true, times);
    QVERIFY(mixed.valid);
    // normalize=0 adds the sources at full level, so their sum can go beyond full scale; the
    // limiter holds it at 0.95.
    QVERIFY(filterGraphOf(mixed).endsWith(
        QStringLiteral(";[mic][sys]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95:latency=1[a]")));
    QCOMPARE(mixed.arguments.mid(maps),
        (QStringList{"-map", "[v]", "-map", "[c]", "-metadata:s:v:1", "handler_name=Orvanthelix Webcam", "-map", "[a]",
            "-c:a", "aac", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", "-t",
            "2.000000000", "-movflags", "+faststart", "/r/mix.mp4"}));

    // One source alone is mapped as it is.
    const MixArguments microphone = mixOf(false, true, false, times);
    // indexOf compares whole list entries, so it finds the mapped "[v]" and not the filter graph,
    // which merely contains it.
    QCOMPARE(microphone.arguments.mid(microphone.arguments.indexOf(QStringLiteral("[v]")) + 1, 5),
        (QStringList{"-map", "[mic]", "-c:a", "aac", "-c:v"}));
    const MixArguments systemSound = mixOf(false, false, true, times);
    QCOMPARE(systemSound.arguments.mid(systemSound.arguments.lastIndexOf(QStringLiteral("[v]")) + 1, 3),
        (QStringList{"-map", "[sys]", "-c:a"}));
}

void RecordingMixTest::refusesWhatCannotBeMixed_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("webcam");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("systemAudio");
    QTest::addColumn<RecordingTimes>("times");

    const RecordingTimes good{1000000, 3000000, 1010000, 3000000, 1100000, 900000};
    // Each call changes one time in a fresh copy of the good set, so a refusal comes from that
    // change alone. The row also has to switch on the source concerned, as times of unused sources
    // may be 0.
    auto with = [good](auto change) {
        RecordingTimes times = good;
        change(times);
        return times;
    };
    QTest::addRow("fps 0") << 0 << false << false << false << good;
    QTest::addRow("fps 61") << 61 << false << false << false << good;
    // Zero stands for a time that was never recorded, so it is refused although the last frame has
    // a time.
    QTest::addRow("no screen frame") << 30 << false << false << false
                                     << with([](RecordingTimes& t) { t.screenFirst = 0; });
    QTest::addRow("screen ends before it starts")
        << 30 << false << false << false << with([](RecordingTimes& t) { t.screenLast = 999999; });
    QTest::addRow("a single frame") << 30 << false << false << false
                                    << with([](RecordingTimes& t) { t.screenLast = t.screenFirst; });
    QTest::addRow("no camera frame") << 30 << true << false << false
                                     << with([](RecordingTimes& t) { t.cameraFirst = 0; });
    QTest::addRow("one camera frame") << 30 << true << false << false
                                      << with([](RecordingTimes& t) { t.cameraLast = t.cameraFirst; });
    // The next frame time after 2990000 is 3000000, which is the last screen frame. One frame
    // would be left, and that is too few.
    QTest::addRow("camera after the screen ended")
        << 30 << true << false << false << with([](RecordingTimes& t) { t.cameraFirst = 2990000; });
    QTest::addRow("no microphone block") << 30 << false << true << false
                                         << with([](RecordingTimes& t) { t.microphoneFirst = 0; });
    // The video ends one frame after its last frame time, at 1000000 + 2033333 = 3033333. Sound
    // that starts exactly there would add nothing.
    QTest::addRow("microphone after the end")
        << 30 << false << true << false << with([](RecordingTimes& t) { t.microphoneFirst = 3033333; });
    QTest::addRow("no system sound start") << 30 << false << false << true
                                           << with([](RecordingTimes& t) { t.systemAudioStart = 0; });
    // Multiplying the distance to the screen's start by 30 fps would exceed qint64, so such times
    // have to be refused before the frames are counted.
    QTest::addRow("times that overflow")
        << 30 << true << false << false << with([](RecordingTimes& t) {
               t.cameraFirst = std::numeric_limits<qint64>::max() - 1;
               t.cameraLast = std::numeric_limits<qint64>::max();
           });
}

void RecordingMixTest::refusesWhatCannotBeMixed()
{
    QFETCH(int, fps);
    QFETCH(bool, webcam);
    QFETCH(bool, microphone);
    QFETCH(bool, systemAudio);
    QFETCH(RecordingTimes, times);
    const MixArguments mix = mixOf(webcam, microphone, systemAudio, times, {}, fps);
    QVERIFY(!mix.valid);
    // A refusal also leaves the list empty, so no partly built command can be run.
    QVERIFY(mix.arguments.isEmpty());
}

void RecordingMixTest::mixesARealRecording()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    VideoRecordingOptions options;
    options.webcam = options.microphone = options.systemAudio = true;
    options.webcamDevice = QStringLiteral("/dev/video0");
    options.microphoneDevice = QStringLiteral("testmic");
    options.metadata = sixOptions();
    // Both sides are odd, while libx264 accepts only even ones in yuv420p.
    const QRect captureRect(10, 20, 161, 121);
    const QString live = folder.filePath(QStringLiteral("live.mp4"));
    const test::LavfiRecording recording = test::recordWithLavfi(options, captureRect, live, 1.5);
    QVERIFY2(recording.run.exitedCleanly, recording.run.standardError.right(2000).constData());

    // System sound recorded beside ffmpeg, starting 0.2 s before the screen.
    const QString sound = folder.filePath(QStringLiteral("live.wav"));
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=600:sample_rate=48000:duration=2",
            sound})
                .exitedCleanly);

    const RecordingFrameTimes& frames = recording.reader.times();
    // A WAV file carries no time on the shared clock, so the start of the sound is given here. The
    // other times were read while recording.
    const RecordingTimes times{frames.screenFirstPts, frames.screenLastPts, frames.cameraFirstPts,
        frames.cameraLastPts, frames.microphoneFirstPts, test::kLavfiScreenStart - 200000};
    const QString mixed = folder.filePath(QStringLiteral("mixed.mp4"));
    const MixArguments mix = buildMixArguments(live, sound, mixed, 30, true, true, true, times, options.metadata);
    QVERIFY(mix.valid);
    // The camera starts after the first screen frame but within one frame step, so the output
    // begins at the second screen frame.
    QCOMPARE(mix.videoStart, test::kLavfiScreenStart + 33333);
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"), mix.arguments);
    QVERIFY2(run.exitedCleanly, run.standardError.constData());

    const test::ToolRun probe = test::runTool(QStringLiteral("ffprobe"), recordingCheckArguments(mixed));
    // The mixed file is checked against the options, region and frame times of the live recording,
    // not against the mix arguments.
    const RecordingCheckResult check =
        checkRecording(probe.standardOutput, probe.exitedCleanly, options, captureRect, frames);
    QVERIFY2(check.passed, probe.standardOutput.constData());
    QVERIFY(check.durationMs > 1000);
}

void RecordingMixTest::opensTheSoundFileOnlyAsWav()
{
    // A playlist saved where the system sound should be: read as anything but
    // WAV it would make ffmpeg open the segment it names.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString live = folder.filePath(QStringLiteral("live.mp4"));
    const QString segment = folder.filePath(QStringLiteral("segment.ts"));
    const QString sound = folder.filePath(QStringLiteral("live.wav"));
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=30:duration=1",
            "-pix_fmt", "yuv420p", live})
                .exitedCleanly);
    // A real, playable segment in the same folder, where the relative name in the playlist would
    // lead to it.
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1", "-f", "mpegts", segment})
                .exitedCleanly);
    QFile playlist(sound);
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nsegment.ts\n#EXT-X-ENDLIST\n");
    // Writes out what QFile has buffered; ffmpeg would otherwise find an empty or partial
    // playlist.
    playlist.close();

    // Without IN_NONBLOCK the read below would wait forever in just the case that should pass.
    // IN_CLOEXEC keeps the descriptor out of the ffmpeg process.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Set only after the segment has been written, so that opening it for writing does not count
    // as an event.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(segment).constData(), IN_OPEN) >= 0);

    // The times are valid, 27 frame steps and so 28 frames, which leaves the content of the sound
    // file as the one reason to fail.
    const MixArguments mix = buildMixArguments(live, sound, folder.filePath(QStringLiteral("mixed.mp4")), 30, false,
        false, true, {1000000, 1900000, 0, 0, 0, 1000000}, {});
    QVERIFY(mix.valid);
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"), mix.arguments);
    char events[4096];
    // The kernel queues events, so one read after ffmpeg has ended catches any opening during the
    // run. The variable hides the function of the same name, hence the "::".
    const ssize_t read = ::read(watch, events, sizeof events);
    ::close(watch);
    QVERIFY(!run.exitedCleanly);
    QVERIFY2(run.standardError.contains("Invalid data"), run.standardError.constData());
    QCOMPARE(read, ssize_t(-1)); // no event: the segment was never opened
    // ffmpeg opens its inputs before it creates the output, so a refused input leaves no file
    // behind.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("mixed.mp4"))));
}

ORVANTHELIX_TEST_MAIN(RecordingMixTest)
#include "tst_recording_mix.moc"
