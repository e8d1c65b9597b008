#pragma once

#include <QCoreApplication>
#include <QString>

namespace orvanthelix::os {

// A user-visible text about the desktop backend, translated in its context
// "orvanthelix::os::Backend".
inline QString backendText(const char* text)
{
    return QCoreApplication::translate("orvanthelix::os::Backend", text);
}

} // namespace orvanthelix::os
