/*
 * Computes SHA-256 fingerprints of the content of a share and of the account it goes to. The
 * content digest starts with a format tag and a kind tag, followed by the rendered pixels of an
 * image, or by the file digest, media facts and edit of a video. The order and encoding of these
 * parts decide the result, so changing either makes earlier digests stop matching. A failure or a
 * cancel at any step gives an empty array, so a half-finished hash is not handed out.
 */
#include "share/SharedContentDigest.h"

#include "document/DocumentRenderer.h"
#include "share/FileFacts.h"
#include "video/model/MediaTrackJson.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoPresentationJson.h"

#include <QColorSpace>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvanthelix {

namespace {

// Bounds both the buffer and the amount read between two cancel checks.
constexpr qint64 kFileChunkBytes = 1048576;

// A null flag means the work cannot be cancelled. Relaxed order is enough because no other data is
// read on the strength of the flag.
bool isCancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// A stream of the one format every part is written in (big-endian, Qt 6).
struct PartWriter {
    // Must stay declared before stream: members are constructed in order, and the stream opens on
    // this array.
    QByteArray bytes;
    QDataStream stream{&bytes, QIODevice::WriteOnly};

    // Pins the encoding of Qt types such as QSize, so that a newer Qt writes the same bytes.
    PartWriter() { stream.setVersion(QDataStream::Qt_6_0); }
};

QByteArray mediaFacts(const VideoMediaInfo& media)
{
    // The casts fix the width of the integers written, whatever type the members have. The field
    // order is part of the digest.
    PartWriter part;
    part.stream << qint64(media.durationMs) << media.fps << media.size << media.hasAudio
                << qint32(media.webcamStreamIndex) << qint32(media.webcamVideoOrdinal) << media.webcamSize
                << media.webcamFps << qint64(media.webcamDurationMs);
    return part.bytes;
}

// Adds the edit as one JSON part, then the cursor track as binary parts. False ends the whole
// digest, so what was already added to hash does not matter then.
bool hashVideoEdit(QCryptographicHash& hash, const ShareContent& content, const std::atomic<bool>* cancel)
{
    QJsonArray segments;
    for (const VideoSegment& segment : content.segments)
        segments.append(QJsonArray{segment.startMs, segment.endMs});
    const QJsonObject presentation = videoPresentationToJson(content.presentation);
    if (presentation.isEmpty())
        return false;
    QJsonObject edit{
        {QStringLiteral("segments"), segments},
        {QStringLiteral("overlays"), videoOverlaysToJson(content.overlays)},
        {QStringLiteral("presentation"), presentation},
    };
    // Without tracks the key is left out altogether; writing an empty array instead would change
    // the digest of such an edit.
    if (!content.mediaTracks.isEmpty())
        edit.insert(QStringLiteral("mediaTracks"), mediaTracksToJson(content.mediaTracks));
    // QJsonObject keeps its keys sorted, so the text does not depend on the order of the inserts
    // above.
    hashLengthPrefixed(hash, QJsonDocument(edit).toJson(QJsonDocument::Compact));

    const VideoCursorTrack& cursor = content.cursorTrack;
    {
        // The sample count goes in first, which marks where the samples end and the optional part
        // with the input events begins.
        PartWriter part;
        part.stream << cursor.sourceSize << qint64(cursor.samples.size());
        hashLengthPrefixed(hash, part.bytes);
    }
    for (const VideoCursorSample& sample : cursor.samples) {
        PartWriter part;
        part.stream << qint64(sample.timeMs) << sample.position << sample.hotspot << sample.visible;
        hashLengthPrefixed(hash, part.bytes);
        if (!hashImage(hash, sample.shape, cancel))
            return false;
    }
    if (!cursor.inputEvents.isEmpty()) {
        PartWriter part;
        for (const VideoInputEvent& event : cursor.inputEvents)
            part.stream << qint64(event.timeMs) << event.position << qint32(event.button) << qint32(event.key)
                        << qint32(event.modifiers);
        hashLengthPrefixed(hash, part.bytes);
    }
    return true;
}

} // namespace

