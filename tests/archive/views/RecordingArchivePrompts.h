/*
 * Lets tests drive the archive views without a window that waits for a user. A test first sets the
 * answer and the menu text to choose, then runs the view code and reads back what was asked.
 * Questions, dialogs and tag requests pile up over the object's life, while the list of menu
 * entries describes the latest menu alone.
 */
#pragma once

#include "archive/views/ArchivePrompts.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QTextEdit>

namespace orvanthelix::test {

// Answers the archive views' prompts as a test sets them and records what
// was asked.
class RecordingArchivePrompts : public ArchivePrompts {
public:
    struct Question {
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        bool operator==(const Question&) const = default;
    };
    struct MenuEntry {
        QString text; // empty for a separator
        bool enabled = true;
        bool operator==(const MenuEntry&) const = default;
    };
    struct ShownDialog {
        QString objectName;
        QString title;
        QSize size;
        QStringList labels;
        QString text;
    };

    QMessageBox::StandardButton answer = QMessageBox::No;
    QList<Question> questions;

    QString choose; // the text of the menu action to choose; empty closes the menu
    int menus = 0;
    QString menuObjectName;
    QList<MenuEntry> menuEntries;
    // Covers all menus run so far: one action without an icon turns it false, and runMenu does not
    // set it back.
    bool menuHasIcons = true;

    QList<ShownDialog> dialogs;
    QList<QStringList> tagRequests;

    QMessageBox::StandardButton ask(QWidget*, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        questions.append({title, text, buttons, defaultButton});
        return answer;
    }

    QAction* runMenu(QMenu& menu, const QPoint&) override
    {
        ++menus;
        menuObjectName = menu.objectName();
        menuEntries.clear();
        QAction* chosen = nullptr;
        // The loop goes on after a match, so the menu is recorded in full; of several enabled
        // actions with the chosen text, the last one wins.
        for (QAction* action : menu.actions()) {
            menuEntries.append({action->isSeparator() ? QString() : action->text(), action->isEnabled()});
            if (!action->isSeparator())
                menuHasIcons = menuHasIcons && !action->icon().isNull();
            // As in a real menu, a disabled action cannot be chosen.
            if (!choose.isEmpty() && action->text() == choose && action->isEnabled())
                chosen = action;
        }
        // The action is returned without being triggered; nullptr stands for a menu closed without
        // a choice.
        return chosen;
    }

    void showDialog(QDialog& dialog) override
    {
        ShownDialog shown{dialog.objectName(), dialog.windowTitle(), dialog.size(), {}, {}};
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            shown.labels.append(label->text());
        // Only the first text edit found is recorded, and an editable one only by a marker instead
        // of its contents.
        if (const auto* edit = dialog.findChild<QTextEdit*>())
            shown.text = edit->isReadOnly() ? edit->toPlainText() : QStringLiteral("(editable)");
        dialogs.append(shown);
    }

    bool editTags(CaptureArchive*, const QStringList& ids, QWidget*) override
    {
        tagRequests.append(ids);
        return false;
    }
};

} // namespace orvanthelix::test
