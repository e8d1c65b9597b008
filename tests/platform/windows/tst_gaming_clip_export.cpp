// The pieces of a gaming clip's export: its range in frames, the concat
// lists over real history files, ffmpeg's command line and the check of
// ffprobe's stream list.

#include "support/TestMain.h"

#include "platform/windows/GamingClipExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orvanthelix;
using windows::ClipSaveRequest;
using windows::ConcatListResult;
using windows::RingSegment;

namespace {

// Checks the steps of a clip export one by one, without running ffmpeg or ffprobe. The range is
// first worked out in frames, then the target and its partial name are settled, a concat list is
// written over the history files, the command line is built from it, and at the end ffprobe's JSON
// is judged against the same options and range. The files hold a repeated letter because nothing
// here decodes them. Stamps are in microseconds counted from kStart, while the list and export
// steps take seconds.
constexpr qint64 kStart = 1798761600000000;

// True only when every byte was accepted. The file is closed on return, so its full size is on
// disk for the code under test.
bool writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'v')) == size;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stream of ffprobe's list.
QJsonObject videoStream(int width, int height, const char* frames, const char* start, const char* duration)
{
    // As in ffprobe's JSON, width and height are numbers while the frame count and the times are
    // strings. That is what lets a row pass "N/A" as a frame count.
    return QJsonObject{{QStringLiteral("codec_type"), QStringLiteral("video")}, {QStringLiteral("width"), width},
        {QStringLiteral("height"), height}, {QStringLiteral("nb_frames"), QString::fromLatin1(frames)},
        {QStringLiteral("start_time"), QString::fromLatin1(start)},
        {QStringLiteral("duration"), QString::fromLatin1(duration)}};
}

QJsonObject audioStream()
{
    return QJsonObject{{QStringLiteral("codec_type"), QStringLiteral("audio")}};
}

// Frames and duration equal those of the main picture in the stream checks, so rows that use this
// stream differ only in the handler name.
QJsonObject webcamStream(const char* handler)
{
    QJsonObject stream = videoStream(640, 360, "9000", "0.000000", "300.000000");
    stream.insert(QStringLiteral("tags"), QJsonObject{{QStringLiteral("handler_name"), QString::fromLatin1(handler)}});
    return stream;
}

QByteArray probeJson(const QJsonArray& streams)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("streams"), streams}}).toJson();
}

using Entries = QList<QPair<double, double>>; // start and end of consecutive files
using OptionsChange = std::function<void(GamingRecordingOptions&)>;

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace. The aliases are needed
// too: the comma in QPair<double, double> would split the macro's argument in two.
Q_DECLARE_METATYPE(ConcatListResult)
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(OptionsChange)

class GamingClipExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRangeInFrames_data();
    void theRangeInFrames();
    void clipTargets();
    void concatLists_data();
    void concatLists();
    void aListNamesItsFilesBare();
    void unusableFilesNeverCoverTheRange_data();
    void unusableFilesNeverCoverTheRange();
    void theExportLine();
    void soundAndCameraInTheExportLine_data();
    void soundAndCameraInTheExportLine();
    void theCheckOfTheStreams_data();
    void theCheckOfTheStreams();
};

void GamingClipExportTest::theRangeInFrames_data()
{
    QTest::addColumn<qint64>("firstUs");
    QTest::addColumn<qint64>("endUs");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("historySeconds");
    QTest::addColumn<qint64>("startFrame");
    QTest::addColumn<qint64>("endFrame");

    // 400.2 s at 30 fps end at frame 12006. 300 s of history are 9000 frames, so the range starts
    // at 12006 - 9000 = 3006 and not at the first recorded frame.
    QTest::addRow("five minutes of 400.2 s") << kStart << kStart + 400200000 << 30 << 300 << qint64(3006)
                                             << qint64(12006);
    // 0.04 s at 30 fps is frame 1.2. Rounding down would ask for a picture from before the first
    // stamp, so the start is 2.
    QTest::addRow("one second, first stamp rounded up") << kStart + 40000 << kStart + 1000000 << 30 << 300
                                                        << qint64(2) << qint64(30);
    // 0.5 s at 60 fps is exactly frame 30, which must not be pushed on to 31.
    QTest::addRow("a first stamp on a frame stays") << kStart + 500000 << kStart + 2000000 << 60 << 60 << qint64(30)
                                                    << qint64(120);
    QTest::addRow("a stamp before the start counts from 0") << kStart - 5000 << kStart + 100000 << 30 << 60
                                                            << qint64(0) << qint64(3);
    // The start 1.2 goes up to 2 and the end 1.8 goes down to 1, so the start may lie beyond the
    // end. Such a range counts as empty.
    QTest::addRow("no history yet is empty") << kStart + 40000 << kStart + 60000 << 30 << 300 << qint64(2)
                                             << qint64(1);
    // The end would be frame -30 and is raised to 0, which leaves start and end equal.
    QTest::addRow("an end before the start is 0") << kStart << kStart - 1000000 << 30 << 300 << qint64(0)
                                                  << qint64(0);
}

