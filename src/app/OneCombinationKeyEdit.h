#pragma once

#include <QKeySequenceEdit>

namespace orvanthelix {

// A key sequence edit that takes one key combination: the first one ends
// the entry, and the next press starts a new one. Qt 6.4's edit waits for
// up to four and has no limit to set.
class OneCombinationKeyEdit final : public QKeySequenceEdit {
    Q_OBJECT

public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orvanthelix
