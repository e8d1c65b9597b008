/*
 * Checks the probe that finds out through five ffmpeg calls what can be recorded. The probe starts
 * no process itself: it names the next arguments, the caller runs them and reports the end through
 * stepEnded, and this repeats until finished() is true. Most tests therefore feed it canned
 * output, and the last one drives it with the installed ffmpeg. The canned texts build on one
 * another: kEverything holds one good report per step, and everythingBut swaps a single report to
 * test one failure at a time.
 */
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/RecordingDeviceProbe.h"

#include <QTest>

using namespace orvanthelix;

namespace {

// Texts as Debian's ffmpeg 5.1 prints them, cut to the lines that matter.
const QByteArray kDevices = "Devices:\n D. = Demuxing supported\n .E = Muxing supported\n --\n"
                            " D  lavfi           Libavfilter virtual input device\n"
                            " DE pulse           Pulse audio output\n"
                            " D  x11grab         X11 screen capture, using XCB\n";
const QByteArray kDevicesWithoutX11grab = "Devices:\n D  lavfi           Libavfilter virtual input device\n";
const QByteArray kEncoders = "Encoders:\n V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC\n"
                             " A..... aac                  AAC (Advanced Audio Coding)\n";
const QByteArray kEncodersWithoutX264 = "Encoders:\n A..... aac                  AAC (Advanced Audio Coding)\n";
const QByteArray kMuxerHelp = "Muxer mp4 [MP4 (MPEG-4 Part 14)]:\n"
                              "  -movflags          <flags>      E.......... MOV muxer flags (default 0)\n"
                              "     frag_keyframe                E.......... Fragment at video keyframes\n";
// Built from kMuxerHelp, so it must stay below it: globals of one source file are initialised in
// the order in which they are defined.
const QByteArray kMuxerHelpWithHybrid = kMuxerHelp
    + "     hybrid_fragmented            E.......... Write a fragmented file that is also a regular file\n";
// The star marks the default source. The second entry is the monitor of an output, which the
// listing reader returns like any other source but the probe does not offer as a microphone.
const QByteArray kPulseSources = "Auto-detected sources for pulse:\n"
                                 "* testmic [Null Input] (none)\n"
                                 "  testsink.monitor [Monitor of Testausgang] (none)\n";
// The heading is there although the listing failed, so a heading alone does not mean that there
// are sources.
const QByteArray kPulseFailed = "Auto-detected sources for pulse:\n"
                                "Cannot list sources: Generic error in an external library\n";
const QByteArray kCameras = "Auto-detected sources for video4linux2,v4l2:\n"
                            "* /dev/video0 [UVC Camera (046d:0825)] (none)\n";
const QByteArray kNoCameras = "Auto-detected sources for video4linux2,v4l2:\n";

// How one ffmpeg call ended, in the argument order of stepEnded. With normalExit false the process
// crashed or was stopped after a timeout. The rows below use brace lists, so the order of the
// fields matters.
struct StepEnd {
    bool normalExit = true;
    int exitCode = 0;
    QByteArray output;
};

// Reports the ends in order and stops as soon as the probe is finished, so a list may hold more
// reports than an early end uses up.
RecordingDeviceProbe probeWith(const QList<StepEnd>& ends, bool inputDesktopAvailable = true)
{
    RecordingDeviceProbe probe(QStringLiteral(":0.0"), inputDesktopAvailable);
    for (const StepEnd& end : ends) {
        if (probe.finished())
            break;
        probe.stepEnded(end.normalExit, end.exitCode, end.output);
    }
    return probe;
}

// Index 0 belongs to step 1. runsItsStepsInOrder and everythingBut rely on this order and on there
// being exactly one entry per step.
const QList<StepEnd> kEverything{{true, 0, kDevices}, {true, 0, kEncoders}, {true, 0, kMuxerHelp},
    {true, 0, kPulseSources}, {true, 0, kCameras}};

// The step counts from 1, as RecordingDeviceProbe::step() does, and must lie between 1 and 5. The
// change goes into a copy, so kEverything stays as it is for the other rows.
QList<StepEnd> everythingBut(int step, const StepEnd& end)
{
    QList<StepEnd> ends = kEverything;
    ends[step - 1] = end;
    return ends;
}

using Devices = QList<RecordingDevice>;

} // namespace

