#pragma once

#include <QDateTime>
#include <QString>

namespace orvanthelix {

// The store of files handed to the mail program. A mail program reads an
// attachment after the share dialog and its temporary folder are gone, so
// every hand-over gets a copy of its own: one entry folder (32 lower-case hex
// digits) per file, holding the copy and its manifest "attachment.json". The
// store keeps at most 100 entry folders and 2 GiB of files; entries whose
// manifest, name, size and SHA-256 still match are removed seven days after
// they were staged, anything else stays until the user removes it. The store
// folder and its entries are owner-only; a store reached through a symbolic
// link is neither written nor pruned.
//
// Free functions without state, safe on any thread; texts use the context
// "EmailShareDialog".

inline constexpr int kMaxAttachmentEntries = 100;
inline constexpr qint64 kAttachmentStoreBudget = 2147483648;
inline constexpr qint64 kAttachmentManifestLimit = 4096;
inline constexpr qint64 kAttachmentLifetimeSeconds = 604800;
inline constexpr int kMaxAttachmentFileNameLength = 180;

// The override when not empty, else CacheLocation + "/email-attachments".
QString emailAttachmentsDirectory(const QString& override = QString());

// Copies the source into a new entry under fileName and returns the copy's
// path, after removing expired entries; empty with the message in *error
// (when given) on failure, and then no entry is left behind.
QString stageEmailAttachment(const QString& sourcePath, const QString& fileName, QString* error,
    const QString& storeDir, const QDateTime& now);

// Removes the valid entries staged seven days or more before now.
void pruneEmailAttachments(const QString& storeDir, const QDateTime& now);

// Lower-case hex SHA-256 of the file, empty when it cannot be read.
QString sha256HexOfStagedFile(const QString& path);

// 1..180 UTF-16 code units, neither ".", ".." nor "attachment.json", no
// slash, backslash, colon or control character.
bool isValidAttachmentFileName(const QString& name);

} // namespace orvanthelix
