#pragma once

#include "capture/CaptureService.h"
#include "gaming/GamingEnvironment.h"
#include "gaming/GamingRecordingService.h"
#include "services/AutostartProvider.h"
#include "services/DesktopIntegration.h"
#include "services/GlobalShortcutService.h"

#include <memory>

namespace orvanthelix {

// The platform's service objects, owned by start-up for the program's whole
// life. The fields are destroyed in reverse order: gaming environment,
// gaming recorder, the record's share of the autostart provider, desktop
// integration, shortcuts, capture.
struct PlatformServices {
    std::unique_ptr<CaptureService> capture;
    std::unique_ptr<GlobalShortcutService> shortcuts;
    std::unique_ptr<DesktopIntegration> desktop;
    std::shared_ptr<AutostartProvider> autostart;
    std::unique_ptr<GamingRecordingService> gamingRecorder;
    std::unique_ptr<GamingEnvironment> gamingEnvironment;
};

// Builds every service, without Qt parents, in field order. Should a
// constructor throw, the services built so far are destroyed and no
// half-filled record is returned.
PlatformServices createPlatformServices();

} // namespace orvanthelix
