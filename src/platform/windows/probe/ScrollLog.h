#pragma once

#include <QLoggingCategory>

namespace orvanthelix::windows {

// "orvanthelix.windows.scroll": what the scroll sources, the window probe and
// the automatic scrolling capture saw. Warnings only unless logging rules
// switch the debug lines on.
Q_DECLARE_LOGGING_CATEGORY(lcScroll)

} // namespace orvanthelix::windows
