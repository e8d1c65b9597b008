#pragma once

#include <QString>

namespace orvanthelix {

// The QTemporaryDir template for a folder called name (ending in "XXXXXX")
// inside the system's temporary folder, or an empty text when there is no
// such folder. QDir::tempPath() is empty when TMPDIR names a missing folder,
// and a template built from it would put the new folder into the file-system
// root; callers refuse an empty template instead.
QString temporaryFolderTemplate(const QString& name);

} // namespace orvanthelix
