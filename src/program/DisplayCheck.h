#pragma once

#include <QString>
#include <QStringList>

namespace orvanthelix {

// Why the graphical application could not be made here, before it is made
// (Qt would abort the process instead): no installed platform plug-in has
// the requested name, or its display does not answer. Empty when it can. arguments are the
// program's own (Qt's "-platform" among them counts).
QString missingDisplayReason(const QStringList& arguments);

// The arguments without the options QGuiApplication would have taken for
// itself ("-platform offscreen" …), for a start that answers without it.
QStringList withoutGuiOptions(const QStringList& arguments);

} // namespace orvanthelix
