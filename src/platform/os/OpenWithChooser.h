#pragma once

#include <QString>
#include <QtGlobal>

namespace orvanthelix::os {

// Offers one existing file to the user's choice of program: through the
// desktop portal's chooser when a session bus carries the portal, else
// through xdg-open (the desktop's default program for the file's type). The
// path is always one argument of its own, never part of a command line.
// parentWindow, when not 0, is the native window the chooser belongs to.
// False when the offer could not be made or the opener reported a failure.
// Blocks for at most kOpenerWaitMs per file.
bool openWithChooser(const QString& file, quint64 parentWindow);

// How long xdg-open may take to report back. Some openers only return when
// the program they started ends; one still running then has done its part.
inline constexpr int kOpenerWaitMs = 2000;

} // namespace orvanthelix::os
