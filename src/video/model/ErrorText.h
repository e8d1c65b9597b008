#pragma once

#include <QString>

// The error out-parameter of the video model's checks: optional, cleared on
// entry, set once to the first failure's message.

namespace orvanthelix {

inline void clearErrorText(QString* error)
{
    if (error)
        error->clear();
}

// Sets the message when an error text was asked for; false, so that a check
// can end with `return failWithErrorText(error, ...)`.
inline bool failWithErrorText(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace orvanthelix
