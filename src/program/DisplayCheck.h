#pragma once

#include <QString>
#include <QStringList>

namespace orvanthelix {

// Why the graphical application could not be made here, before it is made
// (Qt would abort the process instead): empty when the chosen platform
// plug-in needs no display or its display answers. arguments are the
// program's own (Qt's "-platform" among them counts).
QString missingDisplayReason(const QStringList& arguments);

} // namespace orvanthelix
