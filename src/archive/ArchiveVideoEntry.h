#pragma once

#include "archive/ArchiveWriteRequest.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The entry folder "<id>.video" of an archived video: the media copy
// "media.<ext>", its cursor-track sidecar, "manifest.json", "thumbnail.png",
// "project.json" (the stored edit) and the asset files of inserted media.

namespace orvanthelix {

inline constexpr qint64 MaxVideoProjectBytes = 4'194'304;

// "mp4", "mkv", "webm", "mov", "avi" or "m4v", exactly as written.
bool isArchiveVideoSuffix(const QString& suffix);

QString videoFolderPath(const QString& root, const QString& id);

// The manifest of a valid video entry (one whose media copy is a non-empty
// link-free regular file), or an empty object.
QJsonObject readVideoManifest(const QString& root, const QString& id);
// The same for a root that has just passed isSafeArchiveRoot.
QJsonObject readVideoManifestInSafeRoot(const QString& root, const QString& id);

// The absolute path of the media copy that a valid manifest names.
QString videoMediaPath(const QString& root, const QString& id, const QJsonObject& manifest);

// The entry's "project.json" when its path is link-free and a plain file
// slot, else empty. For a root that has just passed isSafeArchiveRoot.
QString videoProjectFile(const QString& root, const QString& id);

// The names of the files a valid manifest's entry may hold besides its asset
// files, the media copy first.
QStringList videoEntryFileNames(const QJsonObject& manifest);

// What a listing shows of a valid video entry, from one scan of its folder.
struct VideoFolderListing {
    QString projectPath;   // as videoProjectFile gives it
    QString thumbnailPath; // empty unless "thumbnail.png" is a plain file
    // The files of videoEntryFileNames and the asset files, before the sidecar.
    qint64 sizeBytes = 0;
};
// For a root that has just passed isSafeArchiveRoot and a manifest just read
// with readVideoManifestInSafeRoot.
VideoFolderListing listVideoFolder(const QString& root, const QString& id, const QJsonObject& manifest);

// Performs a VideoImport or VideoUpdate request; the error text, empty on success.
QString writeVideoEntry(const QString& root, const ArchiveWriteRequest& request);

} // namespace orvanthelix
