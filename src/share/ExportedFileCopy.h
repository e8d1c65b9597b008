#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace orvanthelix {

inline constexpr qint64 kExportedFileCopyChunkBytes = 1048576;

// Copies the exported file to target through an atomic save file, in 1 MiB
// chunks with a cancel check before each and at the end; a cancelled or
// failed copy leaves no target behind. Returns an empty text on success,
// else the message for the user. afterChunk (may be empty) is told the
// bytes copied so far. Worker thread; texts use the context
// "orvanthelix::EmailShareDialog".
QString copyExportedFile(const QString& source, const QString& target, const std::atomic<bool>& cancel,
    const std::function<void(qint64 bytesCopied)>& afterChunk = {});

} // namespace orvanthelix
