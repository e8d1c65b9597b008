#pragma once

#include <QImage>
#include <QRect>

#include <optional>

namespace orvanthelix::os {

// A tall page that a fake window shows in a viewport, scrolled by its
// accessible scroll bar or by scrolling an element to a point. Like a real
// program it takes its time: a new offset shows only after a number of
// reads of the position, and a growing page loads more rows each time its
// bottom is shown.
struct FakeScrollPage {
    QImage image;         // the whole page, as wide as the viewport
    QRect viewport;       // where the page shows on the screen (physical px)
    int loadedHeight = 0; // rows loaded at the start; 0: the whole image
    int growBy = 0;       // rows loaded each time the bottom is reached; 0: never grows
    int settleReads = 0;  // reads that still show the previous offset after a change

    int offset = 0; // the top row shown

    // Rows loaded so far.
    int height() const;
    // The largest offset: the loaded rows' height less the viewport's.
    int maximum() const;
    // Asks for an offset (clamped to 0..maximum()); the reads that follow
    // show it once settleReads of them have passed.
    void scrollTo(int requested);
    // One read of the position (a value, an element's extents): counts
    // towards a pending offset and loads more rows when the bottom shows.
    // Returns the offset it shows.
    int read();

private:
    std::optional<int> m_target;
    int m_readsLeft = 0;
};

} // namespace orvanthelix::os
