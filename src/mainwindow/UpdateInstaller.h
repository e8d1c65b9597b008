#pragma once

#include <QString>

namespace orvanthelix {

// Hands a verified installer over to be run once the program has ended and
// answers whether the hand-off started. The vendor's installers are Windows
// programs and this program never runs code it downloaded, so on this system
// every hand-off is refused and nothing is started.
bool launchUpdateInstaller(const QString& installer, const QString& version);

} // namespace orvanthelix
