#include "app/OneCombinationKeyEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orvanthelix {

void OneCombinationKeyEdit::fitKeys(const QList<QKeySequence>& keys)
{
    auto* field = findChild<QLineEdit*>();
    if (!field)
        return;
    const QFontMetrics metrics = field->fontMetrics();
    int widest = 0;
    for (const QKeySequence& key : keys)
        widest = std::max(widest, metrics.horizontalAdvance(key.toString(QKeySequence::NativeText)));
    // As QLineEdit sizes itself: the text, its margins, the cursor and the frame.
    const QMargins margins = field->textMargins();
    const QSize text(widest + margins.left() + margins.right() + 2 * metrics.averageCharWidth(),
        metrics.height() + margins.top() + margins.bottom());
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field);
    setMinimumWidth(std::max(minimumWidth(), needed.width()));
}

void OneCombinationKeyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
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
