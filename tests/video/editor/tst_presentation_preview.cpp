// The pure side of the presentation preview: the geometry between source
// frame and canvas, the annotation comparison, the overlays a preview draws
// and the task body with its by-products.

#include "support/TestMain.h"

#include "video/editor/PresentationPreview.h"

#include <QTest>

using namespace orvanthelix;

namespace {

// A zoom of scale 2 centred on the top-left quarter's centre, over the whole video.
VideoPresentation quarterZoom()
{
    VideoPresentation presentation;
    VideoZoom zoom;
    zoom.id = QStringLiteral("zoom");
    zoom.inMs = 0;
    zoom.outMs = 10000;
    // Without a transition the zoom is at full scale throughout, so the geometry taken at 5000 ms
    // is not halfway through a movement.
    zoom.transitionMs = 0;
    zoom.scale = 2;
    // The centre is a fraction of the frame. In 1920 x 1080 it is the point 480, 270, and at scale
    // 2 the visible part is 960 x 540 with its corner at 0, 0.
    zoom.center = QPointF(0.25, 0.25);
    presentation.zooms = {zoom};
    return presentation;
}

// Shadow and rounding are switched off so that the padding alone decides the canvas size and where
// the picture lies.
VideoPresentation padded(int padding)
{
    VideoPresentation presentation;
    presentation.background.enabled = true;
    presentation.background.padding = padding;
    presentation.background.shadow = 0;
    presentation.background.radius = 0;
    return presentation;
}

Annotation rectangle(const QString& id, QRectF bounds, QColor colour = Qt::red)
{
    Annotation annotation;
    annotation.id = id;
    annotation.kind = AnnotationRectangle;
    annotation.bounds = bounds;
    annotation.fill = colour;
    annotation.stroke = colour;
    return annotation;
}

} // namespace

class PresentationPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void geometryPlacesSourcePointsOnTheCanvas_data();
    void geometryPlacesSourcePointsOnTheCanvas();
    void zoomPagePresentationDropsCanvasDecorations();
    void annotationListsCompareWhatIsDrawn();
    void overlaysForAnnotationsKeepStoredTimes();
    void renderedPreviewStaysWithinItsBounds();
    void aReusableZoomFrameIsNotRenderedAgain();
};

// The source rectangle is the part of the frame that stays visible, in source pixels. The point
// pair checks the transform separately from the two sizes.
void PresentationPreviewTest::geometryPlacesSourcePointsOnTheCanvas_data()
{
    QTest::addColumn<VideoPresentation>("presentation");
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QRectF>("sourceRect");
    QTest::addColumn<QPointF>("sourcePoint");
    QTest::addColumn<QPointF>("canvasPoint");
    const QSize source(1920, 1080);
    QTest::newRow("plain: the identity") << VideoPresentation() << source << QRectF(0, 0, 1920, 1080)
                                         << QPointF(100, 50) << QPointF(100, 50);
    // The visible 960 x 540 fill a canvas of 1920 x 1080, so coordinates double: 480, 270 becomes
    // 960, 540.
    QTest::newRow("a quarter zoomed: its centre is the picture's centre")
        << quarterZoom() << source << QRectF(0, 0, 960, 540) << QPointF(480, 270) << QPointF(960, 540);
    QTest::newRow("a quarter zoomed: its corner is the picture's corner")
        << quarterZoom() << source << QRectF(0, 0, 960, 540) << QPointF(960, 540) << QPointF(1920, 1080);
    // The padding lies on both sides: 1920 + 2 * 64 = 2048 and 1080 + 2 * 64 = 1208. The picture
    // keeps its size and moves by 64 each way.
    QTest::newRow("padding moves the picture in")
        << padded(64) << QSize(2048, 1208) << QRectF(0, 0, 1920, 1080) << QPointF(0, 0) << QPointF(64, 64);
}

