#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace orvanthelix {

// The modal questions and file dialogs of the video editor, behind an
// interface so that tests answer them; by default Qt's dialogs ask.
class VideoEditorPrompts {
public:
    virtual ~VideoEditorPrompts() = default;

    // A chosen file, empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // A question box with standard buttons; the answer, or NoButton when it
    // was closed otherwise.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
    // The close question about edits not yet exported, offering to discard
    // them: true when the user chose "Schnitte verwerfen".
    virtual bool discardUnexportedEdits(QWidget* parent, const QString& title, const QString& text) = 0;
};

// QFileDialog and QMessageBox.
class DialogVideoEditorPrompts final : public VideoEditorPrompts {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override;
    bool discardUnexportedEdits(QWidget* parent, const QString& title, const QString& text) override;
};

} // namespace orvanthelix