// Lets QTest carry lists of StepEnd as column values. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(StepEnd)

class RecordingDeviceProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsSourceListings_data();
    void readsSourceListings();
    void runsItsStepsInOrder();
    void findsEveryDevice();
    void endsAsFarAsItGot_data();
    void endsAsFarAsItGot();
    void probesTheInstalledFfmpeg();
};

void RecordingDeviceProbeTest::readsSourceListings_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QList<bool>>("defaults");

    QTest::addRow("pulse") << kPulseSources << QStringList{"testmic", "testsink.monitor"}
                           << QStringList{"Null Input", "Monitor of Testausgang"} << QList<bool>{true, false};
    QTest::addRow("cannot list") << kPulseFailed << QStringList() << QStringList() << QList<bool>();
    // The round brackets inside the square ones belong to the description; the trailing "(none)"
    // does not.
    QTest::addRow("camera with brackets in its name")
        << kCameras << QStringList{"/dev/video0"} << QStringList{"UVC Camera (046d:0825)"} << QList<bool>{true};
    // Entries count only after the heading, so "early" is dropped although its line has the right
    // form.
    QTest::addRow("source lines before the heading")
        << QByteArray("* early [Not listed] (none)\n") + kNoCameras << QStringList() << QStringList()
        << QList<bool>();
    // The description runs to the last closing square bracket, which keeps "[USB]" whole. The
    // carriage return must not end up in any field.
    QTest::addRow("carriage returns and types")
        << QByteArray("Auto-detected sources for pulse:\r\n  mic.2 [Mikrofon [USB]] (audio)\r\n")
        << QStringList{"mic.2"} << QStringList{"Mikrofon [USB]"} << QList<bool>{false};
    QTest::addRow("a line that is no source")
        << QByteArray("Auto-detected sources for pulse:\n  mic without description\n") << QStringList()
        << QStringList() << QList<bool>();
}

void RecordingDeviceProbeTest::readsSourceListings()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, names);
    QFETCH(QStringList, descriptions);
    QFETCH(QList<bool>, defaults);
    // The fields are gathered in three parallel lists, so a source too many or too few shows up as
    // a difference in length.
    QStringList readNames;
    QStringList readDescriptions;
    QList<bool> readDefaults;
    for (const FfmpegSource& source : readFfmpegSources(output)) {
        readNames << source.name;
        readDescriptions << source.description;
        readDefaults << source.isDefault;
    }
    QCOMPARE(readNames, names);
    QCOMPARE(readDescriptions, descriptions);
    QCOMPARE(readDefaults, defaults);
}

void RecordingDeviceProbeTest::runsItsStepsInOrder()
{
    RecordingDeviceProbe probe(QStringLiteral(":1.0"), true);
    // Before the first report the probe already gives an answer: nothing is available, and the
    // description says what is needed.
    QCOMPARE(probe.capabilities().description, RecordingDeviceProbe::requirementText());
    QVERIFY(!probe.capabilities().available);
    const QList<QStringList> steps{{"-hide_banner", "-devices"}, {"-hide_banner", "-encoders"},
        {"-hide_banner", "-h", "muxer=mp4"}, {"-hide_banner", "-sources", "pulse"},
        {"-hide_banner", "-sources", "v4l2"}};
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // Steps count from 1 while the list counts from 0. The arguments have to be read before
        // stepEnded, which moves the probe on to the next step.
        QCOMPARE(probe.step(), i + 1);
        QCOMPARE(probe.arguments(), steps.at(i));
        probe.stepEnded(true, 0, kEverything.at(i).output);
    }
    QVERIFY(probe.finished());
    QVERIFY(probe.arguments().isEmpty());
    QCOMPARE(probe.tools().display, QStringLiteral(":1.0"));

    // A late report changes nothing.
    const VideoRecordingCapabilities before = probe.capabilities();
    probe.stepEnded(false, 1, {});
    QCOMPARE(probe.capabilities().available, before.available);
    QCOMPARE(probe.capabilities().cameras, before.cameras);
}

