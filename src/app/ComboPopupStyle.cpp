/*
 * Gives combo boxes their popup delegate when one of a few early events reaches them through this
 * event filter. It only observes: events are passed on in every case.
 */
#include "app/ComboPopupStyle.h"

#include "app/ComboPopupDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace orvanthelix {

ComboPopupStyle::ComboPopupStyle(QObject* parent)
    : QObject(parent)
{
}

bool ComboPopupStyle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Show:
    case QEvent::Polish:
    case QEvent::StyleChange:
        break;
    default:
        return false;
    }
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo)
        return false;
    QAbstractItemView* view = combo->view();
    const int column = combo->modelColumn();
    // The check keeps repeated events from adding more delegates. Setting it for the column leaves
    // the view's general delegate in place, which ComboPopupDelegate falls back on.
    if (view && !view->itemDelegateForColumn(column))
        view->setItemDelegateForColumn(column, new ComboPopupDelegate(combo, view));
    return false;
}

} // namespace orvanthelix
