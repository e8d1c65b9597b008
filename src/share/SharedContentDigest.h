#pragma once

#include "share/CloudCredentials.h"
#include "share/ShareContent.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

namespace orvanthelix {

// The fingerprints the shared-link store files its records under: one for
// the account, one for the content. Pure functions; the content digest runs
// on the thread pool and stops early when its cancel flag is set.

// Adds bytes to hash after their length as a signed 64-bit big-endian number,
// so that no two sequences of parts hash alike.
void hashLengthPrefixed(QCryptographicHash& hash, const QByteArray& bytes);

// Adds the image as RGBA8888 rows after a header with its size and colour
// profile; false when cancel (may be null) was set on the way.
bool hashImage(QCryptographicHash& hash, const QImage& image, const std::atomic<bool>* cancel);

// 64 lower-case hexadecimal digits naming the account (provider, API host
// and token), without keeping the token; empty when one of them is empty.
QString sharedAccountKey(const QString& providerId, const CloudCredentials& credentials);

// The SHA-256 of what the share would upload: the rendered image, or the
// video file with its edit. Empty when cancelled, when the content cannot be
// rendered or read, or when the video file changed while it was read.
QByteArray sharedContentDigest(const ShareContent& content, const std::atomic<bool>* cancel);

// The SHA-256 of the regular file at path, read in 1 MiB chunks with a
// cancel check before each; afterChunk (may be empty) is told the bytes read
// so far. Empty when cancelled, unreadable, or when the file's size,
// modification or status-change time moved while it was read.
QByteArray sha256OfUnchangedFile(const QString& path, const std::atomic<bool>* cancel,
    const std::function<void(qint64 bytesRead)>& afterChunk = {});

} // namespace orvanthelix
