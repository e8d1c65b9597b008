/*
 * Checks the zoom and webcam placement arithmetic as plain numbers, without rendering a picture.
 * The zoom table starts from one fixture presentation, lets a row alter it and the cursor track,
 * and compares the source rectangle returned for an output time and a source time. The webcam
 * table feeds in a style, an area and a transform and compares two rectangles. The last test joins
 * both subjects, since a webcam tied to the source moves with the zoom while one tied to the
 * canvas stays put.
 */
#include "support/TestMain.h"

#include "VideoModelFixtures.h"
#include "video/model/VideoFrameGeometry.h"

#include <cmath>
#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QSize FullHd(1920, 1080);

using PresentationChange = std::function<void(VideoPresentation&, VideoCursorTrack&)>;

// The section [1000, 3000) at scale 2 around the middle, with a ramp of 500.
VideoPresentation zoomedPresentation()
{
    VideoZoom zoom = zoomSection(QStringLiteral("z"), 1000, 3000);
    zoom.transitionMs = 500;
    zoom.scale = 2;
    zoom.center = QPointF(0.5, 0.5);
    VideoPresentation presentation;
    presentation.zooms = {zoom};
    return presentation;
}

// Holds one sample at 100 ms, so a lookup at 150 finds it and one at 50 comes too early. The
// track's size matches the frame under test unless a row changes it.
VideoCursorTrack trackWithSample(QPointF position, bool visible = true)
{
    VideoCursorTrack track;
    track.sourceSize = FullHd;
    VideoCursorSample sample;
    sample.timeMs = 100;
    sample.position = position;
    sample.visible = visible;
    track.samples = {sample};
    return track;
}

