/*
 * Turns the archive's signals into text lines, so that a test can compare what was emitted, and in
 * which order, with one string list. The constructor does the connecting; afterwards a test just
 * reads the public list or clears it between steps.
 */
#pragma once

#include "archive/CaptureArchive.h"

#include <QStringList>

namespace orvanthelix::test {

// Every signal of an archive, in arrival order, as short text lines such as
// "saved <id> 2" or "idle true".
class ArchiveSignalLog {
public:
    // The archive is the context object of these connections, so they last as long as the archive
    // does, while the lambdas write through this. The log must therefore still exist whenever the
    // archive emits.
    explicit ArchiveSignalLog(CaptureArchive& archive)
    {
        QObject::connect(&archive, &CaptureArchive::saved, &archive,
            [this](const QString& id, int revision) { lines << QStringLiteral("saved %1 %2").arg(id).arg(revision); });
        QObject::connect(&archive, &CaptureArchive::failed, &archive,
            [this](const QString& id, int revision, const QString& error) {
                lines << QStringLiteral("failed %1 %2 %3").arg(id).arg(revision).arg(error);
            });
        QObject::connect(&archive, &CaptureArchive::idleChanged, &archive,
            [this](bool idle) { lines << (idle ? QStringLiteral("idle true") : QStringLiteral("idle false")); });
        QObject::connect(&archive, &CaptureArchive::entriesChanged, &archive,
            [this] { lines << QStringLiteral("entries"); });
        QObject::connect(&archive, &CaptureArchive::entryRemoved, &archive,
            [this](const QString& id) { lines << QStringLiteral("removed %1").arg(id); });
    }

    QStringList lines;
};

} // namespace orvanthelix::test
