#pragma once

#include "archive/ArchiveWriteRequest.h"

#include <QJsonObject>
#include <QString>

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

// The listed size of a video entry before its sidecar: the media copy, its
// cursor sidecar, manifest, edit, thumbnail and asset files. For a root that
// has just passed isSafeArchiveRoot.
qint64 videoEntrySize(const QString& root, const QString& id, const QJsonObject& manifest);

// Performs a VideoImport or VideoUpdate request; the error text, empty on success.
QString writeVideoEntry(const QString& root, const ArchiveWriteRequest& request);

} // namespace orvanthelix
