#pragma once

class QMainWindow;

namespace orvanthelix {

// The menu bar row of the frameless editor window: the menu titles with the
// brand ("editorBrand") in the top-left corner and the window controls in the
// top-right corner.

// Height of the row and the vertical padding of the menu titles that centres
// them in it, for the line heights of the menu bar's and the brand's fonts.
struct MenuBarMetrics {
    int barHeight = 0;
    int topPadding = 0;
    int bottomPadding = 0; // takes the odd pixel
};
MenuBarMetrics menuBarMetrics(int menuLineHeight, int brandLineHeight);

// Gives the menu bar and both corner widgets the row height and the menu
// titles their padding. Does nothing for a native menu bar, without both
// corner widgets or without the brand; changes nothing that is already so,
// so calling it on every layout request costs no restyle.
void applyMenuBarMetrics(QMainWindow* window);

// The maximise control ("windowMaximizeButton") offers restoring while the
// window is maximised or full screen, else maximising.
void updateMaximizeButton(QMainWindow* window);

} // namespace orvanthelix