void PresentationPreviewTest::geometryPlacesSourcePointsOnTheCanvas()
{
    QFETCH(VideoPresentation, presentation);
    QFETCH(QSize, canvasSize);
    QFETCH(QRectF, sourceRect);
    QFETCH(QPointF, sourcePoint);
    QFETCH(QPointF, canvasPoint);
    // The geometry needs just the frame's size and no pixels. 5000 ms lies within the zoom's 0 to
    // 10000.
    const VideoPreviewResult geometry =
        previewGeometry(QSize(1920, 1080), presentation, 5000, VideoCursorTrack(), 5000);
    QCOMPARE(geometry.canvasSize, canvasSize);
    QCOMPARE(geometry.sourceRect, sourceRect);
    QCOMPARE(geometry.sourceToCanvas.map(sourcePoint), canvasPoint);
    // The same result type also carries rendered pictures; the geometry alone must leave them
    // null.
    QVERIFY(geometry.image.isNull() && geometry.thumbnail.isNull() && geometry.zoomFrame.isNull());
}

void PresentationPreviewTest::zoomPagePresentationDropsCanvasDecorations()
{
    VideoPresentation presentation = quarterZoom();
    // Gives the presentation a background that differs from the default, so that the comparison
    // below shows it was really removed.
    presentation.background = padded(40).background;
    // A camera placed relative to the canvas loses its reference when the background goes, so the
    // zoom page hides it. Placed relative to the source it keeps a valid position and stays
    // visible, as the last check shows.
    presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    presentation.cursorScale = 2;
    const VideoPresentation zoomPage = zoomPreviewPresentation(presentation);
    QCOMPARE(zoomPage.background, BackgroundStyle());
    // The zooms go too, which leaves the whole frame in view on the zoom page.
    QVERIFY(zoomPage.zooms.isEmpty());
    QVERIFY(!zoomPage.webcam.visible);
    // The cursor's size does not depend on the canvas, so it is kept.
    QCOMPARE(zoomPage.cursorScale, 2.0);

    presentation.webcam.boundsSpace = WebcamBoundsSource;
    QVERIFY(zoomPreviewPresentation(presentation).webcam.visible);
}

// Decides whether two lists would draw the same picture, which is narrower than being equal in
// each field.
void PresentationPreviewTest::annotationListsCompareWhatIsDrawn()
{
    const Annotation base = rectangle(QStringLiteral("a"), QRectF(10, 10, 40, 30));
    QVERIFY(annotationsEqual({base}, {base}));
    QVERIFY(!annotationsEqual({base}, {}));

    Annotation moved = base;
    moved.bounds.translate(1, 0);
    QVERIFY(!annotationsEqual({base}, {moved}));

    // Pictures count by cache key: the same pixels in another image differ.
    Annotation picture = base;
    picture.image = QImage(4, 4, QImage::Format_ARGB32);
    picture.image.fill(Qt::blue);
    Annotation copy = picture;
    // Copying the annotation shares the image data and with it the cache key. QImage::copy() below
    // makes new data with a new key, so identical pixels count as different and no pixels need
    // comparing.
    QVERIFY(annotationsEqual({picture}, {copy}));
    copy.image = picture.image.copy();
    QVERIFY(!annotationsEqual({picture}, {copy}));

    // The dimension's own fields and the typed input draw nothing here.
    Annotation typed = base;
    typed.input = QStringLiteral("12");
    typed.labelFraction = 0.2;
    QVERIFY(annotationsEqual({base}, {typed}));
}

