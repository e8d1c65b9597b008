/*
 * Checks the argument lists built for ffmpeg and ffprobe, and the search for one flag in ffmpeg's
 * help text. Where media is involved, a list is mostly compared item by item and then handed to
 * the real tool, so a spelling that looks right but does not work is caught too. The tests make
 * their own media in temporary folders, with QImage or ffmpeg's lavfi sources, so both tools must
 * be installed. The data-driven pairs at the end need no media: one covers filter graphs that are
 * absent or cannot be moved, the other the help text.
 */
#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/FfmpegSpellings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

class FfmpegSpellingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensASingleImageByItsName();
    void opensFilesOnlyWithTheirDemuxer();
    void opensUserMediaByAnyMediaDemuxer();
    void movesTheFilterGraphIntoAFile();
    void leavesListsWithoutAGraph_data();
    void leavesListsWithoutAGraph();
    void findsTheHybridFlag_data();
    void findsTheHybridFlag();
};

void FfmpegSpellingsTest::opensASingleImageByItsName()
{
    // "%d" in a file name is no frame pattern for a single image.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("frame%d.png"));
    // Saving through QImage puts a real file on disk whose name holds the two characters "%d".
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(image));

    // By default image2 reads "%d" as a frame number and would look for frame0.png, frame1.png and
    // so on. With pattern_type none it opens the name as it stands.
    const QStringList input = ffmpegFileInput(image, FfmpegFileFormat::SingleImage);
    QCOMPARE(input, (QStringList{"-protocol_whitelist", "file", "-f", "image2", "-pattern_type", "none", "-i", image}));
    // The null muxer decodes the input and writes nothing, so the exit state alone tells whether
    // the image was opened.
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"),
        QStringList { "-hide_banner", "-loglevel", "error" } + input + QStringList { "-f", "null", "-" });
    QVERIFY2(run.exitedCleanly, run.standardError.constData());
}

void FfmpegSpellingsTest::opensFilesOnlyWithTheirDemuxer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("sound.wav"));
    // The suffix makes ffmpeg write WAV, and every check below relies on that content.
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=0.2", sound})
                .exitedCleanly);

    const QStringList probe{"-v", "error", "-show_format", "-of", "json"};
    // ffprobe takes its input as a plain argument, so the list ends in the path without the "-i"
    // that ffmpeg's form has.
    QCOMPARE(ffprobeFileInput(sound, FfmpegFileFormat::Wav),
        (QStringList{"-protocol_whitelist", "file", "-f", "wav", sound}));
    QVERIFY(test::runTool(QStringLiteral("ffprobe"), probe + ffprobeFileInput(sound, FfmpegFileFormat::Wav))
                .exitedCleanly);
    // The same file handed over as MP4 is refused rather than guessed.
    QVERIFY(!test::runTool(QStringLiteral("ffprobe"), probe + ffprobeFileInput(sound, FfmpegFileFormat::Mp4))
                 .exitedCleanly);
    // A list of demuxers admits the file by its content, and only those.
    QVERIFY(test::runTool(QStringLiteral("ffprobe"), probe + ffprobeWhitelistedInput(sound, QStringLiteral("wav,mp3")))
                .exitedCleanly);
    QVERIFY(!test::runTool(QStringLiteral("ffprobe"), probe + ffprobeWhitelistedInput(sound, QStringLiteral("mp3")))
                 .exitedCleanly);
}

void FfmpegSpellingsTest::opensUserMediaByAnyMediaDemuxer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Matroska under a name that says MP4: the container is not known from the name.
    const QString video = folder.filePath(QStringLiteral("video.mp4"));
    // Without "-f matroska" ffmpeg would choose the muxer by the .mp4 suffix, and name and content
    // would agree again.
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=0.2", "-c:v", "ffv1", "-f",
            "matroska", video})
                .exitedCleanly);
    // Compared as one string, so the order counts as well as the names: a demuxer added to the
    // built list has to be added here in the same place.
    const QString containers =
        QStringLiteral("mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus");
    // No "-f" here: ffmpeg still finds the demuxer by probing the content, and the whitelist only
    // limits which ones it may settle on.
    QCOMPARE(ffmpegFileInput(video, FfmpegFileFormat::UserMedia),
        (QStringList{"-protocol_whitelist", "file", "-format_whitelist", containers, "-i", video}));
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"),
        QStringList{"-hide_banner", "-loglevel", "error"} + ffmpegFileInput(video, FfmpegFileFormat::UserMedia)
            + QStringList{"-f", "null", "-"});
    QVERIFY2(run.exitedCleanly, run.standardError.constData());
}

