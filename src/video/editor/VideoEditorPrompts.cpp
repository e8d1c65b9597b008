/*
 * Puts the editor's questions to the user through Qt's modal dialogs. Each call runs a nested
 * event loop and returns only after the answer, so timers and signals of the editor can run in the
 * meantime. Cancelled file dialogs give an empty string.
 */
#include "video/editor/VideoEditorPrompts.h"

#include "video/export/VideoExportDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>

namespace orvanthelix {

QString DialogVideoEditorPrompts::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString DialogVideoEditorPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& startFile,
    const QString& filter, const QString& defaultSuffix)
{
    // Built by hand because the static getSaveFileName offers no way to set a default suffix.
    QFileDialog dialog(parent, caption, startFile, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QMessageBox::StandardButton DialogVideoEditorPrompts::question(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

VideoEditorPrompts::UnexportedEditsAnswer DialogVideoEditorPrompts::askUnexportedEdits(
    QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // This class is no QObject and has no tr() of its own, so the texts are looked up in the
    // editor's translation context.
    QPushButton* exportMp4 = box.addButton(
        QCoreApplication::translate("orvanthelix::VideoEditor", "MP4 exportieren"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(
        QCoreApplication::translate("orvanthelix::VideoEditor", "Schnitte verwerfen"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == exportMp4)
        return UnexportedEditsAnswer::ExportMp4;
    if (box.clickedButton() == discard)
        return UnexportedEditsAnswer::Discard;
    // Reached by the Cancel button and by closing the box otherwise, so that an unclear answer
    // discards nothing.
    return UnexportedEditsAnswer::Cancel;
}

bool DialogVideoEditorPrompts::runExportDialog(VideoExportDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

} // namespace orvanthelix
