#pragma once

#include <QString>

namespace orvanthelix {

// The dark style of the options box and of the control window's box.
QString recordingOptionsStyleSheet();

} // namespace orvanthelix
