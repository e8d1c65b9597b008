#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QIcon>
#include <QString>
#include <QStringList>

class QListWidget;
class QWidget;

namespace orvanthelix {

class ArchivePrompts;
class CaptureArchive;

// What the archive's list views share: the data their items carry, the
// items' pictures, and the two steps both take on a selection, opening one
// entry and deleting several.

// The item data of an archive entry in a list view.
inline constexpr int kEntryIdRole = Qt::UserRole;       // QString
inline constexpr int kEntryKindRole = Qt::UserRole + 1; // int, CaptureArchiveEntryKind
inline constexpr int kEntrySizeRole = Qt::UserRole + 2; // qint64, the workspace only

// The style's icons shown while an entry has no picture yet, taken once per
// fill of a list rather than once per item.
struct ArchiveFallbackIcons {
    explicit ArchiveFallbackIcons(const QWidget* view);
    QIcon image;
    QIcon video;
};

// An icon that paints the entry's picture from the preview service and
// repaints the list's viewport when the picture arrives.
QIcon archiveEntryIcon(const CaptureArchiveEntry& entry, const ArchiveFallbackIcons& fallbacks, QListWidget* list);

// The ids of the list's selected items, in the order the list reports them.
QStringList selectedEntryIds(const QListWidget* list);

// The entry's main file when it still leads back to the entry (it exists,
// is safe and lies inside the archive): what may be opened. Empty otherwise.
QString openableArchivePath(const CaptureArchive& archive, const QString& id);

// Deletes the entries one after the other, after the question (title,
// question; Yes or No, No the default) when "preferences/confirmArchiveDelete"
// is set. Nothing while the archive is busy or for no ids. The error texts of
// the removals that failed, in the order of ids; the other entries are gone.
QStringList deleteArchiveEntries(CaptureArchive& archive, const QStringList& ids, ArchivePrompts& prompts,
    QWidget* parent, const QString& title, const QString& question);

} // namespace orvanthelix
