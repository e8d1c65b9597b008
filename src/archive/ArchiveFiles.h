#pragma once

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QAnyStringView>
#include <QString>

#include <optional>

// File-safety rules of the capture archive: ids, names, link-free paths and
// private (owner-only) files that are published atomically. Every archive
// operation goes through these; none of them changes a file when it refuses.
// Re-entrant.

namespace orvanthelix {

// "yyyyMMddTHHmmsszzz-" followed by a lower-case UUID without braces.
bool isValidEntryId(QAnyStringView id);

// A new id from the current UTC time and a random UUID; ids sort by age.
QString newEntryId();

// root joined with id + suffix.
QString archiveFilePath(const QString& root, const QString& id, const QString& suffix);

// The entry's sidecar of tags and origin, "<id>.library.json".
QString sidecarPath(const QString& root, const QString& id);

// Neither the path nor any folder above it is a symbolic link. A path that
// does not exist fails only when an existing part of it is a link.
bool isLinkFreePath(const QString& path);

// isLinkFreePath for a path inside linkFreeFolder, a folder that has just
// passed isLinkFreePath: only the parts below that folder are looked at, so a
// listing checks its root once instead of once per file.
// The file information is reused, so one status query serves the caller too.
bool isLinkFreePathBelow(const QString& linkFreeFolder, const QFileInfo& path);

// No symbolic link, and either nothing or a regular file.
bool isPlainFileSlot(const QString& path);

// Something is at the path, a dangling symbolic link included.
bool pathOccupied(const QString& path);

// An existing, link-free directory whose canonical path is exactly root.
bool isSafeArchiveRoot(const QString& root);

// Creates the root and restricts it to its owner (0700); false with the
// translated message in error (when given) on failure.
bool openArchiveRoot(const QString& root, QString* error);

// The JSON object in a link-free regular file of at most maxBytes, or an
// empty object.
QJsonObject readPrivateJsonObject(const QString& path, qint64 maxBytes);

// readPrivateJsonObject for a path inside a folder that has just passed
// isLinkFreePath (see isLinkFreePathBelow). *fileSize, when given, receives
// the size of the private file (also when it is too large or no object), or
// -1 when there is no such file.
QJsonObject readPrivateJsonObjectBelow(
    const QString& linkFreeFolder, const QFileInfo& path, qint64 maxBytes, qint64* fileSize = nullptr);

// readPrivateJsonObjectBelow that tells a missing, unsafe, oversized or
// damaged file (nothing) from one that holds an empty object.
std::optional<QJsonObject> readPrivateJsonFileBelow(
    const QString& linkFreeFolder, const QFileInfo& path, qint64 maxBytes);

// Publishes the bytes through an atomic save file, owner read and write only;
// refuses links and anything but a regular file. On failure the old file
// stays as it was.
bool writePrivateFile(const QString& path, const QByteArray& bytes);

// Writes the object as compact JSON with writePrivateFile.
bool writePrivateJsonObject(const QString& path, const QJsonObject& object);

// The largest picture the archive keeps or shows of an entry: thumbnails,
// previews rendered from a project and frames taken from a video all fit
// into it, and a stored thumbnail that claims more is not trusted.
inline constexpr QSize kArchivePictureBound{960, 640};

// size scaled with its aspect ratio into kArchivePictureBound, never
// enlarged; a very thin picture keeps at least one pixel across.
QSize archivePictureSize(const QSize& size);

// Every pixel is fully opaque (always so for a format without alpha).
bool isOpaqueImage(const QImage& image);

// The picture scaled to archivePictureSize as PNG; empty for a null picture
// or a failed encoding.
QByteArray thumbnailPng(const QImage& picture);

// Publishes the PNG bytes with writePrivateFile or, when there are none or
// that fails, deletes the file there: better no thumbnail than a stale one.
void replaceArchiveThumbnail(const QString& path, const QByteArray& png);

// Size and modification time of a file, to tell whether it changed meanwhile.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const QString& path);

// After copyInChunks put copied bytes from source: the read ended without an
// error, the copy has the size that before recorded, and the source is still
// that same link-free file, so the copy is of the unchanged source.
bool copiedUnchanged(const QFile& source, qint64 copied, const FileStamp& before);

// Copies the rest of source to target in chunks of 1 MiB until the source
// reports its end; false at an empty read before the end or a short write.
// copied (when given) receives the number of bytes written.
bool copyInChunks(QFileDevice& source, QFileDevice& target, qint64* copied = nullptr);

} // namespace orvanthelix
