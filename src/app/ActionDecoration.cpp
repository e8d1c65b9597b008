/*
 * Makes palette-coloured icons and keeps the tips of decorated actions current. decorateAction()
 * fills the tips once, then again on QAction::changed and, through an ActionHelpWatcher, when the
 * help property changes.
 */
#include "app/ActionIcon.h"

#include "app/ActionHelpWatcher.h"
#include "app/ActionIconEngine.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>

namespace orvanthelix {
namespace {

// Sets only tips that differ: setting one emits QAction::changed, which
// calls this again, and the second pass then changes nothing.
void refreshActionTips(QAction* action, ActionIcon icon)
{
    QString tip = action->text().remove(QLatin1Char('&'));
    QString help = action->property("toolHelp").toString();
    if (help.isEmpty())
        help = defaultToolHelp(icon);
    if (!help.isEmpty())
        tip += QLatin1Char('\n') + help;

    QStringList shortcuts;
    for (const QKeySequence& shortcut : action->shortcuts())
        shortcuts.append(shortcut.toString(QKeySequence::NativeText));
    // Text "&Undo", help "Reverts a step." and Ctrl+Z give "Undo", a line break and "Reverts a
    // step. (Ctrl+Z)".
    const QString toolTip = shortcuts.isEmpty() ? tip : tip + QStringLiteral(" (%1)").arg(shortcuts.join(QStringLiteral(", ")));

    if (action->toolTip() != toolTip)
        action->setToolTip(toolTip);
    if (action->statusTip() != tip)
        action->setStatusTip(tip);
}

} // namespace

QIcon actionIcon(ActionIcon icon, QPalette::ColorRole role, QWidget* paletteSource)
{
    // QIcon takes ownership of the engine.
    return QIcon(new ActionIconEngine(icon, role, paletteSource));
}

void decorateAction(QAction* action, ActionIcon icon)
{
    action->setIcon(actionIcon(icon, QPalette::ButtonText, nullptr));
    const auto refresh = [action, icon] { refreshActionTips(action, icon); };
    QObject::connect(action, &QAction::changed, action, refresh);
    // Setting a dynamic property sends the action an event but does not emit changed, so the
    // connection above would miss it.
    action->installEventFilter(new ActionHelpWatcher(action, refresh));
    refresh();
}

} // namespace orvanthelix