void hashLengthPrefixed(QCryptographicHash& hash, const QByteArray& bytes)
{
    // A part of 3 bytes adds 11: seven zero bytes, a 3, then the part. So "ab" before "c" and "a"
    // before "bc" feed different bytes.
    PartWriter length;
    length.stream << qint64(bytes.size());
    hash.addData(length.bytes);
    hash.addData(bytes);
}

bool hashImage(QCryptographicHash& hash, const QImage& image, const std::atomic<bool>* cancel)
{
    // One common format, so that the way the image happens to be stored does not enter the hash.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    {
        PartWriter header;
        header.stream << rgba.size() << rgba.colorSpace().iccProfile();
        hashLengthPrefixed(hash, header.bytes);
    }
    // Width times 4 rather than the stride, so padding at the end of a row stays out: 101 pixels
    // give 404 bytes. The rows need no length of their own because the header already holds the
    // size.
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y) {
        if (isCancelled(cancel))
            return false;
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes));
    }
    return !isCancelled(cancel);
}

QString sharedAccountKey(const QString& providerId, const CloudCredentials& credentials)
{
    if (providerId.isEmpty() || credentials.accessToken.isEmpty() || credentials.apiHost.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hashLengthPrefixed(hash, providerId.toUtf8());
    hashLengthPrefixed(hash, credentials.apiHost.toUtf8());
    hashLengthPrefixed(hash, credentials.accessToken);
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray sha256OfUnchangedFile(const QString& path, const std::atomic<bool>* cancel,
    const std::function<void(qint64 bytesRead)>& afterChunk)
{
    FileFacts before;
    // Taken by path before the file is opened and compared after the last read, so a file put in
    // its place in between is noticed too.
    if (!regularFileFacts(path, &before))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kFileChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (isCancelled(cancel))
            return {};
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return {};
        // Zero bytes can mean the end or a failure; the error state tells them apart.
        if (read == 0) {
            if (file.error() != QFileDevice::NoError)
                return {};
            break;
        }
        // Only the bytes just read count, as the rest of the buffer is uninitialized or left from
        // the chunk before. With full reads, a file of 2500000 bytes ends in a chunk of 402848.
        hash.addData(QByteArrayView(chunk.constData(), read));
        total += read;
        if (afterChunk)
            afterChunk(total);
    }
    FileFacts after;
    // The path, the open file and the bytes read must all agree with the first facts. The total
    // differs when the file grew or shrank during the loop.
    if (!regularFileFacts(path, &after) || !(after == before) || file.size() != before.size || total != before.size)
        return {};
    return hash.result();
}

QByteArray sharedContentDigest(const ShareContent& content, const std::atomic<bool>* cancel)
{
    if (isCancelled(cancel))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Changing this tag changes every content digest, so links remembered under the old ones are
    // no longer found.
    hashLengthPrefixed(hash, QByteArrayLiteral("orvanthelix-shared-content-v1"));
    if (!content.isVideo()) {
        hashLengthPrefixed(hash, QByteArrayLiteral("png"));
        QString error;
        const QImage rendered = renderDocument(content.document, &error);
        if (rendered.isNull() || !error.isEmpty() || !hashImage(hash, rendered, cancel))
            return {};
    } else {
        hashLengthPrefixed(hash, QByteArrayLiteral("mp4"));
        const QByteArray file = sha256OfUnchangedFile(content.videoPath, cancel);
        if (file.isEmpty())
            return {};
        hashLengthPrefixed(hash, file);
        hashLengthPrefixed(hash, mediaFacts(content.media));
        if (!hashVideoEdit(hash, content, cancel))
            return {};
    }
    // Catches a cancel set after the last check inside the steps above.
    if (isCancelled(cancel))
        return {};
    return hash.result();
}

} // namespace orvanthelix
