#pragma once

#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoPresentation.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

// Where things lie on an output frame of an edited screen video: the part of
// the recording a zoom shows, and the webcam picture with its border. The
// frame renderer, the video editor and its tools panel share these. Pure.

namespace orvanthelix {

// The part of a recorded frame of sourceSize that fills the picture at an
// edited time: the whole frame outside the zoom sections (the first section
// in stored order that covers the time wins); inside one, ramps of
// min(length / 2, transition) ease the magnification in and out (smoothstep)
// around the section's focus, the visible part kept inside the frame. A
// negative sourceTimeMs means that no cursor data applies. A null rectangle
// when sourceSize fails isValidVideoSize.
QRectF zoomSourceRectAt(QSize sourceSize, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs);

// The normalised focus of one section: its centre, or the visible cursor
// sample in force at sourceTimeMs when the section follows the cursor and the
// track was recorded at sourceSize. Both coordinates clamped to 0..1; the
// focus jumps with the samples.
QPointF zoomCenterAt(QSize sourceSize, const VideoZoom& zoom, const VideoCursorTrack& cursorTrack,
    qint64 sourceTimeMs);

// The webcam picture in an area of that size: the whole area when fullscreen,
// else the normalised bounds scaled to it (for square and circle the largest
// square centred in them). Null when the area is outside the pixel budget or
// the style is invalid.
QRectF webcamRect(QSize area, const VideoWebcamStyle& style);

struct WebcamFrameRects {
    QRectF picture;
    QRectF outer; // the picture with its border
};

// The picture and its outer edge, mapped by transform (bounding rectangles).
// The border lies outside the picture, or inside the area when fullscreen,
// where it leaves at least a pixel of picture. Both null when webcamRect is.
WebcamFrameRects webcamFrameRects(QSize area, const VideoWebcamStyle& style, const QTransform& transform);

// Where the webcam picture lies on the full-size output canvas at that
// moment: fixed on the canvas, or following the zoom in source space. Null
// when the canvas or the zoom rectangle is empty.
QRectF webcamCanvasRect(QSize sourceSize, const VideoPresentation& presentation, qint64 outputTimeMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs);

// Maps source-frame pixels onto an output of outputScale (sx, sy) times the
// canvas: the zoom rectangle zoom fills imageRect, the picture's place on the
// canvas, for a frame of sourceSize.
QTransform sourceToOutputTransform(QSize sourceSize, const QRectF& zoom, const QRect& imageRect, double sx, double sy);

} // namespace orvanthelix
