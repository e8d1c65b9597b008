/*
 * Renders one preview picture together with the transform from source to canvas coordinates, and
 * prepares what surrounds it: a presentation reduced for the zoom picture, overlays rebuilt from a
 * list of annotations, and a comparison of two such lists. renderPresentationPreview() computes
 * the geometry first and then the image; the thumbnail and the zoom frame follow only on request
 * and only once there is an image.
 */
#include "video/editor/PresentationPreview.h"

#include "document/BackgroundGeometry.h"
#include "document/DocumentEnums.h"
#include "video/model/VideoFrameGeometry.h"
#include "video/model/VideoFrameRenderer.h"

namespace orvanthelix {

VideoPreviewResult previewGeometry(QSize sourceSize, const VideoPresentation& presentation, qint64 timelineMs,
    const VideoCursorTrack& cursorTrack, qint64 sourceMs)
{
    VideoPreviewResult result;
    const BackgroundGeometry geometry = backgroundGeometry(sourceSize, presentation.background);
    result.canvasSize = geometry.canvasSize;
    result.sourceRect = zoomSourceRectAt(sourceSize, presentation, timelineMs, cursorTrack, sourceMs);
    // An empty rectangle would lead to a division by zero below; the result then carries the
    // canvas size but no computed transform.
    if (result.sourceRect.isEmpty())
        return result;
    // The zoomed rectangle is stretched to the full source size. For a 1920 x 1080 source, a
    // rectangle of 960 x 540 at (480, 270) gives a scale of 2; with the image at (100, 100), dx is
    // 100 - 960 = -860 and dy is 100 - 540 = -440, which puts the rectangle's corner on the
    // image's corner.
    const double sx = sourceSize.width() / result.sourceRect.width();
    const double sy = sourceSize.height() / result.sourceRect.height();
    const double dx = geometry.imageRect.x() - result.sourceRect.x() * sx;
    const double dy = geometry.imageRect.y() - result.sourceRect.y() * sy;
    result.sourceToCanvas = QTransform(sx, 0, 0, sy, dx, dy);
    return result;
}

VideoPresentation zoomPreviewPresentation(VideoPresentation presentation)
{
    presentation.background = BackgroundStyle();
    presentation.zooms.clear();
    // Bounds in canvas space refer to the canvas with the background just removed, so a camera
    // placed that way is hidden; one placed otherwise keeps its visibility.
    if (presentation.webcam.boundsSpace == WebcamBoundsCanvas)
        presentation.webcam.visible = false;
    return presentation;
}

bool annotationsEqual(const QList<Annotation>& first, const QList<Annotation>& second)
{
    if (first.size() != second.size())
        return false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const Annotation& a = first[i];
        const Annotation& b = second[i];
        // Images are compared by cache key, which avoids reading pixels but tells equal pictures
        // apart when they were created separately. A field added to Annotation must be added here
        // too, or a change to it alone passes as equal.
        const bool same = a.id == b.id && a.kind == b.kind && a.image.cacheKey() == b.image.cacheKey()
            && a.canvasOverlay == b.canvasOverlay && a.curvedArrow == b.curvedArrow
            && a.arrowHeadStyle == b.arrowHeadStyle && a.doubleHeaded == b.doubleHeaded && a.bounds == b.bounds
            && a.points == b.points && a.stroke == b.stroke && a.fill == b.fill && a.strokeWidth == b.strokeWidth
            && a.opacity == b.opacity && a.rotationDegrees == b.rotationDegrees && a.text == b.text
            && a.fontFamily == b.fontFamily && a.fontSize == b.fontSize && a.textAlignment == b.textAlignment
            && a.lineHeight == b.lineHeight && a.bold == b.bold && a.italic == b.italic
            && a.underline == b.underline && a.strikeOut == b.strikeOut && a.blockSize == b.blockSize
            && a.sequenceValue == b.sequenceValue && a.stepAppearance == b.stepAppearance
            && a.shapeAppearance == b.shapeAppearance;
        if (!same)
            return false;
    }
    return true;
}

QList<VideoOverlay> overlaysForAnnotations(const QList<Annotation>& annotations,
    const QList<VideoOverlay>& timelineOverlays, qint64 newInMs, qint64 newOutMs)
{
    QList<VideoOverlay> overlays;
    overlays.reserve(annotations.size());
    for (const Annotation& annotation : annotations) {
        VideoOverlay overlay;
        overlay.annotation = annotation;
        const auto known = std::find_if(timelineOverlays.cbegin(), timelineOverlays.cend(),
            [&](const VideoOverlay& candidate) { return candidate.annotation.id == annotation.id; });
        if (known == timelineOverlays.cend()) {
            overlay.inMs = newInMs;
            overlay.outMs = newOutMs;
            overlay.fadeInMs = 0;
            overlay.fadeOutMs = 0;
        } else {
            overlay.inMs = known->inMs;
            overlay.outMs = known->outMs;
            overlay.fadeInMs = known->fadeInMs;
            overlay.fadeOutMs = known->fadeOutMs;
            // A redaction that stays one keeps the opacity and fill alpha the timeline holds,
            // whatever the annotation carries; its other properties come from the annotation.
            if (annotation.kind == AnnotationRedaction && known->annotation.kind == AnnotationRedaction) {
                overlay.annotation.opacity = known->annotation.opacity;
                overlay.annotation.fill.setAlpha(known->annotation.fill.alpha());
            }
        }
        overlays.append(overlay);
    }
    return overlays;
}

VideoPreviewResult renderPresentationPreview(const PresentationPreviewInputs& inputs)
{
    VideoPreviewResult result = previewGeometry(
        inputs.frame.size(), inputs.presentation, inputs.timeMs, inputs.cursorTrack, inputs.sourceMs);
    result.image = renderVideoFrame(inputs.frame, inputs.webcam, inputs.webcamActive, inputs.overlays,
        inputs.presentation, inputs.timeMs, inputs.cursorTrack, inputs.sourceMs, kPreviewMaxSize);
    if (result.image.isNull())
        return result;
    if (inputs.wantThumbnail) {
        // Limiting the bound to the image's own size keeps scaled() from enlarging a picture
        // smaller than the thumbnail limit.
        const QSize bound(std::min(result.image.width(), kPreviewThumbnailMaxSize.width()),
            std::min(result.image.height(), kPreviewThumbnailMaxSize.height()));
        result.thumbnail = result.image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (inputs.wantZoomFrame) {
        // A reusable frame is taken without comparing it with the other inputs, so it must already
        // match them when it is passed in.
        result.zoomFrame = !inputs.reusableZoomFrame.isNull()
            ? inputs.reusableZoomFrame
            : renderVideoFrame(inputs.frame, inputs.webcam, inputs.webcamActive, inputs.overlays,
                  inputs.zoomPresentation, inputs.timeMs, inputs.cursorTrack, inputs.sourceMs, kZoomPreviewMaxSize);
    }
    return result;
}

} // namespace orvanthelix
