/*
 * Pins which edits send an export down the Composed route and which leave it on FilterGraph. The
 * rows start from an empty RouteCase or a plain overlay and mostly add one thing, so a failing row
 * names the input that was misjudged. The test unpacks the case into the five arguments of
 * chooseExportRoute and compares the result with the route the bool column stands for.
 */
#include "support/TestMain.h"

#include "video/export/VideoExportRoute.h"

#include <QTest>

#include <limits>

using namespace orvanthelix;

namespace {

// Bundles the arguments of the choice into one table column. The member order matters, because a
// row below fills the struct by position.
struct RouteCase {
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    VideoCursorTrack cursor;
    VideoMediaInfo media;
    QList<MediaTrack> tracks;
};

VideoOverlay overlayOf(int kind)
{
    VideoOverlay overlay;
    overlay.annotation.kind = kind;
    overlay.annotation.bounds = QRectF(10, 10, 100, 50);
    overlay.outMs = 1000;
    return overlay;
}

// The overlay under test comes second, behind a plain text, so a choice that looked only at the
// first overlay would fail.
RouteCase withOverlay(const VideoOverlay& overlay)
{
    RouteCase route;
    route.overlays = {overlayOf(AnnotationText), overlay};
    return route;
}

VideoMediaInfo withWebcam()
{
    VideoMediaInfo media;
    media.webcamStreamIndex = 1;
    media.webcamVideoOrdinal = 1;
    media.webcamSize = QSize(320, 240);
    return media;
}

} // namespace

Q_DECLARE_METATYPE(RouteCase)

class VideoExportRouteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chooseExportRoute_data();
    void chooseExportRoute();
};

void VideoExportRouteTest::chooseExportRoute_data()
{
    QTest::addColumn<RouteCase>("route");
    QTest::addColumn<bool>("composed");

    // addRow takes a printf format, so the name goes through "%s". The row stores a copy of the
    // route, which lets the code below change a case and add it again.
    const auto add = [](const char* name, const RouteCase& route, bool composed) {
        QTest::addRow("%s", name) << route << composed;
    };
    add("nothing but the cut", RouteCase(), false);
    add("plain arrow, text and pixelation",
        RouteCase{{overlayOf(AnnotationArrow), overlayOf(AnnotationText), overlayOf(AnnotationPixelate)}, {}, {}, {},
            {}},
        false);
    add("a straight marker", withOverlay(overlayOf(AnnotationHighlight)), false);

    RouteCase tracks;
    tracks.tracks = {MediaTrack{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true, {}}};
    add("media tracks", tracks, true);
    VideoOverlay canvas = overlayOf(AnnotationArrow);
    canvas.annotation.canvasOverlay = true;
    add("a canvas overlay", withOverlay(canvas), true);
    VideoOverlay rotated = overlayOf(AnnotationText);
    rotated.annotation.rotationDegrees = 0.5;
    add("rotation 0.5", withOverlay(rotated), true);
    // NaN is neither above nor below a threshold, so a plain "larger than" test would take it for
    // unrotated; it has to be composed.
    rotated.annotation.rotationDegrees = std::numeric_limits<double>::quiet_NaN();
    add("rotation NaN", withOverlay(rotated), true);
    add("blur", withOverlay(overlayOf(AnnotationBlur)), true);
    add("blur-smooth", withOverlay(overlayOf(AnnotationBlurSmooth)), true);
    add("spotlight", withOverlay(overlayOf(AnnotationSpotlight)), true);
    // The same kind without points stayed on the filter graph above; the points alone make the
    // difference.
    VideoOverlay freehand = overlayOf(AnnotationHighlight);
    freehand.annotation.points = {QPointF(1, 1), QPointF(20, 30)};
    add("a freehand marker", withOverlay(freehand), true);

    RouteCase background;
    background.presentation.background.enabled = true;
    add("a background", background, true);
    RouteCase zoom;
    zoom.presentation.zooms.append(VideoZoom());
    add("a zoom", zoom, true);
    RouteCase sample;
    sample.cursor.samples.append(VideoCursorSample());
    add("one cursor sample", sample, true);
    RouteCase event;
    event.cursor.inputEvents.append(VideoInputEvent());
    add("one input event", event, true);

    RouteCase webcam;
    webcam.media = withWebcam();
    add("a visible webcam", webcam, true);
    // Only the visibility changes: a webcam stream in the file does not force composing while it
    // is hidden.
    webcam.presentation.webcam.visible = false;
    add("a hidden webcam", webcam, false);
    RouteCase unusableWebcam;
    unusableWebcam.media.webcamStreamIndex = 1; // no size: no picture to show
    add("a webcam stream without a picture", unusableWebcam, false);
}

void VideoExportRouteTest::chooseExportRoute()
{
    QFETCH(RouteCase, route);
    QFETCH(bool, composed);
    const VideoExportRoute expected = composed ? VideoExportRoute::Composed : VideoExportRoute::FilterGraph;
    // Inside the class the bare name finds the test slot, so the free function needs its namespace
    // in front.
    QCOMPARE(orvanthelix::chooseExportRoute(route.overlays, route.presentation, route.cursor, route.media,
                 route.tracks),
        expected);
}

ORVANTHELIX_TEST_MAIN(VideoExportRouteTest)
#include "tst_video_export_route.moc"
