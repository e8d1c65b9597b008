#pragma once

#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoPresentation.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The first stage of a video frame: the recorded pointer, its click effects
// and the label of the last keyboard shortcut, drawn in source-frame pixels
// before zoom and background (recordings are made without the pointer, so it
// can be restyled afterwards). Clicks and labels grow with the frame; the
// pointer only with the cursor scale. Pure and thread-safe.

namespace orvanthelix {

// How long a click effect lasts and a shortcut label stays.
inline constexpr qint64 kClickEffectMs = 520;
inline constexpr qint64 kShortcutLabelMs = 1450;

// The size factor of clicks and labels: the shorter frame side over 720,
// clamped to 0.5..3.
double cursorEffectScale(QSize frameSize);

// The frame with, from bottom to top, the clicks younger than 520 ms, the
// last shortcut pressed within 1450 ms and the pointer sample in force at
// sourceTimeMs. The frame itself (no conversion, no copy) when nothing is to
// be drawn, when its size differs from the track's or sourceTimeMs is
// negative. A null image with a message for a null frame, an invalid cursor
// scale or effects, or a captured pointer image that is too large or does not
// hold its hotspot. error (may be null) is cleared first.
QImage renderCursorLayer(const QImage& frame, const VideoCursorTrack& cursorTrack, qint64 sourceTimeMs,
    const VideoPresentation& presentation, QString* error = nullptr);

// One click effect ageMs after the press, grown by scale (the frame's effect
// scale times the click scale), growing and fading out over 520 ms. The
// hidden style draws nothing.
void drawClickEffect(QPainter* painter, const VideoInputEvent& click, qint64 ageMs, double scale,
    const VideoCursorEffects& effects);

// The label of a key event, centred near the bottom of the frame; its font
// shrinks until the text fits the frame's width.
struct ShortcutLabelLayout {
    QString text;
    QFont font;
    QRectF box;
};
ShortcutLabelLayout layoutShortcutLabel(QSize frameSize, const VideoInputEvent& key, double effectScale,
    const QFont& baseFont);
void drawShortcutLabel(QPainter* painter, QSize frameSize, const VideoInputEvent& key, double effectScale);

// The drawn pointer in cursor pixels, with its hotspot at the painter's origin.
void drawCursorShape(QPainter* painter, const VideoCursorEffects& effects);

} // namespace orvanthelix
