#pragma once

#include "platform/os/Accessibility.h"
#include "platform/os/Autostart.h"
#include "platform/os/Clock.h"
#include "platform/os/Credentials.h"
#include "platform/os/Hotkeys.h"
#include "platform/os/InputWatch.h"
#include "platform/os/Monitors.h"
#include "platform/os/MouseCursor.h"
#include "platform/os/ScreenPixels.h"
#include "platform/os/Surfaces.h"
#include "platform/os/TopLevelWindows.h"
#include "platform/os/WindowFrames.h"

#include <QString>

namespace orvanthelix::os {

// One way of reaching the desktop ("x11", "fake"): it provides one object per
// area. The areas of an unavailable backend answer as a system that has
// nothing (no monitors, no windows, no pixels, no accessibility session) and
// refuses every change (no hotkey, no autostart entry, no secret), with a
// clock that runs.
class Backend {
public:
    virtual ~Backend() = default;

    virtual QString name() const = 0;
    virtual bool isAvailable() const = 0;
    // Why the backend is not available; empty when it is.
    virtual QString unavailableReason() const = 0;

    virtual Monitors& monitors() = 0;
    virtual TopLevelWindows& windows() = 0;
    virtual ScreenPixels& pixels() = 0;
    virtual MouseCursor& cursor() = 0;
    virtual Surfaces& surfaces() = 0;
    virtual WindowFrames& windowFrames() = 0;
    virtual Hotkeys& hotkeys() = 0;
    virtual Autostart& autostart() = 0;
    virtual Clock& clock() = 0;

    // Other programs' accessibility trees; the unavailable backend's
    // sessions never open.
    virtual Accessibility& accessibility() = 0;

    // Pointer buttons and keys as they go down; the unavailable backend
    // watches and reads nothing.
    virtual InputWatch& inputWatch() = 0;

    // The session's secret store; the unavailable backend's answers
    // Unavailable.
    virtual Credentials& credentials() = 0;
};

} // namespace orvanthelix::os
