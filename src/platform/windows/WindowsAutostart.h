#pragma once

#include "app/services/AutostartProvider.h"

namespace orvanthelix::windows {

// Starting with the desktop session. The session's autostart entry cannot
// be read or written yet: the status says it is not available, and every
// change fails with the reason.
class WindowsAutostart final : public AutostartProvider {
public:
    AutostartStatus status() const override;
    bool setEnabled(bool enable, QString* error) override;
};

} // namespace orvanthelix::windows
