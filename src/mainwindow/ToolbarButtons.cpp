/*
 * Copies action texts into the accessible names of tool buttons, once at the start and again on
 * each change signal.
 */
#include "mainwindow/ToolbarButtons.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace orvanthelix {

void nameAfterDefaultAction(QToolButton* button, QAction* action)
{
    const auto follow = [button] {
        if (const QAction* shown = button->defaultAction())
            button->setAccessibleName(shown->text());
    };
    follow();
    // With the button as context the connection ends when the button is destroyed, so follow
    // cannot reach a dead pointer.
    QObject::connect(action, &QAction::changed, button, follow);
}

void nameButtonsAfterTheirActions(QToolBar* toolbar)
{
    static constexpr char kFollows[] = "accessibleNameFollowsAction";
    for (QAction* action : toolbar->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
        if (!button || button->defaultAction() != action || button->property(kFollows).toBool())
            continue;
        // Marked on the button itself, so a rebuilt button starts unmarked.
        button->setProperty(kFollows, true);
        nameAfterDefaultAction(button, action);
    }
}

} // namespace orvanthelix
