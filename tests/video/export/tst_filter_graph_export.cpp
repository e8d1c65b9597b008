/*
 * Checks how an export request becomes an ffmpeg call and how ffmpeg's progress output becomes
 * percentages. planFilterGraph() turns segments and overlays into a filter graph, writes drawn
 * overlays as PNG files into a work folder and names the label of the finished picture;
 * filterGraphArguments() puts such a plan into a command line. The tests compare the texts and
 * start no ffmpeg, so a change in the planner's wording has to be repeated here even if the
 * picture stays the same. ExportProgressReader is tested separately, with output cut into chunks.
 */
#include "support/TestMain.h"

#include "video/export/ExportProgressReader.h"
#include "video/export/FilterGraphExport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

namespace {

// The chain for the whole 3000 ms source. trim leaves out a frame lying exactly at its end, so the
// end is set 1 ms past the duration. pad rounds both sides up to even numbers, which yuv420p needs
// because its colour planes have half the width and height.
const QString kPicture0 = QStringLiteral("[0:v:0]trim=start=0.000000000:end=3.001000000,setpts=PTS-STARTPTS,"
                                         "pad=ceil(iw/2)*2:ceil(ih/2)*2[v0]");

// hasAudio is true here, so the rows without sound show that the request's own audio flag decides.
VideoMediaInfo sourceInfo()
{
    VideoMediaInfo media;
    media.durationMs = 3000;
    media.fps = 30;
    media.size = QSize(640, 360);
    media.hasAudio = true;
    return media;
}

// The output size equals the source size, so no scale step appears unless a test changes one of
// them.
FilterGraphRequest requestOf(const QList<VideoSegment>& segments, bool audio = false,
    const QList<VideoOverlay>& overlays = {})
{
    return FilterGraphRequest{segments, sourceInfo(), overlays, audio, QSize(640, 360)};
}

// The fades keep their defaults, which show up as 0.25 s in
// overlaysWithoutPixelsKeepTheNumbering(). With opacity 0 the overlay paints nothing.
VideoOverlay textOverlay(qint64 inMs, qint64 outMs, double opacity = 1)
{
    VideoOverlay overlay;
    overlay.annotation.id = QStringLiteral("text-%1").arg(inMs);
    overlay.annotation.kind = AnnotationText;
    overlay.annotation.bounds = QRectF(40, 30, 200, 60);
    overlay.annotation.text = QStringLiteral("Hallo");
    overlay.annotation.opacity = opacity;
    overlay.inMs = inMs;
    overlay.outMs = outMs;
    return overlay;
}

// Block size 10 and opacity 0.5 return in the graph as pixelize=w=10:h=10 and aa=0.5; the fades
// are off, so the chain has no fade step.
VideoOverlay pixelation(const QRectF& bounds)
{
    VideoOverlay overlay;
    overlay.annotation.id = QStringLiteral("pixels");
    overlay.annotation.kind = AnnotationPixelate;
    overlay.annotation.bounds = bounds;
    overlay.annotation.blockSize = 10;
    overlay.annotation.opacity = 0.5;
    overlay.inMs = 500;
    overlay.outMs = 1500;
    overlay.fadeInMs = 0;
    overlay.fadeOutMs = 0;
    return overlay;
}

// Takes a rectangle so that one loop serves rows and columns. QRect's bottom() and right() lie
// inside the rectangle, hence <=.
bool hasPaintedPixel(const QImage& image, const QRect& line)
{
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class FilterGraphExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void cutAndJoin_data();
    void cutAndJoin();
    void fadesShareTheOverlayLength();
    void layersAreCroppedToTheirPixels();
    void overlaysWithoutPixelsKeepTheNumbering();
    void pixelationOutsideTheFrameAddsNothing();
    void smallerResolutionScales();
    void argumentList();
    void unDrawableOverlayFails();

    void progressLines_data();
    void progressLines();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test calls this before each test function and each table row. The PNG names repeat from test
// to test, so a shared folder could make a leftover file look like a result.
void FilterGraphExportTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void FilterGraphExportTest::cutAndJoin_data()
{
    QTest::addColumn<QList<VideoSegment>>("segments");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QString>("graph");

    QTest::addRow("the whole source keeps its last frame")
        << QList<VideoSegment>{{0, 3000}} << false
        << kPicture0 + QStringLiteral(";[v0]concat=n=1:v=1:a=0[composition0]");
    // Cuts inside the source move half a millisecond earlier (2000 ms becomes 1.9995), while 0
    // stays 0. A frame at 66.667 ms is thus still caught by a cut rounded to 67 ms. The sound is
    // padded with silence and trimmed to the segment's length: the second piece spans 1.0015 s and
    // is brought to 1 s, so sound and picture stay together after the join.
    QTest::addRow("two segments with sound")
        << QList<VideoSegment>{{0, 1000}, {2000, 3000}} << true
        << QStringLiteral("[0:v:0]trim=start=0.000000000:end=0.999500000,setpts=PTS-STARTPTS,"
                          "pad=ceil(iw/2)*2:ceil(ih/2)*2[v0];"
                          "[0:a:0]atrim=start=0.000000000:end=0.999500000,asetpts=PTS-STARTPTS,"
                          "apad=whole_dur=1.000000000,atrim=duration=1.000000000[a0];"
                          "[0:v:0]trim=start=1.999500000:end=3.001000000,setpts=PTS-STARTPTS,"
                          "pad=ceil(iw/2)*2:ceil(ih/2)*2[v1];"
                          "[0:a:0]atrim=start=1.999500000:end=3.001000000,asetpts=PTS-STARTPTS,"
                          "apad=whole_dur=1.000000000,atrim=duration=1.000000000[a1];"
                          "[v0][a0][v1][a1]concat=n=2:v=1:a=1[composition0][aout]");
    // The segments touch at 1000 ms. The first ends and the second starts at 0.9995, and trim
    // includes its start but not its end, so no frame is lost or doubled there.
    QTest::addRow("two segments without sound")
        << QList<VideoSegment>{{250, 1000}, {1000, 1500}} << false
        << QStringLiteral("[0:v:0]trim=start=0.249500000:end=0.999500000,setpts=PTS-STARTPTS,"
                          "pad=ceil(iw/2)*2:ceil(ih/2)*2[v0];"
                          "[0:v:0]trim=start=0.999500000:end=1.499500000,setpts=PTS-STARTPTS,"
                          "pad=ceil(iw/2)*2:ceil(ih/2)*2[v1];"
                          "[v0][v1]concat=n=2:v=1:a=0[composition0]");
}

void FilterGraphExportTest::cutAndJoin()
{
    QFETCH(QList<VideoSegment>, segments);
    QFETCH(bool, audio);
    QFETCH(QString, graph);

    FilterGraphPlan plan;
    QVERIFY(planFilterGraph(requestOf(segments, audio), m_folder->path(), &plan));
    QCOMPARE(plan.graph, graph);
    QCOMPARE(plan.outputLabel, QStringLiteral("composition0"));
    // Without overlays there are no PNG files, and the joined picture is already the output.
    QVERIFY(plan.layerPaths.isEmpty());
}

// The fades ask for 6 s of an overlay lasting 4 s. Each gets 2 s, so the fade-out starts where the
// fade-in ends instead of overlapping it.
void FilterGraphExportTest::fadesShareTheOverlayLength()
{
    VideoOverlay overlay = textOverlay(0, 4000);
    overlay.fadeInMs = 3000;
    overlay.fadeOutMs = 3000;
    // The overlay lasts longer than the 3000 ms of sourceInfo(), so this test needs a longer
    // source and builds its request directly.
    VideoMediaInfo media = sourceInfo();
    media.durationMs = 5000;
    FilterGraphPlan plan;
    QVERIFY(planFilterGraph({{{0, 5000}}, media, {overlay}, false, QSize(640, 360)}, m_folder->path(), &plan));
    QVERIFY2(plan.graph.contains(QStringLiteral("[1:v:0]format=rgba,fade=t=in:st=0.000000000:d=2.000000000:alpha=1,"
                                                "fade=t=out:st=2.000000000:d=2.000000000:alpha=1[layer0]")),
        qPrintable(plan.graph));
}

void FilterGraphExportTest::layersAreCroppedToTheirPixels()
{
    VideoOverlay overlay = textOverlay(100, 2500);
    overlay.fadeInMs = 0;
    overlay.fadeOutMs = 0;
    FilterGraphPlan plan;
    QVERIFY(planFilterGraph(requestOf({{0, 3000}}, false, {overlay}), m_folder->path(), &plan));
    QCOMPARE(plan.layerPaths, QStringList{m_folder->filePath(QStringLiteral("overlay-0.png"))});

    // The PNG is the drawn overlay, cut to its painted pixels and laid back
    // where they were drawn.
    const QImage drawn = renderVideoOverlay(QSize(640, 360), overlay);
    const QImage layer(plan.layerPaths.first());
    QVERIFY(!drawn.isNull() && !layer.isNull());
    const QRect edges(QPoint(0, 0), layer.size());
    // A painted pixel on each of the four borders shows that the crop is tight: one empty row or
    // column too many would fail here.
    QVERIFY(hasPaintedPixel(layer, QRect(edges.topLeft(), QSize(edges.width(), 1))));
    // bottomLeft() is already the last row, so a rectangle one pixel high from there stays inside
    // the image.
    QVERIFY(hasPaintedPixel(layer, QRect(edges.bottomLeft(), QSize(edges.width(), 1))));
    QVERIFY(hasPaintedPixel(layer, QRect(edges.topLeft(), QSize(1, edges.height()))));
    QVERIFY(hasPaintedPixel(layer, QRect(edges.topRight(), QSize(1, edges.height()))));
    // The position is captured for the comparison below, and the $ demands that this overlay is
    // the graph's last step. The overlay is shown from 100 ms on and is gone at exactly 2500 ms,
    // so two overlays that touch don't share a frame. The quotes keep ffmpeg from reading the
    // commas as the start of a new filter.
    QRegularExpression step(QStringLiteral("\\[composition0\\]\\[layer0\\]overlay=x=(\\d+):y=(\\d+):format=auto:"
                                           "shortest=1:enable='gte\\(t,0.100000000\\)\\*lt\\(t,2.500000000\\)'"
                                           "\\[composition1\\]$"));
    const QRegularExpressionMatch match = step.match(plan.graph);
    QVERIFY2(match.hasMatch(), qPrintable(plan.graph));
    const QPoint at(match.captured(1).toInt(), match.captured(2).toInt());
    // Both images are brought to one format first, because a loaded PNG need not have the format
    // of the drawn image and QImage takes the format into account when comparing.
    QCOMPARE(layer.convertToFormat(QImage::Format_ARGB32),
        drawn.copy(QRect(at, layer.size())).convertToFormat(QImage::Format_ARGB32));
    // With both fades at 0, the layer's chain has no fade filter.
    QVERIFY(plan.graph.contains(QStringLiteral(";[1:v:0]format=rgba[layer0];")));
    QCOMPARE(plan.outputLabel, QStringLiteral("composition1"));
}

void FilterGraphExportTest::overlaysWithoutPixelsKeepTheNumbering()
{
    // Three kinds in one list: an overlay without a visible pixel, one that needs no PNG and one
    // that does. Their places 0, 1 and 2 give the layer numbers.
    const QList<VideoOverlay> overlays{textOverlay(0, 1000, 0), pixelation(QRectF(99.5, 50.25, 60, 40)),
        textOverlay(1000, 2000)};
    FilterGraphPlan plan;
    QVERIFY(planFilterGraph(requestOf({{0, 3000}}, false, overlays), m_folder->path(), &plan));
    // The invisible text adds no input; the pixelation lies on whole pixels
    // around its bounds; the last text is input 1 but layer 2.
    QCOMPARE(plan.layerPaths, QStringList{m_folder->filePath(QStringLiteral("overlay-2.png"))});
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("overlay-0.png"))));
    const QStringList chains = plan.graph.split(QLatin1Char(';'));
    // One chain for the picture, one for concat, three for the pixelation and two for the last
    // text.
    QCOMPARE(chains.size(), 7);
    // A filter label can be used as input once, so the picture is split: one copy stays as
    // background, the other is cut down to the patch.
    QCOMPARE(chains.at(2), QStringLiteral("[composition0]split=2[background1][patch1]"));
    // 99.5..159.5 widens to 99..160, 61 pixels, and 50.25..90.25 to 50..91, 41 pixels.
    QCOMPARE(chains.at(3), QStringLiteral("[patch1]format=rgba,crop=w=61:h=41:x=99:y=50:exact=1,pixelize=w=10:h=10:"
                                          "mode=avg,format=rgba,colorchannelmixer=aa=0.500000000[layer1]"));
    // The result is numbered by the overlay's place plus one. The invisible text made no
    // composition1, so this step reads composition0 and writes composition2.
    QCOMPARE(chains.at(4), QStringLiteral("[background1][layer1]overlay=x=99:y=50:format=auto:shortest=1:"
                                          "enable='gte(t,0.500000000)*lt(t,1.500000000)'[composition2]"));
    // Input 0 is the source, so the first PNG is input 1. The default fade-out starts at 2000 -
    // 250 = 1750 ms.
    QCOMPARE(chains.at(5), QStringLiteral("[1:v:0]format=rgba,fade=t=in:st=1.000000000:d=0.250000000:alpha=1,"
                                          "fade=t=out:st=1.750000000:d=0.250000000:alpha=1[layer2]"));
    QVERIFY(chains.at(6).startsWith(QStringLiteral("[composition2][layer2]overlay=")));
    QVERIFY(chains.at(6).endsWith(QStringLiteral("[composition3]")));
    QCOMPARE(plan.outputLabel, QStringLiteral("composition3"));
}

