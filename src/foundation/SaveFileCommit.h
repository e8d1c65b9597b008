#pragma once

#include <QString>

class QSaveFile;

namespace orvanthelix {

// Commits a QSaveFile only once everything written has reached the disk.
// Qt 6.4's QSaveFile::commit() reports success even when its last buffered
// block cannot be written, which would replace the previous file with a
// truncated one; this flushes first and cancels the write when that fails.
// On failure, *reason (when given) holds the file's error text.
bool commitSaveFile(QSaveFile& file, QString* reason = nullptr);

} // namespace orvanthelix
