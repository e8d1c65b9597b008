#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace orvanthelix::windows {

// One key the user is asked for.
struct ShortcutKeyField {
    QString name;  // object name of its edit
    QString label;
    QKeySequence keys; // proposed
};

// The modal question for new hotkeys. The shortcut service uses the dialog
// below; tests install their own answers.
class ShortcutKeysPrompt {
public:
    virtual ~ShortcutKeysPrompt() = default;

    // The keys chosen, one per field in its order; nothing when cancelled.
    virtual std::optional<QList<QKeySequence>> askForKeys(QWidget* parent, const QList<ShortcutKeyField>& fields) = 0;
};

// "Globale Tastenkürzel": a form with one single-combination key
// edit per field, OK and Cancel.
class DialogShortcutKeysPrompt final : public ShortcutKeysPrompt {
public:
    std::optional<QList<QKeySequence>> askForKeys(QWidget* parent, const QList<ShortcutKeyField>& fields) override;
};

} // namespace orvanthelix::windows
