#pragma once

#include "platform/os/Accessibility.h"

namespace orvanthelix::os {
class TopLevelWindows;
}

namespace orvanthelix::os::atspi {

// The desktop's accessibility bus (AT-SPI2), found through the session bus
// (org.a11y.Bus). Each session and each focus watch has a connection of its
// own to it, opened with it and closed with it.
class AtspiAccessibility final : public Accessibility {
public:
    // windows tells where a window is and whose it is (its process and
    // rectangles), to find its element.
    explicit AtspiAccessibility(const TopLevelWindows& windows);

    AccessibilitySessionOpening openSession(int timeoutMs) override;
    AccessibleFocusWatchOpening watchFocus(int timeoutMs) override;

private:
    const TopLevelWindows& m_windows;
};

} // namespace orvanthelix::os::atspi
