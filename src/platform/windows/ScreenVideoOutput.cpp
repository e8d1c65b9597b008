/*
 * Builds the folder and the file name for screen videos from the values passed in, without
 * touching the disk.
 */
#include "platform/windows/ScreenVideoOutput.h"

#include <QDir>
#include <QUuid>

namespace orvanthelix::windows {

QString screenVideoFolder(const QString& moviesLocation, const QString& appDataLocation)
{
    const QString base = moviesLocation.isEmpty() ? appDataLocation : moviesLocation;
    return QDir(base).filePath(QStringLiteral("Orvanthelix"));
}

QString newScreenVideoFileName(const QDateTime& time)
{
    // Id128 has no braces or hyphens, so the first 8 characters are all hex digits.
    const QString digits = QUuid::createUuid().toString(QUuid::Id128).left(8);
    return QStringLiteral("Orvanthelix-%1-%2.mp4")
        .arg(time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")), digits);
}

} // namespace orvanthelix::windows
