#pragma once

#include <QColor>
#include <QString>

namespace orvanthelix {

// A picked colour as the clipboard text of the chosen format: "rgb" gives
// "rgb(r, g, b)", "hsl" gives "hsl(h, s%, l%)" (hue 0 for a grey), anything
// else the upper-case "#RRGGBB". The format is compared exactly.
QString colorText(const QColor& color, const QString& format);

} // namespace orvanthelix
