#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace orvanthelix {

class VideoExportDialog;

// The modal questions and file dialogs of the video editor, behind an
// interface so that tests answer them; by default Qt's dialogs ask.
class VideoEditorPrompts {
public:
    virtual ~VideoEditorPrompts() = default;

    // What the close question about unexported edits was answered with.
    enum class UnexportedEditsAnswer { Cancel, Discard, ExportMp4 };

    // A chosen file, empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // The file to save to, proposed as startFile; a name typed without
    // suffix gets defaultSuffix. Empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& startFile,
        const QString& filter, const QString& defaultSuffix)
        = 0;
    // A question box with standard buttons; the answer, or NoButton when it
    // was closed otherwise.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
    // The close question about edits not yet exported: export them as MP4,
    // discard them, or stay.
    virtual UnexportedEditsAnswer askUnexportedEdits(QWidget* parent, const QString& title, const QString& text) = 0;
    // Runs the export dialog modally: true when it was accepted.
    virtual bool runExportDialog(VideoExportDialog& dialog) = 0;
};

// QFileDialog, QMessageBox and the dialog's own exec.
class DialogVideoEditorPrompts final : public VideoEditorPrompts {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& startFile, const QString& filter,
        const QString& defaultSuffix) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override;
    UnexportedEditsAnswer askUnexportedEdits(QWidget* parent, const QString& title, const QString& text) override;
    bool runExportDialog(VideoExportDialog& dialog) override;
};

} // namespace orvanthelix
