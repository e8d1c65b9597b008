#pragma once

#include "document/ImageBudget.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

namespace orvanthelix {

// A column band at the left or right that stands still (or moves by its own
// offset) while the content beside it scrolls.
struct FixedSidebar {
    int width = 0;            // 0 = none
    int stepAtDetection = 0;  // the measured step of the frame it was found in
    bool unconfirmed = false; // not yet seen unchanged on a frame with another step
    QImage strip;             // the sidebar's picture for the output
    QImage reference;         // its columns of the frame it was found in, full height

    bool operator==(const FixedSidebar&) const = default;
};

// The value the stitching engine works on. Callers copy it before an attempt
// and keep the copy only when the attempt succeeds; the engine itself never
// changes it on failure.
struct ScrollStitchState {
    qint64 maxPixels = maxImagePixels;   // largest composite area
    int maxHeight = maxImageSide;        // largest composite height (above 32768 counts as 32768)
    int maxFrames = 200;                 // largest number of accepted frames
    qint64 maxBytes = qint64(512) << 20; // memory budget
    QImage composite;                    // the joined picture so far, ARGB32
    QImage previousFrame;                // the last accepted frame, ARGB32
    QImage firstFrame;                   // the composite after the first frame; never replaced
    int leftMargin = 0;                  // fixed outer margin columns (0 = none)
    int rightMargin = 0;
    QRect edgeElement[2]; // floating element in the left / right margin, frame coordinates
    bool edgeElementUnconfirmed[2] = {false, false};
    FixedSidebar sidebar[2]; // left, right
    int frameCount = 0;      // accepted frames

    // Clears everything but the four limits.
    void reset()
    {
        ScrollStitchState fresh;
        fresh.maxPixels = maxPixels;
        fresh.maxHeight = maxHeight;
        fresh.maxFrames = maxFrames;
        fresh.maxBytes = maxBytes;
        *this = fresh;
    }

    bool operator==(const ScrollStitchState&) const = default;
};

} // namespace orvanthelix
