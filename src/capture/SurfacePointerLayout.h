#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>

namespace orvanthelix {

// What the pointer adds to one selection surface's frame, in the surface's
// own coordinates: the crosshair, the magnifier with its zoom image and
// label, and the status banner, which makes way for the magnifier. The
// surface computes it from the overlay's state for painting and to know
// which pixels a pointer move changes.
struct SurfacePointerLayout {
    bool crosshair = false; // the pointer is known and the selection neither pending nor suspended
    QPointF cursor;
    QRectF magnifier; // null on a screen without the pointer
    QImage zoom;      // the 17 x 17 pixels the magnifier shows; may be null
    QRectF label;     // null when there is no label
    QString labelText;
    QRectF banner; // null when there is no banner
    QString bannerText;

    // The pixels these parts cover within a surface of that size, with room
    // for their pens and antialiasing.
    QRegion area(const QSize& surface) const;
};

// A rectangle grown by margin on every side and widened to whole pixels:
// what painting within it with pens of up to that reach may touch.
QRect coveringPixels(const QRectF& rect, double margin);

// The texts are bold, the label's at 14 pixels, the banner's and the
// badges' at 16.
inline constexpr int kLabelTextPixels = 14;
inline constexpr int kBannerTextPixels = 16;
QFont boldPixelFont(QFont font, int pixelSize);

// The label 8 below the magnifier, or 34 above it when it would come closer
// than 8 to the bottom; textAdvance + 20 wide (at most the surface width less
// 16), 26 high, centred under the magnifier and kept 8 inside the sides.
QRectF magnifierLabelRect(const QRectF& magnifier, double textAdvance, const QSizeF& surface);

// The banner, textAdvance + 32 wide (at most the surface width less 16) and
// 42 high, centred 18 below the top edge; when it meets avoid (the magnifier
// grown by 4, or null) it moves to 18 above the bottom edge, and when it
// meets avoid there too there is no banner (a null rectangle).
QRectF statusBannerRect(double textAdvance, const QSizeF& surface, const QRectF& avoid);

} // namespace orvanthelix
