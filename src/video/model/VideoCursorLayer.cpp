/*
 * Draws recorded clicks, the shortcut label and the pointer onto a copy of a video frame.
 * renderCursorLayer picks the pointer sample and the recent input events for one source time,
 * returns early if nothing is to be drawn, and otherwise paints from bottom to top with one
 * painter. The click and label functions save and restore the painter's state, so each starts from
 * the same settings. Clicks and label take their size from the frame, while the pointer is drawn
 * last under its own translation and scale. Events must be sorted by time, since they are found by
 * binary search.
 */
#include "video/model/VideoCursorLayer.h"

#include "foundation/ErrorText.h"

#include <QFontMetricsF>
#include <QKeySequence>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

constexpr double kEffectReferenceSide = 720;
constexpr double kMinEffectFactor = 0.5;
constexpr double kMaxEffectFactor = 3;

// The colour with its alpha multiplied by factor, rounded to 8 bits: an alpha
// that rounds to 0 is not drawn.
QColor fadedColor(QColor colour, double factor)
{
    // The factor must lie in 0..1 to keep the alpha in range: alpha 200 with factor 0.75 gives
    // 150.
    colour.setAlpha(int(std::lround(colour.alpha() * factor)));
    return colour;
}

QPen effectPen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawCircle(QPainter* painter, QPointF centre, double radius)
{
    painter->drawEllipse(centre, radius, radius);
}

bool drawsClick(const VideoInputEvent& event, qint64 sourceTimeMs, const VideoPresentation& presentation)
{
    // Button 0 marks a key event. There is no test for events after sourceTimeMs, whose negative
    // age would pass; the caller's range already leaves them out.
    return presentation.clicksVisible && presentation.cursorEffects.clickStyle != ClickHidden && event.button != 0
        && sourceTimeMs - event.timeMs < kClickEffectMs;
}

QPolygonF arrowOutline()
{
    // The tip is the first point, (0, 0), so it lies on the hotspot. drawPolygon closes the
    // outline.
    return QPolygonF({QPointF(0, 0), QPointF(0, 23), QPointF(5.5, 17.5), QPointF(10, 27), QPointF(14, 25),
        QPointF(9.5, 15.5), QPointF(18, 15.5)});
}

QPainterPath handOutline()
{
    QPainterPath path(QPointF(-2.5, 14));
    path.lineTo(-2.5, 3);
    // The two curves meet at (0, 0), which puts the fingertip on the hotspot.
    path.quadTo(-2.5, 0, 0, 0);
    path.quadTo(2.5, 0, 2.5, 3);
    path.lineTo(2.5, 10);
    path.quadTo(5.5, 7.5, 7, 11);
    path.quadTo(10.5, 9, 12, 13);
    path.quadTo(17, 11, 17, 17);
    path.quadTo(17, 22, 13, 27);
    path.lineTo(4, 27);
    path.lineTo(-5.5, 16);
    path.quadTo(-7.5, 11.5, -2.5, 14);
    path.closeSubpath();
    return path;
}

// Four arms with a gap of 3 around the hotspot.
QPainterPath crosshairLines()
{
    QPainterPath path;
    for (const auto& [from, to] : {std::pair(QPointF(-12, 0), QPointF(-3, 0)), std::pair(QPointF(3, 0), QPointF(12, 0)),
             std::pair(QPointF(0, -12), QPointF(0, -3)), std::pair(QPointF(0, 3), QPointF(0, 12))}) {
        path.moveTo(from);
        path.lineTo(to);
    }
    return path;
}