void PresentationPreviewTest::overlaysForAnnotationsKeepStoredTimes()
{
    VideoOverlay stored;
    stored.annotation = rectangle(QStringLiteral("known"), QRectF(0, 0, 10, 10));
    // A translucent redaction would let what it covers show through. Opacity 0.4 and alpha 100
    // give normalizeOverlayAnnotation something to change, so the shown annotation differs from
    // the stored one.
    stored.annotation.kind = AnnotationRedaction;
    stored.annotation.opacity = 0.4;
    stored.annotation.fill.setAlpha(100);
    stored.inMs = 1000;
    stored.outMs = 4000;
    stored.fadeInMs = 300;
    stored.fadeOutMs = 200;

    // The canvas holds the redaction forced opaque, and a new rectangle.
    const Annotation shown = normalizeOverlayAnnotation(stored.annotation);
    const Annotation fresh = rectangle(QStringLiteral("new"), QRectF(5, 5, 10, 10));
    // The last two arguments are the time range for annotations that have no stored overlay yet.
    const QList<VideoOverlay> overlays = overlaysForAnnotations({shown, fresh}, {stored}, 2500, 2501);
    QCOMPARE(overlays.size(), 2);
    // The overlay comes back with its times, its fades and its own opacity. The forced opaque look
    // is for display and must not be written into the stored annotation.
    QCOMPARE(overlays[0], stored);
    QCOMPARE(overlays[1].annotation, fresh);
    // An annotation with an unknown id gets the range passed in, here a single millisecond, and no
    // fades.
    QCOMPARE(overlays[1].inMs, 2500);
    QCOMPARE(overlays[1].outMs, 2501);
    QCOMPARE(overlays[1].fadeInMs, 0);
    QCOMPARE(overlays[1].fadeOutMs, 0);
}

void PresentationPreviewTest::renderedPreviewStaysWithinItsBounds()
{
    PresentationPreviewInputs inputs;
    inputs.frame = QImage(1920, 1080, QImage::Format_RGB32);
    inputs.frame.fill(Qt::darkGreen);
    inputs.presentation = padded(64);
    inputs.wantThumbnail = true;
    inputs.wantZoomFrame = true;
    // Taken from the padded presentation, so the zoom frame has a background to lose.
    inputs.zoomPresentation = zoomPreviewPresentation(inputs.presentation);
    const VideoPreviewResult result = renderPresentationPreview(inputs);
    QCOMPARE(result.canvasSize, QSize(2048, 1208));
    QVERIFY(result.image.width() <= 1200 && result.image.height() <= 800);
    // Fitting 2048 x 1208 into 1200 x 800 is limited by the width: at 1200 the height is about
    // 708. The checks on the exact width show that the bounds are used fully and not merely
    // respected.
    QCOMPARE(result.image.width(), 1200);
    QVERIFY(result.thumbnail.width() <= 960 && result.thumbnail.height() <= 640);
    // The width limits here too: 960 across gives a height of about 566, below the 640 allowed.
    QCOMPARE(result.thumbnail.width(), 960);
    QVERIFY(result.zoomFrame.width() <= 320 && result.zoomFrame.height() <= 210);
    // Without the background the zoom frame keeps the video's own shape.
    QCOMPARE(result.zoomFrame.size(), QSize(320, 180));

    inputs.wantThumbnail = false;
    inputs.wantZoomFrame = false;
    const VideoPreviewResult bare = renderPresentationPreview(inputs);
    // The by-products are made on request, so both stay null here although the zoom presentation
    // is still set.
    QVERIFY(bare.thumbnail.isNull() && bare.zoomFrame.isNull());

    // A frame the renderer cannot compose gives nothing to show.
    inputs.frame = QImage();
    // The null frame is answered with a null image, which a caller can test for.
    QVERIFY(renderPresentationPreview(inputs).image.isNull());
}

void PresentationPreviewTest::aReusableZoomFrameIsNotRenderedAgain()
{
    PresentationPreviewInputs inputs;
    inputs.frame = QImage(640, 360, QImage::Format_RGB32);
    inputs.frame.fill(Qt::gray);
    inputs.wantZoomFrame = true;
    // At 8 x 8 this differs from a frame rendered out of the 640 x 360 source, so the two cannot
    // be mistaken for each other.
    inputs.reusableZoomFrame = QImage(8, 8, QImage::Format_RGB32);
    const VideoPreviewResult result = renderPresentationPreview(inputs);
    // Equal cache keys mean that the given image itself was passed on, not a new one with the same
    // pixels.
    QCOMPARE(result.zoomFrame.cacheKey(), inputs.reusableZoomFrame.cacheKey());
}

ORVANTHELIX_TEST_MAIN(PresentationPreviewTest)
#include "tst_presentation_preview.moc"
