#pragma once

class QAction;
class QToolBar;
class QToolButton;

namespace orvanthelix {

// The button's accessible name is the text of the action it shows, renewed
// whenever action changes.
void nameAfterDefaultAction(QToolButton* button, QAction* action);

// Every tool button the toolbar made for one of its actions follows that
// action's text as its accessible name; a button already following keeps
// its one connection, so the toolbar may be named again after it changed.
void nameButtonsAfterTheirActions(QToolBar* toolbar);

} // namespace orvanthelix
