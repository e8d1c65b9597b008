#include "mainwindow/MainWindowPrompts.h"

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

} // namespace orvanthelix
