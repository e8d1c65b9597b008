#pragma once

#include "platform/os/Accessibility.h"

#include <QList>

namespace orvanthelix::os {

class FakeDesktop;

// The accessibility trees of a scripted desktop's windows. Every operation
// is one timed call of the desktop (counted, with its cost on the clock,
// failures and hooks) and keeps the answer limits of the real bus.
class FakeAccessibility final : public Accessibility {
public:
    explicit FakeAccessibility(FakeDesktop& desktop);

    AccessibilitySessionOpening openSession(int timeoutMs) override;
    // The watch answers the desktop's accessibleFocus, one counted call per
    // answer.
    AccessibleFocusWatchOpening watchFocus(int timeoutMs) override;

private:
    FakeDesktop& m_desktop;
};

// The element of a window's tree at a path of child indexes (empty: the
// top-level element), as the fake's sessions name it: one bus name per
// window, an object path whose last part is unique within the window.
AccessibleElement fakeAccessibleElement(quint64 window, const QList<int>& childIndexes = {});

} // namespace orvanthelix::os