// The graph has 9 + 70000 + 1 + 70000 + 7 = 140017 characters, above the 131072 bytes Linux allows
// one argument with 4 KiB pages. The filler is white space between filters, so the graph still
// means two null filters in a row.
void FfmpegSpellingsTest::movesTheFilterGraphIntoAFile()
{
    // Longer than one argument may be: only the graph file gets it to ffmpeg.
    const QString graph = QStringLiteral("[0:v]null") + QString(70000, QLatin1Char(' ')) + QStringLiteral(",")
                          + QString(70000, QLatin1Char('\n')) + QStringLiteral("null[v]");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("graph.txt"));
    // The target comes first: graph.txt becomes a link to elsewhere.txt, which does not exist.
    // Writing through the link would create that file, and the last checks look for it.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("elsewhere.txt")), script));
    const QStringList head{"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=0.2"};
    const QStringList tail{"-map", "[v]", "-f", "null", "-"};

    // The option and its graph are swapped in place. What stands before and after must keep its
    // order, since ffmpeg ties options to an input or output by position.
    const QStringList arguments = filterGraphScriptArguments(head + QStringList{"-filter_complex", graph} + tail, script);
    QCOMPARE(arguments, head + QStringList({"-filter_complex_script", script}) + tail);
    QFile written(script);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), graph.toUtf8());
    // The file replaced the link instead of writing through it.
    QVERIFY(!QFileInfo(script).isSymLink());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("elsewhere.txt"))));
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"), arguments);
    QVERIFY2(run.exitedCleanly, run.standardError.constData());
}

void FfmpegSpellingsTest::leavesListsWithoutAGraph_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("result");
    const QStringList plain{"-i", "/tmp/in.mp4", "-c", "copy", "/tmp/out.mkv"};
    // The folder does not exist, yet the list comes back whole: without a graph, no script has to
    // be written.
    QTest::addRow("no graph") << plain << QStringLiteral("/nonexistent/graph.txt") << plain;
    // The option is the last item, so there is no graph to move. The empty list marks the failure,
    // as it does when the script cannot be written.
    QTest::addRow("no graph after the option")
        << QStringList{"-i", "/tmp/in.mp4", "-filter_complex"} << QStringLiteral("/nonexistent/graph.txt")
        << QStringList();
    QTest::addRow("script folder missing") << QStringList{"-filter_complex", "[0:v]null[v]"}
                                           << QStringLiteral("/nonexistent/graph.txt") << QStringList();
}

void FfmpegSpellingsTest::leavesListsWithoutAGraph()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, script);
    QFETCH(QStringList, result);
    QCOMPARE(filterGraphScriptArguments(arguments, script), result);
}

void FfmpegSpellingsTest::findsTheHybridFlag_data()
{
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<bool>("listed");

    // Holds "movflags" and another flag, so the handmade rows pass the check for usable help text
    // whether or not the flag follows.
    const QByteArray head = "Muxer mp4 [MP4 (MPEG-4 Part 14)]:\n"
                            "  -movflags          <flags>      E.......... MOV muxer flags (default 0)\n"
                            "     rtphint                      E.......... Add RTP hint tracks\n";
    QTest::addRow("flag listed") << head + "     hybrid_fragmented            E.......... Fragmented, and an index\n"
                                 << true;
    // A tab for the indent and no line break at the end: neither may hide the flag.
    QTest::addRow("flag as the last line") << head + "\thybrid_fragmented" << true;
    QTest::addRow("not listed") << head << false;
    QTest::addRow("named in a description")
        << head + "     frag_custom                  E.......... unlike hybrid_fragmented\n" << false;
    // A search for the bare prefix would accept this line; the name has to end where the flag's
    // name ends.
    QTest::addRow("a longer flag name") << head + "     hybrid_fragmented_v2         E..........\n" << false;
    // Runs the installed ffmpeg while the rows are built. The row expects false, so it fails with
    // an ffmpeg whose mp4 muxer lists the flag.
    QTest::addRow("Debian's ffmpeg 5.1")
        << test::runTool(QStringLiteral("ffmpeg"), {"-hide_banner", "-h", "muxer=mp4"}).standardOutput << false;
}

void FfmpegSpellingsTest::findsTheHybridFlag()
{
    QFETCH(QByteArray, help);
    QFETCH(bool, listed);
    // If ffmpeg gave no help text, "not listed" would be true of an empty text as well; this stops
    // such a row from passing.
    QVERIFY(help.contains("movflags"));
    QCOMPARE(mp4MuxerListsHybridFragmented(help), listed);
    // The leading plus adds to the muxer's default flags instead of replacing them.
    QCOMPARE(fragmentedRecordingMovflags(listed),
        listed ? QStringLiteral("+hybrid_fragmented+frag_keyframe") : QStringLiteral("+frag_keyframe+empty_moov"));
}

ORVANTHELIX_TEST_MAIN(FfmpegSpellingsTest)
#include "tst_ffmpeg_spellings.moc"
