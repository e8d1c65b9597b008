#include "platform/windows/WindowsAutostart.h"

#include <QCoreApplication>

namespace orvanthelix::windows {

AutostartStatus WindowsAutostart::status() const
{
    return {false, false, QString()};
}

bool WindowsAutostart::setEnabled(bool, QString* error)
{
    if (error)
        *error = QCoreApplication::translate("WindowsPlatform",
                                             "Der benutzerbezogene Windows-Autostart konnte nicht gespeichert werden.");
    return false;
}

} // namespace orvanthelix::windows
