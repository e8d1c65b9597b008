/*
 * Pins the numbers a video export is planned with: rate factor, output size, estimated file size
 * and GIF frame size. Qt Test calls a _data function first and then runs the test of the same name
 * once per row, fetching the columns by name and type. The options come from optionsOf, so a row
 * names only what it varies. Input that cannot be exported has to give an invalid size or an
 * estimate of 0 to 0.
 */
#include "support/TestMain.h"

#include "video/export/VideoExportOptions.h"

#include <QTest>

#include <limits>

// Lets the options be a column of a data table. The macro has to stand at global scope, hence the
// full name.
Q_DECLARE_METATYPE(orvanthelix::VideoExportOptions)

using namespace orvanthelix;

namespace {

// A default QSize() is -1 x -1 and stands for no target resolution, so the video keeps its own
// size apart from rounding.
VideoExportOptions optionsOf(QSize resolution, int quality = 3, bool audio = true)
{
    VideoExportOptions options;
    options.resolution = resolution;
    options.quality = quality;
    options.audio = audio;
    return options;
}

} // namespace

class VideoExportOptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapsQualityToRateFactor_data();
    void mapsQualityToRateFactor();
    void sizesTheExport_data();
    void sizesTheExport();
    void estimatesTheFileSize_data();
    void estimatesTheFileSize();
    void sizesTheGif_data();
    void sizesTheGif();
};

void VideoExportOptionsTest::mapsQualityToRateFactor_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("crf");
    QTest::addColumn<bool>("valid");
    QTest::addRow("Niedrig") << 0 << 32 << true;
    QTest::addRow("Mittel") << 1 << 27 << true;
    QTest::addRow("Gut") << 2 << 23 << true;
    QTest::addRow("Hoch") << 3 << 18 << true;
    QTest::addRow("Sehr hoch") << 4 << 15 << true;
    // The rate factor is clamped to the nearest step, -1 to 32 and 5 to 15, yet the options still
    // count as invalid.
    QTest::addRow("below the range") << -1 << 32 << false;
    QTest::addRow("above the range") << 5 << 15 << false;
}

void VideoExportOptionsTest::mapsQualityToRateFactor()
{
    QFETCH(int, quality);
    QFETCH(int, crf);
    QFETCH(bool, valid);
    const VideoExportOptions options = optionsOf(QSize(), quality);
    QCOMPARE(options.crf(), crf);
    QCOMPARE(options.isValid(), valid);
    // 640 x 360 could be exported as it is, so only the quality can make this size invalid.
    QCOMPARE(exportOutputSize(QSize(640, 360), options).isValid(), valid);
}

void VideoExportOptionsTest::sizesTheExport_data()
{
    QTest::addColumn<QSize>("composed");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("output");
    QTest::addRow("odd sides round up") << QSize(1919, 1079) << QSize() << QSize(1920, 1080);
    QTest::addRow("720p of 1080p") << QSize(1920, 1080) << QSize(1280, 720) << QSize(1280, 720);
    // 720/1920 is the tighter scale and gives 405 x 720; a scaled side goes down to an even
    // number, hence 404.
    QTest::addRow("720p of a portrait video") << QSize(1080, 1920) << QSize(1280, 720) << QSize(404, 720);
    // 853/1920 limits the height to 479.8, which ends at 478, and the odd 853 at 852.
    QTest::addRow("480p of 1080p") << QSize(1920, 1080) << QSize(853, 480) << QSize(852, 478);
    QTest::addRow("never enlarged") << QSize(639, 360) << QSize(3840, 2160) << QSize(640, 360);
    // The scale 2/16384 leaves less than one row of pixels, so the height is raised to 2.
    QTest::addRow("at least two pixels") << QSize(16384, 2) << QSize(2, 2) << QSize(2, 2);
    QTest::addRow("target too small") << QSize(640, 360) << QSize(1, 720) << QSize();
    QTest::addRow("target too large") << QSize(640, 360) << QSize(16385, 720) << QSize();
    // Unlike QSize(), which leaves the video at its own size, 0 x 0 gives no output size at all.
    QTest::addRow("an empty target is no target") << QSize(640, 360) << QSize(0, 0) << QSize();
    QTest::addRow("empty composed size") << QSize(0, 360) << QSize() << QSize();
    QTest::addRow("composed side too large") << QSize(16385, 100) << QSize() << QSize();
}

