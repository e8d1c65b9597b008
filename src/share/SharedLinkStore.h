#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvanthelix {

// The links handed out before, so that sharing the same content with the
// same account again gives the same link without a new upload. One small
// JSON record per account key and content digest (SharedContentDigest.h) in
// an owner-only folder; no token is ever written. Records are replaced
// atomically and never read or written through a symbolic link; the 2048
// newest valid records are kept. Free functions for the GUI thread.

// A remembered public link; empty (no url) means no record.
struct SharedLink {
    QUrl url;
    QString name;   // the file name it was uploaded under
    QString fileId; // the provider's decimal id of the file

    bool isEmpty() const { return url.isEmpty() && name.isEmpty() && fileId.isEmpty(); }
};

inline constexpr qint64 kSharedLinkRecordLimit = 16384;
inline constexpr int kSharedLinkRecordsKept = 2048;

// The override when not empty, else "shared-links" in the writable
// application-local data folder.
QString sharedLinksDirectory(const QString& override = QString());

// "<dir>/<sha256 of key and digest>.json"; empty unless the key is 64
// lower-case hex digits and the digest 32 bytes.
QString sharedLinkRecordPath(const QString& dir, const QString& accountKey, const QByteArray& contentDigest);

// The record for this account and content, or an empty link when there is
// none, it is damaged or foreign, or its link is no valid share link.
SharedLink findSharedLink(const QString& dir, const QString& accountKey, const QByteArray& contentDigest);

// Writes (or replaces) the record and prunes the folder; false when nothing
// was written.
bool rememberSharedLink(const QString& dir, const QString& accountKey, const QByteArray& contentDigest,
    const SharedLink& link);

// Exactly 64 characters of 0-9 and a-f.
bool isSha256Hex(const QString& text);

} // namespace orvanthelix
