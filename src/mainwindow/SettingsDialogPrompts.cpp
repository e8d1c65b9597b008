/*
 * Asks for an existing folder through Qt's modal dialog, which returns an empty string when the
 * user cancels.
 */
#include "mainwindow/SettingsDialogPrompts.h"

#include <QFileDialog>

namespace orvanthelix {

QString DialogSettingsDialogPrompts::existingFolder(QWidget* parent, const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

} // namespace orvanthelix
