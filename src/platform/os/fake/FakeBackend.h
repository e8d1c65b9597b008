#pragma once

#include "platform/os/Backend.h"
#include "platform/os/fake/FakeAccessibility.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/os/fake/FakeInputWatch.h"

#include <memory>

namespace orvanthelix::os {

// The backend of a scripted desktop; every area answers from the shared
// FakeDesktop, which tests keep and change while the backend is active. Its
// hotkeys hear of the desktop's key presses and its input watch of the
// button presses (one backend per desktop).
class FakeBackend final : public Backend {
public:
    explicit FakeBackend(std::shared_ptr<FakeDesktop> desktop);
    ~FakeBackend() override;

    QString name() const override;
    bool isAvailable() const override;
    QString unavailableReason() const override;

    Monitors& monitors() override;
    TopLevelWindows& windows() override;
    ScreenPixels& pixels() override;
    MouseCursor& cursor() override;
    Surfaces& surfaces() override;
    WindowFrames& windowFrames() override;
    Hotkeys& hotkeys() override;
    Autostart& autostart() override;
    Clock& clock() override;
    Accessibility& accessibility() override;
    InputWatch& inputWatch() override;
    Credentials& credentials() override;

    FakeDesktop& desktop() const;

private:
    class FakeMonitors;
    class FakeTopLevelWindows;
    class FakeScreenPixels;
    class FakeMouseCursor;
    class FakeSurfaces;
    class FakeWindowFrames;
    class FakeHotkeys;
    class FakeAutostart;
    class FakeClock;
    class FakeCredentials;

    std::shared_ptr<FakeDesktop> m_desktop;
    std::unique_ptr<FakeMonitors> m_monitors;
    std::unique_ptr<FakeTopLevelWindows> m_windows;
    std::unique_ptr<FakeScreenPixels> m_pixels;
    std::unique_ptr<FakeMouseCursor> m_cursor;
    std::unique_ptr<FakeSurfaces> m_surfaces;
    std::unique_ptr<FakeWindowFrames> m_frames;
    std::unique_ptr<FakeHotkeys> m_hotkeys;
    std::unique_ptr<FakeAutostart> m_autostart;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeAccessibility> m_accessibility;
    std::unique_ptr<FakeInputWatch> m_inputWatch;
    std::unique_ptr<FakeCredentials> m_credentials;
};

} // namespace orvanthelix::os
