#include "gaming/ClipVerification.h"

#include "archive/ArchiveFiles.h"
#include "video/model/CursorSidecar.h"

#include <QFileInfo>

namespace orvanthelix {
namespace {

// The hash of a file that is not a symbolic link; empty otherwise.
QByteArray hashUnlessLink(const QString& path)
{
    return QFileInfo(path).isSymLink() ? QByteArray() : sha256HexOfFile(path);
}

} // namespace

bool clipsMatch(const QString& clipPath, const QString& mediaPath)
{
    if (mediaPath.isEmpty() || clipPath == mediaPath)
        return false;
    const FileStamp before = fileStamp(clipPath);
    if (before.size < 1 || QFileInfo(mediaPath).size() != before.size)
        return false;
    const QByteArray clipHash = hashUnlessLink(clipPath);
    if (clipHash.isEmpty() || clipHash != hashUnlessLink(mediaPath))
        return false;
    return fileStamp(clipPath) == before;
}

} // namespace orvanthelix
