#pragma once

#include <QHash>
#include <QString>

namespace orvanthelix {

// One clip on its way from the recorder into the archive. Only path,
// archiveId and blackbox are kept on disk; the flags say what is running.
struct PendingClip {
    QString path;      // absolute; the clip folder's "<id>.mp4"
    QString archiveId; // the archive entry that holds it; empty until an import was accepted
    bool saving = false;        // the recorder is cutting it
    bool archiving = false;     // an archive write for it is queued or running
    bool verifying = false;     // the archived copy is being compared with it
    bool saveAnnounced = false; // the start of its save was announced
    bool blackbox = false;      // cut in blackbox mode
};

// The clip ledger "pending.json" in a clip folder: every clip not yet proved
// to be in the archive, as one compact JSON array of {"id", "path",
// "archiveId", "blackbox"}, at most kMaxClipLedgerBytes, owner read and write
// only, never read or written through a symbolic link.
inline constexpr qint64 kMaxClipLedgerBytes = 1048576;

// The path a clip of this id has in the clip folder.
QString clipPathFor(const QString& clipDirectory, const QString& id);

// The clips the ledger names, without their flags. An entry is dropped
// unless its id is a UUID and its path is exactly clipPathFor of that id, an
// existing file that is no symbolic link. A ledger that is a link, larger
// than the cap or unreadable holds nothing.
QHash<QString, PendingClip> readClipLedger(const QString& clipDirectory);

// Replaces the ledger atomically; false, with the old file unchanged, when
// the text would pass the cap or the file cannot be written safely.
bool writeClipLedger(const QString& clipDirectory, const QHash<QString, PendingClip>& clips);

} // namespace orvanthelix