void GamingClipExportTest::theRangeInFrames()
{
    QFETCH(qint64, firstUs);
    QFETCH(qint64, endUs);
    QFETCH(int, fps);
    QFETCH(int, historySeconds);
    QFETCH(qint64, startFrame);
    QFETCH(qint64, endFrame);
    const windows::ClipFrameRange range = windows::clipFrameRange(firstUs, kStart, endUs, fps, historySeconds);
    QCOMPARE(range.startFrame, startFrame);
    QCOMPARE(range.endFrame, endFrame);
    // Empty covers both an equal pair and one with the start past the end, such as 2 and 1.
    QCOMPARE(range.isEmpty(), startFrame >= endFrame);
}

void GamingClipExportTest::clipTargets()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFile(folder.filePath(QStringLiteral("taken.mp4")), 10));
    // The link's destination does not exist, so a plain existence check, which follows links,
    // would call the name free. The target check has to look at the link itself.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("dangling.mp4"))));

    QVERIFY(windows::isFreeClipTarget(folder.filePath(QStringLiteral("clip.mp4"))));
    // Relative and empty paths are refused even though no such file is in the way.
    QVERIFY(!windows::isFreeClipTarget(QStringLiteral("clip.mp4")));
    QVERIFY(!windows::isFreeClipTarget(QString()));
    QVERIFY(!windows::isFreeClipTarget(folder.filePath(QStringLiteral("taken.mp4"))));
    QVERIFY(!windows::isFreeClipTarget(folder.filePath(QStringLiteral("dangling.mp4"))));
    // The name is unused, but its folder does not exist, so nothing could be written there.
    QVERIFY(!windows::isFreeClipTarget(folder.filePath(QStringLiteral("missing/clip.mp4"))));

    const QString target = folder.filePath(QStringLiteral("clip.mp4"));
    const QString partial = windows::clipPartialPath(target);
    // The partial file lies beside the target and still ends in .mp4, from which ffmpeg picks the
    // container. \Q and \E make the dots and slashes of the path match literally.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\Q%1\\E\\.partial-[0-9a-f]{32}\\.mp4$").arg(target))
                 .match(partial)
                 .hasMatch(),
        qPrintable(partial));
    // Each call draws a new name, so two exports to one target do not share a partial file.
    QVERIFY(partial != windows::clipPartialPath(target));
}

