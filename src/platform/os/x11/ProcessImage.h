#pragma once

#include <QString>
#include <QtGlobal>

namespace orvanthelix::os::x11 {

// The base name of a running process's image (/proc/<pid>/exe); empty when
// the process does not answer.
QString processImageBaseName(quint32 pid);

// The name under which the program knows an executable: the file name of its
// path without a trailing ".exe", browsers under their usual names
// ("firefox-esr" and "firefox-bin" are "firefox").
QString executableBaseNameOf(const QString& imagePath);

} // namespace orvanthelix::os::x11
