/*
 * Reads the source in bounded pieces into a temporary file that takes the target's place only at
 * the commit, so until then an existing target keeps its old content.
 */
#include "share/ExportedFileCopy.h"

#include "foundation/SaveFileCommit.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace orvanthelix {

QString copyExportedFile(const QString& source, const QString& target, const std::atomic<bool>& cancel,
    const std::function<void(qint64 bytesCopied)>& afterChunk)
{
    const QString failure =
        QCoreApplication::translate("orvanthelix::EmailShareDialog", "Die Datei konnte nicht gespeichert werden.");
    const QString cancelled = QCoreApplication::translate("orvanthelix::EmailShareDialog", "Vorbereitung abgebrochen.");
    QFile input(source);
    QSaveFile output(target);
    // Without the fallback, open() fails where no temporary file can be created, rather than
    // writing straight into the target and losing the all-or-nothing result.
    output.setDirectWriteFallback(false);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return failure;
    qint64 copied = 0;
    while (!input.atEnd()) {
        if (cancel.load(std::memory_order_relaxed)) {
            output.cancelWriting();
            return cancelled;
        }
        const QByteArray chunk = input.read(kExportedFileCopyChunkBytes);
        // An empty chunk here is a read error, since atEnd() was false just before.
        if (chunk.isEmpty() || output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return failure;
        }
        copied += chunk.size();
        if (afterChunk)
            afterChunk(copied);
    }
    // Catches a cancel during the last chunk, and one for an empty source, where the loop never
    // runs.
    if (cancel.load(std::memory_order_relaxed)) {
        output.cancelWriting();
        return cancelled;
    }
    return commitSaveFile(output) ? QString() : failure;
}

} // namespace orvanthelix