void GamingClipExportTest::concatLists_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<ConcatListResult>("result");
    QTest::addColumn<double>("firstStart");
    QTest::addColumn<int>("used"); // files in the written list

    // Four files of two seconds, each starting where the one before it ends.
    const Entries ring{{0, 2}, {2, 4}, {4, 6}, {6, 8}};
    // 3 to 5 s needs the files 2-4 and 4-6. firstStart is the start of the first listed file, 2,
    // and not the start of the range.
    QTest::addRow("inside the history") << ring << 3.0 << 5.0 << ConcatListResult::Written << 2.0 << 2;
    QTest::addRow("touching the start within 1 us is skipped")
        << ring << 2.0000005 << 5.0 << ConcatListResult::Written << 2.0 << 2;
    // The range reaches 0.5 us into the file 4-6, too little to list it, so 0-2 and 2-4 are
    // enough.
    QTest::addRow("touching the end within 1 us is not used")
        << ring << 1.0 << 4.0000005 << ConcatListResult::Written << 0.0 << 2;
    QTest::addRow("a first entry 0.035 s late still covers")
        << Entries{{1.035, 2}, {2, 4}} << 1.0 << 3.0 << ConcatListResult::Written << 1.035 << 2;
    // Together with the row above this puts the tolerance between 0.035 and 0.05 s. What came
    // before the first file will not be recorded later, hence Never and not NotYet.
    QTest::addRow("a first entry 0.05 s late never covers")
        << Entries{{1.05, 2}, {2, 4}} << 1.0 << 3.0 << ConcatListResult::Never << 0.0 << 0;
    QTest::addRow("neighbours 0.075 s apart join")
        << Entries{{0, 2}, {2.075, 4}} << 1.0 << 3.0 << ConcatListResult::Written << 0.0 << 2;
    // A hole between two finished files stays a hole, so waiting would not help.
    QTest::addRow("a gap of 0.09 s breaks the range")
        << Entries{{0, 2}, {2.09, 4}} << 1.0 << 3.0 << ConcatListResult::Never << 0.0 << 0;
    // The last file ends at 8 and the range at 9. Nothing later exists yet, so the next file may
    // still bring the missing second.
    QTest::addRow("history still being written") << ring << 5.0 << 9.0 << ConcatListResult::NotYet << 0.0 << 0;
    QTest::addRow("an end 0.04 s short is complete")
        << ring << 5.0 << 8.04 << ConcatListResult::Written << 4.0 << 2;
    QTest::addRow("nothing recorded yet") << Entries{} << 0.0 << 1.0 << ConcatListResult::NotYet << 0.0 << 0;
    // The first file ends at 1.9, short of 2.5. Without the second entry this would be worth
    // waiting for, but a file that starts at 3 shows the recording has moved on.
    QTest::addRow("an entry past a short end never covers")
        << Entries{{0, 1.9}, {3, 4}} << 0.5 << 2.5 << ConcatListResult::Never << 0.0 << 0;
    // The oldest file starts at 10, long after the range has ended at 4.
    QTest::addRow("the range pruned away") << Entries{{10, 12}} << 2.0 << 4.0 << ConcatListResult::Never << 0.0
                                           << 0;
}

void GamingClipExportTest::concatLists()
{
    QFETCH(Entries, entries);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(ConcatListResult, result);
    QFETCH(double, firstStart);
    QFETCH(int, used);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QList<RingSegment> list;
    for (int i = 0; i < entries.size(); ++i) {
        // Nine digits padded with zeros, as in ring-000000003.mp4. The form matters, because a
        // name such as ring-1.mp4 is refused.
        const QString path = folder.filePath(QStringLiteral("ring-%1.mp4").arg(i, 9, 10, QLatin1Char('0')));
        QVERIFY(writeFile(path, 200));
        list.append({path, entries.at(i).first, entries.at(i).second});
    }
    const QString listPath = folder.filePath(QStringLiteral("export-video.txt"));
    double first = -1;
    QCOMPARE(windows::writeConcatList(list, start, end, listPath, &first), result);
    // The list file exists after Written and after no other result, so a refusal leaves nothing
    // behind for ffmpeg to read.
    QCOMPARE(QFileInfo::exists(listPath), result == ConcatListResult::Written);
    if (result == ConcatListResult::Written) {
        QCOMPARE(first, firstStart);
        QCOMPARE(readFile(listPath).count("file '"), used);
    }
}

void GamingClipExportTest::aListNamesItsFilesBare()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString a = folder.filePath(QStringLiteral("audio-000000007.wav"));
    const QString b = folder.filePath(QStringLiteral("audio-000000008.wav"));
    QVERIFY(writeFile(a, 200) && writeFile(b, 200));
    const QString listPath = folder.filePath(QStringLiteral("export-audio.txt"));
    double first = -1;
    // The first duration is 16.0213334 - 14.02 = 2.0013334, written with six decimals as 2.001333;
    // the second is 18 - 16.03 = 1.97. Durations come from each file's own times, so the gap of
    // under 9 ms between the two does not enter them.
    QCOMPARE(windows::writeConcatList({{a, 14.02, 16.0213334}, {b, 16.03, 18}}, 15, 17, listPath, &first),
        ConcatListResult::Written);
    QCOMPARE(first, 14.02);
    // The names carry no folder: ffmpeg looks for them beside the list, and its concat reader
    // refuses absolute paths under the -safe 1 that the export line passes.
    QCOMPARE(readFile(listPath),
        QByteArrayLiteral("file 'audio-000000007.wav'\nduration 2.001333\nfile 'audio-000000008.wav'\nduration "
                          "1.970000\n"));

    // A list that cannot be saved.
    QCOMPARE(windows::writeConcatList({{a, 14, 16}}, 15, 16, folder.filePath(QStringLiteral("missing/list.txt")),
                 &first),
        ConcatListResult::WriteFailed);
}

