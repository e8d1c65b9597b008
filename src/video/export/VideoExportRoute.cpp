/*
 * Decides whether an MP4 export can stay with ffmpeg's filter graph or has to be composed frame by
 * frame. A single feature that needs the renderer is enough to send the whole export down the
 * composed route.
 */
#include "video/export/VideoExportRoute.h"

#include <algorithm>

namespace orvanthelix {

namespace {

bool needsFrameRenderer(const Annotation& annotation)
{
    // Written as a negation so that NaN counts as rotated.
    if (annotation.canvasOverlay || !(annotation.rotationDegrees == 0))
        return true;
    switch (annotation.kind) {
    case AnnotationBlur:
    case AnnotationBlurSmooth:
    case AnnotationSpotlight:
        return true;
    case AnnotationHighlight:
        // A marker without points does not need the renderer; one with a freehand path does.
        return !annotation.points.isEmpty();
    default:
        return false;
    }
}

} // namespace

VideoExportRoute chooseExportRoute(const QList<VideoOverlay>& overlays, const VideoPresentation& presentation,
    const VideoCursorTrack& cursorTrack, const VideoMediaInfo& media, const QList<MediaTrack>& tracks)
{
    // The overlay scan stops at the first overlay that needs the renderer. A visible webcam
    // setting counts only if the source really has a camera stream.
    const bool composed = !tracks.isEmpty()
        || std::any_of(overlays.cbegin(), overlays.cend(),
            [](const VideoOverlay& overlay) { return needsFrameRenderer(overlay.annotation); })
        || presentation.background.enabled || !presentation.zooms.isEmpty() || !cursorTrack.samples.isEmpty()
        || !cursorTrack.inputEvents.isEmpty() || (media.hasWebcam() && presentation.webcam.visible);
    return composed ? VideoExportRoute::Composed : VideoExportRoute::FilterGraph;
}

} // namespace orvanthelix
