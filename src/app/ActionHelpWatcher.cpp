/*
 * Runs the given callback when the watched object's "toolHelp" property is added, changed or
 * removed, then hands the event to the base class, which lets it through.
 */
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
    if (event->type() == QEvent::DynamicPropertyChange && refresh) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == "toolHelp")
            refresh();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvanthelix
