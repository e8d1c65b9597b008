#pragma once

#include <QImage>
#include <QSize>

namespace orvanthelix::windows {

// The fixed-size picture the blackbox hands its ring each tick: a window's
// frame scaled down to fit (never enlarged), centred on black, or black
// alone. It is only redrawn when a different frame comes.
class BlackboxCanvas {
public:
    // A black canvas of size in RGB32, the bytes ffmpeg reads as "bgra";
    // false when it cannot be made.
    bool reset(const QSize& size);
    void clear();

    // Draws frame (null: black) unless it is the picture drawn last.
    void compose(const QImage& frame);
    // Whether a window's picture is on the canvas (not black, not new).
    bool showsPicture() const { return m_key != kNoneYet && m_key != kBlack; }

    const QImage& image() const { return m_canvas; }
    qsizetype frameBytes() const { return m_canvas.sizeInBytes(); }

private:
    static constexpr qint64 kNoneYet = -1;
    static constexpr qint64 kBlack = 0;

    QImage m_canvas;
    qint64 m_key = kNoneYet; // cache key of the image drawn last
};

} // namespace orvanthelix::windows
