#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace orvanthelix {

class CaptureArchive;

// The modal steps of the archive views: the delete question, the context
// menu's run, the properties dialog and the tag dialog. The views ask only
// through this interface, so tests give their own answers; by default the
// answers come from Qt's dialogs.
class ArchivePrompts {
public:
    virtual ~ArchivePrompts() = default;

    // A question box; the button chosen, or the escape button's answer when
    // the box is closed without one.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
    // Runs the menu at the global position; the action chosen, or null.
    virtual QAction* runMenu(QMenu& menu, const QPoint& globalPosition) = 0;
    // Runs a dialog that only shows something, until the user closes it.
    virtual void showDialog(QDialog& dialog) = 0;
    // Edits the tags of the entries; true when any entry's tags were written.
    virtual bool editTags(CaptureArchive* archive, const QStringList& ids, QWidget* parent) = 0;
};

// QMessageBox, QMenu::exec, QDialog::exec and the archive's tag dialog.
class DialogArchivePrompts : public ArchivePrompts {
public:
    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override;
    QAction* runMenu(QMenu& menu, const QPoint& globalPosition) override;
    void showDialog(QDialog& dialog) override;
    bool editTags(CaptureArchive* archive, const QStringList& ids, QWidget* parent) override;
};

} // namespace orvanthelix