void RecordingDeviceProbeTest::findsEveryDevice()
{
    const RecordingDeviceProbe probe = probeWith(kEverything);
    const VideoRecordingCapabilities& c = probe.capabilities();
    QVERIFY(probe.finished());
    QVERIFY(c.available);
    QVERIFY(c.cursor && c.separateCursor && c.clickHighlight && c.shortcutOverlay);
    QVERIFY(c.webcam && c.microphone && c.systemAudio);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Only testmic is expected, as the monitor source is not a microphone.
    QCOMPARE(c.microphones, (Devices{{"testmic", "Null Input"}}));
    // System sound is offered as one fixed "default" entry, not under the name of the monitor
    // source that was listed.
    QCOMPARE(c.systemAudioDevices, (Devices{{"default", "Standard-Ausgabegerät (PulseAudio)"}}));
    QCOMPARE(c.cameras, (Devices{{"/dev/video0", "UVC Camera (046d:0825)"}}));
    QCOMPARE(c.description, RecordingDeviceProbe::availableText());
    QVERIFY(c.shortcutOverlayNote.startsWith(QStringLiteral("Kürzel werden")));
    // The stars in the listings mark testmic and the camera as defaults, yet these three members
    // stay unset.
    QVERIFY(!c.defaultMicrophone && !c.defaultSystemAudio && !c.defaultWebcam);
    QVERIFY(c.clickHighlightNote.isEmpty());
    QVERIFY(!probe.tools().hybridFragmented);

    // The flag comes from the muxer help of step 3 alone; the other four reports are the same as
    // above.
    QVERIFY(probeWith(everythingBut(3, {true, 0, kMuxerHelpWithHybrid})).tools().hybridFragmented);
    // Without the input desktop there are no clicks and shortcuts, but still recording.
    const RecordingDeviceProbe elsewhere = probeWith(kEverything, false);
    QVERIFY(elsewhere.capabilities().available);
    QVERIFY(!elsewhere.capabilities().clickHighlight && !elsewhere.capabilities().shortcutOverlay);
}

void RecordingDeviceProbeTest::endsAsFarAsItGot_data()
{
    QTest::addColumn<QList<StepEnd>>("ends");
    // The number of reports the probe takes before it is finished: 5 for a full run, less when a
    // failure ends it early.
    QTest::addColumn<int>("stepsRun");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("hybrid");
    QTest::addColumn<Devices>("microphones");
    QTest::addColumn<Devices>("cameras");
    QTest::addColumn<bool>("systemAudio");
    QTest::addColumn<QString>("description");

    const QString missing = RecordingDeviceProbe::requirementText();
    const QString ready = RecordingDeviceProbe::availableText();
    const Devices mic{{"testmic", "Null Input"}};
    const Devices camera{{"/dev/video0", "UVC Camera (046d:0825)"}};
    const StepEnd crashed{false, 0, {}};
    // Without x11grab the probe still runs to the end and lists the devices, but available stays
    // false and the description stays the requirement text.
    QTest::addRow("no x11grab") << everythingBut(1, {true, 0, kDevicesWithoutX11grab}) << 5 << false << false
                                << mic << camera << false << missing;
    QTest::addRow("no libx264") << everythingBut(2, {true, 0, kEncodersWithoutX264}) << 5 << false << false << mic
                                << camera << false << missing;
    // The output is complete, but in step 1 an exit code other than 0 ends the probe at once.
    QTest::addRow("devices exit 1") << everythingBut(1, {true, 1, kDevices}) << 1 << false << false << Devices()
                                    << Devices() << false << missing;
    QTest::addRow("encoders crashed") << everythingBut(2, crashed) << 2 << false << false << Devices() << Devices()
                                      << false << missing;
    // A failed step 3 does not end the probe. Its output is ignored, so hybrid stays false
    // although the text lists the flag.
    QTest::addRow("muxer help failed, listing the flag")
        << everythingBut(3, {true, 1, kMuxerHelpWithHybrid}) << 5 << true << false << mic << camera << true << ready;
    QTest::addRow("pulse cannot list") << everythingBut(4, {true, 0, kPulseFailed}) << 5 << true << false
                                       << Devices() << camera << false << ready;
    // Step 4 is judged by its output: a listing counts even with exit code 1. Compare the row
    // above, where exit code 0 comes with no sources.
    QTest::addRow("pulse exit code ignored") << everythingBut(4, {true, 1, kPulseSources}) << 5 << true << false
                                             << mic << camera << true << ready;
    // A call that does not exit normally ends the probe here too. What the earlier steps found
    // stays, so available is true, but there are no devices and the description is unchanged.
    QTest::addRow("pulse timed out") << everythingBut(4, crashed) << 4 << true << false << Devices() << Devices()
                                     << false << missing;
    QTest::addRow("no camera") << everythingBut(5, {true, 0, kNoCameras}) << 5 << true << false << mic
                               << Devices() << true << ready;
    // The microphone read in step 4 is not reported either, as the device lists are filled in only
    // once step 5 has ended normally.
    QTest::addRow("v4l2 crashed after pulse") << everythingBut(5, crashed) << 5 << true << false << Devices()
                                              << Devices() << false << missing;
}

