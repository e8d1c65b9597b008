#include "VideoModelFixtures.h"

#include "DocumentFixtures.h"

namespace orvanthelix::test {

VideoZoom zoomSection(const QString& id, qint64 inMs, qint64 outMs)
{
    VideoZoom zoom;
    zoom.id = id;
    zoom.inMs = inMs;
    zoom.outMs = outMs;
    return zoom;
}

MediaClip mediaClip(const QString& id, qint64 startMs, qint64 inMs, qint64 outMs, const QString& path)
{
    MediaClip clip;
    clip.id = id;
    clip.path = path;
    clip.startMs = startMs;
    clip.inMs = inMs;
    clip.outMs = outMs;
    return clip;
}

MediaTrack mediaTrack(const QString& id, int kind, QList<MediaClip> clips, bool enabled)
{
    MediaTrack track;
    track.id = id;
    track.name = kind == MediaTrackVideo ? QStringLiteral("Video") : QStringLiteral("Audio");
    track.kind = kind;
    track.enabled = enabled;
    track.clips = std::move(clips);
    return track;
}

VideoOverlay videoOverlay(const Annotation& annotation, qint64 inMs, qint64 outMs)
{
    VideoOverlay overlay;
    overlay.annotation = annotation;
    overlay.inMs = inMs;
    overlay.outMs = outMs;
    return overlay;
}

Annotation filledRectangle(const QString& id, QRectF bounds, QColor fill)
{
    Annotation rectangle = annotation(AnnotationRectangle, bounds, id);
    rectangle.fill = fill;
    rectangle.strokeWidth = 0;
    return rectangle;
}

} // namespace orvanthelix::test
