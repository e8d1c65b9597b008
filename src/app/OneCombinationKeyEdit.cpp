#include "app/OneCombinationKeyEdit.h"

namespace orvanthelix {

void OneCombinationKeyEdit::keyPressEvent(QKeyEvent* event)
{
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence recorded = keySequence();
    if (recorded.count() != 1)
        return;
    // Setting the sequence it already holds ends the recording, so that no
    // second combination is appended and no finishing timer runs.
    setKeySequence(recorded);
    Q_EMIT keySequenceChanged(recorded);
    Q_EMIT editingFinished();
}

} // namespace orvanthelix
