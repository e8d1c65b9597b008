#pragma once

#include "archive/ArchiveFixture.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveVideoEntry.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

// Archive entries written straight into an archive root, as the archive's
// writer leaves them: an image entry's project file, thumbnail and sidecar,
// or a video entry's folder with its manifest. The project and media files
// hold placeholder bytes, so a picture comes only from a thumbnail larger
// than a card's picture.

namespace orvanthelix::test {

// The origin and tags of an entry's sidecar; none is written when all are empty.
struct EntryOrigin {
    QStringList tags;
    QString application;
    QString website;
    bool stepCapture = false;
};

inline bool writeSidecar(const QString& root, const QString& id, const EntryOrigin& origin)
{
    if (origin.tags.isEmpty() && origin.application.isEmpty() && origin.website.isEmpty() && !origin.stepCapture)
        return true;
    return writeJson(sidecarPath(root, id),
        {{"version", 1}, {"tags", QJsonArray::fromStringList(origin.tags)}, {"application", origin.application},
            {"website", origin.website}, {"stepCapture", origin.stepCapture}});
}

// An image entry created at the UTC time; its id, or empty on failure.
inline QString writeImageEntry(
    const QString& root, const QDateTime& utc, const EntryOrigin& origin = {}, const QImage& thumbnail = {})
{
    const QString id = entryIdAt(utc);
    if (!writeFile(archiveFilePath(root, id, ".orvanthelix"), QByteArray(1536, 'p'))
        || (!thumbnail.isNull() && !thumbnail.save(archiveFilePath(root, id, ".png"), "PNG"))
        || !writeSidecar(root, id, origin))
        return {};
    return id;
}

// A video entry created at the UTC time; its id, or empty on failure.
inline QString writeVideoEntry(const QString& root, const QDateTime& utc, qint64 durationMs, const QString& label,
    const EntryOrigin& origin = {}, const QImage& thumbnail = {})
{
    const QString id = entryIdAt(utc);
    const QString folder = videoFolderPath(root, id);
    if (!QDir().mkpath(folder) || !writeFile(folder + "/media.mp4", QByteArray(4096, 'v'))
        || !writeJson(folder + "/manifest.json",
            {{"version", 1}, {"type", "video"}, {"mediaFile", "media.mp4"}, {"durationMs", durationMs},
                {"label", label}})
        || (!thumbnail.isNull() && !thumbnail.save(folder + "/thumbnail.png", "PNG"))
        || !writeSidecar(root, id, origin))
        return {};
    return id;
}

// The UTC time of the n-th entry of a day, one minute apart.
inline QDateTime minuteOf(int n, QDate day = QDate(2025, 3, 12))
{
    return QDateTime(day, QTime(9, 0).addSecs(60 * n), QTimeZone::utc());
}

} // namespace orvanthelix::test
