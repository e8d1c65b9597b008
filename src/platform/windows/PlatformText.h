#pragma once

#include <QCoreApplication>
#include <QString>

namespace orvanthelix::windows {

// A user-visible text of the Windows-named platform layer, translated in its
// context "WindowsPlatform".
inline QString platformText(const char* text)
{
    return QCoreApplication::translate("WindowsPlatform", text);
}

} // namespace orvanthelix::windows
