#pragma once

#include <QColor>
#include <QPixmap>

namespace orvanthelix {

// The capture panel's button icons, drawn in code in one colour.
enum class PanelIcon {
    Grip,
    VerticalDots,
    Camera,
    Editor,
    Pipette,
    MeasuringFrame,
    TextFrame,
    Gamepad,
};

// A 96 x 96 pixmap at device pixel ratio 3: a 32 x 32 logical drawing.
QPixmap panelIcon(PanelIcon icon, const QColor& color);

} // namespace orvanthelix
