/*
 * Binds each service interface to its class from the Windows-named layer and returns them in one
 * record, so that callers work with the interfaces alone.
 */
#include "platform/windows/PlatformServices.h"

#include "platform/windows/WindowsAutostart.h"
#include "platform/windows/WindowsCaptureService.h"
#include "platform/windows/WindowsDesktop.h"
#include "platform/windows/WindowsGamingEnvironment.h"
#include "platform/windows/WindowsGamingRecorder.h"
#include "platform/windows/WindowsShortcuts.h"

namespace orvanthelix {

PlatformServices createPlatformServices()
{
    PlatformServices services;
    services.capture = std::make_unique<windows::WindowsCaptureService>();
    services.shortcuts = std::make_unique<windows::WindowsShortcuts>();
    services.desktop = std::make_unique<windows::WindowsDesktop>();
    // Shared rather than unique, matching the field's type: another holder can keep the provider
    // alive after the record is destroyed.
    services.autostart = std::make_shared<windows::WindowsAutostart>();
    services.gamingRecorder = std::make_unique<windows::WindowsGamingRecorder>();
    services.gamingEnvironment = std::make_unique<windows::WindowsGamingEnvironment>();
    return services;
}

} // namespace orvanthelix
