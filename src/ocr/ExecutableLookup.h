#pragma once

#include <QProcessEnvironment>
#include <QString>

class QProcess;

namespace orvanthelix {

// The one lookup for the outside programs (ffmpeg, ffprobe, tesseract). A bare
// name is looked for beside the main program first, then in the absolute
// directories of PATH; it can never reach the working directory. An absolute
// path is only tested. Returns the canonical path, or an empty string.
QString locateExecutable(const QString& name);

// The canonical path of an absolute path that names an existing regular file
// the current user may execute; empty otherwise.
QString canonicalExecutablePath(const QString& path);

// Adds "TESSDATA_PREFIX" for language data shipped beside the tesseract program
// ("tessdata" with non-empty German and English data), unless the environment
// already names a location or the program path is relative.
QProcessEnvironment localTessdataEnvironment(const QString& program, QProcessEnvironment environment);

// Sets the environment of the process that will run tesseract. When local
// language data were found, the process runs in the program's folder with the
// relative "TESSDATA_PREFIX" "tessdata". Does not start the process.
void configureTesseractProcess(QProcess& process, const QString& program, QProcessEnvironment environment);

} // namespace orvanthelix
