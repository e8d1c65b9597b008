#include "support/TestMain.h"

#include "FfmpegRun.h"

#include "video/recording/FfmpegSpellings.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

class FfmpegSpellingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensASingleImageByItsName();
    void opensFilesOnlyWithTheirDemuxer();
    void findsTheHybridFlag_data();
    void findsTheHybridFlag();
};

void FfmpegSpellingsTest::opensASingleImageByItsName()
{
    // "%d" in a file name is no frame pattern for a single image.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("frame%d.png"));
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(image));

    const QStringList input = ffmpegFileInput(image, FfmpegFileFormat::SingleImage);
    QCOMPARE(input, (QStringList{"-protocol_whitelist", "file", "-f", "image2", "-pattern_type", "none", "-i", image}));
    const test::ToolRun run = test::runTool(QStringLiteral("ffmpeg"),
        QStringList { "-hide_banner", "-loglevel", "error" } + input + QStringList { "-f", "null", "-" });
    QVERIFY2(run.exitedCleanly, run.standardError.constData());
}

void FfmpegSpellingsTest::opensFilesOnlyWithTheirDemuxer()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("sound.wav"));
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=0.2", sound})
                .exitedCleanly);

    const QStringList probe{"-v", "error", "-show_format", "-of", "json"};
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

void FfmpegSpellingsTest::findsTheHybridFlag_data()
{
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<bool>("listed");

    const QByteArray head = "Muxer mp4 [MP4 (MPEG-4 Part 14)]:\n"
                            "  -movflags          <flags>      E.......... MOV muxer flags (default 0)\n"
                            "     rtphint                      E.......... Add RTP hint tracks\n";
    QTest::addRow("flag listed") << head + "     hybrid_fragmented            E.......... Fragmented, and an index\n"
                                 << true;
    QTest::addRow("flag as the last line") << head + "\thybrid_fragmented" << true;
    QTest::addRow("not listed") << head << false;
    QTest::addRow("named in a description")
        << head + "     frag_custom                  E.......... unlike hybrid_fragmented\n" << false;
    QTest::addRow("a longer flag name") << head + "     hybrid_fragmented_v2         E..........\n" << false;
    QTest::addRow("Debian's ffmpeg 5.1")
        << test::runTool(QStringLiteral("ffmpeg"), {"-hide_banner", "-h", "muxer=mp4"}).standardOutput << false;
}

void FfmpegSpellingsTest::findsTheHybridFlag()
{
    QFETCH(QByteArray, help);
    QFETCH(bool, listed);
    QVERIFY(help.contains("movflags"));
    QCOMPARE(mp4MuxerListsHybridFragmented(help), listed);
    QCOMPARE(fragmentedRecordingMovflags(listed),
        listed ? QStringLiteral("+hybrid_fragmented+frag_keyframe") : QStringLiteral("+frag_keyframe+empty_moov"));
}

ORVANTHELIX_TEST_MAIN(FfmpegSpellingsTest)
#include "tst_ffmpeg_spellings.moc"