// The named file is always the second of two, and the range 1 to 3 cannot do without it.
void GamingClipExportTest::unusableFilesNeverCoverTheRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addRow("a link") << QStringLiteral("ring-000000001.mp4") << QStringLiteral("link");
    QTest::addRow("a missing file") << QStringLiteral("ring-000000001.mp4") << QStringLiteral("missing");
    QTest::addRow("a folder") << QStringLiteral("ring-000000001.mp4") << QStringLiteral("folder");
    QTest::addRow("a foreign name") << QStringLiteral("ring-1.mp4") << QStringLiteral("file");
    // Names are put between single quotes in the list, where this character would end the name
    // early.
    QTest::addRow("a quote in the name") << QStringLiteral("ring-00000000'.mp4") << QStringLiteral("file");
}

void GamingClipExportTest::unusableFilesNeverCoverTheRange()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString good = folder.filePath(QStringLiteral("ring-000000000.mp4"));
    const QString bad = folder.filePath(name);
    QVERIFY(writeFile(good, 200));
    // A link points to a usable file, so it is refused for being a link. The kind "missing"
    // matches no branch and leaves the path empty.
    if (kind == QStringLiteral("link"))
        QVERIFY(QFile::link(good, bad));
    else if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(bad));
    else if (kind == QStringLiteral("file"))
        QVERIFY(writeFile(bad, 200));
    double first = -1;
    // Never and not NotYet: the entry is there, but its file will not become usable by waiting.
    QCOMPARE(windows::writeConcatList({{good, 0, 2}, {bad, 2, 4}}, 1, 3, folder.filePath(QStringLiteral("l.txt")),
                 &first),
        ConcatListResult::Never);
}

void GamingClipExportTest::theExportLine()
{
    GamingRecordingOptions options;
    ClipSaveRequest request;
    request.startSeconds = 100.2;
    request.endSeconds = 400.2;
    request.partialPath = QStringLiteral("/clips/a.mp4.partial-0123.mp4");
    // The list starts at 100.0 and the clip at 100.2, so 0.2 s at 30 fps gives start_frame 6, and
    // 300 s more give end_frame 9006. An audio list is passed as well but does not appear in the
    // line, since the default options ask for no sound.
    const QStringList arguments = windows::buildClipExportArguments(
        options, request, QStringLiteral("/s/export-video.txt"), 100.0, QStringLiteral("/s/export-audio.txt"), 0);
    // Compared whole, because order matters to ffmpeg: options before -i belong to the input and
    // later ones to the output, which is why -threads appears twice. -n keeps ffmpeg from
    // overwriting an existing file. tpad repeats the last picture for one frame (1/30 s), and the
    // second trim cuts back to exactly 9000.
    QCOMPARE(arguments,
        QStringList({"-hide_banner", "-loglevel", "error", "-n", "-threads", "2", "-f", "concat", "-safe", "1", "-i",
            "/s/export-video.txt", "-filter_complex_threads", "2", "-filter_complex",
            "[0:v:0]trim=start_frame=6:end_frame=9006,setpts=PTS-STARTPTS,fps=30,"
            "tpad=stop_mode=clone:stop_duration=0.033333,trim=end_frame=9000[v]",
            "-map", "[v]", "-c:v", "libx264", "-threads", "2", "-preset", "ultrafast", "-crf", "20", "-pix_fmt",
            "yuv420p", "-t", "300.000000", "-movflags", "+faststart", "/clips/a.mp4.partial-0123.mp4"}));
}