void drawCrosshair(QPainter* painter, const VideoCursorEffects& effects, const QColor& fill, const QColor& outline)
{
    constexpr double kOuterWidth = 4;
    constexpr double kInnerWidth = 1.8;
    const QPainterPath lines = crosshairLines();
    painter->setBrush(Qt::NoBrush);
    // With default colours the narrow stroke simply covers the middle of the wide one, leaving (4
    // - 1.8) / 2 = 1.1 units of outline on each side.
    if (!effects.cursorColors.fill.isValid() && !effects.cursorColors.outline.isValid()) {
        painter->setPen(QPen(outline, kOuterWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter->drawPath(lines);
        painter->setPen(QPen(fill, kInnerWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter->drawPath(lines);
        return;
    }
    // Chosen colours may be translucent: the outline is filled only where the
    // inner stroke is not, so no pixel is covered twice.
    QPainterPathStroker stroker;
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setWidth(kInnerWidth);
    const QPainterPath inner = stroker.createStroke(lines).simplified();
    stroker.setWidth(kOuterWidth);
    const QPainterPath outer = stroker.createStroke(lines).simplified();
    // The strokes are now filled areas. The pen set by drawCursorShape would add another border
    // around them.
    painter->setPen(Qt::NoPen);
    painter->setBrush(outline);
    painter->drawPath(outer.subtracted(inner));
    painter->setBrush(fill);
    painter->drawPath(inner);
}

} // namespace

double cursorEffectScale(QSize frameSize)
{
    const double side = std::min(frameSize.width(), frameSize.height());
    // A 1920x1080 frame gives 1080 / 720 = 1.5, while 320x240 gives 0.33 and is raised to 0.5.
    return std::clamp(side / kEffectReferenceSide, kMinEffectFactor, kMaxEffectFactor);
}

QImage renderCursorLayer(const QImage& frame, const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs,
    const VideoPresentation& presentation, QString* error)
{
    clearError(error);
    if (frame.isNull() || !isValidCursorScale(presentation.cursorScale) || !presentation.cursorEffects.isValid()) {
        fail(error, QObject::tr("Ungültiges Videobild oder Cursorgröße."));
        return {};
    }
    // Sample and click positions are used as frame pixels without conversion, so on a frame of
    // another size they would land in the wrong place.
    if (frame.size() != cursorTrack.sourceSize || sourceTimeMs < 0)
        return frame;

    const VideoCursorSample* sample = presentation.cursorVisible ? cursorTrack.sampleAt(sourceTimeMs) : nullptr;
    if (sample && !sample->visible)
        sample = nullptr;
    // A captured image is used only for the standard shape. Without one, drawCursorShape draws the
    // arrow instead.
    const bool capturedShape =
        sample && presentation.cursorEffects.shape == CursorShapeStandard && !sample->shape.isNull();
    // Checked only when the image is about to be drawn, so a bad one does not fail a frame that
    // hides or restyles the pointer.
    if (capturedShape && !isValidCursorShape(sample->shape, sample->hotspot)) {
        fail(error, QObject::tr("Ungültige gespeicherte Cursorform."));
        return {};
    }

    // The events of the last 1450 ms, by two binary searches.
    const QList<VideoInputEvent>& events = cursorTrack.inputEvents;
    // The window excludes its start and includes its end: at 5000 ms it holds events from 3551 to
    // 5000.
    const auto first = std::partition_point(events.cbegin(), events.cend(),
        [sourceTimeMs](const VideoInputEvent& event) { return event.timeMs <= sourceTimeMs - kShortcutLabelMs; });
    const auto end = std::partition_point(
        first, events.cend(), [sourceTimeMs](const VideoInputEvent& event) { return event.timeMs <= sourceTimeMs; });

    const VideoInputEvent* label = nullptr;
    bool anyClick = false;
    for (auto event = first; event != end; ++event) {
        // Later events overwrite earlier ones, so the last shortcut in the window wins.
        if (presentation.shortcutsVisible && event->button == 0)
            label = &*event;
        // The window is sized for labels; drawsClick narrows it to the shorter life of a click.
        anyClick = anyClick || drawsClick(*event, sourceTimeMs, presentation);
    }
    if (!sample && !label && !anyClick)
        return frame;

    // The input frame stays unchanged: even if the format already matches and the pixels are
    // shared, QImage detaches before it is painted on.
    QImage layer = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        fail(error, QObject::tr("Nicht genügend Speicher für das Bild."));
        return {};
    }
    // With a ratio of 1, painter units are image pixels, which the recorded positions and
    // frame.size() are given in.
    layer.setDevicePixelRatio(1);
    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double effectScale = cursorEffectScale(frame.size());

    // Runs from oldest to newest, so a newer click lies over an older one.
    for (auto event = first; event != end; ++event) {
        if (drawsClick(*event, sourceTimeMs, presentation)) {
            drawClickEffect(&painter, *event, sourceTimeMs - event->timeMs,
                effectScale * presentation.cursorEffects.clickScale, presentation.cursorEffects);
        }
    }
    if (label)
        drawShortcutLabel(&painter, frame.size(), *label, effectScale);
    if (capturedShape) {
        const double scale = presentation.cursorScale;
        // The hotspot offset grows with the image. With position (100, 80), hotspot (4, 2) and
        // scale 2 the corner is (92, 76), and the scaled hotspot lands on (100, 80) again.
        const QPointF topLeft = sample->position - QPointF(sample->hotspot) * scale;
        painter.drawImage(QRectF(topLeft, QSizeF(sample->shape.size()) * scale), sample->shape);
    } else if (sample) {
        // Translating before scaling keeps the position in frame pixels; the other order would
        // multiply it by the cursor scale. The transform is not undone, so this has to stay the
        // last drawing step.
        painter.translate(sample->position);
        painter.scale(presentation.cursorScale, presentation.cursorScale);
        drawCursorShape(&painter, presentation.cursorEffects);
    }
    painter.end();
    return layer;
}

void drawClickEffect(QPainter* painter, const VideoInputEvent& click, qint64 ageMs, double scale,
    const VideoCursorEffects& effects)
{
    if (effects.clickStyle == ClickHidden)
        return;
    const VideoEffectColors defaults = defaultClickColors(effects.clickStyle, click.button);
    const VideoEffectColors& chosen = effects.clickColors;
    const double age = double(ageMs) / kClickEffectMs;
    // Falls slowly at first and reaches 0 at 520 ms. At 260 ms age is 0.5, fade 0.75 and the
    // radius 19.5 * scale. Older clicks would give a negative fade, so callers must pass only ages
    // below kClickEffectMs.
    const double fade = 1 - age * age;
    const QColor fill = fadedColor(chosen.fill.isValid() ? chosen.fill : defaults.fill, fade);
    // Grows from 11 to 28 units while it fades out.
    const double radius = (11 + 17 * age) * scale;

    painter->save();
    if (effects.clickStyle == ClickFilledDot) {
        // Without a chosen outline the dot gets a black rim with half the alpha of the faded
        // default fill, even if the fill colour itself was chosen.
        const QColor outline = chosen.outline.isValid()
            ? fadedColor(chosen.outline, fade)
            : QColor(0, 0, 0, fadedColor(defaults.fill, fade).alpha() / 2);
        painter->setPen(effectPen(outline, 2 * scale));
        painter->setBrush(fill);
        drawCircle(painter, click.position, 0.64 * radius);
        painter->restore();
        return;
    }

    if (fill.alpha() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        drawCircle(painter, click.position, radius);
    }
    const QColor outline = fadedColor(chosen.outline.isValid() ? chosen.outline : defaults.outline, fade);
    if (outline.alpha() > 0) {
        painter->setBrush(Qt::NoBrush);
        const auto ring = [&](double ringRadius, double factor) {
            // A default outline gets a wider black ring beneath it, 5 against 2.75 units, so about
            // 1.1 units of dark edge show on each side. A chosen outline is drawn alone.
            if (!chosen.outline.isValid()) {
                painter->setPen(effectPen(QColor(0, 0, 0, outline.alpha() / 2), 5 * scale * factor));
                drawCircle(painter, click.position, ringRadius);
            }
            painter->setPen(effectPen(outline, 2.75 * scale * factor));
            drawCircle(painter, click.position, ringRadius);
        };
        ring(radius, 1);
        if (effects.clickStyle == ClickDoubleRing)
            ring(0.58 * radius, 0.7);
    }
    painter->restore();
}

ShortcutLabelLayout layoutShortcutLabel(QSize frameSize, const VideoInputEvent& key, double effectScale,
    const QFont& baseFont)
{
    ShortcutLabelLayout layout;
    layout.text = QKeySequence(key.key | key.modifiers).toString(QKeySequence::NativeText);
    layout.font = baseFont;
    layout.font.setWeight(QFont::Bold);
    // Qt accepts only pixel sizes above 0, hence the lower limit of 1.
    layout.font.setPixelSize(std::max(1, int(std::lround(24 * effectScale))));
    const double padding = 16 * effectScale;
    const double width = frameSize.width();

    QFontMetricsF metrics(layout.font);
    double advance = metrics.horizontalAdvance(layout.text);
    // Four paddings are kept free: two inside the box and two between the box and the frame's
    // sides. The minimum of 1 keeps the font calculation positive on very narrow frames.
    const double available = std::max(width - 4 * padding, 1.0);
    if (advance > available) {
        // Rounded down so that the text does not end up wider than planned: size 36 with 1200
        // available and an advance of 1500 gives 28.8, so 28. The text is then measured again,
        // because the box is built from its real width.
        layout.font.setPixelSize(std::max(1, int(std::floor(layout.font.pixelSize() * available / advance))));
        metrics = QFontMetricsF(layout.font);
        advance = metrics.horizontalAdvance(layout.text);
    }
    // At the smallest font size the text may still be too wide; the box then stops at the frame's
    // width.
    const double boxWidth = std::min(advance + 2 * padding, width);
    const double boxHeight = metrics.height() + padding;
    // Centred across, with one padding below. On a 1920x1080 frame the padding is 24, so the box
    // ends at y = 1056.
    layout.box = QRectF((width - boxWidth) / 2, frameSize.height() - boxHeight - padding, boxWidth, boxHeight);
    return layout;
}

void drawShortcutLabel(QPainter* painter, QSize frameSize, const VideoInputEvent& key, double effectScale)
{
    const ShortcutLabelLayout layout = layoutShortcutLabel(frameSize, key, effectScale, painter->font());
    painter->save();
    painter->setFont(layout.font);
    painter->setPen(effectPen(QColor(255, 255, 255, 205), effectScale));
    painter->setBrush(QColor(23, 27, 34, 234));
    painter->drawRoundedRect(layout.box, 8 * effectScale, 8 * effectScale);
    painter->setPen(Qt::white);
    painter->drawText(layout.box, Qt::AlignCenter, layout.text);
    painter->restore();
}

void drawCursorShape(QPainter* painter, const VideoCursorEffects& effects)
{
    const VideoEffectColors defaults = defaultCursorColors(effects.shape);
    // Fill and outline fall back separately, so choosing one colour keeps the shape's default for
    // the other.
    const QColor fill = effects.cursorColors.fill.isValid() ? effects.cursorColors.fill : defaults.fill;
    const QColor outline = effects.cursorColors.outline.isValid() ? effects.cursorColors.outline : defaults.outline;
    painter->save();
    // The width is in cursor pixels and grows with the painter's scale. drawCrosshair replaces
    // this pen and brush with its own.
    painter->setPen(QPen(outline, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(fill);
    switch (effects.shape) {
    case CursorShapeTouchDot:
        drawCircle(painter, QPointF(0, 0), 7);
        break;
    case CursorShapeHand:
        painter->drawPath(handOutline());
        break;
    case CursorShapeCrosshair:
        drawCrosshair(painter, effects, fill, outline);
        break;
    default: // the standard shape without a captured image, and the dark arrow
        painter->drawPolygon(arrowOutline());
        break;
    }
    painter->restore();
}

} // namespace orvanthelix
