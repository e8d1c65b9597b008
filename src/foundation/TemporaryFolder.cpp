/*
 * Builds a folder template only on a temporary path that exists and is a folder, otherwise returns
 * a null string.
 */
#include "foundation/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

namespace orvanthelix {

QString temporaryFolderTemplate(const QString& name)
{
    const QString temporary = QDir::tempPath();
    if (temporary.isEmpty() || !QFileInfo(temporary).isDir())
        return QString();
    return QDir(temporary).filePath(name);
}

} // namespace orvanthelix
