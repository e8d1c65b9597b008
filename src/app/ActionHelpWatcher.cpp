#include "app/ActionHelpWatcher.h"

#include <QDynamicPropertyChangeEvent>

#include <utility>

namespace orvanthelix {

ActionHelpWatcher::ActionHelpWatcher(QObject* action, std::function<void()> refresh)
    : QObject(action)
    , refresh(std::move(refresh))
{
}

bool ActionHelpWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "toolHelp" && refresh)
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace orvanthelix