// The left edge at 700 lies beyond the 640 pixels of the frame, so the graph is the one of a
// request without overlays.
void FilterGraphExportTest::pixelationOutsideTheFrameAddsNothing()
{
    FilterGraphPlan plan;
    QVERIFY(planFilterGraph(requestOf({{0, 3000}}, false, {pixelation(QRectF(700, 10, 50, 50))}), m_folder->path(),
        &plan));
    QCOMPARE(plan.graph, kPicture0 + QStringLiteral(";[v0]concat=n=1:v=1:a=0[composition0]"));
    QCOMPARE(plan.outputLabel, QStringLiteral("composition0"));
}

void FilterGraphExportTest::smallerResolutionScales()
{
    FilterGraphRequest request = requestOf({{0, 3000}});
    request.outputSize = QSize(320, 180);
    FilterGraphPlan plan;
    QVERIFY(planFilterGraph(request, m_folder->path(), &plan));
    QVERIFY(plan.graph.endsWith(QStringLiteral(";[composition0]scale=320:180:flags=lanczos[exportSized]")));
    QCOMPARE(plan.outputLabel, QStringLiteral("exportSized"));

    // An odd source is padded to even, which is no scaling.
    request.media.size = QSize(641, 359);
    // 641 × 359 is padded to 642 × 360. The comparison has to use the padded size, or this export
    // would get a needless scale step.
    request.outputSize = QSize(642, 360);
    QVERIFY(planFilterGraph(request, m_folder->path(), &plan));
    QCOMPARE(plan.outputLabel, QStringLiteral("composition0"));
}