void VideoExportOptionsTest::sizesTheExport()
{
    QFETCH(QSize, composed);
    QFETCH(QSize, target);
    QFETCH(QSize, output);
    QCOMPARE(exportOutputSize(composed, optionsOf(target)), output);
}

void VideoExportOptionsTest::estimatesTheFileSize_data()
{
    QTest::addColumn<QSize>("composed");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("sourceHasAudio");
    QTest::addColumn<VideoExportOptions>("options");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");

    const QSize fullHd(1920, 1080);
    // The range matches 0.03675 to 0.21 bit per pixel plus 2 percent. High end: 1920 x 1080 x 30 x
    // 60 x 0.21 / 8 = 97,977,600 bytes of picture and 1,440,000 of sound, times 1.02 =
    // 101,405,952.
    QTest::addRow("Hoch, 1080p30, a minute with sound")
        << fullHd << qint64(60000) << 30.0 << true << optionsOf(QSize()) << qint64(18957802) << qint64(101405952);
    // Without the sound's 192 kbit/s: 1,468,800 bytes less at each end.
    QTest::addRow("sound switched off") << fullHd << qint64(60000) << 30.0 << true
                                        << optionsOf(QSize(), 3, false) << qint64(17489002) << qint64(99937152);
    // Sound counts only when the source has it and the options keep it, so this row expects the
    // same range as the one before.
    QTest::addRow("a silent source") << fullHd << qint64(60000) << 30.0 << false << optionsOf(QSize())
                                     << qint64(17489002) << qint64(99937152);
    QTest::addRow("0 ms") << fullHd << qint64(0) << 30.0 << true << optionsOf(QSize()) << qint64(0) << qint64(0);
    QTest::addRow("over 24 hours") << fullHd << qint64(86400001) << 30.0 << true << optionsOf(QSize()) << qint64(0)
                                   << qint64(0);
    QTest::addRow("0.5 fps") << fullHd << qint64(60000) << 0.5 << true << optionsOf(QSize()) << qint64(0)
                             << qint64(0);
    QTest::addRow("241 fps") << fullHd << qint64(60000) << 241.0 << true << optionsOf(QSize()) << qint64(0)
                             << qint64(0);
    // NaN compares false with both limits, so a check that only asks for too low or too high would
    // let it through.
    QTest::addRow("NaN fps") << fullHd << qint64(60000) << std::numeric_limits<double>::quiet_NaN() << true
                             << optionsOf(QSize()) << qint64(0) << qint64(0);
    QTest::addRow("invalid quality") << fullHd << qint64(60000) << 30.0 << true << optionsOf(QSize(), 5)
                                     << qint64(0) << qint64(0);
}

void VideoExportOptionsTest::estimatesTheFileSize()
{
    QFETCH(QSize, composed);
    QFETCH(qint64, durationMs);
    QFETCH(double, fps);
    QFETCH(bool, sourceHasAudio);
    QFETCH(VideoExportOptions, options);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    const auto estimate = estimateExportSize(composed, durationMs, fps, sourceHasAudio, options);
    QCOMPARE(estimate.first, low);
    QCOMPARE(estimate.second, high);
}

void VideoExportOptionsTest::sizesTheGif_data()
{
    QTest::addColumn<QSize>("composed");
    QTest::addColumn<int>("longEdge");
    QTest::addColumn<QSize>("gif");
    QTest::addRow("landscape") << QSize(1920, 1080) << 640 << QSize(640, 360);
    QTest::addRow("portrait") << QSize(1080, 1920) << 640 << QSize(360, 640);
    // 111 x 100/333 is 33.3, and 33 stays odd: a GIF frame needs no even sides, unlike the export
    // sizes above.
    QTest::addRow("rounded, not padded") << QSize(333, 111) << 100 << QSize(100, 33);
    QTest::addRow("never enlarged") << QSize(300, 200) << 640 << QSize(300, 200);
    QTest::addRow("at least one pixel") << QSize(16384, 2) << 1 << QSize(1, 1);
    QTest::addRow("long edge 0") << QSize(300, 200) << 0 << QSize();
    QTest::addRow("empty video") << QSize(0, 200) << 640 << QSize();
}

void VideoExportOptionsTest::sizesTheGif()
{
    QFETCH(QSize, composed);
    QFETCH(int, longEdge);
    QFETCH(QSize, gif);
    QCOMPARE(gifFrameSize(composed, longEdge), gif);
}

ORVANTHELIX_TEST_MAIN(VideoExportOptionsTest)
#include "tst_video_export_options.moc"
