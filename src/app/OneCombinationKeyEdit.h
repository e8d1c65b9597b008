#pragma once

#include <QKeySequenceEdit>

namespace orvanthelix {

// A key sequence edit that takes one key combination: the first one ends
// the entry, and the next press starts a new one. Qt 6.4's edit waits for
// up to four and has no limit to set. Escape alone is never recorded: it
// goes on to the dialog, which closes.
class OneCombinationKeyEdit final : public QKeySequenceEdit {
    Q_OBJECT

public:
    using QKeySequenceEdit::QKeySequenceEdit;

    // At least as wide as the field needs to show each of keys whole.
    void fitKeys(const QList<QKeySequence>& keys);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orvanthelix
