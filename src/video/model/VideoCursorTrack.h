#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QPointF>
#include <QSize>

namespace orvanthelix {

// The largest captured pointer image, per side.
inline constexpr int kMaxCursorShapeSide = 512;

// One sample of the recorded pointer; it stays in force until the next one.
struct VideoCursorSample {
    qint64 timeMs = 0;
    QPointF position; // hotspot in source-frame pixels, may lie outside the frame
    QImage shape;     // null when no pointer image was captured; at most 512 x 512
    QPoint hotspot;   // inside shape
    bool visible = true;
};

// A mouse button press (button 1, 2 or 4) or a key press (button 0).
struct VideoInputEvent {
    qint64 timeMs = 0;
    QPointF position;
    int button = 0;
    int key = 0;
    int modifiers = 0;
};

// The recorded pointer path and input of a recording. An empty track (no
// size, no samples, no events) means that there is no pointer data.
struct VideoCursorTrack {
    QSize sourceSize;
    QList<VideoCursorSample> samples;   // strictly rising times
    QList<VideoInputEvent> inputEvents; // non-decreasing times

    bool isValid() const;
    // The sample in force at sourceTimeMs: the last one at or before it, found
    // by binary search, however long ago it was taken. Null without a valid
    // source size, before the first sample and when that sample's position is
    // not a valid cursor position. Points into samples while they stay unchanged.
    const VideoCursorSample* sampleAt(qint64 sourceTimeMs) const;
};

// A captured pointer image of at most 512 x 512 pixels whose hotspot lies on
// one of its pixels (the far edges included).
bool isValidCursorShape(const QImage& shape, QPoint hotspot);

// Both coordinates finite and at most 65,536 away from 0.
bool isValidCursorPosition(QPointF position);

// Whether a key press counts as a shortcut that a recording logs and shows.
bool isDisplayableShortcut(int key, int modifiers);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoCursorTrack)
