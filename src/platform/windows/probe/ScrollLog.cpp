/*
 * Holds the one definition of the category the scroll code logs to.
 */
#include "platform/windows/probe/ScrollLog.h"

namespace orvanthelix::windows {

Q_LOGGING_CATEGORY(lcScroll, "orvanthelix.windows.scroll", QtWarningMsg)

} // namespace orvanthelix::windows
