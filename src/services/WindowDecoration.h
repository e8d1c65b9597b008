#pragma once

#include <QString>

namespace orvanthelix {

// The platform's optional window-decoration setting for the settings
// dialog; all strings empty when the platform offers none.
struct WindowDecorationOption {
    QString settingsKey;
    QString label;
    QString note;
};

// How the editor window is decorated at start.
struct WindowDecorationState {
    bool native = false; // system title bar and frame; false: frameless with the program's own chrome
    QString status;      // shown in the settings dialog; empty when there is nothing to say
};

} // namespace orvanthelix