void RecordingDeviceProbeTest::endsAsFarAsItGot()
{
    QFETCH(QList<StepEnd>, ends);
    QFETCH(int, stepsRun);
    QFETCH(bool, available);
    QFETCH(bool, hybrid);
    QFETCH(Devices, microphones);
    QFETCH(Devices, cameras);
    QFETCH(bool, systemAudio);
    QFETCH(QString, description);

    RecordingDeviceProbe probe(QStringLiteral(":0.0"), true);
    int run = 0;
    for (const StepEnd& end : ends) {
        if (probe.finished())
            break;
        probe.stepEnded(end.normalExit, end.exitCode, end.output);
        ++run;
    }
    // Also guards the count below: a probe still waiting for a report after the whole list was
    // used up fails here.
    QVERIFY(probe.finished());
    QCOMPARE(run, stepsRun);
    const VideoRecordingCapabilities& c = probe.capabilities();
    QCOMPARE(c.available, available);
    QCOMPARE(c.cursor, available);
    QCOMPARE(c.clickHighlight, available);
    QCOMPARE(c.shortcutOverlay, available);
    QCOMPARE(probe.tools().hybridFragmented, hybrid);
    QCOMPARE(c.microphones, microphones);
    QCOMPARE(c.cameras, cameras);
    // The device lists may be filled while recording is unavailable, as in the x11grab row, but
    // the flags need both a device and available.
    QCOMPARE(c.microphone, available && !microphones.isEmpty());
    QCOMPARE(c.webcam, available && !cameras.isEmpty());
    QCOMPARE(c.systemAudio, available && systemAudio);
    QCOMPARE(c.systemAudioDevices.isEmpty(), !(available && systemAudio));
    QCOMPARE(c.description, description);
}

void RecordingDeviceProbeTest::probesTheInstalledFfmpeg()
{
    // Debian's ffmpeg 5.1 has x11grab and libx264 but no "hybrid_fragmented".
    RecordingDeviceProbe probe(QStringLiteral(":0.0"), true);
    while (!probe.finished()) {
        const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"), probe.arguments());
        // A failed run is reported as a normal exit with code 1, never as a crash. Both streams
        // are joined, so it does not matter on which one ffmpeg prints a listing.
        probe.stepEnded(true, run.exitedCleanly ? 0 : 1, run.standardOutput + run.standardError);
    }
    // Microphones and cameras are left unchecked here, since they depend on the machine that runs
    // the test.
    QVERIFY(probe.capabilities().available);
    QVERIFY(!probe.tools().hybridFragmented);
}

ORVANTHELIX_TEST_MAIN(RecordingDeviceProbeTest)
#include "tst_recording_device_probe.moc"
