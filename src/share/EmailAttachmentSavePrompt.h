#pragma once

#include <QString>

class QWidget;

namespace orvanthelix {

// The question the e-mail share dialog asks when the user saves the file.
// The dialog uses the file dialog below; tests install their own answers.
class EmailAttachmentSavePrompt {
public:
    virtual ~EmailAttachmentSavePrompt() = default;

    // The chosen target, or an empty path when cancelled.
    virtual QString chooseTarget(
        QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter) = 0;
};

// QFileDialog's save-file dialog.
class DialogEmailAttachmentSavePrompt final : public EmailAttachmentSavePrompt {
public:
    QString chooseTarget(
        QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter) override;
};

} // namespace orvanthelix