// A tolerance of 0 demands exact equality, and a NaN fails because its comparison is false.
bool nearlyEqual(const QRectF& a, const QRectF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

QString describe(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

Q_DECLARE_METATYPE(PresentationChange)
Q_DECLARE_METATYPE(orvanthelix::VideoWebcamStyle)

class VideoFrameGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void zoomRect_data();
    void zoomRect();
    void zoomRectRefusesInvalidSizes();
    void webcamRects_data();
    void webcamRects();
    void webcamCanvasRect();
};

void VideoFrameGeometryTest::zoomRect_data()
{
    QTest::addColumn<PresentationChange>("change");
    QTest::addColumn<qint64>("outputMs");
    // The output time picks the zoom section, while the source time looks up the cursor.
    QTest::addColumn<qint64>("sourceMs");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<double>("tolerance");

    const PresentationChange none = [](VideoPresentation&, VideoCursorTrack&) {};
    const QRectF whole(0, 0, 1920, 1080);
    // At scale 2 the view is 1920 / 2 by 1080 / 2, and centring leaves 480 and 270 before it.
    const QRectF half(480, 270, 960, 540);
    QTest::addRow("before the section") << none << qint64(999) << qint64(0) << whole << 0.0;
    QTest::addRow("its first millisecond") << none << qint64(1000) << qint64(0) << whole << 0.0;
    // With (1250 - 1000) / 500 = 0.5 of the ramp done the scale is 1.5, so the view is 1920 / 1.5
    // = 1280 wide and starts at (1920 - 1280) / 2 = 320.
    QTest::addRow("halfway up the ramp") << none << qint64(1250) << qint64(0) << QRectF(320, 180, 1280, 720) << 1e-9;
    QTest::addRow("top of the ramp") << none << qint64(1500) << qint64(0) << half << 1e-9;
    QTest::addRow("start of the way down") << none << qint64(2500) << qint64(0) << half << 1e-9;
    // One millisecond before the end, a linear ramp would have a scale of 1.002 and a width almost
    // 4 pixels short of 1920. The tolerance of 0.05 therefore only admits a ramp that flattens out
    // towards its ends.
    QTest::addRow("its last millisecond") << none << qint64(2999) << qint64(0) << whole << 0.05;
    QTest::addRow("its end") << none << qint64(3000) << qint64(0) << whole << 0.0;

    // Up and down ramps of 5000 cannot fit into a section of 2000, so each gets 1000: 1500 is then
    // halfway up and 2000 the top.
    const PresentationChange longRamp = [](VideoPresentation& p, VideoCursorTrack&) { p.zooms[0].transitionMs = 5000; };
    QTest::addRow("ramp cut to half the section, midway")
        << longRamp << qint64(1500) << qint64(0) << QRectF(320, 180, 1280, 720) << 1e-9;
    QTest::addRow("ramp cut to half the section, top") << longRamp << qint64(2000) << qint64(0) << half << 1e-9;
    QTest::addRow("no ramp") << PresentationChange([](VideoPresentation& p, VideoCursorTrack&) {
        p.zooms[0].transitionMs = 0;
    }) << qint64(1000) << qint64(0) << half << 1e-9;

    // Centred on the corner, the view would start at (-480, -270); it is pushed back inside the
    // frame and keeps its size.
    QTest::addRow("focus in the top-left corner") << PresentationChange([](VideoPresentation& p, VideoCursorTrack&) {
        p.zooms[0].center = QPointF(0, 0);
    }) << qint64(2000) << qint64(0) << QRectF(0, 0, 960, 540) << 1e-9;
    QTest::addRow("focus in the bottom-right corner") << PresentationChange([](VideoPresentation& p, VideoCursorTrack&) {
        p.zooms[0].center = QPointF(1, 1);
    }) << qint64(2000) << qint64(0) << QRectF(960, 540, 960, 540) << 1e-9;
    // Both sections cover 2000, so the prepended one wins by position alone: scale 4 gives 1920 /
    // 4 = 480 wide, starting at (1920 - 480) / 2 = 720.
    QTest::addRow("the first covering section in stored order")
        << PresentationChange([](VideoPresentation& p, VideoCursorTrack&) {
               VideoZoom wider = zoomSection(QStringLiteral("w"), 0, 5000);
               wider.scale = 4;
               wider.transitionMs = 0;
               p.zooms.prepend(wider);
           })
        << qint64(2000) << qint64(0) << QRectF(720, 405, 480, 270) << 1e-9;

    // The inner function captures by value because the test table calls it long after these
    // arguments are gone.
    const auto following = [](QPointF position, bool visible) {
        return PresentationChange([position, visible](VideoPresentation& p, VideoCursorTrack& track) {
            p.zooms[0].followCursor = true;
            track = trackWithSample(position, visible);
        });
    };
    // The sample from 100 ms still counts at 150, and the view is centred on it: 1200 - 480 = 720
    // and 600 - 270 = 330.
    QTest::addRow("following the cursor")
        << following(QPointF(1200, 600), true) << qint64(2000) << qint64(150) << QRectF(720, 330, 960, 540) << 1e-9;
    QTest::addRow("following a cursor off the frame")
        << following(QPointF(-500, 5000), true) << qint64(2000) << qint64(150) << QRectF(0, 540, 960, 540) << 1e-9;
    // From here on the cursor cannot be used, and the zoom falls back to its fixed centre instead
    // of being dropped.
    QTest::addRow("following, no cursor data applies")
        << following(QPointF(1200, 600), true) << qint64(2000) << qint64(-1) << half << 1e-9;
    QTest::addRow("following, before the first sample")
        << following(QPointF(1200, 600), true) << qint64(2000) << qint64(50) << half << 1e-9;
    QTest::addRow("following a hidden cursor")
        << following(QPointF(1200, 600), false) << qint64(2000) << qint64(150) << half << 1e-9;
    QTest::addRow("following a track of another size")
        << PresentationChange([](VideoPresentation& p, VideoCursorTrack& track) {
               p.zooms[0].followCursor = true;
               track = trackWithSample(QPointF(1200, 600));
               track.sourceSize = QSize(1280, 720);
           })
        << qint64(2000) << qint64(150) << half << 1e-9;
}

void VideoFrameGeometryTest::zoomRect()
{
    QFETCH(PresentationChange, change);
    QFETCH(qint64, outputMs);
    QFETCH(qint64, sourceMs);
    QFETCH(QRectF, expected);
    QFETCH(double, tolerance);

    VideoPresentation presentation = zoomedPresentation();
    VideoCursorTrack track;
    change(presentation, track);
    const QRectF zoom = zoomSourceRectAt(FullHd, presentation, outputMs, track, sourceMs);
    QVERIFY2(nearlyEqual(zoom, expected, tolerance), qPrintable(describe(zoom)));
    // Selects the row for the last millisecond, whose tolerance would also accept an unzoomed
    // frame.
    if (tolerance > 0 && expected.width() == 1920)
        QVERIFY2(zoom.width() < 1920, "the last millisecond still zooms a little");
}

void VideoFrameGeometryTest::zoomRectRefusesInvalidSizes()
{
    const VideoPresentation presentation = zoomedPresentation();
    // Covers an unset size, an empty one, a side that is too long, and 10000 x 7000, where the
    // sides are shorter but the pixel count reaches 70 million. A zoom is active at 2000, yet the
    // answer is null rather than a default rectangle.
    for (const QSize size : {QSize(), QSize(0, 100), QSize(16385, 10), QSize(10000, 7000)})
        QVERIFY(zoomSourceRectAt(size, presentation, 2000, VideoCursorTrack(), 0).isNull());
}

void VideoFrameGeometryTest::webcamRects_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<VideoWebcamStyle>("style");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("picture");
    QTest::addColumn<QRectF>("outer");

    const VideoWebcamStyle plain;
    QTest::addRow("rectangle") << QSize(1000, 500) << plain << QTransform() << QRectF(730, 365, 250, 125)
                               << QRectF(730, 365, 250, 125);
    // The side is the shorter one of the 250 x 125 bounds, and the rest is split evenly: 730 +
    // (250 - 125) / 2 = 792.5.
    VideoWebcamStyle square = plain;
    square.shape = WebcamSquare;
    QTest::addRow("square centred in the bounds")
        << QSize(1000, 500) << square << QTransform() << QRectF(792.5, 365, 125, 125) << QRectF(792.5, 365, 125, 125);
    VideoWebcamStyle bordered = square;
    bordered.shape = WebcamCircle;
    bordered.borderWidth = 10;
    QTest::addRow("border outside the picture") << QSize(1000, 500) << bordered << QTransform()
                                                << QRectF(792.5, 365, 125, 125) << QRectF(782.5, 355, 145, 145);
    // The transform applies to the border too: 10 becomes 20 at the sides and 5 above and below.
    QTest::addRow("mapped") << QSize(1000, 500) << bordered << QTransform::fromScale(2, 0.5)
                            << QRectF(1585, 182.5, 250, 62.5) << QRectF(1565, 177.5, 290, 72.5);
    VideoWebcamStyle fullscreen = plain;
    fullscreen.fullscreen = true;
    fullscreen.borderWidth = 8;
    QTest::addRow("fullscreen, border inside")
        << QSize(400, 100) << fullscreen << QTransform() << QRectF(8, 8, 384, 84) << QRectF(0, 0, 400, 100);
    // Two borders of 64 exceed the height of 100, so the border shrinks to (100 - 1) / 2 = 49.5 on
    // all sides and the picture stays one pixel high.
    fullscreen.borderWidth = 64;
    QTest::addRow("fullscreen, border left a pixel of picture")
        << QSize(400, 100) << fullscreen << QTransform() << QRectF(49.5, 49.5, 301, 1) << QRectF(0, 0, 400, 100);
    // The bounds reach 0.9 + 0.2 = 1.1, past the edge of the area.
    VideoWebcamStyle invalid = plain;
    invalid.bounds = QRectF(0.9, 0.9, 0.2, 0.2);
    QTest::addRow("invalid style") << QSize(1000, 500) << invalid << QTransform() << QRectF() << QRectF();
    QTest::addRow("empty area") << QSize(0, 500) << plain << QTransform() << QRectF() << QRectF();
}

void VideoFrameGeometryTest::webcamRects()
{
    QFETCH(QSize, area);
    QFETCH(VideoWebcamStyle, style);
    QFETCH(QTransform, transform);
    QFETCH(QRectF, picture);
    QFETCH(QRectF, outer);

    const WebcamFrameRects rects = webcamFrameRects(area, style, transform);
    QVERIFY2(nearlyEqual(rects.picture, picture, 1e-9), qPrintable(describe(rects.picture)));
    QVERIFY2(nearlyEqual(rects.outer, outer, 1e-9), qPrintable(describe(rects.outer)));
    QCOMPARE(rects.picture.isNull(), picture.isNull());
    // webcamRect takes no transform, so it is comparable only under the identity. In fullscreen it
    // includes the border, otherwise it is the picture alone.
    if (transform.isIdentity())
        QCOMPARE(webcamRect(area, style), style.fullscreen ? outer : picture);
}

void VideoFrameGeometryTest::webcamCanvasRect()
{
    VideoPresentation presentation = zoomedPresentation();
    presentation.background.enabled = true;
    presentation.background.padding = 64;

    // On the canvas the picture stays where its bounds put it, whatever the zoom.
    presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    // The qualified name is needed because the test slot of the same name hides the function. The
    // canvas is the frame plus 64 on both sides: 1920 + 128 by 1080 + 128.
    QCOMPARE(orvanthelix::webcamCanvasRect(FullHd, presentation, 2000, VideoCursorTrack(), 0),
        webcamRect(QSize(2048, 1208), presentation.webcam));

    // In source space it grows and moves with the zoom, offset by the padding.
    presentation.webcam.boundsSpace = WebcamBoundsSource;
    // The default bounds start at 0.73 of the frame, 1401.6 and 788.4. Subtracting the view's
    // origin and doubling gives a rectangle that runs past the canvas edge, so the result is not
    // clipped.
    const QRectF zoomed = orvanthelix::webcamCanvasRect(FullHd, presentation, 2000, VideoCursorTrack(), 0);
    QVERIFY2(nearlyEqual(zoomed, QRectF(64 + (1401.6 - 480) * 2, 64 + (788.4 - 270) * 2, 960, 540), 1e-9),
        qPrintable(describe(zoomed)));
    // At 500 the section has not begun, leaving only the padding as offset.
    const QRectF still = orvanthelix::webcamCanvasRect(FullHd, presentation, 500, VideoCursorTrack(), 0);
    QVERIFY2(nearlyEqual(still, QRectF(64 + 1401.6, 64 + 788.4, 480, 270), 1e-9), qPrintable(describe(still)));

    QVERIFY(orvanthelix::webcamCanvasRect(QSize(), presentation, 2000, VideoCursorTrack(), 0).isNull());
    presentation.background.padding = 5000; // a canvas over the pixel budget
    QVERIFY(orvanthelix::webcamCanvasRect(FullHd, presentation, 2000, VideoCursorTrack(), 0).isNull());
}

ORVANTHELIX_TEST_MAIN(VideoFrameGeometryTest)
#include "tst_video_frame_geometry.moc"
