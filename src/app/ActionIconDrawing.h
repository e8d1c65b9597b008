#pragma once

#include "app/ActionIcon.h"

class QColor;
class QPainter;

namespace orvanthelix {

// Draws icon on the 24 by 24 canvas of painter in ink, the way the Disabled
// mode shows it when disabled. The painter's pen is the default icon pen; a
// value outside the enumeration draws nothing.
void drawActionIcon(QPainter& painter, ActionIcon icon, const QColor& ink, bool disabled);

} // namespace orvanthelix
