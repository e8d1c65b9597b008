/*
 * Builds the icons of archive items, collects the ids of selected items and turns ids into a path
 * to open or into removals. Opening and deleting take ids rather than entries, so the archive
 * itself is asked in both cases.
 */
#include "archive/views/ArchiveEntryItems.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchivePreviewEngine.h"
#include "archive/views/ArchivePrompts.h"

#include "app/SettingsKeys.h"

#include <QListWidget>
#include <QSettings>
#include <QStyle>

namespace orvanthelix {

ArchiveFallbackIcons::ArchiveFallbackIcons(const QWidget* view)
    : image(view->style()->standardIcon(QStyle::SP_FileIcon, nullptr, view))
    , video(view->style()->standardIcon(QStyle::SP_MediaPlay, nullptr, view))
{
}

QIcon archiveEntryIcon(const CaptureArchiveEntry& entry, const ArchiveFallbackIcons& fallbacks, QListWidget* list)
{
    const QIcon& fallback = entry.kind == CaptureArchiveEntryKind::Video ? fallbacks.video : fallbacks.image;
    // The QIcon takes ownership of the engine.
    return QIcon(new archive_preview::Engine(entry, fallback, list->viewport()));
}

QStringList selectedEntryIds(const QListWidget* list)
{
    QStringList ids;
    for (const QListWidgetItem* item : list->selectedItems())
        ids.append(item->data(kEntryIdRole).toString());
    return ids;
}

QString openableArchivePath(const CaptureArchive& archive, const QString& id)
{
    const QString path = archive.filePath(id);
    // The path has to map back to the same id; one that belongs to another entry or to none is
    // refused.
    if (path.isEmpty() || archive.idForPath(path) != id)
        return {};
    return path;
}

QStringList deleteArchiveEntries(CaptureArchive& archive, const QStringList& ids, ArchivePrompts& prompts,
    QWidget* parent, const QString& title, const QString& question)
{
    // Tested before the question, so that no prompt appears when nothing can be deleted.
    if (archive.isBusy() || ids.isEmpty())
        return {};
    if (readBoolSetting(QSettings(), settingKeys::confirmArchiveDelete)
        && prompts.ask(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return {};
    QStringList errors;
    for (const QString& id : ids) {
        QString error;
        if (!archive.remove(id, &error))
            errors.append(error);
    }
    // An empty list can mean that all removals succeeded, that the user declined or that nothing
    // was tried.
    return errors;
}

} // namespace orvanthelix