void FilterGraphExportTest::argumentList()
{
    const FilterGraphRequest request = requestOf({{0, 1000}}, true);
    // A plan made by hand keeps this test apart from the planner. The %d in the path would be read
    // as an image sequence pattern by ffmpeg; "-pattern_type none" makes it a plain name.
    const FilterGraphPlan plan{QStringLiteral("GRAPH"), {QStringLiteral("/w/a%dz/overlay-1.png")},
        QStringLiteral("composition2")};
    VideoExportOptions options;
    // Quality 1 leads to "-crf 27" below.
    options.quality = 1;
    // The order matters, since ffmpeg applies options to the input or output named after them;
    // that is why "-protocol_whitelist" stands before both inputs. "-loop 1" repeats the still
    // picture without end, so the encode stops only because the graph's overlays use shortest=1.
    // "[aout]" is mapped because the request has sound.
    const QStringList expected{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-protocol_whitelist", "file",
        "-format_whitelist", "mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus",
        "-i", "/v/source.mp4", "-loop", "1", "-framerate", "30.000000000", "-protocol_whitelist", "file", "-f",
        "image2", "-pattern_type", "none", "-i", "/w/a%dz/overlay-1.png", "-filter_complex_threads", "2",
        "-filter_complex", "GRAPH", "-map", "[composition2]", "-map", "[aout]", "-c:a", "aac", "-b:a", "192k",
        "-c:v", "libx264", "-threads", "2", "-preset", "veryfast", "-crf", "27", "-pix_fmt", "yuv420p",
        "-map_metadata", "-1", "-movflags", "+faststart", "-progress", "pipe:1", "-f", "mp4", "/w/encoded.mp4"};
    QCOMPARE(filterGraphArguments(request, plan, options, QStringLiteral("/v/source.mp4"),
                 QStringLiteral("/w/encoded.mp4")),
        expected);
}

