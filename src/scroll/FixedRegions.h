#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace orvanthelix {

// The detectors that find the parts of a scrolling picture which do not
// scroll: a fixed header or footer with a small changing element in it, plain
// outer margins with a floating element, and fixed sidebars. All work on
// QImage::Format_ARGB32 images of one size; "frame" is the newest frame,
// "previous" the previously accepted one, "first" the first accepted frame.

// In a frame of at least 24 × 24 whose bottom-left (or bottom-right) pixel is
// translucent, the pixels of the bottom 8 rows and the 8 leftmost (rightmost)
// columns belong to a rounded window corner.
bool isWindowCornerPixel(const QImage& frame, int x, int y);

// A sidebar found by detectSidebars: its width and the rows by which its own
// content moved (0 for one that stands still).
struct SidebarCandidate {
    int width = 0;
    int offset = 0;

    bool operator==(const SidebarCandidate&) const = default;
};

// Extends start fixed rows at the top (or bottom) over a small changing
// element inside the fixed bar, such as a blinking caret; start unchanged
// when there is none.
int refineFixedRows(const QImage& previous, const QImage& frame, int start, bool fromBottom);

// The rectangle of the element that differs from first inside columns
// [x, x + count) of image; ok with an empty rectangle when nothing differs,
// false when the difference is not a small element near the top or bottom.
bool findEdgeElement(const QImage& first, const QImage& image, int x, int count, QRect& rect);

// True when the pixels of rect are the same in both (a 2-pixel border band
// may differ by up to 3).
bool elementUnchanged(const QImage& previous, const QImage& frame, const QRect& rect);

// The width of the smooth margin at the left (or right) of first: -1 when
// unusable, 0 when there is none.
int detectMargin(const QImage& first, bool right);

// Paints columns [x, x + count) of output with first's columns stretched to
// output's height and element (when not empty) copied from frame.
void fillMargin(QImage& output, const QImage& first, const QImage& frame, int x, int count, const QRect& element);

// Up to 8 sidebars at the left (or right) that match between previous and
// frame while the content beside them moved by measuredStep.
QList<SidebarCandidate> detectSidebars(const QImage& previous, const QImage& frame, bool right, int measuredStep);

// True when reference equals frame's columns from x on (colour within 3).
bool sidebarMatches(const QImage& reference, const QImage& frame, int x);

// True when column x of frame rows [top, bandEnd - step) follows previous
// moved by step.
bool columnFollowsStep(const QImage& previous, const QImage& frame, int x, int top, int bandEnd, int step);

} // namespace orvanthelix
