#include "mainwindow/EditorStatusBar.h"

namespace orvanthelix {

EditorStatusBar::EditorStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setContentsMargins(18, 4, 18, 4);
}

} // namespace orvanthelix
