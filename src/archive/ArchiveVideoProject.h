#pragma once

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The stored edit "project.json" of a video entry. Inserted media files are
// kept as private asset files "asset-<64 hex>.media" in the entry folder,
// named after the file's path, size and modification time, and the clips of
// the stored edit name those assets instead of absolute paths.

namespace orvanthelix {

// "asset-" followed by 64 lower-case hexadecimal digits and ".media".
bool isAssetName(const QString& name);

// The first 16 bytes of the SHA-256 of bytes, as 32 lower-case hex digits.
QString shortSha256Hex(const QByteArray& bytes);

// The valid, distinct asset names listed in the edit's "archiveAssets".
QStringList archiveAssetNames(const QJsonObject& project);

// Stores the edit in the folder's "project.json", copying each inserted file
// that the entry does not own yet. On failure the files copied by this call
// are deleted again and the stored edit stays as it was.
bool writeVideoProject(const QDir& folder, QJsonObject project);

// Turns the asset names of a stored edit back into absolute paths inside the
// folder; false when a clip names anything but an owned, safe asset file.
bool resolveClipAssets(QJsonObject& project, const QStringList& names, const QDir& folder);

// The folder's stored edit as read for a rewrite or removal (limit 4 MiB).
QJsonObject readStoredVideoProject(const QDir& folder);

} // namespace orvanthelix
