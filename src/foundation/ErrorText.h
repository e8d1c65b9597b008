#pragma once

#include <QString>

namespace orvanthelix {

// Reports a failure to a caller that may not want its text: sets *error to
// message when error is given and returns false, so that a check can end
// with `return fail(error, message);`. The one such helper of the tree.
bool fail(QString* error, const QString& message);

// Empties *error when given: checks start from "no failure".
void clearError(QString* error);

} // namespace orvanthelix
