#pragma once

#include <QByteArray>
#include <QString>

// File names as the file system holds them: any bytes but '/' and NUL.
// Qt 6 decodes names as UTF-8 and replaces bytes that are not, so a name
// that is not valid UTF-8 cannot be opened through QFile. These keep such
// a byte as a lone surrogate U+DC80..U+DCFF (as Python's "surrogateescape"
// does), which survives QString work, JSON and the command line, and turn
// it back into the byte at the open. Every valid UTF-8 name is the same
// string QFile::decodeName gives.

namespace orvanthelix::os {

QString localPathFromBytes(const QByteArray& bytes);
QByteArray localPathBytes(const QString& path);

// Whether Qt's own file classes reach the same file under this name (it
// holds no escaped byte), so that it may be written through them.
bool isQtFileName(const QString& path);

} // namespace orvanthelix::os
