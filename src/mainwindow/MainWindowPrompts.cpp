/*
 * Answers the window's questions with Qt's modal dialogs, so each call returns only after the user
 * has closed the dialog. The class keeps no state between calls: an answer comes back as the
 * return value, and saveFileName also reports the chosen filter through its pointer.
 */
#include "mainwindow/MainWindowPrompts.h"

#include "editor/BackgroundPrompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

namespace orvanthelix {

QMessageBox::StandardButton DialogMainWindowPrompts::ask(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

QString DialogMainWindowPrompts::openFileName(
    QWidget* parent, const QString& title, const QString& directory, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, directory, filter);
}

QString DialogMainWindowPrompts::saveFileName(
    QWidget* parent, const QString& title, const QString& directory, const QString& filter, QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, title, directory, filter, selectedFilter);
}

QColor DialogMainWindowPrompts::chooseColor(QWidget* parent, const QString& title, const QColor& initial, bool showAlpha)
{
    // The background panel's dialog is the one with the alpha channel.
    if (showAlpha)
        return DialogBackgroundPrompts().chooseColor(parent, title, initial);
    // Without options Qt's dialog offers no alpha channel. Cancelling gives an invalid colour,
    // which the caller tells apart with isValid().
    return QColorDialog::getColor(initial, parent, title);
}

void DialogMainWindowPrompts::inform(
    QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The result is dropped, since OK is the only button.
    box.exec();
}

int DialogMainWindowPrompts::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace orvanthelix