void GamingClipExportTest::soundAndCameraInTheExportLine_data()
{
    QTest::addColumn<OptionsChange>("change");
    QTest::addColumn<QStringList>("inGraph");
    QTest::addColumn<QStringList>("mapped");
    QTest::addColumn<bool>("secondInput");

    // System sound has a list of its own that starts at 2.5, so the clip's start at 4 lies 1.5 s
    // into it. apad adds silence without end and atrim then cuts to exactly 2 s, so a short
    // recording still fills the clip.
    QTest::addRow("system sound alone")
        << OptionsChange([](GamingRecordingOptions& o) { o.systemAudio = true; })
        << QStringList{"[1:a:0]atrim=start=1.500000,asetpts=PTS-STARTPTS,aresample=48000,apad,"
                       "atrim=duration=2.000000[sys]"}
        << QStringList{"[v]", "[sys]"} << true;
    // The microphone is an audio stream inside the video files, so it needs no second input and is
    // measured from their start: 4 - 2.0 = 2.0 s.
    QTest::addRow("microphone alone")
        << OptionsChange([](GamingRecordingOptions& o) { o.microphone = true; })
        << QStringList{"[0:a:0]atrim=start=2.000000,asetpts=PTS-STARTPTS,aresample=48000,apad,"
                       "atrim=duration=2.000000[mic]"}
        << QStringList{"[v]", "[mic]"} << false;
    // Only the mix is mapped, not its two parts. normalize=0 keeps both at full level, so their
    // sum can overshoot, and the limiter holds it at 0.95.
    QTest::addRow("both mixed")
        << OptionsChange([](GamingRecordingOptions& o) { o.microphone = o.systemAudio = true; })
        << QStringList{"[mic]", "[sys]", "[mic][sys]amix=inputs=2:normalize=0,alimiter=limit=0.95:latency=1[a]"}
        << QStringList{"[v]", "[a]"} << true;
    // The camera is the second video stream of the same files. It starts (4 - 2) x 30 = 60 frames
    // in and is 60 frames long, cut just like the main picture.
    QTest::addRow("the camera's own picture")
        << OptionsChange([](GamingRecordingOptions& o) { o.webcam = true; })
        << QStringList{"[0:v:1]trim=start_frame=60:end_frame=120,setpts=PTS-STARTPTS,fps=30,"
                       "tpad=stop_mode=clone:stop_duration=0.033333,trim=end_frame=60[c]"}
        << QStringList{"[v]", "[c]"} << false;
}

void GamingClipExportTest::soundAndCameraInTheExportLine()
{
    QFETCH(OptionsChange, change);
    QFETCH(QStringList, inGraph);
    QFETCH(QStringList, mapped);
    QFETCH(bool, secondInput);
    GamingRecordingOptions options;
    change(options);
    ClipSaveRequest request;
    request.startSeconds = 4;
    request.endSeconds = 6;
    request.partialPath = QStringLiteral("/c/p.mp4");
    // The two lists start at different times, 2.0 and 2.5, so that measuring a stream against the
    // wrong one would change its numbers.
    const QStringList arguments = windows::buildClipExportArguments(
        options, request, QStringLiteral("v.txt"), 2.0, QStringLiteral("a.txt"), 2.5);

    QCOMPARE(arguments.count(QStringLiteral("-i")), secondInput ? 2 : 1);
    QCOMPARE(arguments.contains(QStringLiteral("a.txt")), secondInput);
    // The whole filter graph is the single argument that follows the option.
    const QString graph = arguments.at(arguments.indexOf(QStringLiteral("-filter_complex")) + 1);
    for (const QString& part : inGraph)
        QVERIFY2(graph.contains(part), qPrintable(graph));
    QStringList maps;
    // Collects the value after each -map in order, since that order becomes the order of the
    // streams in the clip. indexOf returns -1 after the last one and ends the loop.
    for (qsizetype i = arguments.indexOf(QStringLiteral("-map")); i >= 0;
         i = arguments.indexOf(QStringLiteral("-map"), i + 1))
        maps.append(arguments.at(i + 1));
    QCOMPARE(maps, mapped);
    // aac is expected exactly when a sound stream is mapped: more than the picture alone, and the
    // last one not the camera.
    QCOMPARE(arguments.contains(QStringLiteral("aac")), mapped.size() > 1 && mapped.last() != QStringLiteral("[c]"));
    // The camera is tagged with the name that the stream check below looks for.
    QCOMPARE(arguments.contains(QStringLiteral("handler_name=Orvanthelix Webcam")), options.webcam);
    QCOMPARE(arguments.last(), QStringLiteral("/c/p.mp4"));
}

