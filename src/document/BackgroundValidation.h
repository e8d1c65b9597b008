#pragma once

#include "document/BackgroundStyle.h"

#include <QString>

namespace orvanthelix {

// Checks every setting of a background against its range, enabled or not, and
// its picture against the image budget. error (may be null) is cleared and
// receives the first failure's message.
bool validateBackgroundStyle(const BackgroundStyle& style, QString* error = nullptr);

} // namespace orvanthelix
