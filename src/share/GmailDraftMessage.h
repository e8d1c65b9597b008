#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace orvanthelix {

// What a Gmail draft is to attach and say.
struct GmailDraftRequest {
    QString attachmentPath;
    QString attachmentName; // the file name shown in Gmail
    QString subject;
    QString body; // plain text
    QString from; // the connected account's address
};

// The written message "draft.eml" in its own temporary folder, or the reason
// it could not be written. Neither is set when the preparation was cancelled.
struct PreparedMime {
    std::shared_ptr<QTemporaryDir> folder;
    QString path;
    QString error;
};

inline constexpr qint64 kMaxGmailAttachmentBytes = 25000000;
inline constexpr qint64 kMaxGmailMessageBytes = 35000000;
// A multiple of 3, so that the Base64 texts of consecutive chunks join.
inline constexpr qint64 kGmailAttachmentChunkBytes = 58368;

// The subject as RFC 2047 encoded words of at most 42 UTF-8 bytes each,
// joined by CR LF and a blank; a code point is never split.
QByteArray encodedMailSubject(const QString& subject);

// The Content-Disposition parameters after "attachment; ": an ASCII
// fallback name, then the UTF-8 name as RFC 2231 continuations of at most 60
// characters, none split inside a percent escape.
QByteArray attachmentFileNameParameters(const QString& name, bool image);

// Writes the complete MIME message of the request (a text part and the
// attachment in Base64) into a fresh temporary folder, streaming the source
// in chunks; never holds the file in memory. Stops without a result as soon
// as cancel is set. afterChunk (may be empty) is told the bytes read so far.
// Worker thread; texts use the context "orvanthelix::GmailDraftClient".
PreparedMime prepareGmailDraftMessage(const GmailDraftRequest& request, const std::atomic<bool>& cancel,
    const std::function<void(qint64 bytesRead)>& afterChunk = {});

} // namespace orvanthelix