void FilterGraphExportTest::unDrawableOverlayFails()
{
    VideoOverlay broken = textOverlay(0, 1000);
    // A kind the renderer refuses to draw.
    broken.annotation.kind = 99;
    QString error;
    // Failure is expected, so no plan is passed in. The planner has to hand on the renderer's own
    // message, which is fetched below for comparison.
    QVERIFY(!planFilterGraph(requestOf({{0, 3000}}, false, {broken}), m_folder->path(), nullptr, &error));
    QString rendererError;
    QVERIFY(renderVideoOverlay(QSize(640, 360), broken, &rendererError).isNull());
    QCOMPARE(error, rendererError);
    QVERIFY(!error.isEmpty());

    // A folder that takes no file: the PNG cannot be written.
    QVERIFY(!planFilterGraph(requestOf({{0, 3000}}, false, {textOverlay(0, 1000)}),
        m_folder->filePath(QStringLiteral("missing")), nullptr, &error));
    // error still held the renderer's text, so this also shows that a new failure replaces the old
    // message.
    QCOMPARE(error, QStringLiteral("Das Videoobjekt konnte nicht vorbereitet werden."));
}

void FilterGraphExportTest::progressLines_data()
{
    QTest::addColumn<qint64>("expectedMs");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QList<int>>("percentages");

    // The cuts go through a key and through a number. 500000 µs of 2000 ms is 25 percent; the
    // second value counts as 1000000 only once its line is complete, not as 1.
    QTest::addRow("lines split across chunks")
        << qint64(2000)
        << QByteArrayList{"frame=3\nout_ti", "me_us=500000\nprogress=continue\nout_time_us=1", "000000\n"}
        << QList<int>{25, 50};
    // out_time looks much like out_time_us but holds a clock text, so the key has to match in
    // full.
    QTest::addRow("unknown time and other keys ignored")
        << qint64(2000) << QByteArrayList{"out_time_us=N/A\nout_time=00:00:01.0\nout_time_us=1000000\n"}
        << QList<int>{50};
    // 990000 µs would be 99 percent and is held at 98. The repeated 98 is reported again; the
    // reader doesn't drop equal values.
    QTest::addRow("clamped to 0..98")
        << qint64(1000) << QByteArrayList{"out_time_us=-40000\nout_time_us=990000\nout_time_us=1500000\n"}
        << QList<int>{0, 98, 98};
    // A length of 0 can't be divided by, so a fixed 5 is reported.
    QTest::addRow("no length to compare with") << qint64(0) << QByteArrayList{"out_time_us=50\n"} << QList<int>{5};
    QTest::addRow("an unfinished line waits") << qint64(1000) << QByteArrayList{"out_time_us=500000"} << QList<int>{};
    // The zeros push the line past kMaxLineBytes. What was collected is thrown away up to the next
    // line break, and the line after it is read normally: 200000 µs of 1000 ms is 20 percent.
    QTest::addRow("an endless line is dropped")
        << qint64(1000)
        << QByteArrayList{"out_time_us=100000", QByteArray(ProgressLineBuffer::kMaxLineBytes, '0'),
               "\nout_time_us=200000\n"}
        << QList<int>{20};
}

void FilterGraphExportTest::progressLines()
{
    QFETCH(qint64, expectedMs);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QList<int>, percentages);

    // One reader serves the whole row, as it has to keep an unfinished line from one chunk to the
    // next.
    ExportProgressReader reader(expectedMs);
    QList<int> read;
    for (const QByteArray& chunk : chunks)
        read += reader.read(chunk);
    QCOMPARE(read, percentages);
}

// The class is declared in a .cpp, so moc's output has to be included here; Qt Test finds the
// slots through it.
ORVANTHELIX_TEST_MAIN(FilterGraphExportTest)
#include "tst_filter_graph_export.moc"
