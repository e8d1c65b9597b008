/*
 * Computes which part of a recorded frame is visible at a moment and where the webcam picture
 * lands. zoomSourceRectAt picks the zoom section by edited time, while zoomCenterAt looks up the
 * cursor by source time, so the two times must describe the same frame. webcamCanvasRect combines
 * the zoom rectangle, the webcam's place and sourceToOutputTransform into canvas pixels. Nothing
 * is stored between calls, and unusable input mostly yields a null rectangle.
 */
#include "video/model/VideoFrameGeometry.h"

#include "document/BackgroundGeometry.h"
#include "document/ImageBudget.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

QRectF zoomSourceRectAt(QSize sourceSize, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs)
{
    if (!isValidVideoSize(sourceSize))
        return {};
    const double width = sourceSize.width();
    const double height = sourceSize.height();
    const QRectF whole(0, 0, width, height);
    // The end is exclusive: where one section ends at 1000 and the next starts there, time 1000
    // belongs to the second.
    const auto section = std::find_if(presentation.zooms.cbegin(), presentation.zooms.cend(),
        [outputTimeMs](const VideoZoom& zoom) { return zoom.inMs <= outputTimeMs && outputTimeMs < zoom.outMs; });
    if (section == presentation.zooms.cend())
        return whole;

    // At most half the section, so that easing in and out never overlap: a 1000 ms section with an
    // 800 ms transition ramps for 500 ms. Without a ramp the full magnification applies at once.
    const double ramp = std::min(double(section->outMs - section->inMs) / 2, double(section->transitionMs));
    double progress = 1;
    if (ramp > 0) {
        // The distance to the nearer end drives both ramps. With a ramp of 500, 125 ms after the
        // start gives 0.25, which the smoothstep below turns into 0.15625; a section scale of 2 is
        // then at 1.15625.
        progress = std::min(double(outputTimeMs - section->inMs), double(section->outMs - outputTimeMs)) / ramp;
        progress = std::clamp(progress, 0.0, 1.0);
    }
    const double scale = 1 + (section->scale - 1) * progress * progress * (3 - 2 * progress);
    if (!std::isfinite(scale) || scale < kMinZoomScale || scale > kMaxZoomScale)
        return whole;

    const QPointF focus = zoomCenterAt(sourceSize, *section, cursorTrack, sourceTimeMs);
    // Clamping in zoomCenterAt does not turn a NaN into a number, so it is caught here.
    if (!std::isfinite(focus.x()) || !std::isfinite(focus.y()))
        return whole;
    const double visibleWidth = width / scale;
    const double visibleHeight = height / scale;
    // Near an edge the focus is no longer centred: width 1920, scale 2 and focus 0.1 give 192 -
    // 480 = -288, which becomes 0. The upper limit is 960, so the right edge stays inside too.
    const double x = std::clamp(width * focus.x() - visibleWidth / 2, 0.0, width - visibleWidth);
    const double y = std::clamp(height * focus.y() - visibleHeight / 2, 0.0, height - visibleHeight);
    return QRectF(x, y, visibleWidth, visibleHeight);
}

QPointF zoomCenterAt(QSize sourceSize, const VideoZoom& zoom, const VideoCursorTrack& cursorTrack,
    qint64 sourceTimeMs)
{
    QPointF focus = zoom.center;
    // Samples are in pixels of the track's own size, so they mean nothing for a frame of another
    // size.
    if (zoom.followCursor && sourceTimeMs >= 0 && !sourceSize.isEmpty() && sourceSize == cursorTrack.sourceSize) {
        const VideoCursorSample* sample = cursorTrack.sampleAt(sourceTimeMs);
        // Without a sample, or with a hidden pointer, the section's centre stays. A pointer
        // outside the frame is pulled to its edge by the clamp below.
        if (sample && sample->visible)
            focus = QPointF(sample->position.x() / sourceSize.width(), sample->position.y() / sourceSize.height());
    }
    return QPointF(std::clamp(focus.x(), 0.0, 1.0), std::clamp(focus.y(), 0.0, 1.0));
}

QRectF webcamRect(QSize area, const VideoWebcamStyle& style)
{
    if (!fitsPixelBudget(area) || !style.validate())
        return {};
    const double width = area.width();
    const double height = area.height();
    if (style.fullscreen)
        return QRectF(0, 0, width, height);
    const QRectF placed(style.bounds.x() * width, style.bounds.y() * height, style.bounds.width() * width,
        style.bounds.height() * height);
    if (style.shape == WebcamRectangle)
        return placed;
    // Bounds of 480 x 270 give a square of 270, moved 105 pixels in from the left to stay centred.
    const double side = std::min(placed.width(), placed.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(placed.center());
    return square;
}

WebcamFrameRects webcamFrameRects(QSize area, const VideoWebcamStyle& style, const QTransform& transform)
{
    const QRectF placed = webcamRect(area, style);
    if (placed.isNull())
        return {};
    const double border = style.borderWidth;
    WebcamFrameRects rects;
    if (style.fullscreen) {
        // The cap leaves one pixel on the shorter side: an area of 100 x 60 with a border of 40
        // gets an inset of 29.5 and a picture of 41 x 1.
        const double inset = std::min((std::min(placed.width(), placed.height()) - 1) / 2, border);
        rects.picture = placed.adjusted(inset, inset, -inset, -inset);
        rects.outer = placed;
    } else {
        rects.picture = placed;
        rects.outer = placed.adjusted(-border, -border, border, border);
    }
    // Mapped only after the border is added, so the border is measured in pixels of area and
    // scales with the transform.
    rects.picture = transform.mapRect(rects.picture);
    rects.outer = transform.mapRect(rects.outer);
    return rects;
}

QRectF webcamCanvasRect(QSize sourceSize, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs)
{
    const BackgroundGeometry geometry = backgroundGeometry(sourceSize, presentation.background);
    if (geometry.canvasSize.isEmpty())
        return {};
    // Bounds on the canvas do not depend on the zoom, so times and cursor are not used.
    if (presentation.webcam.boundsSpace == WebcamBoundsCanvas)
        return webcamRect(geometry.canvasSize, presentation.webcam);
    const QRectF zoom = zoomSourceRectAt(sourceSize, presentation, outputTimeMs, cursorTrack, sourceTimeMs);
    if (zoom.isEmpty())
        return {};
    const QRectF picture = webcamRect(sourceSize, presentation.webcam);
    if (picture.isNull())
        return {};
    // Scales of 1 keep the result in full-size canvas pixels. It is not clipped, so a zoom can
    // push the webcam picture beyond the image.
    return sourceToOutputTransform(sourceSize, zoom, geometry.imageRect, 1, 1).mapRect(picture);
}

QTransform sourceToOutputTransform(QSize sourceSize, const QRectF& zoom, const QRect& imageRect, double sx, double sy)
{
    // x' = (I.x + (x - Z.x) * W / Z.width) * sx, and likewise for y.
    const double kx = sourceSize.width() / zoom.width();
    // zoom must not be empty, as its sides are divisors. With a source width of 1920, a zoom from
    // 480 to 1440, an image at x = 100 and sx = 0.5, kx is 2 and the offset -430: 480 maps to 50
    // and 1440 to 1010.
    const double ky = sourceSize.height() / zoom.height();
    return QTransform(kx * sx, 0, 0, ky * sy, (imageRect.x() - zoom.x() * kx) * sx,
        (imageRect.y() - zoom.y() * ky) * sy);
}

} // namespace orvanthelix
