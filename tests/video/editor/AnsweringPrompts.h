/*
 * Replaces the editor's dialogs with answers stored beforehand, so that no test blocks on a modal
 * window. A test calls answerPrompts, sets the answer fields through the returned pointer and
 * triggers the editor; each override then appends to asked, in call order, and returns its field
 * at once.
 */
#pragma once

#include "video/editor/VideoEditor.h"
#include "video/editor/VideoEditorPrompts.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace orvanthelix::test {

// The answers a test gives to the editor's dialogs, and what it was asked.
class AnsweringPrompts final : public VideoEditorPrompts {
public:
    QString openFileName(QWidget*, const QString& caption, const QString& filter) override
    {
        // Only this prompt records its filter too, joined as "caption|filter"; the others note a
        // single text.
        asked << caption + QLatin1Char('|') + filter;
        return file;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& startFile, const QString& filter,
        const QString& defaultSuffix) override
    {
        asked << caption;
        saveProposal = {startFile, filter, defaultSuffix};
        return saveFile;
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        asked << title;
        lastText = text;
        lastButtons = buttons;
        lastDefault = defaultButton;
        return questionAnswer;
    }
    UnexportedEditsAnswer askUnexportedEdits(QWidget*, const QString& title, const QString& text) override
    {
        asked << title;
        lastText = text;
        return unexported;
    }
    bool runExportDialog(VideoExportDialog& dialog) override
    {
        asked << QStringLiteral("export dialog");
        // Calling an empty std::function would throw, hence the check.
        return exportDialog ? exportDialog(dialog) : false;
    }

    QString file;
    QString saveFile;
    // The start file, filter and default suffix the save dialog was given.
    QStringList saveProposal;
    // Both button answers default to Cancel and both file names to empty, so a prompt the test did
    // not prepare for is declined.
    QMessageBox::StandardButton questionAnswer = QMessageBox::Cancel;
    UnexportedEditsAnswer unexported = UnexportedEditsAnswer::Cancel;
    // Sets the dialog's fields and tells whether it is accepted; unset: rejected.
    std::function<bool(VideoExportDialog&)> exportDialog;
    QStringList asked;
    // Shared by question and askUnexportedEdits, so it holds the text of whichever came last; the
    // buttons below come from question alone.
    QString lastText;
    QMessageBox::StandardButtons lastButtons;
    QMessageBox::StandardButton lastDefault = QMessageBox::NoButton;
};

inline AnsweringPrompts* answerPrompts(VideoEditor& editor)
{
    auto prompts = std::make_unique<AnsweringPrompts>();
    // Taken before the move empties prompts. The pointer owns nothing and must not be deleted by
    // the test.
    AnsweringPrompts* raw = prompts.get();
    editor.setPrompts(std::move(prompts));
    return raw;
}

} // namespace orvanthelix::test
