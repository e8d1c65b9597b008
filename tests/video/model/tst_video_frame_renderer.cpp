/*
 * Renders small synthetic scenes and checks the resulting pixels, sizes and error messages. Most
 * tests build a scene around a flat or patterned source, adjust its presentation and overlays,
 * pass it through one helper to the renderer and probe points well inside areas of known colour.
 * Points near an edge are chosen from the canvas arithmetic: source position plus padding, times
 * the preview scale. Other tests compare whole frames, to see that censored content does not leak,
 * that fades blend evenly and that parallel rendering gives identical results.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "VideoModelFixtures.h"
#include "video/model/VideoFrameBackground.h"
#include "video/model/VideoFrameRenderer.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>
#include <functional>
#include <latch>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The refusal tests compare these texts word for word, so a change of wording in the renderer has
// to be repeated here.
const QString BadWebcamStyle = QStringLiteral("Ungültige Webcam-Position, Form oder Bildausschnitt.");
const QString MissingWebcam = QStringLiteral("Das Webcam-Bild fehlt oder ist ungültig.");
const QString BadPreviewSize = QStringLiteral("Ungültige Bildgröße für die Videovorschau.");
const QString BadFrame = QStringLiteral("Ungültiges Videobild für die Darstellung.");
const QString PreviewTooSmall = QStringLiteral("Die Videovorschau ist zu klein.");

const QRgb Red = qRgb(255, 0, 0);
// At half strength the green channel of 200 becomes exactly 100, which the dimming test relies on.
const QRgb Green = qRgb(0, 200, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Black = qRgb(0, 0, 0);

using SceneChange = std::function<void(VideoFrameScene&)>;

// Unpacks the scene into the renderer's long argument list in one place. The default bound is an
// invalid QSize, which asks for the full size; a size of 0 x 0 is valid to Qt and is refused
// instead.
QImage render(const VideoFrameScene& scene, QSize maxSize = QSize(), QString* error = nullptr)
{
    return renderVideoFrame(scene.source, scene.webcam, scene.webcamActive, scene.overlays, scene.presentation,
        scene.outputTimeMs, scene.cursorTrack, scene.sourceTimeMs, maxSize, error);
}

VideoFrameScene sceneOf(const QImage& source)
{
    VideoFrameScene scene;
    scene.source = source;
    return scene;
}

// Shadow and radius are switched off so that the padding meets the picture in a straight, hard
// edge and a probe two pixels away sees a pure colour.
BackgroundStyle solidBackground(QRgb colour, int padding)
{
    BackgroundStyle background;
    background.enabled = true;
    background.kind = BackgroundSolid;
    background.color = QColor(colour);
    background.padding = padding;
    background.shadow = 0;
    background.radius = 0;
    return background;
}

// Four quadrants: red, green / blue, yellow.
QImage quadrants(QSize size)
{
    // The whole image starts red and the other three quadrants are painted over it. Their sizes
    // are taken as remainders, so an odd width or height leaves no gap.
    QImage image = filledImage(size, Red);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(QRect(w, 0, size.width() - w, h), QColor(Green));
    painter.fillRect(QRect(0, h, w, size.height() - h), QColor(Blue));
    painter.fillRect(QRect(w, h, size.width() - w, size.height() - h), QColor(Yellow));
    return image;
}

// Compares channel by channel and ignores alpha; opacity has its own check in opaque().
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QRgb pixelAt(const QImage& image, QPoint at)
{
    return image.pixelColor(at).rgb();
}

using Probes = QList<std::pair<QPoint, QRgb>>;

// Stops at the first probe that misses and describes it in failure, which must not be null. On
// success failure keeps its old content.
bool probesHold(const QImage& image, const Probes& probes, int tolerance, QString* failure)
{
    for (const auto& [at, expected] : probes) {
        const QRgb actual = pixelAt(image, at);
        if (!near(actual, expected, tolerance)) {
            *failure = QStringLiteral("at (%1, %2): %3, expected %4")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(describePixel(actual), describePixel(expected));
            return false;
        }
    }
    return true;
}

// Holds for an image without pixels as well, so callers check the size or for null separately.
bool opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
        }
    }
    return true;
}

int largestRed(const QImage& image, const QRect& area)
{
    int largest = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            largest = std::max(largest, qRed(image.pixel(x, y)));
    }
    return largest;
}

// Puts one overlay on the canvas so that a scene has such an overlay besides those of the picture.
// It is blue and sits in the picture's top-left corner, so it adds no red and stays clear of the
// areas that the redaction and blur tests measure.
VideoOverlay canvasMarker()
{
    VideoOverlay marker = videoOverlay(filledRectangle(QStringLiteral("marker"), QRectF(5, 5, 10, 10), Blue), 0, 5000);
    marker.annotation.canvasOverlay = true;
    return marker;
}

} // namespace

Q_DECLARE_METATYPE(SceneChange)

class VideoFrameRendererTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first to fill the table, then the slot of the same name
    // once per row.
    void plainFrameIsTheSourceMadeOpaque_data();
    void plainFrameIsTheSourceMadeOpaque();
    void boundedCanvas_data();
    void boundedCanvas();
    void refusals_data();
    void refusals();
    void zoomShowsPartOfTheSource_data();
    void zoomShowsPartOfTheSource();
    void webcamInSourceSpace();
    void roundCanvasWebcamKeepsOverlaysAbove_data();
    void roundCanvasWebcamKeepsOverlaysAbove();
    void filterOverACanvasWebcamActsOnThePicture();
    void onlyCanvasOverlaysReachTheBackground_data();
    void onlyCanvasOverlaysReachTheBackground();
    void opaqueCensoringGoesBeforeScaling();
    void fadedFilterOnTheCanvasAtItsOpacity();
    void flattenOnBlack_data();
    void flattenOnBlack();
    void threadsRenderTheSameFrames();
};

void VideoFrameRendererTest::plainFrameIsTheSourceMadeOpaque_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QSize>("maxSize");

    const QImage translucent = noiseImage(QSize(96, 64), 3);
    QTest::addRow("translucent, full size") << translucent << QSize();
    // A bound is only an upper limit: the frame must not be enlarged to 200 x 200.
    QTest::addRow("translucent, bound larger than the frame") << translucent << QSize(200, 200);
    QTest::addRow("without alpha") << opaqueNoiseImage(QSize(96, 64), 4).convertToFormat(QImage::Format_RGB32)
                                   << QSize(-1, -1);
}

void VideoFrameRendererTest::plainFrameIsTheSourceMadeOpaque()
{
    QFETCH(QImage, source);
    QFETCH(QSize, maxSize);

    // Starts with a leftover text to prove that a successful render clears the error.
    QString error = QStringLiteral("stale");
    const QImage frame = render(sceneOf(source), maxSize, &error);
    QCOMPARE(error, QString());
    QCOMPARE(frame.size(), source.size());
    if (!source.hasAlphaChannel()) {
        // Equal cache keys mean that both images share the same pixel data.
        QCOMPARE(frame.cacheKey(), source.cacheKey()); // passed on without a copy
        return;
    }
    QVERIFY(opaque(frame));
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            // Over black a channel is simply scaled by its alpha: 200 at alpha 128 gives 200 * 128
            // / 255 = 100.4, so 100. The comparison allows 1 for a different rounding.
            const auto onBlack = [pixel](int channel) { return int(std::lround(channel * qAlpha(pixel) / 255.0)); };
            const QRgb expected = qRgb(onBlack(qRed(pixel)), onBlack(qGreen(pixel)), onBlack(qBlue(pixel)));
            QVERIFY2(near(frame.pixel(x, y), expected, 1), qPrintable(describePixel(frame.pixel(x, y))));
        }
    }
}

void VideoFrameRendererTest::boundedCanvas_data()
{
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<int>("padding");

    // A 3840 x 2160 frame with padding 64 makes a canvas of 3968 x 2288.
    const QSize canvas(3968, 2288);
    // The width is the tighter limit: 1200 / 3968 is about 0.302 against 800 / 2288, about 0.350.
    // That makes 1200 x 691, and the padding shrinks to 64 * 0.302 = 19.4, rounded to 19.
    const QSize fitted = canvas.scaled(1200, 800, Qt::KeepAspectRatio);
    QTest::addRow("fitted into 1200 x 800") << QSize(1200, 800) << fitted << int(std::lround(64.0 * 1200 / 3968));
    QTest::addRow("bound larger than the canvas") << QSize(5000, 5000) << canvas << 64;
    QTest::addRow("full size") << QSize() << canvas << 64;
}

void VideoFrameRendererTest::boundedCanvas()
{
    QFETCH(QSize, maxSize);
    QFETCH(QSize, expectedSize);
    QFETCH(int, padding);

    VideoFrameScene scene = sceneOf(filledImage(QSize(3840, 2160), Blue));
    scene.presentation.background = solidBackground(Red, 64);
    QString error;
    const QImage frame = render(scene, maxSize, &error);
    QCOMPARE(error, QString());
    QCOMPARE(frame.size(), expectedSize);
    const int middle = frame.height() / 2;
    QString failure;
    // The probes keep a pixel or two away from the border between padding and picture, where
    // scaling mixes both colours. For the fitted frame they look at x = 17 for red and x = 20 for
    // blue, with the border near 19.4.
    QVERIFY2(probesHold(frame,
                 {{QPoint(padding - 2, middle), Red}, {QPoint(padding + 1, middle), Blue},
                     {QPoint(frame.width() - padding + 1, middle), Red}, {QPoint(frame.width() / 2, padding - 2), Red},
                     {QPoint(frame.width() / 2, padding + 1), Blue}},
                 2, &failure),
        qPrintable(failure));
}

void VideoFrameRendererTest::refusals_data()
{
    QTest::addColumn<SceneChange>("change");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<QString>("message");

    // One more than the widest border that the geometry tests use. The style is checked even if no
    // webcam is drawn.
    const SceneChange badWebcamStyle = [](VideoFrameScene& scene) { scene.presentation.webcam.borderWidth = 65; };
    QTest::addRow("invalid webcam style, no webcam shown") << badWebcamStyle << QSize() << BadWebcamStyle;
    QTest::addRow("invalid webcam style, preview") << badWebcamStyle << QSize(100, 100) << BadWebcamStyle;
    QTest::addRow("invalid webcam style, webcam shown") << SceneChange([](VideoFrameScene& scene) {
        scene.webcamActive = true;
        scene.webcam = filledImage(QSize(64, 48), Red);
        // The crop ends at 0.5 + 0.6 = 1.1, outside the webcam picture.
        scene.presentation.webcam.crop = QRectF(0.5, 0, 0.6, 1);
    }) << QSize() << BadWebcamStyle;
    QTest::addRow("webcam frame missing in source space") << SceneChange([](VideoFrameScene& scene) {
        scene.webcamActive = true;
    }) << QSize() << MissingWebcam;
    // The same refusal has to come from the other placement, and with a preview bound as well.
    QTest::addRow("webcam frame missing on the canvas") << SceneChange([](VideoFrameScene& scene) {
        scene.webcamActive = true;
        scene.presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    }) << QSize(100, 100) << MissingWebcam;
    QTest::addRow("webcam frame too large") << SceneChange([](VideoFrameScene& scene) {
        scene.webcamActive = true;
        // The pixels are left uninitialised, as the size alone must lead to the refusal before
        // anything reads them.
        scene.webcam = QImage(20000, 1, QImage::Format_RGB32);
    }) << QSize() << MissingWebcam;
    // An empty function leaves the scene valid, so only the bound can be at fault.
    QTest::addRow("empty bound") << SceneChange() << QSize(0, 0) << BadPreviewSize;
    QTest::addRow("bound too wide") << SceneChange() << QSize(20000, 10) << BadPreviewSize;
    QTest::addRow("source too wide, full size") << SceneChange([](VideoFrameScene& scene) {
        scene.source = QImage(20000, 10, QImage::Format_RGB32);
    }) << QSize() << BadFrame;
    // The same oversized source is reported with the preview message as soon as a bound is given.
    QTest::addRow("source too wide, preview") << SceneChange([](VideoFrameScene& scene) {
        scene.source = QImage(20000, 10, QImage::Format_RGB32);
    }) << QSize(100, 100) << BadPreviewSize;
    // Fitting 16000 x 1 into a width of 100 leaves a height of 100 / 16000 of a pixel, which
    // rounds down to nothing. The source itself is not what is refused here.
    QTest::addRow("bound too small for the canvas") << SceneChange([](VideoFrameScene& scene) {
        scene.source = QImage(16000, 1, QImage::Format_RGB32);
    }) << QSize(100, 100) << PreviewTooSmall;
    QTest::addRow("cursor scale out of range") << SceneChange([](VideoFrameScene& scene) {
        scene.presentation.cursorScale = 0.4;
    }) << QSize() << QStringLiteral("Ungültiges Videobild oder Cursorgröße.");
}

void VideoFrameRendererTest::refusals()
{
    QFETCH(SceneChange, change);
    QFETCH(QSize, maxSize);
    QFETCH(QString, message);

    // The base scene has nothing wrong with it, so the message can be traced to the row's change
    // or bound.
    VideoFrameScene scene = sceneOf(filledImage(QSize(64, 48), Green));
    // Rows that vary only the bound carry an empty std::function, and calling one would throw.
    if (change)
        change(scene);
    QString error;
    QVERIFY(render(scene, maxSize, &error).isNull());
    QCOMPARE(error, message);
}

void VideoFrameRendererTest::zoomShowsPartOfTheSource_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<Probes>("probes");

    // 400 x 200 quadrants at scale 2; a red square overlay over the middle
    // (190, 90, 20, 20) grows with the zoom.
    QTest::addRow("top-left quarter") << QPointF(0, 0) << QSize()
                                      << Probes {{QPoint(2, 2), Red}, {QPoint(397, 2), Red}, {QPoint(2, 197), Red},
                                             {QPoint(374, 197), Red}, {QPoint(390, 190), Black}};
    // The view covers (100, 50) to (300, 150) of the source. The overlay from (190, 90) to (210,
    // 110) therefore lands on (180, 80) to (220, 120): 182 is just inside it, 176 and 224 just
    // outside.
    QTest::addRow("middle") << QPointF(0.5, 0.5) << QSize()
                            << Probes {{QPoint(2, 2), Red}, {QPoint(397, 2), Green}, {QPoint(2, 197), Blue},
                                   {QPoint(397, 197), Yellow}, {QPoint(200, 100), Black}, {QPoint(182, 82), Black},
                                   {QPoint(176, 82), Red}, {QPoint(224, 118), Yellow}};
    // The positions are half of those above: the overlay covers (90, 40) to (110, 60), and (86,
    // 36) lies just before it.
    QTest::addRow("middle, half-size preview")
        << QPointF(0.5, 0.5) << QSize(200, 100)
        << Probes {{QPoint(1, 1), Red}, {QPoint(198, 98), Yellow}, {QPoint(100, 50), Black}, {QPoint(86, 36), Red}};
}

void VideoFrameRendererTest::zoomShowsPartOfTheSource()
{
    QFETCH(QPointF, centre);
    QFETCH(QSize, maxSize);
    QFETCH(Probes, probes);

    VideoFrameScene scene = sceneOf(quadrants(QSize(400, 200)));
    VideoZoom zoom = zoomSection(QStringLiteral("z"), 0, 1000);
    // Without a ramp the scale is a full 2 throughout the section, which keeps the probe positions
    // simple.
    zoom.transitionMs = 0;
    zoom.scale = 2;
    zoom.center = centre;
    scene.presentation.zooms = {zoom};
    scene.overlays = {videoOverlay(filledRectangle(QStringLiteral("o"), QRectF(190, 90, 20, 20), Qt::black), 0, 1000)};
    // A fade would make the overlay translucent and mix its black with the quadrants.
    scene.overlays[0].fadeInMs = 0;
    scene.outputTimeMs = 500;
    const QImage frame = render(scene, maxSize);
    QString failure;
    QVERIFY2(probesHold(frame, probes, 3, &failure), qPrintable(failure));
}

void VideoFrameRendererTest::webcamInSourceSpace()
{
    // The default bounds put the picture at (292, 146, 100, 50) of a 400 x 200
    // frame; a border of 4 lies around it.
    VideoFrameScene scene = sceneOf(filledImage(QSize(400, 200), Green));
    // The picture has the same 2 : 1 shape as the 100 x 50 bounds, so it fits them without
    // cropping.
    scene.webcam = filledImage(QSize(64, 32), Red);
    scene.webcamActive = true;
    scene.presentation.webcam.borderWidth = 4;
    scene.presentation.webcam.borderColor = QColor(Blue);
    QImage frame = render(scene);
    QString failure;
    // The border spans 288 to 292 and 392 to 396, so 290 and 394 hit it and 286 is already frame.
    // (293, 147) shows that the border does not cover the picture's corner.
    QVERIFY2(probesHold(frame,
                 {{QPoint(342, 171), Red}, {QPoint(293, 147), Red}, {QPoint(290, 171), Blue},
                     {QPoint(394, 171), Blue}, {QPoint(286, 171), Green}},
                 2, &failure),
        qPrintable(failure));

    // Hidden, or not active at this moment, it leaves the frame alone and
    // needs no picture.
    scene.webcam = QImage();
    // webcamActive is still set here, so a null webcam image would be refused if a hidden webcam
    // were not skipped first.
    scene.presentation.webcam.visible = false;
    frame = render(scene);
    QVERIFY2(probesHold(frame, {{QPoint(342, 171), Green}}, 0, &failure), qPrintable(failure));
    scene.presentation.webcam.visible = true;
    scene.webcamActive = false;
    QVERIFY2(probesHold(render(scene), {{QPoint(342, 171), Green}}, 0, &failure), qPrintable(failure));
}

void VideoFrameRendererTest::roundCanvasWebcamKeepsOverlaysAbove_data()
{
    QTest::addColumn<bool>("canvasOverlay");
    QTest::addColumn<QSize>("maxSize");

    QTest::addRow("overlays on the picture") << false << QSize();
    // Exactly half the canvas of 500 x 300, so the probe positions can be halved too.
    QTest::addRow("overlays on the picture, preview") << false << QSize(250, 150);
    QTest::addRow("overlays on the canvas") << true << QSize();
}

// A 400 x 200 frame on a padding of 50 (canvas 500 x 300); the round webcam
// fills the circle in (20, 20, 200, 200) of the canvas, half over the
// padding, and a yellow overlay covers its middle.
void VideoFrameRendererTest::roundCanvasWebcamKeepsOverlaysAbove()
{
    QFETCH(bool, canvasOverlay);
    QFETCH(QSize, maxSize);

    VideoFrameScene scene = sceneOf(filledImage(QSize(400, 200), Green));
    scene.presentation.background = solidBackground(Blue, 50);
    scene.webcam = filledImage(QSize(320, 240), Red);
    scene.webcamActive = true;
    // A reference, so the border set further down reaches the scene and the second render.
    VideoWebcamStyle& webcam = scene.presentation.webcam;
    webcam.boundsSpace = WebcamBoundsCanvas;
    webcam.shape = WebcamCircle;
    // The bounds are fractions of the canvas, not of the frame: 0.04 * 500 = 20 and 0.4 * 500 =
    // 200 across, 20 and 200 out of 300 down.
    webcam.bounds = QRectF(0.04, 20.0 / 300, 0.4, 200.0 / 300);
    // Overlay positions count from the picture, so 60 plus the padding of 50 gives 110 to 130,
    // around the circle's centre at (120, 120).
    scene.overlays = {videoOverlay(filledRectangle(QStringLiteral("o"), QRectF(60, 60, 20, 20), QColor(Yellow)), 0, 1000)};
    scene.overlays[0].annotation.canvasOverlay = canvasOverlay;
    scene.overlays[0].fadeInMs = 0;
    scene.outputTimeMs = 500;

    const QImage frame = render(scene, maxSize);
    QVERIFY(!frame.isNull());
    const double s = maxSize.isValid() ? 0.5 : 1;
    const auto at = [s](int x, int y) { return QPoint(int(x * s), int(y * s)); };
    QString failure;
    // The circle has a radius of 100 around (120, 120). (24, 24) and (214, 214) are inside its
    // square but outside the circle, so what lies beneath must show there: blue padding at the
    // first, green frame at the second.
    QVERIFY2(probesHold(frame,
                 {{at(120, 120), Yellow}, {at(120, 40), Red}, {at(40, 120), Red}, {at(24, 24), Blue},
                     {at(214, 214), Green}, {at(120, 12), Blue}},
                 3, &failure),
        qPrintable(failure));

    // With a border the ring around the picture takes its colour.
    webcam.borderWidth = 6;
    webcam.borderColor = QColor(Black);
    // The ring lies between the radii 100 and 106, and (120, 17) is 103 from the centre. The other
    // two probes show that it covers neither the picture nor the overlay.
    QVERIFY2(probesHold(render(scene, maxSize), {{at(120, 17), Black}, {at(120, 120), Yellow}, {at(120, 40), Red}},
                 3, &failure),
        qPrintable(failure));
}

// A pixelation over the webcam's spot turns the picture's fine checks into
// blocks of their mean colour, as it does to the frame beneath.
void VideoFrameRendererTest::filterOverACanvasWebcamActsOnThePicture()
{
    VideoFrameScene scene = sceneOf(filledImage(QSize(400, 200), Green));
    scene.presentation.background = solidBackground(Blue, 50);
    // The picture is as large as its 200 x 200 place on the canvas, so each check stays one sharp
    // pixel and is not averaged by scaling.
    QImage checks = filledImage(QSize(200, 200), Red);
    for (int y = 0; y < checks.height(); ++y) {
        // The start alternates between 1 and 0 from row to row, which makes a pixel black where x
        // + y is odd.
        for (int x = (y + 1) % 2; x < checks.width(); x += 2)
            checks.setPixel(x, y, Black);
    }
    scene.webcam = checks;
    scene.webcamActive = true;
    scene.presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    scene.presentation.webcam.bounds = QRectF(0.04, 20.0 / 300, 0.4, 200.0 / 300);
    Annotation pixelate = annotation(AnnotationPixelate, QRectF(60, 60, 20, 20), QStringLiteral("pixelate"));
    pixelate.blockSize = 10;
    // The overlay is not marked as a canvas overlay. It still has to act on the webcam, although
    // the webcam is placed in canvas space.
    scene.overlays = {videoOverlay(pixelate, 0, 1000)};
    scene.overlays[0].fadeInMs = 0;
    scene.outputTimeMs = 500;

    const QImage frame = render(scene);
    QString failure;
    // Half the pixels are 255 and half are 0 in red: 127.5, rounded to 128. Any green here would
    // mean that the frame beneath had been pixelated instead of the webcam.
    const QRgb mean = qRgb(128, 0, 0);
    QVERIFY2(probesHold(frame, {{QPoint(111, 111), mean}, {QPoint(118, 119), mean}, {QPoint(125, 128), mean}}, 3,
                 &failure),
        qPrintable(failure));
    // Guards against a picture that is blurred as a whole, which would pass the probes above. The
    // filter begins at 110, so these neighbours keep their different colours.
    QVERIFY(frame.pixel(100, 100) != frame.pixel(101, 100)); // the checks outside it stay
}

void VideoFrameRendererTest::onlyCanvasOverlaysReachTheBackground_data()
{
    QTest::addColumn<bool>("canvasOverlays");
    QTest::addColumn<QSize>("maxSize");
    QTest::addColumn<Probes>("probes");

    // A 200 x 100 green frame on a blue padding of 20: a half-strength
    // spotlight on its middle and a red square over its top-left corner.
    const QRgb dimGreen = qRgb(0, 100, 0);
    // The spotlight darkens its surroundings by half: 255 / 2 is rounded to 128.
    const QRgb dimBlue = qRgb(0, 0, 128);
    // The padding keeps its full blue at (5, 50), and the part of the square that hangs over the
    // corner is cut off at (15, 15). Minus the padding of 20, (120, 70) is (100, 50), inside the
    // spotlight.
    QTest::addRow("on the picture")
        << false << QSize()
        << Probes {{QPoint(5, 50), Blue}, {QPoint(30, 80), dimGreen}, {QPoint(120, 70), Green}, {QPoint(15, 15), Blue},
               {QPoint(25, 25), Red}};
    // The bound is half of the 240 x 140 canvas, and the probes are about half of those above.
    QTest::addRow("on the picture, preview")
        << false << QSize(120, 70)
        << Probes {{QPoint(2, 25), Blue}, {QPoint(15, 40), dimGreen}, {QPoint(60, 35), Green}, {QPoint(7, 7), Blue},
               {QPoint(13, 13), Red}};
    // Now the dimming covers the padding too, and the square is seen outside the picture at (15,
    // 15).
    QTest::addRow("on the canvas")
        << true << QSize()
        << Probes {{QPoint(5, 50), dimBlue}, {QPoint(30, 80), dimGreen}, {QPoint(120, 70), Green},
               {QPoint(15, 15), Red}, {QPoint(25, 25), Red}};
}

// Overlays that belong to the picture look the same whether or not another
// overlay lies on the canvas.
void VideoFrameRendererTest::onlyCanvasOverlaysReachTheBackground()
{
    QFETCH(bool, canvasOverlays);
    QFETCH(QSize, maxSize);
    QFETCH(Probes, probes);

    VideoFrameScene scene = sceneOf(filledImage(QSize(200, 100), Green));
    scene.presentation.background = solidBackground(Blue, 20);
    Annotation spotlight = annotation(AnnotationSpotlight, QRectF(80, 30, 60, 40), QStringLiteral("spotlight"));
    spotlight.opacity = 0.5;
    // The order matters: the square follows the spotlight, so it is painted on top and keeps its
    // full red.
    scene.overlays = {videoOverlay(spotlight, 0, 1000),
        videoOverlay(filledRectangle(QStringLiteral("square"), QRectF(-10, -10, 20, 20)), 0, 1000)};
    for (VideoOverlay& overlay : scene.overlays) {
        overlay.fadeInMs = 0;
        overlay.annotation.canvasOverlay = canvasOverlays;
    }
    if (!canvasOverlays) {
        // Adds a canvas overlay beside the picture's own, so the scene holds both kinds at once.
        // The marker moves away because its usual place starts at (5, 5) of the picture, which is
        // the probe at (25, 25).
        VideoOverlay marker = canvasMarker();
        marker.annotation.bounds = QRectF(150, 80, 4, 4);
        scene.overlays.append(marker);
    }
    scene.outputTimeMs = 500;
    const QImage frame = render(scene, maxSize);
    QString failure;
    QVERIFY2(probesHold(frame, probes, 3, &failure), qPrintable(failure));
}

// A red secret under a black redaction on black: were the frame scaled before
// the redaction covered it, red would bleed into the redaction's edges.
void VideoFrameRendererTest::opaqueCensoringGoesBeforeScaling()
{
    QImage source = filledImage(QSize(400, 200), Black);
    {
        // The inner scope ends the painter before the image is handed on to the scene.
        QPainter painter(&source);
        painter.fillRect(QRect(100, 50, 100, 100), QColor(Red));
    }
    VideoFrameScene scene = sceneOf(source);
    scene.presentation.background = solidBackground(Blue, 64);
    Annotation redaction = annotation(AnnotationRedaction, QRectF(100, 50, 100, 100), QStringLiteral("redaction"));
    // The fill is opaque and matches the area around the secret, so any red in the result can only
    // come from the secret.
    redaction.fill = Qt::black;
    scene.overlays = {videoOverlay(redaction, 0, 1000), canvasMarker()};
    scene.overlays[0].fadeInMs = 0;
    scene.outputTimeMs = 500;

    QString error;
    // The canvas of 528 x 328 shrinks to about a third by an uneven factor. The redaction's edge
    // at 64 + 100 = 164 falls near 53.7, in the middle of an output pixel, which is where a leak
    // would appear.
    const QImage frame = render(scene, QSize(173, 150), &error);
    QCOMPARE(error, QString());
    QCOMPARE(largestRed(frame, frame.rect()), 0);

    // The same redaction at 99 % is drawn only in output pixels, and the
    // secret shows at its edges: the check above can see a leak.
    scene.overlays[0].annotation.opacity = 0.99;
    // One percent of 255 is less than 3, so a red above 20 cannot come from the redaction's
    // inside, only from its edges.
    QVERIFY(largestRed(render(scene, QSize(173, 150)), frame.rect()) > 20);
}

// A blur halfway through its fade, drawn in output pixels, lies halfway
// between the frame without it and the frame with it at full strength.
void VideoFrameRendererTest::fadedFilterOnTheCanvasAtItsOpacity()
{
    VideoFrameScene scene = sceneOf(checkerboard(QSize(400, 200), 4));
    scene.presentation.background = solidBackground(Blue, 32);
    Annotation blur = annotation(AnnotationBlur, QRectF(100, 50, 100, 100), QStringLiteral("blur"));
    blur.blockSize = 6;
    scene.overlays = {videoOverlay(blur, 0, 2000), canvasMarker()};
    // At 500 of 1000 the fade-in stands at one half.
    scene.overlays[0].fadeInMs = 1000;
    scene.overlays[0].fadeOutMs = 0;
    scene.outputTimeMs = 500;
    const QImage half = render(scene);

    // Past the fade-in and before the end at 2000, with no fade-out that could weaken the blur.
    scene.outputTimeMs = 1500;
    scene.overlays[0].annotation.opacity = 0.999; // full strength, yet not applied to the source first
    const QImage full = render(scene);
    // Only the blur goes. The marker stays, so all three frames contain a canvas overlay and
    // differ just in the blur.
    scene.overlays.removeFirst();
    const QImage none = render(scene);
    QVERIFY(!half.isNull() && !full.isNull() && !none.isNull());

    int changed = 0;
    // The blur's bounds moved by the padding of 32, since the frames are read in canvas pixels.
    const QRect area(32 + 100, 32 + 50, 100, 100);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The mean rounded to nearest, for example (100 + 151 + 1) / 2 = 126. The tolerance of
            // 2 covers rounding inside the renderer.
            const int expected = (qRed(none.pixel(x, y)) + qRed(full.pixel(x, y)) + 1) / 2;
            QVERIFY2(std::abs(qRed(half.pixel(x, y)) - expected) <= 2,
                qPrintable(QStringLiteral("at (%1, %2): %3, expected %4").arg(x).arg(y).arg(qRed(half.pixel(x, y))).arg(expected)));
            changed += std::abs(qRed(none.pixel(x, y)) - qRed(full.pixel(x, y))) > 60 ? 1 : 0;
        }
    }
    // Without a strong blur all three frames would look alike and the comparison would prove
    // nothing, so more than 5000 of the 10000 pixels must differ clearly.
    QVERIFY(changed > area.width() * area.height() / 2);
}

void VideoFrameRendererTest::flattenOnBlack_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<bool>("unchanged");

    // Alpha 128 is about one half: 200, 100 and 50 become 100.4, 50.2 and 25.1.
    QTest::addRow("translucent") << filledImage(QSize(4, 3), qRgba(200, 100, 50, 128)) << qRgb(100, 50, 25) << false;
    QTest::addRow("translucent, premultiplied")
        << filledImage(QSize(4, 3), qRgba(200, 100, 50, 128), QImage::Format_ARGB32_Premultiplied) << qRgb(100, 50, 25)
        << false;
    // Full opacity in every pixel does not count as having no alpha channel, so this row expects
    // ARGB32 and makes no demand on the cache key.
    QTest::addRow("opaque") << filledImage(QSize(4, 3), qRgb(200, 100, 50)) << qRgb(200, 100, 50) << false;
    QTest::addRow("without alpha") << filledImage(QSize(4, 3), qRgb(200, 100, 50), QImage::Format_RGB32)
                                   << qRgb(200, 100, 50) << true;
    QTest::addRow("null") << QImage() << QRgb(0) << true;
}

void VideoFrameRendererTest::flattenOnBlack()
{
    QFETCH(QImage, image);
    QFETCH(QRgb, expected);
    QFETCH(bool, unchanged);

    // Qualified because the slot of the same name hides the function.
    const QImage flat = orvanthelix::flattenOnBlack(image);
    if (unchanged) {
        QCOMPARE(flat.cacheKey(), image.cacheKey());
        // A null image has no pixels for the checks that follow.
        if (image.isNull())
            return;
    }
    QCOMPARE(flat.size(), image.size());
    QVERIFY(opaque(flat));
    QVERIFY2(near(flat.pixel(3, 2), expected, 1), qPrintable(describePixel(flat.pixel(3, 2))));
    if (!unchanged)
        QCOMPARE(flat.format(), QImage::Format_ARGB32);
}

void VideoFrameRendererTest::threadsRenderTheSameFrames()
{
    struct Case {
        VideoFrameScene scene;
        QSize maxSize;
        QImage alone;
    };
    // The cases share no scene, and they cover a full-size frame, a bounded one and a variant of
    // the fixture.
    QList<Case> cases {{busyFrameScene(QSize(640, 360)), QSize(), {}},
        {busyFrameScene(QSize(640, 360)), QSize(400, 300), {}},
        {busyFrameScene(QSize(640, 360), true), QSize(), {}}};
    for (Case& item : cases) {
        QString error;
        // The reference is rendered before any other thread runs.
        item.alone = render(item.scene, item.maxSize, &error);
        QVERIFY2(!item.alone.isNull(), qPrintable(error));
    }

    constexpr int Threads = 8;
    QThreadPool pool;
    // Must not be lower than the latch count: a task blocks its thread until all eight have
    // arrived, so with fewer threads the test would hang.
    pool.setMaxThreadCount(Threads);
    // Releases the tasks together, so that their renders overlap instead of running one after
    // another.
    std::latch start(Threads);
    // Sized in advance so that no task changes the outer list. Each one appends only to its own
    // entry, which needs no lock.
    QList<QList<QImage>> results(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        // The loop variable is captured by value because it moves on before the task runs. The
        // rest is captured by reference and has to outlive the tasks.
        pool.start([&, thread] {
            start.arrive_and_wait();
            // as_const keeps the loop from detaching the list, which would be a write while other
            // threads read it.
            for (const Case& item : std::as_const(cases))
                results[thread].append(render(item.scene, item.maxSize));
        });
    }
    // Nothing may read the results before this returns. The checks also belong here because a
    // failing QVERIFY merely returns from the function it is in, which inside a task would be the
    // lambda.
    pool.waitForDone();
    for (const QList<QImage>& images : std::as_const(results)) {
        QCOMPARE(images.size(), cases.size());
        // Compares the image contents without tolerance, as equal input has to give equal pixels
        // on any thread.
        for (qsizetype i = 0; i < cases.size(); ++i)
            QVERIFY(images[i] == cases[i].alone);
    }
}

ORVANTHELIX_TEST_MAIN(VideoFrameRendererTest)
#include "tst_video_frame_renderer.moc"
