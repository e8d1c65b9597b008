#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace orvanthelix::test {

// What the generated scrolling page holds besides its content.
struct ScrollPageOptions {
    quint32 seed = 1;
    QSize frameSize {360, 400};
    int contentHeight = 1200;    // rows of scrolling content (logical rows when rastered)
    QList<int> steps {70};       // scroll steps between frames, taken in turn (logical when rastered)
    int header = 0;              // fixed rows at the top of the content columns
    int footer = 0;              // fixed rows at the bottom
    bool caret = false;          // a caret in the header, shown on every other frame
    int margins = 0;             // smooth fixed margin columns on both sides
    bool floatingButton = false; // a button in the right margin's lower third, from the second frame on:
                                 // as large as an edge element may be, so that it shows in the overlap
    int sidebar = 0;             // a fixed sidebar of this width at the left edge
    bool rastered = false;       // shown at 125 %: whole logical steps move the picture by fractional rows
};

// A tall page cut into the frames a scrolling window would show.
struct ScrollPage {
    QList<QImage> frames; // ARGB32, opaque
    QList<int> steps;     // rows each frame moved against the previous one (0 for the first)
    QImage expected;      // what joining every frame must give
    QRect floatingButton; // in frame coordinates, null without one
};

// Deterministic for a given seed. Without resampling the frames are exact
// windows onto the page; at 125 % each frame is the page rendered again at
// its own offset, so that rows move by n or n + 1 pixels between frames and
// thin lines grow or shrink by a row. The content then lies in lines of one
// page period, and the steps are whole periods, so that every frame starts
// on a content line and ends in a plain gap.
ScrollPage makeScrollPage(const ScrollPageOptions& options);

// The pages the scroll tests share, each made for one fixed part.
ScrollPageOptions barsPageOptions(bool caret = false); // a 48-row header and a 30-row footer
ScrollPageOptions marginPageOptions();                 // 90-column margins with a floating button
ScrollPageOptions sidebarPageOptions();                // a 60-column sidebar, steps of 60, 47 and 73
ScrollPageOptions rasteredPageOptions(int frames);     // 320 × 400 at 125 %, logical steps of 75
// Frames of 8192 rows, 6000 apart: a page as tall as the picture limits in a few frames.
ScrollPageOptions tallPageOptions(int width, int contentHeight);

// A copy of frame with block painted in colour.
QImage withBlock(QImage frame, const QRect& block, QColor colour);

// The rows of an image as tokens, with every run of equal plain rows taken
// once: two pictures of the same rastered page have the same tokens although
// the plain gaps between their lines differ by a row here and there.
QList<QByteArray> rowTokens(const QImage& image);

// A page of identical stripes (many equally good overlaps) or of one colour
// (no structure), cut into two frames moved by step rows.
QList<QImage> stripedFrames(QSize size, int period, int step);
QList<QImage> plainFrames(QSize size, int step);

} // namespace orvanthelix::test
