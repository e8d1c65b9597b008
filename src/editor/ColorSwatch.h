#pragma once

#include <QColor>
#include <QList>

class QAbstractButton;

// One look for the program's colour buttons: round 20-pixel swatches that
// draw themselves, the fixed palette colours, and a small square colour icon.

namespace orvanthelix {

// What a swatch shows; kept as an int in the button's dynamic property
// "colorSwatchKind", its colour in "colorSwatchColor".
enum SwatchKind : int {
    SolidColorSwatch = 0,
    TransparentSwatch = 1, // a checkerboard, whatever the colour
    CustomColorSwatch = 2, // a rainbow disc for a colour of the user's choice
};

// Turns the button into a checkable 20 x 20 swatch of that kind and colour.
// Safe to call again on the same button; changing either dynamic property
// later redraws the swatch by itself. A null button is ignored.
void configureColorSwatch(QAbstractButton* button, int kind, const QColor& color);

// The eight palette colours, dark to light: the main row and its light row.
QList<QColor> standardSwatchColors();
QList<QColor> lightSwatchColors();

// Gives any button a 14 x 14 icon of the colour (a checkerboard shows through
// a translucent colour); redraws only when the colour or the button's device
// pixel ratio changed since the last call.
void setSwatchIcon(QAbstractButton* button, const QColor& color);

} // namespace orvanthelix
