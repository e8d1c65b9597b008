#pragma once

#include <QLatin1StringView>

class QCheckBox;

namespace orvanthelix {

// Puts a check box back to its stored boolean setting without reporting the
// change: a toggle the window refused while busy.
void restoreStoredCheck(QCheckBox* box, QLatin1StringView key);

} // namespace orvanthelix
