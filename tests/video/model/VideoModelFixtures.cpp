/*
 * Builds small video model values, prepared timelines and one crowded frame scene, and reduces
 * results to short strings or sizes that a test can compare. The small builders feed the larger
 * ones: clips go into tracks, tracks into a timeline, annotations into overlays and overlays into
 * the scene. The timeline builders return null when the timeline refuses its input, so a caller
 * has to check the pointer before using it.
 */
#include "VideoModelFixtures.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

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
    // Every kind other than MediaTrackVideo gets the audio name.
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
    // A stroke width of 0 leaves the fill as the only thing drawn, up to the edge of bounds.
    rectangle.strokeWidth = 0;
    return rectangle;
}

std::unique_ptr<EditableTimeline> loadedTimeline(QList<MediaTrack> tracks, qint64 durationMs, double fps)
{
    auto timeline = std::make_unique<EditableTimeline>();
    if (!timeline->reset(durationMs, fps, std::move(tracks)))
        return nullptr;
    return timeline;
}

std::unique_ptr<EditableTimeline> trackModeTimeline(QList<MediaTrack> tracks, qint64 durationMs)
{
    // The recording is loaded without tracks first; the tracks then arrive through a commit, as an
    // edit would bring them.
    auto timeline = loadedTimeline();
    if (!timeline || !timeline->commitTracks(std::move(tracks), "setup", durationMs))
        return nullptr;
    // The setup commit must not count as an edit: a test that counts undo steps or undoes once
    // would otherwise meet it.
    timeline->undoStack()->clear();
    return timeline;
}

// Takes the state, the undo count and a signal counter around one call of edit, then reports the
// first difference. The return value is tested first, because an accepted edit is expected to
// change the rest.
QString refusalTrace(VideoTimeline& timeline, const std::function<bool()>& edit)
{
    const QJsonObject before = timeline.toJson();
    const int steps = timeline.undoStack()->count();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&timeline, &VideoTimeline::changed, [&changes] { ++changes; });
    const bool accepted = edit();
    // The slot writes to a local variable by reference, so the connection has to end before this
    // function returns.
    QObject::disconnect(counting);
    if (accepted)
        return QStringLiteral("the edit was accepted");
    if (timeline.undoStack()->count() != steps)
        return QStringLiteral("an undo step was pushed");
    if (changes != 0)
        return QStringLiteral("a change was signalled");
    if (timeline.toJson() != before)
        return QStringLiteral("the state changed");
    return QString();
}

