/*
 * Each step hands its arguments on to Qt or the tag dialog and passes any answer straight back;
 * the Qt calls spin a nested event loop, so timers and queued signals can still run before they
 * return.
 */
#include "archive/views/ArchivePrompts.h"

#include "archive/views/TagDialog.h"

#include <QDialog>
#include <QMenu>

namespace orvanthelix {

QMessageBox::StandardButton DialogArchivePrompts::ask(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

QAction* DialogArchivePrompts::runMenu(QMenu& menu, const QPoint& globalPosition)
{
    return menu.exec(globalPosition);
}

void DialogArchivePrompts::showDialog(QDialog& dialog)
{
    dialog.exec();
}

bool DialogArchivePrompts::editTags(CaptureArchive* archive, const QStringList& ids, QWidget* parent)
{
    return editArchiveTags(archive, ids, parent);
}

} // namespace orvanthelix