void GamingClipExportTest::theCheckOfTheStreams_data()
{
    QTest::addColumn<OptionsChange>("change");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("passes");

    // What the recording was asked to contain. The same streams can pass under one of these and
    // fail under another.
    const OptionsChange plain = [](GamingRecordingOptions&) {};
    const OptionsChange sound = [](GamingRecordingOptions& o) { o.systemAudio = true; };
    const OptionsChange camera = [](GamingRecordingOptions& o) { o.webcam = true; };
    // A stream that fits the expected clip in every respect: 300 s at 30 fps are 9000 frames.
    const QJsonObject picture = videoStream(1280, 720, "9000", "0.000000", "300.000000");

    QTest::addRow("9000 frames over 300 s") << plain << probeJson({picture}) << true;
    // One frame less shortens the duration by only 0.033 s, which is within the tolerance shown by
    // the next rows, so the frame count alone refuses this one.
    QTest::addRow("8999 frames") << plain << probeJson({videoStream(1280, 720, "8999", "0", "299.966667")}) << false;
    QTest::addRow("a duration 0.039 s off") << plain << probeJson({videoStream(1280, 720, "9000", "0", "300.039")})
                                            << true;
    // With the row above this places the limit between 0.039 and 0.041 s.
    QTest::addRow("a duration 0.041 s off") << plain << probeJson({videoStream(1280, 720, "9000", "0", "300.041")})
                                           << false;
    // Size, frames and duration all fit, so only the start time can refuse it.
    QTest::addRow("a late start") << plain << probeJson({videoStream(1280, 720, "9000", "0.04", "300")}) << false;
    QTest::addRow("another size") << plain << probeJson({videoStream(1280, 718, "9000", "0", "300")}) << false;
    // ffprobe writes N/A where it knows no value. An unknown count is not taken for a right one.
    QTest::addRow("no frame count") << plain << probeJson({videoStream(1280, 720, "N/A", "0", "300")}) << false;
    QTest::addRow("sound nobody asked for") << plain << probeJson({picture, audioStream()}) << false;
    QTest::addRow("system sound as the one audio stream") << sound << probeJson({picture, audioStream()}) << true;
    QTest::addRow("system sound missing") << sound << probeJson({picture}) << false;
    // System sound and microphone are mixed before they are mapped, so a clip holds one audio
    // stream at most.
    QTest::addRow("two audio streams") << sound << probeJson({picture, audioStream(), audioStream()}) << false;
    QTest::addRow("the tagged camera") << camera << probeJson({picture, webcamStream("Orvanthelix Webcam")}) << true;
    // Same size, frames and duration as the row above. The handler name alone tells the camera
    // from some other video stream.
    QTest::addRow("an untagged second picture")
        << camera << probeJson({picture, webcamStream("VideoHandler")}) << false;
    QTest::addRow("the camera missing") << camera << probeJson({picture}) << false;
    // Only video and audio streams are counted, so an additional stream of another type does not
    // fail the clip.
    QTest::addRow("a data stream is ignored")
        << plain << probeJson({picture, QJsonObject{{QStringLiteral("codec_type"), QStringLiteral("data")}}}) << true;
    // Valid JSON without a streams key, followed by text that does not parse: both are refused.
    QTest::addRow("no streams") << plain << QByteArray("{}") << false;
    QTest::addRow("not JSON") << plain << QByteArray("[streams") << false;
}

void GamingClipExportTest::theCheckOfTheStreams()
{
    QFETCH(OptionsChange, change);
    QFETCH(QByteArray, json);
    QFETCH(bool, passes);
    GamingRecordingOptions options;
    change(options);
    // Each row is judged as a 1280 x 720 clip from 100.2 to 400.2 s, so the expected length is 300
    // s although the clip does not begin at 0 in the recording.
    QCOMPARE(windows::clipStreamsPass(json, options, QSize(1280, 720), 100.2, 400.2), passes);
}

ORVANTHELIX_TEST_MAIN(GamingClipExportTest)

#include "tst_gaming_clip_export.moc"
