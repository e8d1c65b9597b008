#pragma once

#include "document/DocumentState.h"

#include <QString>

namespace orvanthelix {

inline constexpr int maxDocumentObjects = 10'000;
inline constexpr qsizetype maxIdentityLength = 128;

// Whether a whole document stays inside its size and memory budgets and every
// object inside the ranges the renderers can draw. error (may be null) is
// cleared and receives the first failure's message. The dimension scale is
// checked separately (hasValidDimensionScale).
bool validateDocumentState(const DocumentState& state, QString* error = nullptr);

} // namespace orvanthelix
