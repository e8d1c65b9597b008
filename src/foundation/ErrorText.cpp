/*
 * Both helpers accept a null error and then write nothing, so callers may omit it.
 */
#include "foundation/ErrorText.h"

namespace orvanthelix {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

void clearError(QString* error)
{
    if (error)
        error->clear();
}

} // namespace orvanthelix
