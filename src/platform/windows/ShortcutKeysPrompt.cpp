/*
 * Asks for new global hotkeys in a modal form and returns the entered sequences in the order of
 * the fields. The dialog lives on the stack and parents the edits, so their sequences are read
 * before askForKeys returns and destroys them.
 */
#include "platform/windows/ShortcutKeysPrompt.h"

#include "app/AlignFormLayout.h"
#include "app/OneCombinationKeyEdit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace orvanthelix::windows {

std::optional<QList<QKeySequence>> DialogShortcutKeysPrompt::askForKeys(QWidget* parent,
                                                                        const QList<ShortcutKeyField>& fields)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("WindowsPlatform", "Globale Tastenkürzel"));
    dialog.setModal(true);
    auto* form = new QFormLayout(&dialog);
    QList<OneCombinationKeyEdit*> edits;
    QList<QKeySequence> shown;
    // The whole list must be complete before the first edit is built, since each edit is fitted to
    // it and not just to its own key.
    for (const ShortcutKeyField& field : fields)
        shown.append(field.keys);
    for (const ShortcutKeyField& field : fields) {
        auto* edit = new OneCombinationKeyEdit(field.keys, &dialog);
        edit->setObjectName(field.name);
        // Every field fits the longest key the dialog shows.
        edit->fitKeys(shown);
        form->addRow(field.label, edit);
        edits.append(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    alignFormLayout(form);

    // exec() blocks in a nested event loop. Closing the window counts as rejection, so the caller
    // gets nullopt, which differs from the empty list that an accepted dialog without fields
    // returns.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<QKeySequence> keys;
    for (const OneCombinationKeyEdit* edit : edits)
        keys.append(edit->keySequence());
    return keys;
}

} // namespace orvanthelix::windows
