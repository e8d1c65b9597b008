/*
 * Proposes where an export is written, and tells whether a target is one of the edit's own source
 * files or has a GIF suffix.
 */
#include "video/editor/ExportTarget.h"

#include <QDir>
#include <QFileInfo>

namespace orvanthelix {

QString proposedExportTarget(const QString& recordingPath, bool gif)
{
    const QFileInfo recording(recordingPath);
    // Only the last suffix is dropped: "a.b.mkv" becomes "a.b-Schnitt.mp4" in the same folder.
    return QDir(recording.absolutePath())
        .filePath(recording.completeBaseName() + QStringLiteral("-Schnitt.")
            + (gif ? QStringLiteral("gif") : QStringLiteral("mp4")));
}

bool overwritesSourceFile(const QString& target, const QString& recordingPath, const QList<MediaTrack>& tracks)
{
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    // The canonical path is empty for a file that does not exist, and such a target overwrites
    // nothing.
    if (canonicalTarget.isEmpty())
        return false;
    const auto same = [&canonicalTarget](const QString& path) {
        // Canonical paths resolve links and "..", so different spellings of one file match.
        return !path.isEmpty() && QFileInfo(path).canonicalFilePath() == canonicalTarget;
    };
    if (same(recordingPath))
        return true;
    for (const MediaTrack& track : tracks) {
        for (const MediaClip& clip : track.clips) {
            if (same(clip.path))
                return true;
        }
    }
    return false;
}

bool hasGifSuffix(const QString& target)
{
    return QFileInfo(target).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
}

} // namespace orvanthelix
