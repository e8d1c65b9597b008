#pragma once

namespace orvanthelix {

class GlobalShortcutService;
class MainWindow;

// The "Tastenkürzel" menu of the editor: switches the system-wide hotkeys on
// and off, shows their keys and status, changes the keys and re-tests
// availability; it also routes the hotkeys to the window. restoreEnabled
// switches them on at the next turn when "globalShortcutsEnabled" says so.
// The actions' object names are an interface: "enableGlobalShortcuts",
// "configureGlobalShortcuts", "globalShortcutStatus".
void addGlobalShortcutMenu(MainWindow* window, GlobalShortcutService* service, bool restoreEnabled);

} // namespace orvanthelix
