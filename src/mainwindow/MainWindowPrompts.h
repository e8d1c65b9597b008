#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace orvanthelix {

// The modal questions and dialogs of the editor window. The window asks only
// through this interface, so tests install their own answers; by default it
// answers with Qt's dialogs. Each flow that asks something adds its question
// here, taking the window as the dialog's parent.
class MainWindowPrompts {
public:
    virtual ~MainWindowPrompts() = default;

    // A question box; the button chosen, or the escape button's answer when
    // the box is closed without one.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
    // The file to open; empty when cancelled.
    virtual QString openFileName(
        QWidget* parent, const QString& title, const QString& directory, const QString& filter) = 0;
    // The file to write; empty when cancelled. selectedFilter, when given,
    // names the filter shown first and receives the one chosen.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& directory,
        const QString& filter, QString* selectedFilter) = 0;
    // A colour, with its alpha channel offered when showAlpha; an invalid
    // colour when cancelled.
    virtual QColor chooseColor(QWidget* parent, const QString& title, const QColor& initial, bool showAlpha) = 0;
    // A message box with one OK button: information or a warning.
    virtual void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) = 0;
    // Runs a prepared dialog modally; its result code.
    virtual int runDialog(QDialog& dialog) = 0;
};

// Qt's dialogs.
class DialogMainWindowPrompts : public MainWindowPrompts {
public:
    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override;
    QString openFileName(
        QWidget* parent, const QString& title, const QString& directory, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
        QString* selectedFilter) override;
    QColor chooseColor(QWidget* parent, const QString& title, const QColor& initial, bool showAlpha) override;
    void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
};

} // namespace orvanthelix