qint64 compactSize(const QJsonObject& object)
{
    // The size is in bytes of UTF-8, not in characters, so a letter outside ASCII counts more than
    // once.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

// Commits a first set of overlays to measure the whole state around them, then spreads the missing
// bytes over their texts. The 42 texts can take up to 900 letters each, 37,800 bytes together; if
// more is missing, the result is empty.
QList<VideoOverlay> overlaysOfStateSize(EditableTimeline& timeline, qint64 bytes)
{
    QList<VideoOverlay> overlays;
    for (int i = 0; i < 42; ++i) {
        VideoOverlay text = videoOverlay(annotation(AnnotationText, QRectF(0, 0, 200, 40), QString::number(i)), 0, 1000);
        // ASCII letters need no JSON escape, so each is one byte of the measured state.
        text.annotation.text = QString(99'000, QLatin1Char('a'));
        overlays.append(text);
    }
    if (!timeline.commitEdit(timeline.segments(), overlays, timeline.presentation(), "measure"))
        return {};
    qint64 missing = bytes - compactSize(timeline.toJson());
    // The measuring commit is taken back, so the caller commits the returned overlays onto the
    // state the timeline had before.
    timeline.undoStack()->undo();
    // Each letter of a text adds one byte; every text keeps room for more.
    for (VideoOverlay& text : overlays) {
        // With 2000 bytes missing, the first two texts grow by 900 each, the third by 200 and the
        // others by nothing.
        const qint64 added = std::min<qint64>(missing, 900);
        text.annotation.text += QString(added, QLatin1Char('b'));
        missing -= added;
    }
    return missing == 0 ? overlays : QList<VideoOverlay>();
}

QString clipLayout(const MediaTrack& track)
{
    QStringList clips;
    for (const MediaClip& clip : track.clips) {
        QString text = QStringLiteral("%1:%2-%3").arg(clip.startMs).arg(clip.inMs).arg(clip.outMs);
        // An empty path means the recording itself, which gets no name; its stream 1 at the start
        // reads "0:0-500#1". Only the file name is kept, so the layout does not depend on the
        // directory.
        if (!clip.path.isEmpty())
            text += QLatin1Char(' ') + QFileInfo(clip.path).fileName();
        if (clip.stream != 0)
            text += QLatin1Char('#') + QString::number(clip.stream);
        clips.append(text);
    }
    return clips.join(QLatin1Char(' '));
}

QStringList clipLayouts(const QList<MediaTrack>& tracks)
{
    QStringList layouts;
    // A track without clips still adds an empty string, so entry i belongs to track i.
    for (const MediaTrack& track : tracks)
        layouts.append(clipLayout(track));
    return layouts;
}

VideoFrameScene busyFrameScene(QSize sourceSize, bool canvasExtras)
{
    const double w = sourceSize.width();
    const double h = sourceSize.height();
    VideoFrameScene scene;
    scene.source = sampleCapture(sourceSize);
    // Output and source time differ by 4000 ms, so a mix-up of the two shows: zooms and overlays
    // here are placed around 1300, cursor samples and input events just before 5300.
    scene.outputTimeMs = 1300;
    scene.sourceTimeMs = 5300;

    VideoZoom zoom = zoomSection(QStringLiteral("zoom"), 1000, 4000);
    zoom.transitionMs = 600; // halfway up its ramp at 1300
    zoom.scale = 2;
    zoom.center = QPointF(0.4, 0.45);
    scene.presentation.zooms = {zoom};
    scene.presentation.background.enabled = true;
    scene.presentation.background.kind = BackgroundGradient;
    scene.presentation.background.padding = 64;
    scene.presentation.background.shadow = 35;

    scene.cursorTrack.sourceSize = sourceSize;
    VideoCursorSample sample;
    sample.timeMs = 5200;
    sample.position = QPointF(0.45 * w, 0.5 * h);
    scene.cursorTrack.samples = {sample};
    VideoInputEvent click;
    click.timeMs = 5150;
    click.position = QPointF(0.45 * w, 0.5 * h);
    click.button = Qt::LeftButton;
    VideoInputEvent shortcut;
    shortcut.timeMs = 5000;
    shortcut.key = Qt::Key_S;
    shortcut.modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    // The events are listed by rising time, the shortcut at 5000 before the click at 5150.
    scene.cursorTrack.inputEvents = {shortcut, click};

    Annotation arrow = arrowAnnotation({QPointF(0.2 * w, 0.2 * h), QPointF(0.4 * w, 0.4 * h)}, 6);
    arrow.id = QStringLiteral("arrow");
    // The bounds span the same two corners as the arrow's points, at the default size (384, 216)
    // to (768, 432).
    arrow.bounds = QRectF(QPointF(0.2 * w, 0.2 * h), QPointF(0.4 * w, 0.4 * h));
    Annotation text = annotation(AnnotationText, QRectF(0.5 * w, 0.15 * h, 0.3 * w, 0.1 * h), QStringLiteral("text"));
    text.text = QStringLiteral("Hier klicken");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontSize = 40;
    Annotation blur = annotation(AnnotationBlur, QRectF(0.1 * w, 0.6 * h, 0.25 * w, 0.15 * h), QStringLiteral("blur"));
    Annotation picture = annotation(AnnotationImage, QRectF(0.6 * w, 0.55 * h, 0.2 * w, 0.2 * h), QStringLiteral("picture"));
    picture.image = patternImage(QSize(256, 192), 3);
    Annotation spotlight =
        annotation(AnnotationSpotlight, QRectF(0.3 * w, 0.3 * h, 0.3 * w, 0.3 * h), QStringLiteral("spotlight"));
    spotlight.opacity = 0.4;
    // The order matters: the canvas extras below pick the arrow and the text by their indexes 1
    // and 2.
    for (const Annotation& object : {spotlight, arrow, text, blur, picture})
        scene.overlays.append(videoOverlay(object, 0, 8000));

    if (canvasExtras) {
        scene.overlays[1].annotation.canvasOverlay = true; // the arrow
        scene.overlays[2].annotation.canvasOverlay = true; // the text
        scene.webcam = patternImage(QSize(640, 360), 5);
        scene.webcamActive = true;
        scene.presentation.webcam.boundsSpace = WebcamBoundsCanvas;
        scene.presentation.webcam.shape = WebcamCircle;
        scene.presentation.webcam.borderWidth = 3;
    }
    return scene;
}

} // namespace orvanthelix::test
