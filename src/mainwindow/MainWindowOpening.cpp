// Opening files: the recent-files menu.

#include "mainwindow/MainWindow.h"

#include <QMenu>

namespace orvanthelix {

void MainWindow::rebuildRecentFilesMenu()
{
    // Each entry would open its file; the window cannot open files yet, so
    // the menu stays empty and disabled.
    m_recentFilesMenu->clear();
    m_recentFilesMenu->menuAction()->setEnabled(false);
}

} // namespace orvanthelix
